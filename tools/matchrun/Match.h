// A match of computer players, played headless with the pacing removed: a map from the game's
// data, a fixed random seed and settings, each side a computer, a passive side or a human seat
// that the computer plays, for a number of rounds or until the game ends. What it reports (the
// trace of moves, attacks, supplies, builds, captures and losses, and a hash of the saved mission)
// depends only on the map, the seed and the sides, never on the virtual clock's step.
//
// It plays in a temporary program folder that links the data folder's entries, so the autosaves
// and the log stay out of the data. One match per process: it uses the game's global objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MatchOptions {
  std::string dataFolder;  // the game's data folder
  std::string map;         // a map name: "duel" is maps\duel.bim
  uint32_t seed = 1;
  int rounds = 10;
  // One letter per player, in turn order: c computer, p passive (only ends its turns), h a human
  // seat played by the computer (so that a game of computers alone has a human in it). Empty: the
  // map's players, its humans passive. Players past the end keep the map's kind.
  std::string sides;
  int enemySpeed = 1;
  uint32_t clockStep = 1;  // virtual milliseconds per read of the tick
  bool log = false;        // the game's log lines to stderr
};

struct MatchReport {
  bool loaded = false;
  // Why a map that loaded was not played (more sides than the map has players); empty when played.
  std::string refused;
  std::vector<std::string> trace;
  bool over = false;        // the game ended before the round limit
  int roundsPlayed = 0;
  std::string winner;       // the name the winning message names, when there was one
  // Per player id at the end (or when the game ended): buildings held and units left.
  std::vector<std::string> holdings;
  // Per team with a capturer: how many of the buildings its capturers can walk to it holds.
  std::vector<std::string> reach;
  // Computer-played units that let four turns of their side in a row pass unused, though at the
  // start and at the end of each they could fire at an enemy their side saw, or get nearer one
  // within their reach of this turn and the next (suppliers and units in need of supply aside).
  std::vector<std::string> stuck;
  // Computer-played players that did something, by id.
  std::vector<int> acting;
  // Empty: the mission at the end (the round limit, or the message that ended the game) has its
  // units where its grid holds them, and saves, loads and saves the same.
  std::string unsound;
  bool soundChecked = false;  // false only when the game ended with nothing left to check
  uint64_t hash = 0;        // of the mission as saved at the end (or when the game ended)
  // Work done, which the clock step does change (frames) or may (none of the others).
  uint64_t frames = 0, moveMaps = 0, pathGrids = 0, visibilityUpdates = 0, fights = 0;
  uint64_t virtualMs = 0;
};

MatchReport playMatch(const MatchOptions& options);
// The report as the runner prints it; the work counters only with `stats`.
std::string formatReport(const MatchReport& report, bool stats);
