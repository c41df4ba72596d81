// The bundled faces, where the host puts them (FontFolder), by family.
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "hosts/web/shim/Faces.h"

struct _FcConfig {};
struct _FcPattern {
  std::string family;
  std::string file;
  int weight = FC_WEIGHT_REGULAR;
};

namespace {

struct Face {
  std::string_view family;  // as asked for
  std::string_view file;
  std::string_view name;  // the face's own family
  int weight;
};
// What fontconfig answers on a desktop with the packages the game names. The
// page's files are those faces cut to its characters, renamed as their
// licences ask (hosts/web/Faces.py); the game still knows them by the names
// it asks for.
constexpr std::array<Face, 4> kFaces{{
    {"IPAPGothic", "morvask-pgothic.ttf", "IPAPGothic", FC_WEIGHT_REGULAR},
    {"IPAGothic", "morvask-gothic.ttf", "IPAGothic", FC_WEIGHT_REGULAR},
    {"DejaVu Sans:bold", "morvask-sans-bold.ttf", "DejaVu Sans", FC_WEIGHT_BOLD},
    {"sans-serif", "morvask-sans-bold.ttf", "DejaVu Sans", FC_WEIGHT_BOLD},
}};

}  // namespace

extern "C" {

FcConfig* FcInitLoadConfigAndFonts() {
  return std::make_unique<FcConfig>().release();
}

void FcConfigDestroy(FcConfig* config) {
  std::unique_ptr<FcConfig> owned(config);
}

FcPattern* FcNameParse(const FcChar8* name) {
  auto pattern = std::make_unique<FcPattern>();
  pattern->family = reinterpret_cast<const char*>(name);
  return pattern.release();
}

void FcPatternDestroy(FcPattern* pattern) {
  std::unique_ptr<FcPattern> owned(pattern);
}

FcBool FcConfigSubstitute(FcConfig*, FcPattern*, FcMatchKind) {
  return 1;
}

void FcDefaultSubstitute(FcPattern*) {}

FcPattern* FcFontMatch(FcConfig*, FcPattern* pattern, FcResult* result) {
  for (const Face& face : kFaces) {
    if (pattern->family != face.family) continue;
    auto match = std::make_unique<FcPattern>();
    match->family = face.name;
    match->file = morvask::web::FontFolder() + "/" + std::string(face.file);
    match->weight = face.weight;
    *result = FcResultMatch;
    return match.release();
  }
  *result = FcResultNoMatch;
  return nullptr;
}

FcResult FcPatternGetString(const FcPattern* pattern, const char* object, int n, FcChar8** s) {
  const std::string_view what(object);
  const std::string* value = what == FC_FAMILY ? &pattern->family
                             : what == FC_FILE ? &pattern->file
                                               : nullptr;
  if (!value || n != 0) return FcResultNoMatch;
  *s = reinterpret_cast<FcChar8*>(const_cast<char*>(value->c_str()));
  return FcResultMatch;
}

FcResult FcPatternGetInteger(const FcPattern* pattern, const char* object, int n, int* i) {
  if (n != 0) return FcResultNoMatch;
  const std::string_view what(object);
  if (what == FC_WEIGHT)
    *i = pattern->weight;
  else if (what == FC_INDEX)
    *i = 0;
  else
    return FcResultNoMatch;
  return FcResultMatch;
}

int FcStrCmpIgnoreCase(const FcChar8* a, const FcChar8* b) {
  return strcasecmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}

}  // extern "C"
