// How much work the rules have done since the program started: plain counts for the benchmarks and
// the match runner, which read them before and after what they measure. Nothing in the game reads
// them.
#pragma once

#include <cstdint>

struct RuleCounters {
  uint64_t moveMaps = 0;           // movement ranges built (MoveMap)
  uint64_t pathGrids = 0;          // paths laid (MoveMap::tracePath), each on a fresh grid
  uint64_t visibilityUpdates = 0;  // the sight of every player recomputed (Mission::updateVisibility)
  uint64_t fights = 0;             // exchanges of fire (Fight)
};

extern RuleCounters ruleCounters;
