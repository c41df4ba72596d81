/*
 * Shows the synthesizer's loader a shorter soundfont that is never written to disk. The
 * constructor walks the real file to its preset list, has CutPresetTables rewrite that list and
 * works out the new lengths; Read then pieces the result together from memory and the real file.
 * The loader gets there through the callbacks at the end: the name it is told to open carries the
 * object's address, which OpenCut turns back into a pointer. The object must therefore stay alive
 * while anything may open or read it.
 */
#include "platform/SoundFontCut.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/LittleEndian.h"

namespace morvask {
namespace {

[[noreturn]] void Damaged(const std::string& why) {
  throw std::runtime_error("a damaged soundfont: " + why);
}

void Put16(std::string& s, size_t at, size_t value) {
  if (value > 0xFFFF) Damaged("more zones than a soundfont can number");
  s[at] = static_cast<char>(value & 0xFF);
  s[at + 1] = static_cast<char>(value >> 8);
}

// The preset tables' nine chunks, in the order they are written.
enum Table { kPhdr, kPbag, kPmod, kPgen, kInst, kIbag, kImod, kIgen, kShdr, kTables };
constexpr std::array<std::string_view, kTables> kTableIds{"phdr", "pbag", "pmod", "pgen", "inst",
                                                          "ibag", "imod", "igen", "shdr"};
constexpr std::array<size_t, kTables> kRecordSize{38, 4, 10, 4, 22, 4, 10, 4, 46};
constexpr size_t kPresetBag = 24, kInstBag = 20, kProgram = 20, kBank = 22;
constexpr uint16_t kInstrumentGen = 41;

// Views into the body given to SplitTables, which must outlive them.
struct Tables {
  std::array<std::string_view, kTables> chunk;
  size_t Count(Table t) const { return chunk[t].size() / kRecordSize[t]; }
  const char* Record(Table t, size_t i) const { return chunk[t].data() + i * kRecordSize[t]; }
};

// Takes the chunks in whatever order they come and skips ids it does not know. Each of the nine
// tables must appear exactly once and hold whole records, as Count and Record rely on the record
// size without checking.
Tables SplitTables(std::string_view body) {
  Tables tables;
  std::array<bool, kTables> seen{};
  while (body.size() >= 8) {
    const std::string_view id = body.substr(0, 4);
    const uint32_t size = ReadLe32(body.data() + 4);
    body.remove_prefix(8);
    if (size > body.size()) Damaged("a preset table longer than its list");
    const auto t = std::find(kTableIds.begin(), kTableIds.end(), id) - kTableIds.begin();
    if (t < kTables) {
      if (seen[t] || size % kRecordSize[t] != 0) Damaged("a preset table of a wrong size");
      seen[t] = true;
      tables.chunk[t] = body.substr(0, size);
    }
    // A chunk of odd length is followed by a pad byte: 5 bytes take up 6. The minimum allows for a
    // last chunk without it.
    body.remove_prefix(std::min<size_t>(body.size(), size + (size & 1)));
  }
  if (std::find(seen.begin(), seen.end(), false) != seen.end()) Damaged("a preset table missing");
  return tables;
}

// The records [first, end) that record `i` of a header or bag table owns in
// the table under it, read from the index at `field` of it and of the next.
struct Span {
  size_t first, end;
};
// The last record of a table only closes the one before, so it has no span of its own. With 5 in
// record i and 8 in the next, the span is records 5, 6 and 7; equal numbers give an empty one.
Span SpanOf(const Tables& tables, Table table, size_t i, size_t field, Table under) {
  if (i + 1 >= tables.Count(table)) Damaged("a zone list without its end");
  const size_t first = ReadLe16(tables.Record(table, i) + field);
  const size_t end = ReadLe16(tables.Record(table, i + 1) + field);
  if (first > end || end > tables.Count(under)) Damaged("zones out of order");
  return {first, end};
}

// Writes the headers of a preset or instrument table and the zones under
// them, keeping the headers `keep` picks; `mapGen` may rewrite a generator.
struct Level {
  Table header, bag, mod, gen;
  size_t bagField;
};
template <typename Keep, typename MapGen>
void CutLevel(const Tables& in, Level l, Keep keep, MapGen mapGen,
              std::array<std::string, kTables>& out) {
  const size_t headers = in.Count(l.header);
  if (headers == 0) Damaged("a table without its end");
  for (size_t h = 0; h + 1 < headers; ++h) {
    if (!keep(h)) continue;
    std::string header(in.Record(l.header, h), kRecordSize[l.header]);
    // The zones are added next, so the bag table's present size gives the number of this header's
    // first: 12 bytes written make it 3. Bags number their generators and modulators the same way.
    Put16(header, l.bagField, out[l.bag].size() / 4);
    out[l.header] += header;
    const Span bags = SpanOf(in, l.header, h, l.bagField, l.bag);
    for (size_t b = bags.first; b < bags.end; ++b) {
      std::string bag(4, '\0');
      Put16(bag, 0, out[l.gen].size() / 4);
      Put16(bag, 2, out[l.mod].size() / 10);
      out[l.bag] += bag;
      const Span gens = SpanOf(in, l.bag, b, 0, l.gen);
      for (size_t g = gens.first; g < gens.end; ++g) {
        std::string gen(in.Record(l.gen, g), 4);
        mapGen(gen);
        out[l.gen] += gen;
      }
      const Span mods = SpanOf(in, l.bag, b, 2, l.mod);
      out[l.mod].append(in.Record(l.mod, mods.first), (mods.end - mods.first) * 10);
    }
  }
  // The ends: a header and a bag that number what came before, a zero
  // generator and modulator.
  std::string end(in.Record(l.header, headers - 1), kRecordSize[l.header]);
  // Taken before the closing bag is added, so the closing header points at that bag, which in turn
  // points at the closing generator and modulator.
  Put16(end, l.bagField, out[l.bag].size() / 4);
  out[l.header] += end;
  std::string bag(4, '\0');
  Put16(bag, 0, out[l.gen].size() / 4);
  Put16(bag, 2, out[l.mod].size() / 10);
  out[l.bag] += bag;
  out[l.gen].append(4, '\0');
  out[l.mod].append(10, '\0');
}

// The instruments the kept presets play, by their number in the whole table.
std::vector<bool> InstrumentsOf(const Tables& in, const std::vector<bool>& presets) {
  std::vector<bool> used(in.Count(kInst), false);
  for (size_t p = 0; p < presets.size(); ++p) {
    if (!presets[p]) continue;
    const Span bags = SpanOf(in, kPhdr, p, kPresetBag, kPbag);
    for (size_t b = bags.first; b < bags.end; ++b) {
      const Span gens = SpanOf(in, kPbag, b, 0, kPgen);
      for (size_t g = gens.first; g < gens.end; ++g) {
        const char* gen = in.Record(kPgen, g);
        if (ReadLe16(gen) != kInstrumentGen) continue;
        // The table's last record is its end, not an instrument: of 3 records, 0 and 1 may be
        // played and 2 is damage. The lookup in newNumber later relies on this check.
        if (ReadLe16(gen + 2) + size_t{1} >= used.size()) Damaged("a preset plays no instrument");
        used[ReadLe16(gen + 2)] = true;
      }
    }
  }
  return used;
}

}  // namespace

Programs Programs::All() {
  Programs all;
  all.melodic.set();
  all.drums.set();
  return all;
}

bool Programs::Has(int bank, int program) const {
  if (program < 0 || program >= 128) return false;  // no program change reaches it
  return bank == 128 ? drums[static_cast<size_t>(program)] : melodic[static_cast<size_t>(program)];
}

// True when other asks for nothing that is missing here: {0, 5} covers {0} but not {0, 7}.
// SoundFont::CutFor goes by it to reuse its newest cut.
bool Programs::Covers(const Programs& other) const {
  return (melodic & other.melodic) == other.melodic && (drums & other.drums) == other.drums;
}

Programs& Programs::operator|=(const Programs& other) {
  melodic |= other.melodic;
  drums |= other.drums;
  return *this;
}

std::string CutPresetTables(std::string_view body, const Programs& keep) {
  const Tables in = SplitTables(body);
  std::vector<bool> presets(in.Count(kPhdr) > 0 ? in.Count(kPhdr) - 1 : 0);
  for (size_t p = 0; p < presets.size(); ++p) {
    const char* header = in.Record(kPhdr, p);
    presets[p] = keep.Has(ReadLe16(header + kBank), ReadLe16(header + kProgram));
  }
  const std::vector<bool> instruments = InstrumentsOf(in, presets);
  std::vector<size_t> newNumber(instruments.size());
  // Kept instruments move up to close the gaps: when 0 and 2 are kept and 1 is not, they become 0
  // and 1. A dropped one gets 0 too, but no kept preset refers to it.
  for (size_t i = 0, n = 0; i < instruments.size(); ++i) newNumber[i] = instruments[i] ? n++ : 0;

  std::array<std::string, kTables> out;
  CutLevel(
      in, {kPhdr, kPbag, kPmod, kPgen, kPresetBag}, [&](size_t p) { return presets[p]; },
      [&](std::string& gen) {
        if (ReadLe16(gen.data()) == kInstrumentGen)
          Put16(gen, 2, newNumber[ReadLe16(gen.data() + 2)]);
      },
      out);
  // Instrument generators stay as they are: the sample headers are copied whole below, so the
  // sample numbers in them still hold.
  CutLevel(
      in, {kInst, kIbag, kImod, kIgen, kInstBag}, [&](size_t i) { return instruments[i]; },
      [](std::string&) {}, out);
  out[kShdr] = in.chunk[kShdr];

  std::string tables = "pdta";
  // No pad bytes are needed, since each record size is even.
  for (size_t t = 0; t < kTables; ++t)
    tables += std::string(kTableIds[t]) + Le32Bytes(static_cast<uint32_t>(out[t].size())) + out[t];
  return tables;
}

namespace {

struct Chunk {
  int64_t at;     // of its header
  uint32_t size;  // of its body
  std::string id, type;
};

Chunk ChunkAt(int fd, int64_t at) {
  char header[12];
  if (::pread(fd, header, sizeof header, at) != static_cast<ssize_t>(sizeof header))
    Damaged("it ends in the middle of a chunk");
  return {at, ReadLe32(header + 4), std::string(header, 4), std::string(header + 8, 4)};
}

std::string ReadAt(int fd, int64_t at, size_t size) {
  std::string bytes(size, '\0');
  if (::pread(fd, bytes.data(), size, at) != static_cast<ssize_t>(size))
    Damaged("it ends in the middle of its presets");
  return bytes;
}

constexpr std::string_view kNamePrefix = "morvask-soundfont-cut:";

}  // namespace

SoundFontCut::SoundFontCut(std::string path, const Programs& keep) : path_(std::move(path)) {
  const UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw std::runtime_error("cannot read the soundfont " + path_);
  const Chunk riff = ChunkAt(fd.Get(), 0);
  if (riff.id != "RIFF" || riff.type != "sfbk") Damaged("not a soundfont");
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) throw std::runtime_error("cannot read the soundfont " + path_);
  // Bytes past the length the file states, or stated but not there, are left out.
  const int64_t end = std::min<int64_t>(8 + int64_t{riff.size}, st.st_size);
  int64_t at = 12;
  Chunk presets{-1, 0, {}, {}};
  // Stops at the first preset list, leaving `at` just behind it, pad byte included. A chunk at 12
  // with a body of 101 bytes puts the next at 12 + 8 + 101 + 1 = 122.
  while (at + 8 <= end && presets.at < 0) {
    const Chunk c = ChunkAt(fd.Get(), at);
    if (c.id == "LIST" && c.type == "pdta" && c.size >= 4) presets = c;
    at += 8 + int64_t{c.size} + (c.size & 1);
  }
  if (presets.at < 0 || at > end) Damaged("no presets");
  tablesAt_ = presets.at;
  restAt_ = at;
  // Skips the id, length and type, 12 bytes. The length counts the type, hence the 4 less; the
  // test for c.size >= 4 above keeps that from wrapping.
  const std::string cut =
      CutPresetTables(ReadAt(fd.Get(), presets.at + 12, presets.size - 4), keep);
  tables_ = "LIST" + Le32Bytes(static_cast<uint32_t>(cut.size())) + cut;
  // With end at 1000, the old list from 600 to 900 and a new one of 100 bytes, the cut file has
  // 1000 - 300 + 100 = 800 bytes; its head states 792, leaving out its own first 8.
  size_ = end - (restAt_ - tablesAt_) + static_cast<int64_t>(tables_.size());
  head_ = "RIFF" + Le32Bytes(static_cast<uint32_t>(size_ - 8)) + "sfbk";
  char address[2 * sizeof(uintptr_t)];
  const auto printed =
      std::to_chars(address, address + sizeof address, reinterpret_cast<uintptr_t>(this), 16);
  name_ = std::string(kNamePrefix) + std::string(address, printed.ptr);
}

