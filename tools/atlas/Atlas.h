#pragma once
// The atlas of an adventure: each map drawn whole at chip size with its
// event cells, start and jump landings marked, and a page listing them.
#include <string>
#include <vector>

#include "assets/Chips.h"
#include "platform/Fonts.h"
#include "tools/check/Adventure.h"

namespace morvask {

// Whether the map's picture fits in memory: a damaged map may hold rows of
// millions of cells, which the game takes in its stride but a picture cannot.
bool Drawable(const Map& map);

// The jumps that land on a map, numbered from 1 as the picture labels them.
std::vector<const Landing*> LandingsOn(const Adventure& adventure, const Map& map);

// The rulers' width along the top and left of every picture, in pixels.
inline constexpr int kAtlasRuler = 18;

// The whole map at chip size, cells drawn as the field view draws them,
// with rulers numbering every fifth column and row.
Bitmap AtlasPicture(const Adventure& adventure, const Map& map, const TImageList& chips,
                    FontEngine& fonts);

// index.html: the chips, then each map's picture (file "<map>.png") beside
// its start, encounters, landings and definitions. UTF-8.
std::string AtlasPage(const Adventure& adventure);

// File name of a map's picture: its name with anything unsafe replaced.
std::string PictureName(const Map& map);

}  // namespace morvask
