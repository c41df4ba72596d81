// `lla build SRC OUT`: an author's UTF-8 sources made into a playable data
// folder in one step. SRC holds archive/ (the texts, one file per entry),
// music/ (note lists: NAME.mid.txt, NAME.wav.txt) and sound/ (ready-made
// sound files), each optional but the first.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <variant>

#include "text/ToSjis.h"
#include "tools/check/ContentCheck.h"
#include "tools/lla/LlaTool.h"
#include "tools/music/MusicRender.h"
#include "tools/music/Smf.h"

namespace morvask::lla {
namespace {

namespace fs = std::filesystem;

constexpr int kErrors = 2;

struct BuildError {
  std::string text;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) throw BuildError{path.string() + ": cannot be read"};
  return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  const fs::path temp = path.string() + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) throw BuildError{temp.string() + ": cannot be written"};
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) throw BuildError{path.string() + ": " + ec.message()};
}

// The regular files of a folder, in byte order of their names; none when the
// folder is not there.
std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Every text as Shift-JIS, or the first character that cannot be one.
std::vector<std::pair<std::string, std::string>> ConvertTexts(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& file : FilesIn(dir)) {
    const std::string utf8 = ReadFile(file);
    auto converted = Utf8ToSjis(utf8);
    if (auto* refusal = std::get_if<SjisRefusal>(&converted)) {
      const TextPlace at = PlaceOf(utf8, refusal->offset);
      throw BuildError{
          file.string() + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
          (refusal->invalidUtf8
               ? "not UTF-8 text"
               : CharacterName(refusal->character) + " cannot be written in Shift-JIS") +
          "; nothing was written"};
    }
    texts.emplace_back(file.filename().string(), std::get<std::string>(converted));
  }
  if (texts.empty()) throw BuildError{dir.string() + ": no texts to pack"};
  return texts;
}

// A private folder for the converted texts, gone with it.
struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string name = (fs::temp_directory_path() / "lla-build-XXXXXX").string();
    if (!::mkdtemp(name.data())) throw BuildError{"cannot make a temporary folder"};
    path = name;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

void PackTexts(const std::vector<std::pair<std::string, std::string>>& texts, const fs::path& out) {
  TempFolder work;
  for (const auto& [name, bytes] : texts) WriteFile(work.path / name, bytes);
  if (Pack((out / "Morvask.dat").string(), work.path.string()) != 0)
    throw BuildError{(out / "Morvask.dat").string() + ": not packed"};
}

// NAME.mid.txt makes NAME.mid; NAME.wav.txt makes NAME.wav through the
// soundfont the game plays MIDI files with.
void MakeMusic(const fs::path& notes, const fs::path& out) {
  const std::string name = notes.stem().string();  // NAME.mid or NAME.wav
  const fs::path target = out / name;
  Song song;
  try {
    song = ParseNoteList(ReadFile(notes));
  } catch (const NoteListError& e) {
    throw BuildError{notes.string() + ":" + std::to_string(e.line) + ": " + e.message};
  }
  if (target.extension() == ".mid") return WriteFile(target, WriteSmf(song));
  if (target.extension() != ".wav")
    throw BuildError{notes.string() + ": a note list is named NAME.mid.txt or NAME.wav.txt"};
  const Audio audio = RenderSong(song, MORVASK_SOUNDFONT);
  const std::string temp = target.string() + ".part";
  WriteWav(audio, temp);
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) throw BuildError{target.string() + ": " + ec.message()};
}

// The same findings and exit status as `lla check --content OUT/Morvask.dat OUT`.
int CheckBuilt(const fs::path& out) {
  const std::string path = (out / "Morvask.dat").string();
  std::vector<ContentWarning> findings;
  if (auto f = ArchiveProblems(path, findings)) return Fail(*f) + 1;
  TLla archive;
  if (auto f = OpenArchive(archive, path)) return Fail(*f) + 1;
  for (auto& w : CheckContent(Adventure(archive), out.string())) findings.push_back(std::move(w));
  return PrintFindings(findings, std::cout);
}

}  // namespace

int Build(const std::string& source, const std::string& outDir) {
  const fs::path src(source), out(outDir);
  try {
    const auto texts = ConvertTexts(src / "archive");
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) throw BuildError{out.string() + ": " + ec.message()};
    PackTexts(texts, out);
    for (const auto& notes : FilesIn(src / "music"))
      if (notes.extension() == ".txt") MakeMusic(notes, out);
    for (const auto& sound : FilesIn(src / "sound"))
      WriteFile(out / sound.filename(), ReadFile(sound));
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
