// Whole games of the computer player on the shipped maps, through the match runner (one process
// per match): the trace is the same for the same seed and for any step of the virtual clock, the
// small maps keep their recorded games, and the computer plays every map well enough: it beats a
// passive side, or holds what it can reach, within the stated number of rounds; and in a game of
// computers every side acts and no unit idles turn after turn while it could fire or get nearer
// an enemy; and every game is sound where it stops, won or not.
//
// To record the golden games again after a change of the rules or the computer player:
//     TVN_UPDATE_GOLDENS=1 build/tests/ai/ai_tests --gtest_filter='Match*'
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Process.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;

struct Match {
  std::string map;
  std::string sides;
  int rounds;
  unsigned seed = 1;
  unsigned clockStep = 1;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The runner's report of one match.
std::string play(const Match& m) {
  TempDir dir;
  const std::string out = dir.file("report.txt");
  pid_t pid = startProcess(TVN_MATCHRUN_EXE, {"--seed", std::to_string(m.seed), "--rounds", std::to_string(m.rounds),
                                              "--sides", m.sides, "--clock-step", std::to_string(m.clockStep),
                                              "--out", out, m.map});
  EXPECT_EQ(finishProcess(pid), 0) << m.map << " " << m.sides;
  return readAll(out);
}

std::vector<std::string> linesStarting(const std::string& report, const std::string& start) {
  std::vector<std::string> out;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, start.size(), start) == 0) out.push_back(line.substr(start.size()));
  return out;
}

// The moves and orders the game refused: a computer that gives one planned it on a range that was
// no longer the unit's (one built before its first move of the turn laid a second move).
std::vector<std::string> refusedOrders(const std::string& report) {
  std::vector<std::string> out;
  std::istringstream in(report);
  const std::string mark = " refused";
  for (std::string line; std::getline(in, line);)
    if (line.size() > mark.size() && line.compare(line.size() - mark.size(), mark.size(), mark) == 0)
      out.push_back(line);
  return out;
}

TEST(MatchRuns, TheSameSeedAndAnyClockStepGiveTheSameGame) {
  const Match m{"duel", "hc", 12, 5};
  const std::string first = play(m);
  ASSERT_NE(first.find("hash: "), std::string::npos);
  EXPECT_EQ(play(m), first);
  Match slowClock = m;
  slowClock.clockStep = 37;
  EXPECT_EQ(play(slowClock), first);
  Match otherSeed = m;
  otherSeed.seed = 6;
  EXPECT_NE(play(otherSeed), first);
}

TEST(MatchRuns, TheRecordedGamesOfTheSmallMaps) {
  const struct {
    Match match;
    const char* golden;
  } games[] = {
      {{"duel", "pc", 10, 1}, "duel-computer-against-passive.txt"},
      {{"duel", "hc", 8, 2}, "duel-computer-against-computer.txt"},
  };
  const bool update = std::getenv("TVN_UPDATE_GOLDENS") != nullptr;
  for (const auto& g : games) {
    const std::string path = std::string(TVN_SOURCE_DIR) + "/tests/ai/goldens/" + g.golden;
    const std::string report = play(g.match);
    if (update) {
      std::ofstream(path, std::ios::binary) << report;
      continue;
    }
    EXPECT_EQ(report, readAll(path)) << g.golden << " differs; if the change is meant, record it again (see the top of "
                                     << "this file)";
  }
}

// How well the computer must play each shipped map: tests/ai/match-quality.txt, which
// scripts/long-games.py reads too (for more seeds and rounds than these tests play).
struct Quality {
  std::string map;
  std::string againstPassive;  // the computer's sides are c, the passive ones p
  int rounds = 0;              // within which it wins, or holds what it can reach
  std::vector<std::string> winners;  // the computer's players; none: hold what team `team` can reach
  int team = 0;
  std::string computers;  // every side played by the computer, one of them as the human seat
  std::string standsFirm;  // a side whose units all hold their ground: it may not act at all
};

void PrintTo(const Quality& q, std::ostream* os) { *os << q.map; }

std::vector<Quality> readQualities() {
  std::vector<Quality> out;
  std::ifstream in(std::string(TVN_SOURCE_DIR) + "/tests/ai/match-quality.txt");
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    Quality q;
    std::string winners;
    if (!(fields >> q.map >> q.againstPassive >> q.rounds >> winners >> q.computers >> q.standsFirm)) continue;
    if (winners.rfind("team:", 0) == 0) {
      q.team = std::stoi(winners.substr(5));
    } else {
      std::istringstream names(winners);
      for (std::string w; std::getline(names, w, ',');) q.winners.push_back(w);
    }
    if (q.standsFirm == "-") q.standsFirm.clear();
    out.push_back(q);
  }
  return out;
}

