/*
 * Turns a song into MIDI channel messages, either merged into one time-ordered list or written out
 * as the bytes of a Standard MIDI File. Both routes take each part's messages from the same
 * helper, so they agree on settings and notes. The file stores times as differences from the
 * previous event, so events must already be sorted when they are written.
 */
#include "tools/music/Smf.h"

#include <algorithm>
#include <cmath>

namespace morvask {
namespace {

constexpr uint8_t kNoteOn = 0x90, kNoteOff = 0x80, kControl = 0xB0, kProgram = 0xC0;
constexpr uint8_t kVolume = 7, kPan = 10, kReverb = 91, kChorus = 93;

// Most significant byte first: 480 in two bytes becomes 01 E0.
void Be(std::string& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Seven bits a byte, collected lowest group first and written in reverse, the high bit marking
// that more follow: 480 becomes 83 60. Five bytes hold any 32-bit value.
void VarLen(std::string& out, uint32_t value) {
  uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = value & 0x7F;
    value >>= 7;
  } while (value);
  while (n > 1) out += static_cast<char>(bytes[--n] | 0x80);
  out += static_cast<char>(bytes[0]);
}

std::vector<TimedEvent> PartEvents(const Part& p) {
  const auto ch = static_cast<uint8_t>(p.channel);
  std::vector<TimedEvent> events;
  if (!p.drums)
    events.push_back({0, static_cast<uint8_t>(kProgram | ch), static_cast<uint8_t>(p.program), 0});
  for (auto [cc, value] :
       {std::pair{kVolume, p.volume}, {kPan, p.pan}, {kReverb, p.reverb}, {kChorus, p.chorus}})
    events.push_back({0, static_cast<uint8_t>(kControl | ch), cc, static_cast<uint8_t>(value)});
  std::vector<TimedEvent> notes;
  for (const auto& n : p.notes) {
    notes.push_back({n.start, static_cast<uint8_t>(kNoteOn | ch), static_cast<uint8_t>(n.key),
                     static_cast<uint8_t>(n.velocity)});
    notes.push_back(
        {n.start + n.length, static_cast<uint8_t>(kNoteOff | ch), static_cast<uint8_t>(n.key), 0});
  }
  // When a key is struck again on the tick its last note ends, the off must come first or it would
  // silence the new note.
  std::stable_sort(notes.begin(), notes.end(), [](const TimedEvent& a, const TimedEvent& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    return (a.status & 0xF0) == kNoteOff && (b.status & 0xF0) == kNoteOn;
  });
  events.insert(events.end(), notes.begin(), notes.end());
  return events;
}

std::string Track(const std::string& body) {
  std::string out = "MTrk";
  Be(out, static_cast<uint32_t>(body.size()), 4);
  return out + body;
}

void EndOfTrack(std::string& body, int64_t at, int64_t& last) {
  VarLen(body, static_cast<uint32_t>(at - last));
  // The zero length byte is appended separately because a string literal would end at it.
  body += "\xFF\x2F";
  body += '\0';
  last = at;
}

}  // namespace

std::vector<TimedEvent> SongEvents(const Song& song) {
  std::vector<TimedEvent> all;
  for (const auto& p : song.parts) {
    auto e = PartEvents(p);
    all.insert(all.end(), e.begin(), e.end());
  }
  // Ranking only note-ons later puts every part's settings ahead of the first note at tick 0;
  // stability keeps each part's own order.
  std::stable_sort(all.begin(), all.end(), [](const TimedEvent& a, const TimedEvent& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    auto rank = [](const TimedEvent& e) { return (e.status & 0xF0) == kNoteOn ? 1 : 0; };
    return rank(a) < rank(b);
  });
  return all;
}

std::string WriteSmf(const Song& song) {
  std::string out = "MThd";
  Be(out, 6, 4);
  Be(out, 1, 2);
  Be(out, static_cast<uint32_t>(song.parts.size() + 1), 2);
  Be(out, kTicksPerQuarter, 2);

  std::string tempo;
  VarLen(tempo, 0);
  tempo += "\xFF\x51\x03";
  // Microseconds a quarter note: tempo 120 gives 500000.
  Be(tempo, static_cast<uint32_t>(std::lround(60000000.0 / song.tempo)), 3);
  VarLen(tempo, 0);
  tempo += "\xFF\x58\x04";
  tempo += static_cast<char>(song.beatsPerBar);
  // The meter's lower number is stored as a power of two, so 4 becomes 2.
  tempo += static_cast<char>(song.beatUnit == 2 ? 1 : song.beatUnit == 4 ? 2 : 3);
  tempo += "\x18\x08";
  if (!song.title.empty()) {
    VarLen(tempo, 0);
    tempo += "\xFF\x03";
    VarLen(tempo, static_cast<uint32_t>(song.title.size()));
    tempo += song.title;
  }
  int64_t last = 0;
  EndOfTrack(tempo, song.length, last);
  out += Track(tempo);

  for (const auto& p : song.parts) {
    std::string body;
    // Delta times start afresh in each track.
    last = 0;
    for (const auto& e : PartEvents(p)) {
      VarLen(body, static_cast<uint32_t>(e.tick - last));
      last = e.tick;
      body += static_cast<char>(e.status);
      body += static_cast<char>(e.data1);
      // A program change carries a single data byte.
      if ((e.status & 0xF0) != kProgram) body += static_cast<char>(e.data2);
    }
    EndOfTrack(body, song.length, last);
    out += Track(body);
  }
  return out;
}

}  // namespace morvask
