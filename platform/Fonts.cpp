#include "platform/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/stat.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/FaceMemo.h"
#include "platform/Files.h"
#include "text/Encoding.h"

namespace morvask {
namespace {

struct FtLibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FtFaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct FcConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct FcPatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FtLibraryPtr = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;
using FtFacePtr = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigDeleter>;
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

enum Family : uint8_t { kPGothic, kGothic, kSansBold, kFamilyCount };

struct FamilyInfo {
  const char* pattern;
  // A match is only taken when it has this family (and this weight):
  // fontconfig always answers with something.
  const char* family;
  int minWeight;
  const char* package;
  const char* packaged;  // where the package puts the face
};
// Each face is named, the system face too: a generic name would give each
// player's language its own face (a Japanese one in a Japanese session).
constexpr std::array<FamilyInfo, kFamilyCount> kFamilies{{
    {"IPAPGothic", "IPAPGothic", 0, "fonts-ipafont-gothic",
     "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"},
    {"IPAGothic", "IPAGothic", 0, "fonts-ipafont-gothic",
     "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"},
    {"DejaVu Sans:bold", "DejaVu Sans", FC_WEIGHT_BOLD, "fonts-dejavu-core",
     "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
}};

// The Japanese faces cover what the others lack (half-width katakana in the
// system face, above all).
constexpr std::array<Family, 2> kFallbacks{kPGothic, kGothic};

Family FamilyOf(std::string_view face) {
  if (face == kFixedGothic) return kGothic;
  if (face == kSystemFace) return kSansBold;
  return kPGothic;
}

void Check(FT_Error error, const char* what) {
  if (error)
    throw std::runtime_error(std::string(what) + " failed (FreeType error " +
                             std::to_string(error) + ")");
}

bool HasFamily(FcPattern* match, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
  return false;
}

struct Glyph {
  // From the pen on the baseline to the bitmap's top left, y growing up.
  int left = 0, top = 0;
  int width = 0, rows = 0;
  int advance = 0;
  std::vector<uint8_t> coverage;
};

struct Metrics {
  int pixelSize;
  int ascent;
  int cell;
};

int Scale(FT_Long units, int pixelSize, FT_UShort unitsPerEm) {
  return static_cast<int>(std::lround(static_cast<double>(units) * pixelSize / unitsPerEm));
}

Color Blend(Color under, Color over, unsigned alpha) {
  auto channel = [&](int shift) {
    unsigned d = (under >> shift) & 0xFF, s = (over >> shift) & 0xFF;
    return ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

Rect Intersect(Rect a, Rect b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

#ifdef _WIN32
// FreeType names files in the ANSI code page on Windows, which cannot name a
// folder of every language: the face is read through a descriptor of ours,
// whose path is UTF-8. The stream goes with the face (FreeType closes it).
unsigned long ReadFace(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                       unsigned long count) {
  if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek
  const ssize_t got = ::pread(static_cast<int>(stream->descriptor.value), buffer, count,
                              static_cast<off_t>(offset));
  return got > 0 ? static_cast<unsigned long>(got) : 0;
}

void CloseFace(FT_Stream stream) {
  UniqueFd fd(static_cast<int>(stream->descriptor.value));
  std::unique_ptr<FT_StreamRec> owned(stream);
}

FT_Error OpenFaceFile(FT_Library library, const FoundFace& found, FT_Face* face) {
  UniqueFd fd = OpenRegularFile(found.file);
  struct stat st {};
  if (!fd || ::fstat(fd.Get(), &st) != 0) return FT_Err_Cannot_Open_Resource;
  auto stream = std::make_unique<FT_StreamRec>();
  stream->size = static_cast<unsigned long>(st.st_size);
  stream->descriptor.value = fd.Release();
  stream->read = ReadFace;
  stream->close = CloseFace;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = stream.release();  // FreeType closes it, even when the face fails
  return FT_Open_Face(library, &args, found.index, face);
}
#endif

}  // namespace

struct FontEngine::Impl {
  explicit Impl(std::string faceMemo) : memo(std::move(faceMemo)) {}

  FaceMemo memo;
  // Declared before the faces so they go first.
  FtLibraryPtr library;
  FcConfigPtr config;
  std::array<FtFacePtr, kFamilyCount> faces;
  std::array<int, kFamilyCount> sizes{};  // each face's pixel size now set, 0 for none
  std::unordered_map<uint64_t, Glyph> glyphs;
  std::unordered_map<uint64_t, int> advances;  // of glyphs measured, not drawn

  FT_Face Face(Family family) {
    FtFacePtr& face = faces[family];
    if (!face) face = Open(family);
    return face.get();
  }

  FtFacePtr Open(Family family) {
    const FamilyInfo& info = kFamilies[family];
    if (!library) {
      FT_Library raw = nullptr;
      Check(FT_Init_FreeType(&raw), "FT_Init_FreeType");
      library.reset(raw);
    }
    if (auto known = memo.Find(info.pattern))
      if (FtFacePtr face = NewFace(*known)) return face;
    if (FtFacePtr face = Packaged(info)) {
      memo.Remember(info.pattern, {info.packaged, 0});
      return face;
    }
    const FoundFace found = Match(info);
    FtFacePtr face = NewFace(found);
    if (!face) throw std::runtime_error("FreeType cannot open the font " + found.file);
    memo.Remember(info.pattern, found);
    return face;
  }

  FtFacePtr NewFace(const FoundFace& found) {
    FT_Face raw = nullptr;
#ifdef _WIN32
    if (OpenFaceFile(library.get(), found, &raw) != 0) return nullptr;
#else
    if (FT_New_Face(library.get(), found.file.c_str(), found.index, &raw) != 0) return nullptr;
#endif
    return FtFacePtr(raw);
  }

  // The package's own file when it holds the family: fontconfig would find
  // that very face, after reading its whole configuration (most of a first
  // start's time). Not when fontconfig is pointed at a configuration of
  // the player's choosing.
  FtFacePtr Packaged(const FamilyInfo& info) {
    for (const char* variable : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
      if (std::getenv(variable)) return nullptr;
    struct stat st {};
    if (::stat(info.packaged, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    FtFacePtr face = NewFace({info.packaged, 0});
    if (!face || !face->family_name || std::strcmp(face->family_name, info.family) != 0 ||
        (info.minWeight >= FC_WEIGHT_BOLD && !(face->style_flags & FT_STYLE_FLAG_BOLD)))
      return nullptr;
    return face;
  }

  // What fontconfig finds for the family, or an error naming the package.
  FoundFace Match(const FamilyInfo& info) {
    if (!config) {
      config.reset(FcInitLoadConfigAndFonts());
      if (!config) throw std::runtime_error("fontconfig could not load its configuration");
    }
    FcPatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(info.pattern)));
    if (!pattern) throw std::runtime_error(std::string("bad font pattern ") + info.pattern);
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FcPatternPtr match(FcFontMatch(config.get(), pattern.get(), &result));
    FcChar8* file = nullptr;
    int index = 0;
    int weight = 0;
    bool found = match && FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch &&
                 HasFamily(match.get(), info.family) &&
                 (!info.minWeight ||
                  (FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight) == FcResultMatch &&
                   weight >= info.minWeight));
    if (!found)
      throw std::runtime_error(std::string("font \"") + info.pattern +
                               "\" not found; install the package " + info.package);
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    return {reinterpret_cast<const char*>(file), index};
  }

  Metrics MetricsFor(const TFont& font) {
    FT_Face face = Face(FamilyOf(font.face));
    int lineUnits = face->ascender - face->descender;
    Metrics m{};
    if (font.cellHeight) {
      m.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<double>(font.height) *
                                                             face->units_per_EM / lineUnits)));
      m.cell = font.height;
    } else {
      m.pixelSize = std::max(1, font.height);
      m.cell = Scale(lineUnits, m.pixelSize, face->units_per_EM);
    }
    m.ascent = Scale(face->ascender, m.pixelSize, face->units_per_EM);
    return m;
  }

  static uint64_t GlyphKey(Family family, int pixelSize, char32_t c) {
    return uint64_t{family} << 56 | uint64_t(static_cast<uint32_t>(pixelSize)) << 24 | c;
  }

  const Glyph& GlyphFor(Family family, int pixelSize, char32_t c) {
    auto [it, added] = glyphs.try_emplace(GlyphKey(family, pixelSize, c));
    if (added) it->second = Render(family, pixelSize, c);
    return it->second;
  }

  // The face that has the character (the family's, else a fallback's), with
  // its glyph loaded at the size.
  FT_Face Load(Family family, int pixelSize, char32_t c) {
    Family used = family;
    FT_UInt index = FT_Get_Char_Index(Face(family), c);
    for (Family fallback : kFallbacks) {
      if (index != 0 || fallback == family) continue;
      if (FT_UInt found = FT_Get_Char_Index(Face(fallback), c)) {
        used = fallback;
        index = found;
      }
    }
    FT_Face face = Face(used);
    // Setting a size runs the face's hinting set-up program again, even for
    // the size it has: that cost ten times the glyph itself.
    if (sizes[used] != pixelSize) {
      sizes[used] = 0;
      Check(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)), "FT_Set_Pixel_Sizes");
      sizes[used] = pixelSize;
    }
    Check(FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP), "FT_Load_Glyph");
    return face;
  }

  static int Advance(FT_GlyphSlot slot) {
    return static_cast<int>((slot->advance.x + 32) >> 6);
  }

  // Measuring needs no picture: a size tried while fitting a text is only
  // loaded, and drawn only if it is kept.
  int AdvanceFor(Family family, int pixelSize, char32_t c) {
    const uint64_t key = GlyphKey(family, pixelSize, c);
    if (auto glyph = glyphs.find(key); glyph != glyphs.end()) return glyph->second.advance;
    if (auto known = advances.find(key); known != advances.end()) return known->second;
    const int advance = Advance(Load(family, pixelSize, c)->glyph);
    advances.emplace(key, advance);
    return advance;
  }

  Glyph Render(Family family, int pixelSize, char32_t c) {
    FT_GlyphSlot slot = Load(family, pixelSize, c)->glyph;
    Check(FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL), "FT_Render_Glyph");
    const FT_Bitmap& bitmap = slot->bitmap;
    Glyph glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.advance = Advance(slot);
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
    for (int y = 0; y < glyph.rows; ++y)
      std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch, glyph.width,
                  glyph.coverage.begin() + static_cast<ptrdiff_t>(y) * glyph.width);
    return glyph;
  }

  std::vector<const Glyph*> Layout(std::string_view sjis, const TFont& font, const Metrics& m) {
    Family family = FamilyOf(font.face);
    std::vector<const Glyph*> line;
    for (char32_t c : SjisToUtf32(sjis)) line.push_back(&GlyphFor(family, m.pixelSize, c));
    return line;
  }

  static int Width(const std::vector<const Glyph*>& line) {
    int width = 0;
    for (const Glyph* glyph : line) width += glyph->advance;
    return width;
  }
};