const std::vector<Quality> qualities = readQualities();

TEST(MatchQuality, EveryShippedMapIsListed) {
  ASSERT_FALSE(qualities.empty()) << "tests/ai/match-quality.txt";
  std::set<std::string> listed;
  for (const Quality& q : qualities) listed.insert(q.map);
  for (const fs::directory_entry& e : fs::directory_iterator(std::string(TVN_SOURCE_DIR) + "/data/maps")) {
    if (e.path().extension() == ".bim") {
      EXPECT_TRUE(listed.count(e.path().stem().string())) << e.path().filename() << " has no row here";
    }
  }
}

class MapQuality : public ::testing::TestWithParam<Quality> {};

TEST_P(MapQuality, TheComputerBeatsAPassiveSideOrHoldsWhatItCanReach) {
  const Quality& q = GetParam();
  for (unsigned seed : {1u, 2u}) {
    const std::string report = play({q.map, q.againstPassive, q.rounds, seed});
    const std::vector<std::string> end = linesStarting(report, "end: ");
    ASSERT_EQ(end.size(), 1u) << report;
    const std::string context = "seed " + std::to_string(seed) + ": " + end.front();
    EXPECT_EQ(linesStarting(report, "sound: "), std::vector<std::string>{"yes"}) << context;
    EXPECT_EQ(refusedOrders(report), std::vector<std::string>{}) << context;
    if (!q.winners.empty()) {
      bool won = false;
      for (const std::string& w : q.winners) won |= end.front().find(", " + w + " won") != std::string::npos;
      EXPECT_TRUE(won) << context;
    } else {
      const std::string prefix = "team " + std::to_string(q.team) + " holds ";
      bool all = false;
      for (const std::string& r : linesStarting(report, "reach: " + prefix)) {
        int held = 0, reachable = -1;
        std::sscanf(r.c_str(), "%d of the %d", &held, &reachable);
        all = held == reachable;
        EXPECT_TRUE(all) << context << "\n" << r;
      }
      EXPECT_TRUE(all || !linesStarting(report, "reach: " + prefix).empty()) << context << ": no reach line";
    }
  }
}