bool SoundFontCut::Read(int fd, int64_t offset, char* out, size_t count) const {
  if (offset < 0 || static_cast<uint64_t>(offset) + count > static_cast<uint64_t>(size_))
    return false;
  const int64_t tablesEnd = tablesAt_ + static_cast<int64_t>(tables_.size());
  while (count > 0) {
    // Each piece: the new head, the real file up to the presets, the cut
    // presets, the real file after them.
    size_t n = count;
    if (offset < 12) {
      n = std::min<size_t>(n, static_cast<size_t>(12 - offset));
      std::memcpy(out, head_.data() + offset, n);
    } else if (offset >= tablesAt_ && offset < tablesEnd) {
      n = std::min<size_t>(n, static_cast<size_t>(tablesEnd - offset));
      std::memcpy(out, tables_.data() + (offset - tablesAt_), n);
    } else {
      // Past the list the two files differ by a fixed shift: with the new list ending at 700 and
      // restAt_ at 900, offset 750 is byte 950 of the real file.
      const int64_t real = offset < tablesAt_ ? offset : offset - tablesEnd + restAt_;
      if (offset < tablesAt_) n = std::min<size_t>(n, static_cast<size_t>(tablesAt_ - offset));
      // pread may give fewer bytes than asked, and the loop then goes on from there; none at all
      // fails the read.
      const ssize_t got = ::pread(fd, out, n, real);
      if (got <= 0) return false;
      n = static_cast<size_t>(got);
    }
    out += n;
    offset += static_cast<int64_t>(n);
    count -= n;
  }
  return true;
}

