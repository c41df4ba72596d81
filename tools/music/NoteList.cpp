/*
 * Turns the text of a note list into a Song, and looks a finished Song over for notes that clash.
 * ParseNoteList first reads all lines, setting tempo and meter and gathering the words of each
 * part as tokens; only then does ExpandRepeats flatten the repeats and PartWriter make notes of
 * them, so a meter line counts wherever it stands. Chords are laid out last, from tokens of their
 * own. Mistakes are raised as NoteListError with a line number, while LintSong only returns
 * warnings and relies on the chords being in time order.
 */
#include "tools/music/NoteList.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

namespace morvask {
namespace {

// The line travels with the word, so a mistake inside a repeated group still points at the line it
// was written on.
struct Token {
  std::string text;
  int line;
};

const std::map<std::string, int> kDrums = {
    {"kick", 36},      {"kick2", 35}, {"rim", 37},    {"snare", 38},  {"clap", 39},
    {"snare2", 40},    {"floor", 41}, {"hat", 42},    {"ltom", 45},   {"phat", 44},
    {"ohat", 46},      {"mtom", 47},  {"htom", 50},   {"crash", 49},  {"ride", 51},
    {"bell", 53},      {"tamb", 54},  {"cymbal", 57}, {"shaker", 70}, {"triangle", 81},
    {"mtriangle", 80}, {"wood", 76},  {"wood2", 77},
};

int PitchClass(char letter) {
  // Indexed by distance from 'a', so the caller must have passed the letter through IsLetter: 'c'
  // is at index 2 and gives 0.
  static constexpr int kClasses[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  return kClasses[std::tolower(static_cast<unsigned char>(letter)) - 'a'];
}

bool IsLetter(char c) {
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'g';
}

// Takes the whole text or nothing: "12x" leaves used at 2 of 3 and falls through to the error, as
// do an empty text and a number too large for int, which make stoi throw. Signs are accepted, so
// callers check the range themselves.
int Number(const std::string& text, int line, const char* what) {
  try {
    size_t used = 0;
    int n = std::stoi(text, &used);
    if (used == text.size()) return n;
  } catch (const std::exception&) {
  }
  throw NoteListError(line, std::string("not a number for ") + what + ": \"" + text + "\"");
}

double Seconds(const std::string& text, int line) {
  try {
    size_t used = 0;
    double s = std::stod(text, &used);
    // Written so that "nan" and "inf", which stod accepts, fail the comparison.
    if (used == text.size() && s >= 0 && s <= 30) return s;
  } catch (const std::exception&) {
  }
  throw NoteListError(line, "a tail is 0 to 30 seconds: \"" + text + "\"");
}

// "c4", "f#5", "bb3": a key on the keyboard; for drums a name or "n38".
int Key(const std::string& text, bool drums, int line) {
  if (drums) {
    if (auto it = kDrums.find(text); it != kDrums.end()) return it->second;
    if (text.size() > 1 && text[0] == 'n') return Number(text.substr(1), line, "a drum key");
    throw NoteListError(line, "unknown drum \"" + text + "\"");
  }
  if (text.size() < 2 || !IsLetter(text[0]))
    throw NoteListError(line, "not a note: \"" + text + "\"");
  int pc = PitchClass(text[0]);
  size_t i = 1;
  // A "b" is a flat only when something follows it. "bb3" is the note b, a flat and octave 3, so
  // pc is 10 and the key 12 * 4 + 10 = 58.
  if (text[i] == '#' || (text[i] == 'b' && i + 1 < text.size())) {
    pc += text[i] == '#' ? 1 : -1;
    ++i;
  }
  const int octave = Number(text.substr(i), line, "an octave");
  // The octave is checked before it is multiplied, so a huge number cannot overflow; -1 sends it
  // to the same error as a key out of range. "cb4" has pc -1 and correctly lands on 59, just below
  // c4 at 60.
  const int key = octave < -1 || octave > 9 ? -1 : 12 * (octave + 1) + pc;
  if (key < 0 || key > 127)
    throw NoteListError(line, "note outside the keyboard: \"" + text + "\"");
  return key;
}

// "4", "8.", "8t", "2+8": ticks.
int64_t Length(const std::string& text, int line) {
  int64_t total = 0;
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, '+')) {
    if (part.empty()) throw NoteListError(line, "empty length in \"" + text + "\"");
    char mark = part.back();
    // The mark belongs to its own part of the sum only: in "2+8." the dot lengthens the eighth and
    // not the half.
    if (mark == '.' || mark == 't') part.pop_back();
    const int n = Number(part, line, "a length");
    // A power of two has a single bit set, so n & (n - 1) is 0: 8 & 7 is 0, while 6 & 5 is 4 and
    // is refused.
    if (n <= 0 || n > 64 || (n & (n - 1)) != 0)
      throw NoteListError(line, "a length is 1, 2, 4, 8, 16, 32 or 64: \"" + text + "\"");
    int64_t ticks = int64_t{4} * kTicksPerQuarter / n;
    if (mark == '.') ticks += ticks / 2;
    // Multiplied before it is divided, so as little as possible is lost to rounding. "8t" is a
    // third of a quarter note.
    if (mark == 't') ticks = ticks * 2 / 3;
    total += ticks;
  }
  return total;
}

std::vector<int> ChordClasses(const std::string& name, int line) {
  if (name.empty() || !std::isupper(static_cast<unsigned char>(name[0])) || !IsLetter(name[0]))
    throw NoteListError(line, "not a chord: \"" + name + "\"");
  size_t i = 1;
  int root = PitchClass(name[0]);
  // The accidental is taken off before the quality is looked up: "Bbm7" leaves "m7" with root 10.
  if (i < name.size() && (name[i] == '#' || name[i] == 'b')) root += name[i++] == '#' ? 1 : -1;
  std::string rest = name.substr(i), bass;
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    bass = rest.substr(slash + 1);
    rest = rest.substr(0, slash);
  }
  static const std::map<std::string, std::vector<int>> kQualities = {
      {"", {0, 4, 7}},          {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},
      {"maj7", {0, 4, 7, 11}},  {"m7", {0, 3, 7, 10}},   {"dim", {0, 3, 6}},
      {"dim7", {0, 3, 6, 9}},   {"aug", {0, 4, 8}},      {"sus4", {0, 5, 7}},
      {"sus2", {0, 2, 7}},      {"6", {0, 4, 7, 9}},     {"m6", {0, 3, 7, 9}},
      {"add9", {0, 2, 4, 7}},   {"madd9", {0, 2, 3, 7}}, {"5", {0, 7}},
      {"7sus4", {0, 5, 7, 10}},
  };
  auto q = kQualities.find(rest);
  if (q == kQualities.end()) throw NoteListError(line, "unknown chord quality: \"" + name + "\"");
  std::vector<int> classes;
  // The root may be -1, as in "Cb", and % keeps the sign in C++, so 12 is added before the second
  // %: the steps 0, 4 and 7 become 11, 3 and 6.
  for (int step : q->second) classes.push_back(((root + step) % 12 + 12) % 12);
  if (!bass.empty()) {
    if (!IsLetter(bass[0])) throw NoteListError(line, "not a bass note: \"" + name + "\"");
    int b = PitchClass(bass[0]);
    if (bass.size() > 1) b += bass[1] == '#' ? 1 : bass[1] == 'b' ? -1 : 0;
    // The bass goes last and may repeat a class: "C/E" gives 0, 4, 7, 4.
    classes.push_back(((b % 12) + 12) % 12);
  }
  return classes;
}

