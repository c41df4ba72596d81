// morvask-music: the adventure's music and effects, made from note lists at
// build time: MIDI files for the game's synthesizer, WAV files rendered
// through the same General MIDI soundfont.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "tools/music/MusicRender.h"
#include "tools/music/Smf.h"

namespace {

using namespace morvask;

constexpr const char* kUsage =
    "usage: morvask-music NOTES OUT.mid|OUT.wav [--soundfont SF2]\n"
    "       (a WAV is rendered through " MORVASK_SOUNDFONT
    " unless --soundfont says otherwise)\n"
    "       morvask-music --check [--soundfont SF2] NOTES...\n"
    "       morvask-music --measure FILE.wav...\n"
    "Makes a MIDI file, or a WAV file rendered through the soundfont, from a note list.\n"
    "--check reads each note list, lints its harmony and, with a soundfont, renders it\n"
    "and reports its levels; exit 1 when anything is questionable.\n"
    "--measure prints the peak and RMS level (dBFS), the length and the loop seam of WAV files.\n";

// Loudness a listener accepts without reaching for the volume knob.
constexpr double kMaxPeakDb = -1.0;
constexpr double kMinRmsDb = -36.0, kMaxRmsDb = -12.0;
// A loop whose last-to-first step is several times any step inside it clicks.
constexpr double kMaxSeamRatio = 2.0;

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Song Load(const std::string& path) {
  try {
    return ParseNoteList(ReadText(path));
  } catch (const NoteListError& e) {
    throw std::runtime_error(path + ":" + std::to_string(e.line) + ": " + e.message);
  }
}

// Written beside the target and renamed over it, so a failed build leaves
// no half file behind.
void WriteFile(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) throw std::runtime_error(temp + ": cannot write");
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0)
    throw std::runtime_error(path + ": cannot write");
}

std::string Describe(const Levels& l, bool loop) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(1) << "peak " << l.peakDb << " dBFS, rms " << l.rmsDb
    << " dBFS, " << std::setprecision(2) << l.seconds << " s";
  if (loop) s << ", loop seam " << l.seamRatio;
  return s.str();
}

// Problems with how a render sounds, one a line.
std::vector<std::string> LevelProblems(const Levels& l, bool loop) {
  std::vector<std::string> problems;
  if (l.peakDb > kMaxPeakDb)
    problems.push_back("peaks at " + std::to_string(l.peakDb) + " dBFS: it clips");
  if (l.rmsDb < kMinRmsDb) problems.push_back("too quiet");
  if (l.rmsDb > kMaxRmsDb) problems.push_back("too loud");
  if (loop && l.seamRatio > kMaxSeamRatio) problems.push_back("clicks where it loops");
  return problems;
}

// A written chord should be what is heard: at least two of the three
// loudest pitch classes over its span belong to it.
std::vector<std::string> HarmonyProblems(const Song& song,
                                         const std::vector<std::array<double, 12>>& heard) {
  static constexpr const char* kNames[] = {"C",  "C#", "D",  "Eb", "E",  "F",
                                           "F#", "G",  "Ab", "A",  "Bb", "B"};
  std::vector<std::string> problems;
  for (size_t i = 0; i < heard.size(); ++i) {
    const Chord& chord = song.chords[i];
    std::array<int, 12> order{};
    for (int k = 0; k < 12; ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return heard[i][a] > heard[i][b]; });
    int inside = 0;
    for (int k = 0; k < 3; ++k)
      inside += std::count(chord.pitchClasses.begin(), chord.pitchClasses.end(), order[k]) > 0;
    if (inside >= 2) continue;
    problems.push_back("bar " + std::to_string(chord.start / song.BarTicks() + 1) + ": " +
                       chord.name + " is written, but " + kNames[order[0]] + " " +
                       kNames[order[1]] + " " + kNames[order[2]] + " are heard loudest");
  }
  return problems;
}

int Make(const std::string& notes, const std::string& out, const std::string& soundfont) {
  const Song song = Load(notes);
  if (EndsWith(out, ".mid")) {
    WriteFile(out, WriteSmf(song));
    return 0;
  }
  if (!EndsWith(out, ".wav"))
    throw std::runtime_error(out + ": the output is a .mid or a .wav file");
  const Audio audio = RenderSong(song, soundfont.empty() ? MORVASK_SOUNDFONT : soundfont);
  const std::string temp = out + ".part";
  WriteWav(audio, temp);
  if (std::rename(temp.c_str(), out.c_str()) != 0) throw std::runtime_error(out + ": cannot write");
  return 0;
}

int Check(const std::vector<std::string>& files, const std::string& soundfont) {
  int bad = 0;
  for (const auto& file : files) {
    const Song song = Load(file);
    auto problems = LintSong(song);
    std::string levels;
    if (!soundfont.empty()) {
      // A MIDI song is looped by the game, so it is heard as a loop here too;
      // only a WAV loop is joined by us, so only its seam is ours to check.
      const Audio audio = RenderSong(song, soundfont);
      const Levels l = Measure(audio);
      for (auto& p : HarmonyProblems(song, HeardChords(audio, song))) problems.push_back(p);
      const bool loop = song.render == Song::Render::kLoop && EndsWith(file, ".wav.txt");
      levels = " (" + Describe(l, loop) + ")";
      for (auto& p : LevelProblems(l, loop)) problems.push_back(p);
    }
    std::cout << file << ": " << (problems.empty() ? "ok" : "questionable") << levels << "\n";
    for (const auto& p : problems) std::cout << "  " << p << "\n";
    bad += !problems.empty();
  }
  return bad ? 1 : 0;
}

int MeasureFiles(const std::vector<std::string>& files) {
  for (const auto& file : files)
    std::cout << file << ": " << Describe(Measure(ReadWav(file)), true) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc), files;
  std::string soundfont, mode;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (args[i] == "--soundfont" && i + 1 < args.size()) {
      soundfont = args[++i];
    } else if (args[i] == "--check" || args[i] == "--measure") {
      mode = args[i];
    } else if (args[i].starts_with("--")) {
      std::cerr << "morvask-music: unknown option " << args[i] << "\n" << kUsage;
      return 2;
    } else {
      files.push_back(args[i]);
    }
  }
  try {
    if (mode == "--check" && !files.empty()) return Check(files, soundfont);
    if (mode == "--measure" && !files.empty()) return MeasureFiles(files);
    if (mode.empty() && files.size() == 2) return Make(files[0], files[1], soundfont);
  } catch (const std::exception& e) {
    std::cerr << "morvask-music: " << e.what() << "\n";
    return 1;
  }
  std::cerr << kUsage;
  return 2;
}
