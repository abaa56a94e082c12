// The map compiler run as its users run it: a small valid source compiles, and each broken rule
// of the mission file's conventions stops it with its reason and without an output file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;

// Two players on opposing teams, 0 human and 1 computer. Every case builds on this header, and
// owners or players outside 0 and 1 are errors.
const std::string header = R"(title "Test"
kind single
player 0 human    team 0 name "A"
player 1 computer team 1 name "B"
)";
// Rows are 16 characters, and the compiler reports the map as 8 x 4, so x runs 0 to 7 and y 0 to
// 3. That is why "at 8 0" is outside.
const std::string terrain = R"(terrain
  ........,.~.~.~.
  .#.#.#..,.~.~.~.
  ........,.~.~.~.
  f.f.f.h.,.~.~.~.
end
)";
// Factory 1 belongs to player 0, with units 10, 11 and 12 for player 0 and cormorant 20 for player
// 1. The event lets player 1 win by capturing building 1, giving the 1 building, 4 units and 1
// event the valid test expects.
const std::string things = R"(building factory owner 0 at 1 2 id 1 builds alpha rook
unit alpha     owner 0 at 3 1 id 10
unit rook      owner 0 at 2 0 id 11
unit alpha     owner 0 at 2 0 id 12
unit cormorant owner 1 at 4 2 id 20
event player 1 when captured 1 do win
)";

// A pond beside the west shore, the sea in the east, a pier in its shallows.
const std::string pondTerrain = R"(terrain
  ..~.....,.~.~.~.
  ........p.~.~.~.
  ........,.~.~.~.
  f.f.f.h.,.~.~.~.
end
)";
// A smaller set on the pond map, to which the movement cases add one ship, unit or shipyard.
const std::string pondThings = R"(building factory owner 0 at 1 2 id 1 builds alpha
unit alpha     owner 0 at 3 2 id 10
unit cormorant owner 1 at 4 2 id 20
)";