// Nested repeats multiply: a few lines could ask for more notes than memory
// holds. A song of the game is a few thousand at most.
constexpr size_t kMaxTokens = 200000;
// Five minutes of the longest song, so a render fits in memory.
constexpr double kMaxSeconds = 300;

// Expands "[ ... ]x3" groups, nested or not.
std::vector<Token> ExpandRepeats(const std::vector<Token>& tokens, size_t& i, bool inner) {
  std::vector<Token> out;
  while (i < tokens.size()) {
    const Token& t = tokens[i++];
    if (t.text == "[") {
      const int line = t.line;
      auto body = ExpandRepeats(tokens, i, true);
      const Token& close = tokens[i - 1];
      int count = Number(close.text.substr(2), close.line, "a repeat count");
      if (count < 1 || count > 64) throw NoteListError(line, "a repeat count is 1 to 64");
      // Checked before anything is copied, and at each level of nesting. One note in three nested
      // groups of x64 grows to 64, then 4096, and is refused at 262144. Bar lines and velocities
      // count as tokens too.
      if (out.size() + body.size() * static_cast<size_t>(count) > kMaxTokens)
        throw NoteListError(
            line, "the repeats ask for more than " + std::to_string(kMaxTokens) + " notes");
      for (int k = 0; k < count; ++k) out.insert(out.end(), body.begin(), body.end());
    } else if (t.text.size() > 2 && t.text[0] == ']' && (t.text[1] == 'x' || t.text[1] == '*')) {
      if (!inner) throw NoteListError(t.line, "\"" + t.text + "\" without its \"[\"");
      return out;
    } else {
      out.push_back(t);
    }
  }
  if (inner) throw NoteListError(tokens.back().line, "a \"[\" is never closed by \"]xN\"");
  return out;
}