FontEngine::FontEngine(std::string faceMemo) : impl_(std::make_unique<Impl>(std::move(faceMemo))) {}
FontEngine::~FontEngine() = default;

Rect FontEngine::TextOut(Bitmap& bitmap, Rect clip, int x, int y, std::string_view sjis,
                         const TFont& font, std::optional<Color> background) {
  Rect area = Intersect(clip, {0, 0, bitmap.Width(), bitmap.Height()});
  if (area.left >= area.right || area.top >= area.bottom) return {};
  Metrics m = impl_->MetricsFor(font);
  std::vector<const Glyph*> line = impl_->Layout(sjis, font, m);
  Rect touched{area.right, area.bottom, area.left, area.top};
  auto touch = [&](Rect r) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    touched = {std::min(touched.left, r.left), std::min(touched.top, r.top),
               std::max(touched.right, r.right), std::max(touched.bottom, r.bottom)};
  };
  if (background) {
    const Rect cell = Intersect({x, y, x + Impl::Width(line), y + m.cell}, area);
    bitmap.FillRect(cell, *background);
    touch(cell);
  }
  int pen = x;
  int baseline = y + m.ascent;
  for (const Glyph* glyph : line) {
    int left = pen + glyph->left, top = baseline - glyph->top;
    int fromX = std::max(area.left, left), toX = std::min(area.right, left + glyph->width);
    int fromY = std::max(area.top, top), toY = std::min(area.bottom, top + glyph->rows);
    touch({fromX, fromY, toX, toY});
    for (int py = fromY; py < toY; ++py) {
      const uint8_t* coverage =
          glyph->coverage.data() + static_cast<size_t>(py - top) * glyph->width;
      Color* row = bitmap.Row(py);
      for (int px = fromX; px < toX; ++px)
        if (uint8_t alpha = coverage[px - left]) row[px] = Blend(row[px], font.color, alpha);
    }
    pen += glyph->advance;
  }
  return touched.left < touched.right ? touched : Rect{};
}

int FontEngine::TextWidth(std::string_view sjis, const TFont& font) {
  const Family family = FamilyOf(font.face);
  const int pixelSize = impl_->MetricsFor(font).pixelSize;
  int width = 0;
  for (char32_t c : SjisToUtf32(sjis)) width += impl_->AdvanceFor(family, pixelSize, c);
  return width;
}

int FontEngine::CellHeight(const TFont& font) {
  return impl_->MetricsFor(font).cell;
}

}  // namespace morvask
