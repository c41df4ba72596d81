// `lla build SRC OUT`: an author's UTF-8 sources made into a playable data
// folder in one step. SRC holds archive/ (the texts, one file per entry),
// music/ (note lists: NAME.mid.txt, NAME.wav.txt) and sound/ (ready-made
// sound files), each optional but the first. Everything is written into a
// folder of its own that takes OUT's place only when whole; texts and sounds
// pass through in pieces, so memory stays small whatever their size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <limits>
#include <vector>

#include "archive/LlaFormat.h"
#include "tools/check/ContentCheck.h"
#include "tools/lla/BuildFolder.h"
#include "tools/lla/BuildSource.h"
#include "tools/lla/LlaTool.h"
#include "tools/lla/RenderWav.h"
#include "tools/music/NoteList.h"
#include "tools/music/Smf.h"

namespace morvask::lla {
namespace {

constexpr int kErrors = 2;

void Put(int fd, std::string_view bytes, const std::string& path) {
  if (!WriteAll(fd, bytes)) throw BuildError{path + ": " + ErrnoText()};
}

// The archive's directory goes first with the sizes left open: its length
// does not depend on them. Each text follows as it is converted, and the
// sizes are filled in at the end.
void PackTexts(const BuildSource& src, const BuildFolder& folder) {
  const auto files = src.Files("archive");
  if (files.empty()) throw BuildError{src.PathOf("archive", "") + ": no texts to pack"};
  std::vector<std::pair<std::string, int32_t>> directory;
  for (const auto& file : files) directory.emplace_back(src.EntryName("archive", file), 0);
  const std::string path = folder.OutPath("Morvask.dat");
  UniqueFd out = folder.Create("Morvask.dat");
  Put(out.Get(), LlaHeaderAndDirectory(directory), path);
  for (size_t i = 0; i < files.size(); ++i) {
    int64_t size = 0;
    src.ConvertText("archive", files[i], [&](std::string_view piece) {
      size += static_cast<int64_t>(piece.size());
      if (size > std::numeric_limits<int32_t>::max())
        throw BuildError{src.PathOf("archive", files[i]) + ": larger than 2 GiB as Shift-JIS"};
      Put(out.Get(), piece, path);
    });
    directory[i].second = static_cast<int32_t>(size);
  }
  const std::string head = LlaHeaderAndDirectory(directory);
  if (::pwrite(out.Get(), head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()) ||
      ::fsync(out.Get()) != 0)
    throw BuildError{path + ": " + ErrnoText()};
}

// Whether two open files hold the same bytes.
bool SameBytes(int a, int b) {
  struct stat sa {
  }, sb{};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
  std::vector<char> x(1 << 16), y(1 << 16);
  for (off_t at = 0; at < sa.st_size;) {
    const ssize_t n = ::pread(a, x.data(), x.size(), at);
    if (n <= 0 || ::pread(b, y.data(), static_cast<size_t>(n), at) != n ||
        !std::equal(x.begin(), x.begin() + n, y.begin()))
      return false;
    at += n;
  }
  return true;
}

// The note list a made file came from is kept beside it, hidden, so that a
// later build knows it unchanged and renders nothing.
std::string NotesRecord(const std::string& notes) {
  return "." + notes;
}

bool ReuseMusic(const BuildSource& src, const BuildFolder& folder, const std::string& notes,
                const std::string& name) {
  UniqueFd now = src.Open("music", notes);
  UniqueFd before = folder.OpenOld(NotesRecord(notes));
  return before && folder.OpenOld(name) && SameBytes(now.Get(), before.Get()) &&
         folder.LinkOld(name) && folder.LinkOld(NotesRecord(notes));
}

void RecordNotes(const BuildSource& src, const BuildFolder& folder, const std::string& notes) {
  UniqueFd out = folder.Create(NotesRecord(notes));
  Put(out.Get(), src.Read("music", notes), folder.OutPath(NotesRecord(notes)));
}

// NAME.mid.txt makes NAME.mid; NAME.wav.txt makes NAME.wav through the
// soundfont the game plays MIDI files with.
void MakeMusic(const BuildSource& src, const BuildFolder& folder, const std::string& notes) {
  const std::string name = notes.substr(0, notes.size() - 4);  // NAME.mid or NAME.wav
  if (ReuseMusic(src, folder, notes, name)) return;
  Song song;
  try {
    song = ParseNoteList(src.Read("music", notes));
  } catch (const NoteListError& e) {
    throw BuildError{src.PathOf("music", notes) + ":" + std::to_string(e.line) + ": " + e.message};
  }
  if (name.ends_with(".mid")) {
    UniqueFd out = folder.Create(name);
    Put(out.Get(), WriteSmf(song), folder.OutPath(name));
    return RecordNotes(src, folder, notes);
  }
  if (!name.ends_with(".wav"))
    throw BuildError{src.PathOf("music", notes) +
                     ": a note list is named NAME.mid.txt or NAME.wav.txt"};
  folder.Create(name);  // refuses a name made already
  RenderWav(src, notes, folder.WorkPath(name));
  RecordNotes(src, folder, notes);
}

// A sound file copied a piece at a time, by the kernel where it can.
void CopySound(const BuildSource& src, const BuildFolder& folder, const std::string& name) {
  UniqueFd in = src.Open("sound", name);
  // The same bytes as the old OUT's: taken over, not written again.
  if (UniqueFd old = folder.OpenOld(name);
      old && SameBytes(in.Get(), old.Get()) && folder.LinkOld(name))
    return;
  UniqueFd out = folder.Create(name);
#ifdef __linux__
  for (;;) {
    const ssize_t n = ::copy_file_range(in.Get(), nullptr, out.Get(), nullptr, 1 << 30, 0);
    if (n == 0) return;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
    throw BuildError{folder.OutPath(name) + ": " + ErrnoText()};
  }
#endif
  std::vector<char> buffer(1 << 18);
  for (;;) {
    const ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw BuildError{src.PathOf("sound", name) + ": " + ErrnoText()};
    if (got == 0) return;
    Put(out.Get(), std::string_view(buffer.data(), static_cast<size_t>(got)), folder.OutPath(name));
  }
}

// The same findings and exit status as `lla check --content OUT/Morvask.dat OUT`.
int CheckBuilt(const std::string& out) {
  const std::string path = out + "/Morvask.dat";
  std::vector<ContentWarning> findings;
  if (auto f = ArchiveProblems(path, findings)) return Fail(*f) + 1;
  TLla archive;
  if (auto f = OpenArchive(archive, path)) return Fail(*f) + 1;
  for (auto& w : CheckContent(Adventure(archive), out)) findings.push_back(std::move(w));
  return PrintFindings(findings, std::cout);
}

std::string BuildInto(const std::string& source, const std::string& outDir) {
  const BuildSource src(source);
  BuildFolder folder(source, outDir);
  PackTexts(src, folder);
  for (const auto& notes : src.Files("music"))
    if (notes.ends_with(".txt")) MakeMusic(src, folder, notes);
  for (const auto& sound : src.Files("sound")) CopySound(src, folder, sound);
  folder.Commit();
  return folder.Out();
}

}  // namespace

int Build(const std::string& source, const std::string& outDir) {
  std::string out;
  try {
    out = BuildInto(source, outDir);
  } catch (const BuildError& e) {
    std::cerr << "lla: " << e.text << '\n';
    return kErrors;
  } catch (const std::exception& e) {
    std::cerr << "lla: " << e.what() << '\n';
    return kErrors;
  }
  return CheckBuilt(out);
}

}  // namespace morvask::lla
