// The check-file builder: what it lists and how, that the game accepts what it writes and stops on
// files changed since, and mkcheckfile --check as CI runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/CheckFile.h"
#include "standin.h"
#include "support/TempDir.h"
#include "support/TestSys.h"
#include "tools/content/CheckFileBuilder.h"

namespace {
namespace fs = std::filesystem;

// Fixture with a data folder holding two unit scripts (one with an upper-case name and extension),
// a non-XML file among the units, a shop script and a binary map. Only the map and the two unit
// .xml files are expected in the records.
class CheckFileBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("scripts/units/Tank.XML", "<Unit/>");
    dir.write("scripts/units/boat.xml", "<Unit name='boat'/>");
    dir.write("scripts/units/notes.txt", "not checked");
    dir.write("scripts/shops/factory.xml", "<Shop/>");
    // The length is given explicitly because of the bytes 1, 2 and 255; their sum, checkSumStart +
    // 258, is checked in the first test.
    dir.write("maps/duel.bim", std::string("\x01\x02\xFF", 3));
  }
  // Frees the loaded table after each test, so a table loaded by one test is not present in the
  // next.
  void TearDown() override { freeCheckFile(); }
  std::vector<CheckRecord> build() {
    std::vector<CheckRecord> records;
    std::string error;
    // EXPECT rather than ASSERT, so a failure prints the builder's error and still returns
    // whatever was collected.
    EXPECT_TRUE(collectCheckRecords(dir.path(), &records, &error)) << error;
    return records;
  }
  // Stores the builder's table as checkfile.bin in the data folder, where the game and mkcheckfile
  // look for it.
  void writeTable() { dir.write("checkfile.bin", checkFileBytes(build())); }
  // mkcheckfile's exit code, with what it printed in `output`.
  int mkcheckfile(const std::string& args) { return tool(TVN_MKCHECKFILE, args); }
  // stderr is merged into the pipe, so `output` holds both streams in the order the tool wrote
  // them.
  int tool(const char* exe, const std::string& args) {
    std::string command = std::string(exe) + " " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    output.clear();
    char buffer[512];
    while (p && std::fgets(buffer, sizeof buffer, p)) output += buffer;
    int status = p ? pclose(p) : -1;
    // An exit code is returned only for a normal exit; a process ended by a signal returns -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  ProgramFolder program;  // the game's program folder: the test's data folder
  // Refers to the program folder's TempDir. It is declared after `program`, so it binds to an
  // already constructed member.
  const TempDir& dir = program.dir;
  TestSys s;
  std::string output;
};

// Sums the bytes from the same start value the builder uses, giving the expected sum for a record.
uint32_t sumOf(const std::string& bytes) {
  return byteSum(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<long>(bytes.size()), checkSumStart);
}

}  // namespace

TEST_F(CheckFileBuilder, ListsUnitScriptsAndMapsByLowerCaseNameWithTheGamesSums) {
  std::vector<CheckRecord> records = build();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].name, "maps\\duel.bim");
  EXPECT_EQ(records[0].sum, checkSumStart + 1 + 2 + 255);
  EXPECT_EQ(records[1].name, "scripts\\units\\boat.xml");
  EXPECT_EQ(records[2].name, "scripts\\units\\tank.xml");
  EXPECT_EQ(records[2].sum, sumOf("<Unit/>"));
  std::vector<CheckRecord> parsed;
  const std::string bytes = checkFileBytes(records);
  // An 8-byte header plus 132 bytes per record: 8 + 3 * 132 = 404.
  EXPECT_EQ(bytes.size(), 8u + 3 * 132);
  ASSERT_TRUE(parseCheckFile(bytes, &parsed));
  ASSERT_EQ(parsed.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(parsed[i].name, records[i].name);
    EXPECT_EQ(parsed[i].sum, records[i].sum);
  }
  // The parser rejects a table one byte short, one byte long, or shorter than its 8-byte header.
  for (const std::string& bad : {bytes.substr(0, bytes.size() - 1), bytes + "x", bytes.substr(0, 7)})
    EXPECT_FALSE(parseCheckFile(bad, &parsed)) << bad.size();
}

TEST_F(CheckFileBuilder, TheGameAcceptsTheTableAndStopsOnFilesChangedSince) {
  writeTable();
  ASSERT_TRUE(loadCheckFile());
  EXPECT_TRUE(checkDataFile(L"Scripts\\Units\\Tank.xml"));
  EXPECT_TRUE(checkDataFile(L"maps\\duel.bim"));
  // Prints each message box's text in brackets on stderr and answers OK, so the death tests below
  // can match the game's message.
  standin::setMessageBoxPolicy([](const standin::MessageBoxRecord& box) {
    fprintf(stderr, "[%ls]\n", box.text.c_str());
    return IDOK;
  });
  // Each EXPECT_EXIT runs in a child process, but the file changes are made here in the parent, so
  // each later check still sees them.
  dir.write("scripts/units/boat.xml", "<Unit name='boot'/>");  // altered
  EXPECT_EXIT(checkDataFile(L"scripts\\units\\boat.xml"), ::testing::ExitedWithCode(1),
              "\\[Bad file scripts/units/boat.xml\nExiting...\\]");
  dir.write("maps/duel.bim", std::string("\x01\x02", 2));  // truncated
  EXPECT_EXIT(checkDataFile(L"maps\\duel.bim"), ::testing::ExitedWithCode(1), "\\[Bad file maps/duel.bim");
  fs::remove(fs::path(dir.path()) / "scripts/units/Tank.XML");  // missing
  EXPECT_EXIT(checkDataFile(L"scripts\\units\\tank.xml"), ::testing::ExitedWithCode(1),
              "\\[Not found file scripts/units/tank.xml\nExiting...\\]");
}