// Walks a part's tokens with a cursor in ticks. Length and velocity stay in force until changed,
// also across bar lines and source lines, and the bar length is fixed when the writer is made, so
// the song's meter must be final by then.
class PartWriter {
 public:
  PartWriter(Part& part, const Song& song) : part_(part), bar_(song.BarTicks()) {}

  void Write(const std::vector<Token>& tokens) {
    for (const auto& t : tokens) Take(t);
    // The last bar may go without its "|", but it must be full like the others.
    if (cursor_ != barStart_) CloseBar(tokens.empty() ? 0 : tokens.back().line);
    if (!tied_.empty()) throw NoteListError(tokens.back().line, "the last note is tied to nothing");
    part_.length = cursor_;
  }

 private:
  void Take(const Token& t) {
    if (t.text == "|") {
      // A bar line where no time has passed since the last one is ignored, so a line may both
      // start and end with "|".
      if (cursor_ != barStart_) CloseBar(t.line);
      return;
    }
    // The digit is what makes this a velocity; other words starting with "v" are read as notes and
    // refused there.
    if (t.text[0] == 'v' && t.text.size() > 1 &&
        std::isdigit(static_cast<unsigned char>(t.text[1]))) {
      velocity_ = Number(t.text.substr(1), t.line, "a velocity");
      if (velocity_ < 1 || velocity_ > 127) throw NoteListError(t.line, "a velocity is 1 to 127");
      return;
    }
    std::string text = t.text;
    const bool tie = text.back() == '~';
    if (tie) text.pop_back();
    std::string pitches = text;
    if (auto colon = text.find(':'); colon != std::string::npos) {
      pitches = text.substr(0, colon);
      // Kept for the notes that follow: in "c4:8 d4 e4" all three are eighths.
      last_ = Length(text.substr(colon + 1), t.line);
    } else if (last_ == 0) {
      throw NoteListError(t.line, "the first note needs a length: \"" + t.text + "\"");
    }
    std::vector<size_t> tiedNow;
    // A rest adds no notes but still moves the cursor. After a tied note it is an error, since
    // nothing takes up the tie.
    if (pitches != "r") {
      std::stringstream list(pitches);
      std::string pitch;
      while (std::getline(list, pitch, '+')) {
        const int key = Key(pitch, part_.drums, t.line);
        size_t index = Extend(key, t.line);
        if (tie) tiedNow.push_back(index);
      }
    }
    // Extend removes each tie it continues, so one left over has no matching note here. New notes
    // may join: "c4:4~ c4+e4:4" makes one c4 of two quarters and an e4 that starts with the
    // second.
    if (!tied_.empty()) throw NoteListError(t.line, "a tie must go on to the same notes");
    tied_ = tiedNow;
    cursor_ += last_;
  }