// Four games of 40 rounds a map: every side acts, the game refuses none of its orders, and no unit
// idles while a move would bring it nearer an enemy. Before the computer passed over the targets no
// move brings nearer, 17 patrol boats of Twin Rivers waited for good; before its units walked round what stood between them and
// an enemy (a bay, a crowd of their own side), Tidewater 3's scout cars waited behind each other.
TEST_P(MapQuality, InAGameOfComputersEverySideActsAndNothingIdles) {
  const Quality& q = GetParam();
  for (unsigned seed : {3u, 4u, 5u, 6u}) {
    const std::string report = play({q.map, q.computers, 40, seed});
    const std::vector<std::string> end = linesStarting(report, "end: ");
    ASSERT_EQ(end.size(), 1u) << report;
    const std::string context = "seed " + std::to_string(seed) + ", " + end.front();
    // Every side still in the game has acted (a beaten one no longer holds anything).
    for (const std::string& a : linesStarting(report, "acting:")) {
      for (const std::string& h : linesStarting(report, "holds: P")) {
        const std::string player = "P" + h.substr(0, h.find(' '));
        if (player == q.standsFirm) continue;
        EXPECT_NE((a + " ").find(" " + player + " "), std::string::npos) << context << ": " << player << " never acted";
      }
    }
    EXPECT_EQ(linesStarting(report, "stuck: "), std::vector<std::string>{}) << context;
    EXPECT_EQ(refusedOrders(report), std::vector<std::string>{}) << context;
    EXPECT_EQ(linesStarting(report, "sound: "), std::vector<std::string>{"yes"}) << context;
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedMaps, MapQuality, ::testing::ValuesIn(qualities),
                         [](const ::testing::TestParamInfo<Quality>& info) { return info.param.map; });

// A map changed in a copy of the data after its check table was made: the data check ends the
// runner from inside the game, and the runner still says why.
TEST(MatchRuns, AFailedDataCheckIsExplained) {
  TempDir data;
  fs::copy(std::string(TVN_SOURCE_DIR) + "/data", data.file("data"), fs::copy_options::recursive);
  std::ofstream(data.file("data/maps/duel.bim"), std::ios::binary | std::ios::app) << '\x01';
  const std::string command = "'" + std::string(TVN_MATCHRUN_EXE) + "' --data '" + data.file("data") +
                              "' --rounds 1 duel >/dev/null 2>'" + data.file("errors.txt") + "'";
  EXPECT_EQ(finishProcess(startProcess("/bin/sh", {"-c", command}), std::chrono::seconds(60)), 1);
  EXPECT_NE(readAll(data.file("errors.txt")).find("matchrun: Error: Bad file maps/duel.bim"), std::string::npos)
      << readAll(data.file("errors.txt"));
}

// No buffer of the runner's own lives on the stack so large that a small stack limit ends it.
TEST(MatchRuns, PlaysOnASmallStack) {
  TempDir dir;
  const std::string command = "ulimit -s " + std::to_string(kSmallStack >> 10) + " && '" +
                              std::string(TVN_MATCHRUN_EXE) + "' --rounds 2 duel >'" + dir.file("report.txt") + "' 2>&1";
  EXPECT_EQ(finishProcess(startProcess("/bin/sh", {"-c", command})), 0) << readAll(dir.file("report.txt"));
  EXPECT_NE(readAll(dir.file("report.txt")).find("\nsound: yes\n"), std::string::npos) << readAll(dir.file("report.txt"));
}

// The runner's arguments are checked before a game is played (exit code 2, and why), and its report
// replaces only a regular file or nothing: a FIFO at --out once held it in its open for ever.
TEST(MatchRuns, ArgumentsAndTheReportsFileAreChecked) {
  TempDir dir;
  dir.write("outside.txt", "keep");
  fs::create_symlink(dir.file("outside.txt"), dir.file("link.txt"));
  mkfifo(dir.file("fifo").c_str(), 0600);
  dir.write("old.txt", "old");
  struct {
    std::vector<std::string> args;
    int exit;
    const char* says;
  } cases[] = {
      {{"--sides", "", "duel"}, 2, "usage: matchrun"},
      {{"--sides", "ccc", "duel"}, 2, "matchrun: --sides gives 3 letters, and duel has 2 players"},
      {{"--rounds", "1", "--out", dir.file("fifo"), "duel"}, 1, "something other than a file is there"},
      {{"--rounds", "1", "--out", dir.file("link.txt"), "duel"}, 1, "something other than a file is there"},
      {{"--rounds", "1", "--out", dir.file("old.txt"), "duel"}, 0, ""},
  };
  for (const auto& c : cases) {
    std::string command = "'" + std::string(TVN_MATCHRUN_EXE) + "'";
    for (const std::string& a : c.args) command += " '" + a + "'";
    SCOPED_TRACE(command);
    command += " >/dev/null 2>'" + dir.file("errors.txt") + "'";
    EXPECT_EQ(finishProcess(startProcess("/bin/sh", {"-c", command}), std::chrono::seconds(60)), c.exit);
    EXPECT_NE(readAll(dir.file("errors.txt")).find(c.says), std::string::npos) << readAll(dir.file("errors.txt"));
  }
  EXPECT_TRUE(fs::is_fifo(dir.file("fifo")));
  EXPECT_TRUE(fs::is_symlink(dir.file("link.txt")));
  EXPECT_EQ(readAll(dir.file("outside.txt")), "keep");
  EXPECT_NE(readAll(dir.file("old.txt")).find("\nhash: "), std::string::npos) << readAll(dir.file("old.txt"));
}

// A termination signal removes the runner's play folder (in memory, /dev/shm: 0.4 to 1.8 MB that
// each match it ended left behind before), then ends it by the signal's own ending.
TEST(MatchRuns, ATerminationSignalRemovesThePlayFolder) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    // Passive sides never end the game: the match goes on until the signal (seconds at least).
    const pid_t pid = startProcess(TVN_MATCHRUN_EXE, {"--rounds", "10000", "--sides", "pp", "--out", dir.file("report.txt"), "duel"});
    ASSERT_GT(pid, 0);
    // It plays in its folder once it has gone into it.
    fs::path folder;
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (folder.filename().string().rfind("tvn-play-", 0) != 0 && processRunning(pid) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::error_code e;
      folder = fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", e);
    }
    ASSERT_EQ(folder.filename().string().rfind("tvn-play-", 0), 0u) << folder;
    ASSERT_TRUE(fs::exists(folder / "savegames"));
    kill(pid, signal);
    int ended = 0;
    EXPECT_EQ(finishProcess(pid, kHangGuard, &ended), -1);
    EXPECT_EQ(ended, signal) << "it did not end by the signal";
    EXPECT_FALSE(fs::exists(folder)) << folder << " is left behind";
  }
}

}  // namespace
