#include "platform/MidiFile.h"

#include <algorithm>
#include <stdexcept>

namespace morvask {
namespace {

constexpr int64_t kDefaultTempo = 500000;  // microseconds per quarter note (120 bpm)
// Twelve hours: far past any song, far below where frame counts overflow.
constexpr int64_t kLongestSong = int64_t{12} * 3600 * 1000000;
// Ten times the busiest song we know of; bounds what a file may cost to read
// (48 bytes an event) far below what its bytes could ask.
constexpr size_t kMostEvents = size_t{1} << 19;
// Marks in the list while it is read: a tempo change, a track's end.
constexpr uint8_t kTempo = 0xFF, kTrackEnd = 0;

[[noreturn]] void Broken(const char* why) {
  throw std::runtime_error(std::string("not a playable MIDI file: ") + why);
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }
  size_t Left() const { return bytes_.size() - at_; }
  uint8_t Peek() const {
    if (AtEnd()) throw std::out_of_range("end");
    return static_cast<uint8_t>(bytes_[at_]);
  }
  uint8_t Byte() {
    if (AtEnd()) throw std::out_of_range("end");
    return static_cast<uint8_t>(bytes_[at_++]);
  }
  uint32_t Big(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | Byte();
    return v;
  }
  // A variable-length quantity: at most four bytes, seven bits each.
  uint32_t Vlq() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t b = Byte();
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return v;
    }
    Broken("overlong number");
  }
  std::string_view Take(size_t n) {
    if (n > Left()) throw std::out_of_range("end");
    auto s = bytes_.substr(at_, n);
    at_ += n;
    return s;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

int DataBytes(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

uint8_t DataByte(Reader& in) {
  const uint8_t b = in.Byte();
  if (b & 0x80) Broken("status byte where data belongs");
  return b;
}

// Reads one track's events, their ticks in micros for now; a track cut
// short ends with its last whole event.
void ReadTrack(std::string_view data, std::vector<MidiEvent>& out) {
  Reader in(data);
  uint64_t tick = 0;  // of the last whole event
  uint8_t running = 0;
  auto add = [&](uint64_t at, MidiEvent e) {
    if (out.size() >= kMostEvents) Broken("more events than any song");
    // Past 2^62 ticks no song stays within its length anyway.
    e.micros = static_cast<int64_t>(std::min<uint64_t>(at, uint64_t{1} << 62));
    out.push_back(std::move(e));
  };
  try {
    while (!in.AtEnd()) {
      const uint64_t at = tick + in.Vlq();
      uint8_t status = running;
      if (in.Peek() & 0x80)
        status = in.Byte();
      else if (!running)
        Broken("data byte without a status");
      if (status == 0xFF) {
        running = 0;
        const uint8_t type = in.Byte();
        std::string_view body = in.Take(in.Vlq());
        tick = at;
        if (type == 0x2F) break;  // end of track
        if (type == 0x51 && body.size() == 3 && body != std::string_view("\0\0\0", 3))
          add(at, {0, kTempo, 0, 0, std::string(body)});
        continue;
      }
      if (status == 0xF0 || status == 0xF7) {
        running = 0;
        std::string_view body = in.Take(in.Vlq());
        tick = at;
        if (status == 0xF0) {
          if (!body.empty() && static_cast<uint8_t>(body.back()) == 0xF7) body.remove_suffix(1);
          add(at, {0, 0xF0, 0, 0, std::string(body)});
        }
        continue;
      }
      if (status >= 0xF0) Broken("system message inside a track");
      running = status;
      MidiEvent e;
      e.status = status;
      e.data1 = DataByte(in);
      if (DataBytes(status) == 2) e.data2 = DataByte(in);
      tick = at;
      add(at, std::move(e));
    }
  } catch (const std::out_of_range&) {
    // Cut short: the track ends with its last whole event.
  }
  add(tick, {0, kTrackEnd, 0, 0, {}});
}

uint32_t TempoOf(const MidiEvent& e) {
  return static_cast<uint8_t>(e.sysex[0]) << 16 | static_cast<uint8_t>(e.sysex[1]) << 8 |
         static_cast<uint8_t>(e.sysex[2]);
}

}  // namespace

bool LooksLikeMidi(std::string_view bytes) {
  return bytes.substr(0, 4) == "MThd";
}

MidiSong ParseMidi(std::string_view bytes) {
  if (!LooksLikeMidi(bytes)) Broken("no header");
  Reader in(bytes);
  uint32_t division = 0, tracks = 0;
  try {
    in.Take(4);
    const uint32_t headerSize = in.Big(4);
    if (headerSize < 6) Broken("short header");
    std::string_view header = in.Take(headerSize);
    Reader h(header);
    if (h.Big(2) > 2) Broken("unknown format");
    tracks = h.Big(2);
    division = h.Big(2);
  } catch (const std::out_of_range&) {
    Broken("short header");
  }
  // Ticks to microseconds: per quarter note, or fixed SMPTE frames.
  const bool smpte = division & 0x8000;
  const int64_t ticksPerQuarter = division & 0x7FFF;
  const int64_t fps = smpte ? -static_cast<int8_t>(division >> 8) : 0;
  const int64_t ticksPerFrame = division & 0xFF;
  if (smpte ? fps <= 0 || ticksPerFrame == 0 : ticksPerQuarter == 0) Broken("bad time division");

  MidiSong song;
  std::vector<MidiEvent>& events = song.events;
  int read = 0;
  while (read < static_cast<int>(tracks) && !in.AtEnd()) {
    try {
      const std::string_view id = in.Take(4);
      const uint32_t size = in.Big(4);
      const std::string_view body = in.Take(std::min<size_t>(size, in.Left()));
      // Chunks of other kinds are skipped and do not count as tracks.
      if (id == "MTrk") {
        ReadTrack(body, events);
        ++read;
      }
    } catch (const std::out_of_range&) {
      break;
    }
  }
  // Tracks were read one after another: a stable order by tick keeps, at
  // one tick, the earlier track's events first and each track's in order.
  std::stable_sort(events.begin(), events.end(),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.micros < b.micros; });

  uint64_t baseTick = 0;
  int64_t baseMicros = 0, tempo = kDefaultTempo;
  auto microsAt = [&](uint64_t tick) {
    const __int128 dt = tick - baseTick;
    const __int128 us = smpte ? dt * 1000000 / (fps * ticksPerFrame) : dt * tempo / ticksPerQuarter;
    return baseMicros + static_cast<int64_t>(std::min<__int128>(us, kLongestSong + 1));
  };
  // Ticks become times in place; tempo changes and track ends leave the list.
  for (auto& e : events) {
    const uint64_t tick = static_cast<uint64_t>(e.micros);
    e.micros = microsAt(tick);
    song.lengthMicros = std::max(song.lengthMicros, e.micros);
    if (e.status == kTempo) {
      baseMicros = e.micros;
      baseTick = tick;
      tempo = TempoOf(e);
    }
  }
  std::erase_if(events,
                [](const MidiEvent& e) { return e.status == kTempo || e.status == kTrackEnd; });
  if (song.lengthMicros > kLongestSong) Broken("longer than any song");
  return song;
}

}  // namespace morvask