  // Continues a tied note of this key, or starts a new one; its index.
  size_t Extend(int key, int line) {
    for (auto it = tied_.begin(); it != tied_.end(); ++it) {
      Note& n = part_.notes[*it];
      if (n.key == key) {
        n.length += last_;
        // Copied first, because erase makes the iterator invalid.
        size_t index = *it;
        tied_.erase(it);
        return index;
      }
    }
    part_.notes.push_back({cursor_, last_, key, velocity_, line});
    return part_.notes.size() - 1;
  }

  void CloseBar(int line) {
    const int64_t filled = cursor_ - barStart_;
    // The fill must be exact. As each earlier bar was, barStart_ / bar_ counts them: at the third
    // bar it is 2, and the message says bar 3.
    if (filled != bar_) {
      std::ostringstream why;
      why << "bar " << barStart_ / bar_ + 1 << " of part " << part_.name << " holds "
          << static_cast<double>(filled) / kTicksPerQuarter << " quarter notes; the meter wants "
          << static_cast<double>(bar_) / kTicksPerQuarter;
      throw NoteListError(line, why.str());
    }
    barStart_ = cursor_;
  }

  Part& part_;
  const int64_t bar_;
  // last_ is 0 until a length is given, which is how Take knows that the first note lacks one.
  int64_t cursor_ = 0, barStart_ = 0, last_ = 0;
  int velocity_ = 90;
  // Positions in part_.notes of the notes waiting to be continued, not pointers, as push_back may
  // move the notes.
  std::vector<size_t> tied_;
};

void ParsePartOptions(Part& part, std::istringstream& in, int line) {
  std::string word;
  while (in >> word) {
    auto eq = word.find('=');
    if (eq == std::string::npos)
      throw NoteListError(line, "a part option is name=value: \"" + word + "\"");
    const std::string key = word.substr(0, eq);
    const int value = Number(word.substr(eq + 1), line, key.c_str());
    if (value < 0 || value > 127) throw NoteListError(line, key + " is 0 to 127");
    if (key == "volume")
      part.volume = value;
    else if (key == "pan")
      part.pan = value;
    else if (key == "reverb")
      part.reverb = value;
    else if (key == "chorus")
      part.chorus = value;
    else
      throw NoteListError(line, "unknown part option \"" + key + "\"");
  }
}

void ReadChords(Song& song, const std::vector<Token>& tokens) {
  std::vector<std::vector<Token>> bars(1);
  for (const auto& t : tokens) {
    if (t.text == "|") {
      // Repeated or leading bar lines open no empty bar, so a bar without a chord cannot be
      // written this way.
      if (!bars.back().empty()) bars.emplace_back();
    } else {
      bars.back().push_back(t);
    }
  }
  // Drops the empty bar left by a closing "|" or by a song without chords, so bar.size() below is
  // not 0.
  if (bars.back().empty()) bars.pop_back();
  int64_t start = 0;
  for (const auto& bar : bars) {
    // The chords of a bar share it equally: two in 4/4 last a half note each. Laid end to end,
    // they come out in the time order that ChordsOver needs.
    const int64_t each = song.BarTicks() / static_cast<int64_t>(bar.size());
    for (const auto& t : bar) {
      song.chords.push_back({start, each, ChordClasses(t.text, t.line), t.text});
      start += each;
    }
  }
}

}  // namespace