TEST_F(CheckFileBuilder, RefusesNamesARecordCannotHold) {
  std::vector<CheckRecord> records;
  std::string error;
  // The 14-character prefix plus 45 letters plus ".xml" makes 14 + 45 + 4 = 63.
  dir.write("scripts/units/" + std::string(45, 'a') + ".xml", "");  // 63 characters: fits
  EXPECT_TRUE(collectCheckRecords(dir.path(), &records, &error)) << error;
  dir.write("scripts/units/" + std::string(46, 'a') + ".xml", "");  // 64: no room for the end
  EXPECT_FALSE(collectCheckRecords(dir.path(), &records, &error));
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
  // Removing the long name means the next failure can come only from the name with bytes above
  // 0x7F.
  fs::remove(fs::path(dir.path()) / ("scripts/units/" + std::string(46, 'a') + ".xml"));
  dir.write("maps/k\xC3\xB6ln.bim", "");
  EXPECT_FALSE(collectCheckRecords(dir.path(), &records, &error));
  EXPECT_NE(error.find("ASCII"), std::string::npos) << error;
}

// --check exits 0 only for a current table. Otherwise it exits 1, lists each changed, unlisted and
// vanished file, and prints the command that rebuilds the table.
TEST_F(CheckFileBuilder, CheckModePassesOnlyACurrentTableAndNamesTheFix) {
  writeTable();
  EXPECT_EQ(mkcheckfile("--check " + dir.path()), 0) << output;
  dir.write("scripts/units/boat.xml", "<Unit name='boot'/>");
  dir.write("maps/new.bim", "x");
  fs::remove(fs::path(dir.path()) / "scripts/units/Tank.XML");
  EXPECT_EQ(mkcheckfile("--check " + dir.path()), 1);
  EXPECT_NE(output.find("changed: scripts\\units\\boat.xml"), std::string::npos) << output;
  EXPECT_NE(output.find("not listed: maps\\new.bim"), std::string::npos) << output;
  EXPECT_NE(output.find("listed but gone: scripts\\units\\tank.xml"), std::string::npos) << output;
  EXPECT_NE(output.find("build/tools/content/mkcheckfile data"), std::string::npos) << output;
  // Four bytes is shorter than the 8-byte header, so the table cannot be parsed at all.
  dir.write("checkfile.bin", "TVCC");  // truncated
  EXPECT_EQ(mkcheckfile("--check " + dir.path()), 1);
  EXPECT_NE(output.find("not a whole table"), std::string::npos) << output;
  // Writing it again makes it current.
  EXPECT_EQ(mkcheckfile(dir.path()), 0) << output;
  EXPECT_EQ(mkcheckfile("--check " + dir.path()), 0) << output;
}

// The content tools write their output as the game writes its saves: a new file renamed over a
// regular file or nothing. A link at the output's name stays, and so does the file it leads to;
// the tool fails and says why.
TEST_F(CheckFileBuilder, TheContentToolsNeverWriteThroughALinkAtTheirOutput) {
  // Needs TVN_SOURCE_DIR set to the source tree, where the land source lives.
  const std::string land = std::string(std::getenv("TVN_SOURCE_DIR")) + "/tools/content/lands/forest-att.txt";
  // Each tool with its arguments and its output path relative to the data folder.
  struct {
    const char* exe;
    std::string args;
    const char* output;
  } cases[] = {{TVN_MKCHECKFILE, dir.path(), "checkfile.bin"},
               {TVN_LANDC, dir.path() + " " + land, "lands/forest-att.land"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exe);
    TempDir elsewhere;
    elsewhere.write("target", "outside");
    dir.write(c.output, "");
    fs::remove(dir.file(c.output));
    // The output's name becomes a link to a file in another temporary folder, outside the data
    // folder.
    fs::create_symlink(elsewhere.file("target"), dir.file(c.output));
    EXPECT_EQ(tool(c.exe, c.args), 1) << output;
    EXPECT_NE(output.find("cannot write"), std::string::npos) << output;
    // The link's target keeps its contents and the link stays a link, so the tool neither wrote
    // through it nor replaced it.
    EXPECT_EQ(elsewhere.read("target"), "outside");
    EXPECT_TRUE(fs::is_symlink(dir.file(c.output)));
    // With the link gone, the same run succeeds. symlink_status ensures that a regular file, not a
    // link to one, is what gets accepted.
    fs::remove(dir.file(c.output));
    EXPECT_EQ(tool(c.exe, c.args), 0) << output;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file(c.output))));
  }
}
