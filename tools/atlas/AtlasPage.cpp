/*
 * Builds the atlas's index.html as one UTF-8 string: a legend, links to the maps, a section for
 * each map and a script that names the cell under the mouse. Text from the adventure is converted
 * to UTF-8 and then escaped for where it lands, through Text for markup or Js and JsBytes for
 * script strings; the finished markup fragments must not be escaped again. PictureName ties
 * together a map's link, section, image and script data. Order matters because a browser runs
 * scripts as it parses: the empty atlas object comes first, each map's data fills it, and the
 * pointer script comes last.
 */
#include <array>
#include <sstream>

#include "text/Encoding.h"
#include "tools/atlas/Atlas.h"

namespace morvask {
namespace {

// The index is the chip number, so the order is fixed. A list shorter than kLastChip + 1 would
// still compile, leaving null pointers at the end for ChipImage to append.
constexpr std::array<const char*, kLastChip + 1> kChipNames{"hero",
                                                            "grass",
                                                            "house (village)",
                                                            "brick floor",
                                                            "wasteland",
                                                            "cave mouth",
                                                            "ladder",
                                                            "castle tower",
                                                            "stone block",
                                                            "mountain",
                                                            "water",
                                                            "woman",
                                                            "old man",
                                                            "green slime",
                                                            "blue slime",
                                                            "red slime",
                                                            "green dragon",
                                                            "blue dragon",
                                                            "red dragon",
                                                            "winged demon",
                                                            "robed figure",
                                                            "signpost",
                                                            "lever",
                                                            "lever (pulled)",
                                                            "wooden door",
                                                            "stone door",
                                                            "rock door",
                                                            "stairs",
                                                            "spring",
                                                            "woman on the floor",
                                                            "old man in the cave"};

// Single quotes pass through unchanged, so an attribute that holds this result must be written in
// double quotes.
std::string Html(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Takes Shift-JIS only: text that is already UTF-8, such as a PictureName, goes to Html directly
// or it would be converted twice.
std::string Text(std::string_view sjis) {
  return Html(SjisToUtf8(sjis));
}

std::string Cell(int32_t x, int32_t y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Outside the table the result is empty, which keeps the index into kChipNames in range. The path
// is relative: the page expects a chips folder beside it.
std::string ChipImage(int chip) {
  if (chip < 0 || chip >= static_cast<int>(kChipNames.size())) return "";
  return "<img class=chip src=\"chips/" + std::to_string(chip) + ".png\" alt=\"" +
         kChipNames[chip] + "\" title=\"" + kChipNames[chip] + "\">";
}

// The entry event has no cell, so its look stays blank; a definition without a look reads "none".
// Chip 0, the hero, is refused as a look although kChipNames has a name for it.
std::string Look(const Definition& d) {
  if (d.IsEntry()) return "";
  if (!d.Look()) return "none";
  const int chip = *d.Look();
  std::string letter = Text(d.value.substr(0, 1));
  if (chip < 1 || chip > kLastChip) return "<span class=bad>" + letter + ": no chip</span>";
  return ChipImage(chip) + " " + letter;
}

// One command as an author reads it.
std::string CommandText(const Command& c) {
  // Quotation marks are put back around a quoted argument before Text runs, so they are escaped
  // along with it. The tags are added afterwards, or they would show as text.
  std::string out = "<b>" + Text(c.text.text) + "</b>";
  for (const auto& a : c.args) out += " " + Text(a.quoted ? "\"" + a.text + "\"" : a.text);
  if (c.word == Word::kNone) out = "<span class=bad>" + out + "</span>";
  if (c.neverRuns) out = "<s>" + out + "</s>";
  return out;
}

// The flag lets the battle heading appear once, before the first command that waits for the
// victory; the commands after it follow under the same heading.
std::string Event(const Definition& d) {
  std::string out;
  bool waiting = false;
  for (const auto& c : d.commands) {
    if (c.afterBattle && !waiting) {
      out += "<br><i>after the battle is won:</i>";
      waiting = true;
    }
    // A comma goes only between two commands. The ending ":</i>" can come from nothing but the
    // heading, since a command's own "<" has been escaped by then.
    out += (out.empty() || out.ends_with(":</i>") ? " " : ", ") + CommandText(c);
  }
  return out;
}

// The value is a flat list of weight and name pairs; a last item without a partner is left out.
std::string Encounters(const Map& map) {
  const auto items = SplitItems(map.defs.Value("Enemy"));
  if (items.empty()) return "none";
  std::string out;
  int sum = 0;
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    // Only the low byte counts, read as signed: 300 becomes 44, and 200 becomes -56. A negative
    // weight is still listed but adds nothing to the sum.
    const int w = static_cast<signed char>(StrToIntDef(items[i].text, 0) & 0xFF);
    sum += std::max(w, 0);
    out += (out.empty() ? "" : ", ") + std::to_string(w) + "% " + Text(items[i + 1].text);
  }
  return out + " (a battle on " + std::to_string(sum) + "% of steps)";
}

std::string From(const Landing& l) {
  const char* when = l.command->afterBattle ? ", after its battle" : "";
  return Text(l.from->name) + " " +
         (l.definition->IsEntry() ? "IN" : "key " + Text(l.definition->key)) + " (line " +
         std::to_string(l.definition->line) + when + ")";
}

// A JavaScript string of UTF-8 text, safe inside a script element.
std::string Js(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&')
      out += std::string("\\u00") + kHex[b >> 4] + kHex[b & 15];
    else
      out += c;
  }
  return out + "\"";
}

// Cell bytes as a script string: one character a byte (bytes from 128 as
// the characters of the same number), so cell x is character x.
std::string JsBytes(std::string_view bytes) {
  std::string latin;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      latin += c;
    } else {
      // Two-byte UTF-8 for the character of the same number: 0x83 becomes 0xC2 0x83. Converting
      // the row as Shift-JIS instead would merge two cells into one character and shift every
      // column after them.
      latin += static_cast<char>(0xC0 | (b >> 6));
      latin += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return Js(latin);
}

// An event's commands as plain text, for the note under the pointer.
std::string PlainEvent(const Definition& d) {
  std::string out;
  for (const auto& c : d.commands) {
    if (c.neverRuns) break;
    out += (out.empty() ? "" : ", ") + SjisToUtf8(c.text.text);
    for (const auto& a : c.args) out += " " + SjisToUtf8(a.quoted ? "\"" + a.text + "\"" : a.text);
  }
  return out;
}

// What the page's pointer note reads: the rows and each cell key's event.
void MapData(std::ostringstream& out, const Map& map) {
  out << "<script>atlas[" << Js(PictureName(map)) << "] = {rows: [";
  for (int y = 0; y < map.rows.Count(); ++y) out << (y ? "," : "") << JsBytes(map.rows[y]);
  out << "], events: {";
  bool first = true;
  for (const auto& d : map.definitions) {
    if (d.IsEntry() || d.commands.empty()) continue;
    out << (first ? "" : ",") << JsBytes(d.key) << ": " << Js(PlainEvent(d));
    first = false;
  }
  out << "}};</script>\n";
}

void MapSection(std::ostringstream& out, const Adventure& adventure, const Map& map) {
  out << "<section id=\"" << Html(PictureName(map)) << "\">\n<h2>" << Text(map.name) << "</h2>\n";
  if (Drawable(map)) {
    // The pointer paragraph must directly follow the image, because the script finds it as the
    // next sibling element. A map too large to draw gets neither data-map nor script data, so the
    // script passes it by.
    out << "<div class=map><img src=\"" << Html(PictureName(map)) << ".png\" alt=\""
        << Text(map.name) << "\" data-map=\"" << Html(PictureName(map))
        << "\"><p class=pointer>&nbsp;</p></div>\n";
    MapData(out, map);
  } else {
    out << "<div class=map><p class=bad>too large to draw</p></div>\n";
  }
  out << "<div class=info>\n<p>" << map.Width() << " × " << map.rows.Count() << " cells. Start "
      << Cell(map.defX, map.defY)
      << (map.reached ? "" : " · <span class=bad>no jump reaches this map</span>")
      << "<br>Encounters: " << Encounters(map) << "</p>\n";
  // The list keeps the order of LandingsOn, so J1 here is the landing the picture labels 1.
  const auto landings = LandingsOn(adventure, map);
  if (!landings.empty()) {
    out << "<h3>Arrivals</h3>\n<ul>\n";
    for (size_t i = 0; i < landings.size(); ++i)
      out << "<li>J" << i + 1 << " " << Cell(*landings[i]->x, *landings[i]->y) << " from "
          << From(*landings[i]) << "</li>\n";
    out << "</ul>\n";
  }
  out << "<h3>Definitions</h3>\n<table>\n<tr><th>Key</th><th>Line</th><th>Look</th><th>Event</th></"
         "tr>\n";
  for (const auto& d : map.definitions)
    out << "<tr><td class=key>" << Text(d.key) << "</td><td>" << d.line << "</td><td>" << Look(d)
        << "</td><td>" << Event(d) << "</td></tr>\n";
  out << "</table>\n</div>\n</section>\n";
}

// Also declares the atlas object, so it has to go into the head, before the first MapData script
// assigns to it.
constexpr const char* kStyle = R"(<style>
body { font-family: sans-serif; background: #f4f4f4; margin: 1em 2em; }
section { display: flex; flex-wrap: wrap; gap: 1.5em; align-items: flex-start;
  border-top: 1px solid #aaa; padding-top: 0.5em; }
section h2 { flex-basis: 100%; margin: 0.2em 0; }
.map img { image-rendering: pixelated; border: 1px solid #444; }
.info { max-width: 46em; }
table { border-collapse: collapse; }
td, th { border: 1px solid #ccc; padding: 2px 6px; vertical-align: top; text-align: left; }
td.key { font-family: monospace; font-size: 120%; text-align: center; }
img.chip { width: 24px; height: 24px; vertical-align: middle; image-rendering: pixelated; }
.bad { color: #c00; font-weight: bold; }
.legend span { display: inline-block; margin: 2px 10px 2px 0; }
.frame { display: inline-block; width: 12px; height: 12px; border: 2px solid; vertical-align: middle; }
.pointer { font-family: monospace; min-height: 2.6em; max-width: 60em; margin: 0.3em 0; }
</style>
<script>const atlas = {};</script>
)";

// The cell under the pointer: its place, and its event's commands.
constexpr const char* kPointerScript = R"js(<script>
for (const img of document.querySelectorAll(".map img[data-map]")) {
  const note = img.nextElementSibling, map = atlas[img.dataset.map];
  img.addEventListener("mousemove", e => {
    const scale = img.naturalWidth / img.clientWidth;
    const x = Math.floor((e.offsetX * scale - RULER) / 32);
    const y = Math.floor((e.offsetY * scale - RULER) / 32);
    if (x < 0 || y < 0) { note.textContent = "\u00a0"; return; }
    const row = map.rows[y] || "", key = row[x];
    let text = "(" + x + ", " + y + ")";
    if (key === undefined) text += " outside the map";
    else if (map.events[key] !== undefined) text += " " + key + ": " + map.events[key];
    note.textContent = text;
  });
}
</script>
)js";

}  // namespace

std::string PictureName(const Map& map) {
  std::string out;
  // The name is converted first because the second byte of a Shift-JIS character can equal a
  // backslash. The unsigned cast keeps UTF-8 bytes from 128 up from counting as below 32. "a/b.c"
  // gives "a_b_c".
  for (char c : SjisToUtf8(map.name))
    out += (c == '/' || c == '\\' || c == '.' || static_cast<unsigned char>(c) < 32) ? '_' : c;
  return out.empty() ? "_" : out;
}

std::string AtlasPage(const Adventure& adventure) {
  std::ostringstream out;
  out << "<!DOCTYPE html>\n<html lang=ja>\n<head>\n<meta charset=\"utf-8\">\n"
      << "<title>Atlas</title>\n"
      << kStyle << "</head>\n<body>\n<h1>Atlas</h1>\n";
  out << "<p class=legend>Marks: <span><i class=frame style=\"border-color:#FFD700\"></i> event "
         "cell, labelled with its key</span><span><i class=frame "
         "style=\"border-color:#00E000\"></i> "
         "S start</span><span><i class=frame style=\"border-color:#FF00FF\"></i> J jump landing"
         "</span><span><i class=frame style=\"border-color:#00C8FF\"></i> cell a \"Change\" "
         "rewrites</span></p>\n<p class=legend>Chips (1 to 7 can be walked on):<br>\n";
  // Starts at 1 to skip the hero. The letter is the one that stands for the chip: 1 is "a" and 7
  // is "g".
  for (int chip = 1; chip < static_cast<int>(kChipNames.size()); ++chip)
    out << "<span>" << ChipImage(chip) << " " << static_cast<char>('a' + chip - 1) << " "
        << kChipNames[chip] << "</span>\n";
  out << "</p>\n<p>Maps: ";
  for (const Map* map : adventure.Maps())
    out << "<a href=\"#" << Html(PictureName(*map)) << "\">" << Text(map->name) << "</a> ";
  out << "</p>\n";
  for (const Map* map : adventure.Maps()) MapSection(out, adventure, *map);
  // RULER stands in the script twice, for x and for y, and each call replaces the first one left.
  // If one were removed, find would return npos and replace would throw. With a ruler of 18,
  // picture pixel 82 falls in column (82 - 18) / 32 = 2.
  std::string script = kPointerScript;
  script.replace(script.find("RULER"), 5, std::to_string(kAtlasRuler));
  script.replace(script.find("RULER"), 5, std::to_string(kAtlasRuler));
  out << script << "</body>\n</html>\n";
  return out.str();
}

}  // namespace morvask
