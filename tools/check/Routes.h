#pragma once
// The ways a player can take through an adventure, followed from a new
// game's start: walking over walkable chips, walking into event cells, taking
// jumps (a jump to another map loads it afresh, undoing every "Change"),
// opening what events in reach open, and winning every fight sooner or later.
// What it finds: an Ending out of reach, traps, maps and events no way leads
// to, doors drawn like their walls and rewards that take a better weapon back.
#include <vector>

#include "tools/check/Adventure.h"
#include "tools/check/ContentCheck.h"

namespace morvask {

// Warnings about the adventure's routes, in no particular order.
std::vector<ContentWarning> CheckRoutes(const Adventure& adventure);

}  // namespace morvask
