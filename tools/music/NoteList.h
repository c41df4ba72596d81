#pragma once
// Note lists: the text form of the adventure's music and effects. A list
// names a tempo and a meter, then parts (a General MIDI program each) whose
// notes are written bar by bar, and optionally the chords the music means,
// which the lint holds the long notes against. Syntax: docs/authoring.md.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvask {

inline constexpr int kTicksPerQuarter = 480;

struct Note {
  int64_t start = 0, length = 0;  // ticks
  int key = 60;                   // MIDI note number
  int velocity = 90;
  int line = 0;  // where it was written
};

struct Part {
  std::string name;
  bool drums = false;
  int program = 0;  // General MIDI, 0-based
  int channel = 0;
  int volume = 100, pan = 64, reverb = 40, chorus = 0;
  std::vector<Note> notes;
  int64_t length = 0;  // ticks written, rests included
};

struct Chord {
  int64_t start = 0, length = 0;
  std::vector<int> pitchClasses;  // 0 = C
  std::string name;
};

struct Song {
  std::string title;
  double tempo = 120;  // quarter notes a minute
  int beatsPerBar = 4, beatUnit = 4;
  enum class Render { kOnce, kLoop } render = Render::kLoop;
  double tailSeconds = 0;  // sound after the last bar when rendered once
  std::vector<Part> parts;
  std::vector<Chord> chords;
  int64_t length = 0;  // ticks: the end of the longest part

  int64_t BarTicks() const { return int64_t{beatsPerBar} * 4 * kTicksPerQuarter / beatUnit; }
  int64_t BeatTicks() const { return int64_t{4} * kTicksPerQuarter / beatUnit; }
  double Seconds(int64_t ticks) const { return ticks * 60.0 / (tempo * kTicksPerQuarter); }
};

struct NoteListError : std::runtime_error {
  NoteListError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what),
        line(line),
        message(what) {}
  int line;
  std::string message;  // without the line
};

// Raises NoteListError naming the line for anything it cannot read: an
// unknown word, a bar whose notes do not fill the meter, parts of unequal
// length, a pitch outside the keyboard.
Song ParseNoteList(const std::string& text);

// What a careful ear would question: a long note outside the chord written
// for that moment, and two parts a minor second (or its octaves) apart for a
// beat or more. One line each, naming the bar.
std::vector<std::string> LintSong(const Song& song);

}  // namespace morvask