// Copies the shipped unit and shop scripts, texts, their textures and the check table into a
// temporary data folder, so mapc checks types and text keys against real data.
class MapCompiler : public ::testing::Test {
 protected:
  void SetUp() override {
    // Needs TVN_SOURCE_DIR set to the source tree.
    const fs::path data = std::string(std::getenv("TVN_SOURCE_DIR")) + "/data";
    for (const char* part : {"scripts/units", "scripts/shops", "scripts/strings", "textures/units", "textures/shops"}) {
      fs::create_directories(fs::path(dir.path()) / "data" / part);
      fs::copy(data / part, fs::path(dir.path()) / "data" / part, fs::copy_options::recursive);
    }
    // The check table is copied along with the scripts it covers.
    fs::copy_file(data / "checkfile.bin", fs::path(dir.path()) / "data/checkfile.bin");
  }
  // Runs mapc on the source; its exit code, with what it printed in `output`.
  int compile(const std::string& source) {
    dir.write("test.txt", source);
    // mapc takes the data folder and the source file, and writes data/maps/test.bim, which
    // compiled() looks for.
    std::string command = std::string(TVN_MAPC) + " " + dir.path() + "/data " + dir.path() + "/test.txt 2>&1";
    FILE* p = popen(command.c_str(), "r");
    output.clear();
    char buffer[512];
    while (p && std::fgets(buffer, sizeof buffer, p)) output += buffer;
    // If popen fails, the status is -1 and the call returns -1. A process ended by a signal also
    // returns -1.
    int status = p ? pclose(p) : -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool compiled() const { return fs::exists(fs::path(dir.path()) / "data/maps/test.bim"); }

  TempDir dir;
  std::string output;
};

TEST_F(MapCompiler, CompilesAValidMap) {
  EXPECT_EQ(compile(header + terrain + things), 0) << output;
  EXPECT_TRUE(compiled());
  // The summary counts each kind of thing in the source: 8 x 4 cells, 2 players, 1 building, 4
  // units, 1 event.
  EXPECT_NE(output.find("8 x 4, 2 players, 1 buildings, 4 units, 1 events"), std::string::npos) << output;
}

TEST_F(MapCompiler, RefusesWhatTheGameWouldGetWrong) {
  struct Case {
    std::string source;
    const char* reason;
  };
  // Most cases add one line to the valid source, so that line is the only fault. For example, "at
  // 3 1" lands on unit 10's cell, the factory "at 1 3" overlaps factory 1 at 1 2, "owner 3" names
  // no player, and "id 10" repeats unit 10's id.
  const Case cases[] = {
      {header + terrain + things + "unit alpha owner 0 at 6 0\n", "cannot stand on water"},
      {header + terrain + things + "unit alpha owner 0 at 1 1\n", "nobody stands on this part of a building"},
      {header + terrain + things + "unit alpha owner 1 at 1 2\n", "would capture it"},
      {header + terrain + things + "unit bison owner 0 at 2 0\n", "cannot take a bison"},
      {header + terrain + things + "unit alpha owner 0 at 3 1\n", "two units on one cell"},
      {header + terrain + things + "unit alpha owner 3 at 3 3\n", "owner 3 is no player"},
      {header + terrain + things + "unit alpha owner 0 at 8 0\n", "outside the map"},
      {header + terrain + things + "unit zeppelin owner 0 at 3 3\n", "no unit type zeppelin"},
      {header + terrain + things + "unit alpha owner 0 at 3 3 id 10\n", "unit id 10 twice"},
      {header + terrain + things + "unit alpha owner 0 at 3 3 hold\n", "hold is for computer units"},
      {header + terrain + things + "building factory owner 0 at 3 0 id 2\n", "a cell of the building lies outside"},
      {header + terrain + things + "building factory owner 0 at 1 3 id 2\n", "covers a cell another one covers"},
      {header + terrain + things + "building tower owner 0 at 3 2 id 3\n", "no shop type tower"},
      {header + terrain + things + "building factory owner 0 at 3 3 id 4 builds cormorant\n", "cannot come out of"},
      {header + terrain + things + "event player 0 when destroyed 99 do win\n", "no unit has id 99"},
      {header + terrain + things + "event player 0 when turn 1 do text NoSuchKey\n", "no text NoSuchKey"},
      {header + terrain + things + "event player 2 when turn 3 do win\n", "player 2 is no player"},
      {header + terrain + things + "event player 0 when turn 0 do text TaskKillAll\n", "the event never fires"},
      {header + terrain + things + "next save1.bim\n", "look like a save slot"},
      {header + terrain + things + "kind campaign hotseat\n", "kind must be"},
      {"title \"Test\"\nkind single\nplayer 0 human team 0\nplayer 1 computer team 0\n" + terrain + things, "two teams"},
      {header + "terrain\n  ..q.\nend\n", "unknown terrain 'q'"},
      {header + "terrain\n  ....\n  ......\nend\n", "characters long"},
      {header + "terrain\n  ~#..\nend\n", "a road or fortification on water"},
      // The movement rules the game plays by: ships keep off piers, yards open on the sea, and
      // every side can get at the other.
      {header + pondTerrain + pondThings + "unit cormorant owner 1 at 4 1\n", "cannot stand on pier at 4 1"},
      {header + pondTerrain + pondThings + "unit marlin owner 1 at 1 0\n", "the marlin at 1 0 can never leave its cell"},
      {header + pondTerrain + pondThings + "building shipyard owner 0 at 0 0 id 2 builds cormorant\n",
       "shipyard 2 at 0 0 does not open on the open water"},
      {header + terrain + "unit alpha owner 0 at 0 0\nunit cormorant owner 1 at 6 2\n", "player 0 cannot reach any enemy"},
      {"title \"Test\"\nkind single\nplayer 0 human team 0\nplayer 1 human team 1\n" + terrain + things,
       "exactly one human player (2 here)"},
  };
  // Every case must exit 1, print its reason, and leave no test.bim. Since this test never
  // compiles a valid map, a leftover file could only come from a case that wrote one.
  for (const Case& c : cases) {
    EXPECT_EQ(compile(c.source), 1) << c.reason;
    EXPECT_NE(output.find(c.reason), std::string::npos) << "expected: " << c.reason << "\ngot: " << output;
    EXPECT_FALSE(compiled()) << c.reason;
  }
}
}  // namespace