Song ParseNoteList(const std::string& text) {
  Song song;
  std::vector<std::vector<Token>> partTokens;
  std::vector<Token> chordTokens;
  std::istringstream lines(text);
  std::string raw;
  int line = 0;
  while (std::getline(lines, raw)) {
    ++line;
    if (auto hash = raw.find('#'); hash != std::string::npos) {
      // A comment starts at "#" after a blank, or at the start of the line.
      if (hash == 0 || std::isspace(static_cast<unsigned char>(raw[hash - 1]))) raw.resize(hash);
    }
    std::istringstream in(raw);
    std::string word;
    if (!(in >> word)) continue;
    if (word == "title") {
      std::getline(in >> std::ws, song.title);
    } else if (word == "tempo") {
      std::string t;
      in >> t;
      song.tempo = Number(t, line, "the tempo");
      if (song.tempo < 20 || song.tempo > 300) throw NoteListError(line, "a tempo is 20 to 300");
    } else if (word == "meter") {
      std::string m;
      in >> m;
      auto slash = m.find('/');
      if (slash == std::string::npos) throw NoteListError(line, "a meter is like 4/4");
      song.beatsPerBar = Number(m.substr(0, slash), line, "the meter");
      song.beatUnit = Number(m.substr(slash + 1), line, "the meter");
      if (song.beatsPerBar < 1 || song.beatsPerBar > 16 ||
          (song.beatUnit != 2 && song.beatUnit != 4 && song.beatUnit != 8))
        throw NoteListError(line, "a meter is 1 to 16 beats of 2, 4 or 8");
    } else if (word == "render") {
      std::string how;
      in >> how;
      if (how == "loop") {
        song.render = Song::Render::kLoop;
      } else if (how == "once") {
        song.render = Song::Render::kOnce;
        std::string tail;
        if (in >> tail) song.tailSeconds = Seconds(tail, line);
      } else {
        throw NoteListError(line, "render is \"loop\" or \"once [SECONDS]\"");
      }
    } else if (word == "part") {
      Part part;
      std::string program;
      if (!(in >> part.name >> program)) throw NoteListError(line, "part NAME PROGRAM [options]");
      part.drums = program == "drums";
      if (!part.drums) {
        part.program = Number(program, line, "the program");
        if (part.program < 0 || part.program > 127)
          throw NoteListError(line, "a program is 0 to 127");
      }
      ParsePartOptions(part, in, line);
      song.parts.push_back(part);
      // Grows together with song.parts, so that the same index finds a part and its tokens in the
      // loop at the end.
      partTokens.emplace_back();
    } else if (word == "chords") {
      while (in >> word) chordTokens.push_back({word, line});
    } else {
      if (song.parts.empty()) throw NoteListError(line, "notes before any part: \"" + word + "\"");
      // The first word was already read to see what kind of line this is, so it is stored before
      // the next is fetched. Notes go to the latest part, over as many lines as it takes.
      do partTokens.back().push_back({word, line});
      while (in >> word);
    }
  }
  if (song.parts.empty()) throw NoteListError(line, "no parts");
  int channel = 0;
  for (size_t p = 0; p < song.parts.size(); ++p) {
    Part& part = song.parts[p];
    if (part.drums) {
      // Channels count from 0, so 9 is the percussion channel of General MIDI. Drum parts all
      // share it, and the melodic ones step over it, which leaves them 15.
      part.channel = 9;
    } else {
      if (channel == 9) ++channel;
      if (channel > 15) throw NoteListError(line, "more melodic parts than MIDI has channels");
      part.channel = channel++;
    }
    size_t i = 0;
    PartWriter(part, song).Write(ExpandRepeats(partTokens[p], i, false));
    song.length = std::max(song.length, part.length);
  }
  if (song.Seconds(song.length) > kMaxSeconds)
    throw NoteListError(line, "the song lasts more than " +
                                  std::to_string(static_cast<int>(kMaxSeconds)) + " seconds");
  // CloseBar has made each length a whole number of bars, so the divisions in the message are
  // exact. A part without notes has length 0 and is refused next to one that has some.
  for (const auto& part : song.parts)
    if (part.length != song.length)
      throw NoteListError(
          line, "part " + part.name + " is " + std::to_string(part.length / song.BarTicks()) +
                    " bars long, the song " + std::to_string(song.length / song.BarTicks()));
  // These tokens do not go through ExpandRepeats, so a "[" on a chords line is refused as not a
  // chord.
  ReadChords(song, chordTokens);
  return song;
}

