#pragma once
// The part of fontconfig's interface the font engine uses, answered in the
// browser and on Windows from the faces the page or package bundles
// (Fontconfig.cpp): neither has font folders to scan, and fontconfig itself
// would bring its XML parser and configuration for three fixed files.
#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char FcChar8;
typedef int FcBool;
typedef struct _FcPattern FcPattern;
typedef struct _FcConfig FcConfig;
typedef enum { FcResultMatch, FcResultNoMatch, FcResultTypeMismatch, FcResultNoId } FcResult;
typedef enum { FcMatchPattern, FcMatchFont, FcMatchScan } FcMatchKind;

#define FC_FAMILY "family"
#define FC_FILE "file"
#define FC_INDEX "index"
#define FC_WEIGHT "weight"
#define FC_WEIGHT_REGULAR 80
#define FC_WEIGHT_BOLD 200

FcConfig* FcInitLoadConfigAndFonts(void);
void FcConfigDestroy(FcConfig* config);
FcPattern* FcNameParse(const FcChar8* name);
void FcPatternDestroy(FcPattern* pattern);
FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind);
void FcDefaultSubstitute(FcPattern* pattern);
FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result);
FcResult FcPatternGetString(const FcPattern* pattern, const char* object, int n, FcChar8** s);
FcResult FcPatternGetInteger(const FcPattern* pattern, const char* object, int n, int* i);
int FcStrCmpIgnoreCase(const FcChar8* a, const FcChar8* b);

#ifdef __cplusplus
}
#endif