namespace {

// What the loader's callbacks hold for one opened cut file.
struct Opened {
  const SoundFontCut* cut;
  UniqueFd fd;
  int64_t position = 0;
};

// Any other name gives nullptr, such as the plain path LoadCut passes to have the file read whole.
// Each opening has its own descriptor and position.
void* OpenCut(const char* name) {
  const std::string_view s(name);
  if (s.substr(0, kNamePrefix.size()) != kNamePrefix) return nullptr;
  uintptr_t address = 0;
  const char* digits = s.data() + kNamePrefix.size();
  if (std::from_chars(digits, s.data() + s.size(), address, 16).ec != std::errc()) return nullptr;
  const auto* cut = reinterpret_cast<const SoundFontCut*>(address);
  UniqueFd fd(::open(cut->Path().c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return nullptr;
  return std::make_unique<Opened>(Opened{cut, std::move(fd)}).release();  // CloseCut takes it back
}

// All or nothing: the position moves only when the full count was copied.
int ReadCut(void* buf, fluid_long_long_t count, void* handle) {
  auto& f = *static_cast<Opened*>(handle);
  if (count < 0 ||
      !f.cut->Read(f.fd.Get(), f.position, static_cast<char*>(buf), static_cast<size_t>(count)))
    return FLUID_FAILED;
  f.position += count;
  return FLUID_OK;
}

// Any origin but SEEK_SET and SEEK_CUR counts from the end: in 800 bytes, -46 from there is 754.
// The end itself may be reached; a seek outside the file fails and leaves the position alone.
int SeekCut(void* handle, fluid_long_long_t offset, int origin) {
  auto& f = *static_cast<Opened*>(handle);
  const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? f.position : f.cut->Size();
  if (base + offset < 0 || base + offset > f.cut->Size()) return FLUID_FAILED;
  f.position = base + offset;
  return FLUID_OK;
}

fluid_long_long_t TellCut(void* handle) {
  return static_cast<Opened*>(handle)->position;
}

int CloseCut(void* handle) {
  std::unique_ptr<Opened> opened(static_cast<Opened*>(handle));
  return FLUID_OK;
}

}  // namespace

// The setter is passed in because the library is loaded at run time; decltype takes only its type
// and needs no link to it.
void SoundFontCut::Install(decltype(&::fluid_sfloader_set_callbacks) setCallbacks,
                           fluid_sfloader_t* loader) {
  setCallbacks(loader, OpenCut, ReadCut, SeekCut, TellCut, CloseCut);
}

}  // namespace morvask