namespace {

std::string Where(const Song& song, int64_t tick) {
  return "bar " + std::to_string(tick / song.BarTicks() + 1) + " beat " +
         std::to_string(tick % song.BarTicks() / song.BeatTicks() + 1);
}

// The way back from Key: 60 gives "c4" and 58 "bb3". Each black key has one fixed spelling, so a
// written "a#3" is also reported as "bb3".
std::string Name(int key) {
  static constexpr const char* kNames[] = {"c",  "c#", "d",  "eb", "e",  "f",
                                           "f#", "g",  "ab", "a",  "bb", "b"};
  return kNames[key % 12] + std::to_string(key / 12 - 1);
}

// The chords sounding between from and to (chords are in time order).
std::vector<const Chord*> ChordsOver(const Song& song, int64_t from, int64_t to) {
  std::vector<const Chord*> over;
  // Finds the first chord that ends after from. Both ends are half-open: a chord ending exactly at
  // from or starting exactly at to is left out.
  auto it = std::upper_bound(song.chords.begin(), song.chords.end(), from,
                             [](int64_t t, const Chord& c) { return t < c.start + c.length; });
  for (; it != song.chords.end() && it->start < to; ++it) over.push_back(&*it);
  return over;
}

bool InChord(const Chord* c, int key) {
  return !c || std::find(c->pitchClasses.begin(), c->pitchClasses.end(), key % 12) !=
                   c->pitchClasses.end();
}

struct Sounding {
  const Note* note;
  const Part* part;
};

}  // namespace

std::vector<std::string> LintSong(const Song& song) {
  std::vector<std::string> warnings;
  const int64_t beat = song.BeatTicks();
  std::vector<Sounding> notes;
  for (const auto& part : song.parts)
    if (!part.drums)
      for (const auto& n : part.notes) notes.push_back({&n, &part});
  // Long notes against the chords: checked at each chord they sound over for
  // a beat or more.
  for (const auto& [n, part] : notes)
    for (const Chord* c : ChordsOver(song, n->start, n->start + n->length)) {
      const int64_t from = std::max(n->start, c->start),
                    to = std::min(n->start + n->length, c->start + c->length);
      // Shorter overlaps pass as passing notes. The overlap is measured for each chord, so a long
      // note may be reported under one chord and not under the next.
      if (to - from < beat || InChord(c, n->key)) continue;
      warnings.push_back(Where(song, from) + ": " + part->name + " holds " + Name(n->key) +
                         " over " + c->name + " (line " + std::to_string(n->line) + ")");
    }
  // Seconds between parts (or within a chord) held together for a beat:
  // each note against the notes that start while it sounds.
  std::stable_sort(notes.begin(), notes.end(), [](const Sounding& a, const Sounding& b) {
    return a.note->start < b.note->start;
  });
  for (size_t i = 0; i < notes.size(); ++i) {
    const Note& x = *notes[i].note;
    for (size_t k = i + 1; k < notes.size() && notes[k].note->start < x.start + x.length; ++k) {
      const Note& y = *notes[k].note;
      const int64_t from = y.start, to = std::min(x.start + x.length, y.start + y.length);
      // Octaves are taken out, so a minor ninth of 13 keys counts as 1; 11 is a major seventh,
      // such as c4 (60) against b4 (71).
      const int interval = std::abs(x.key - y.key) % 12;
      if (to - from < beat || (interval != 1 && interval != 11)) continue;
      // A span of one tick finds the chord sounding as the later note enters. Without a chord
      // there, the clash is reported.
      const auto chords = ChordsOver(song, from, from + 1);
      const Chord* c = chords.empty() ? nullptr : chords[0];
      if (c && InChord(c, x.key) && InChord(c, y.key)) continue;  // a written major seventh
      warnings.push_back(Where(song, from) + ": " + notes[i].part->name + " " + Name(x.key) +
                         " against " + notes[k].part->name + " " + Name(y.key) + " (lines " +
                         std::to_string(x.line) + ", " + std::to_string(y.line) + ")");
    }
  }
  return warnings;
}

}  // namespace morvask
