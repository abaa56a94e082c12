/*
 * Tests the check table that loadCheckFile builds from checkfile.bin in the program folder, and
 * the checks checkDataFile makes against it. Loading fills the shared checkTable, which maps a
 * file name to its byte sum, and reports a wrong magic in an "Error" message box. checkDataFile
 * depends on that table, so each check test loads first. A file whose sum differs, or that is
 * unlisted, missing or unreadable, ends the process with exit code 1, which the death tests
 * observe.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/CheckFile.h"
#include "standin.h"
#include "support/HostileFiles.h"
#include "support/TestSys.h"

namespace {
class CheckFileTest : public ::testing::Test {
 protected:
  // Frees the shared table, so each test's load starts from nothing.
  void TearDown() override { freeCheckFile(); }
  ProgramFolder program;
  const TempDir& dir = program.dir;
  TestSys s;
};
}  // namespace

TEST_F(CheckFileTest, LoadsRecordsAndLastDuplicateWins) {
  // Three records, two with one name: the table keeps two entries, and the later record's sum, 30,
  // wins.
  writeCheckFile(dir, {{L"scripts\\units\\tank.xml", 10}, {L"maps\\a.bim", 20}, {L"scripts\\units\\tank.xml", 30}});
  ASSERT_TRUE(loadCheckFile());
  ASSERT_NE(checkTable, nullptr);
  EXPECT_EQ(checkTable->size(), 2u);
  EXPECT_EQ(checkTable->at(L"scripts\\units\\tank.xml"), 30u);
  EXPECT_TRUE(standin::messageBoxes().empty());
}

TEST_F(CheckFileTest, ZeroRecordsLoad) {
  writeCheckFile(dir);
  EXPECT_TRUE(loadCheckFile());
  EXPECT_TRUE(checkTable->empty());
}

TEST_F(CheckFileTest, MissingFileFailsSilently) {
  std::remove(dir.file("checkfile.bin").c_str());
  EXPECT_FALSE(loadCheckFile());
  EXPECT_TRUE(standin::messageBoxes().empty());
}

TEST_F(CheckFileTest, WrongMagicSaysSo) {
  // Eight bytes: a wrong four-byte magic and a record count of zero.
  dir.write("checkfile.bin", std::string("XXXX\0\0\0\0", 8));
  EXPECT_FALSE(loadCheckFile());
  ASSERT_EQ(standin::messageBoxes().size(), 1u);
  EXPECT_EQ(standin::messageBoxes()[0].text, L"Game data ID is wrong");
  EXPECT_EQ(standin::messageBoxes()[0].caption, L"Error");
}

TEST_F(CheckFileTest, TruncatedOrPaddedTablesAreRejected) {
  writeCheckFile(dir, {{L"a", 1}, {L"b", 2}});
  std::string good = dir.read("checkfile.bin");
  // Four bad tables: one byte short, one byte extra, cut inside the header, and a count of
  // 0xFFFFFFFF with no records after it.
  for (const std::string& bad : {good.substr(0, good.size() - 1), good + "x", good.substr(0, 6),
                                 std::string("TVCC\xFF\xFF\xFF\xFF", 8)}) {
    dir.write("checkfile.bin", bad);
    EXPECT_FALSE(loadCheckFile()) << bad.size();
  }
}

TEST_F(CheckFileTest, NameWithoutTerminatorStopsAt64Units) {
  // The name fills all 64 units with no terminator, yet it loads as exactly those 64 units.
  writeCheckFile(dir, {{std::wstring(64, L'n'), 5}});
  ASSERT_TRUE(loadCheckFile());
  EXPECT_EQ(checkTable->count(std::wstring(64, L'n')), 1u);
}

TEST(ByteSum, StartsFromTheConstant) {
  const uint8_t bytes[] = {1, 2, 255};
  EXPECT_EQ(byteSum(bytes, 0, 77), 77u);
  EXPECT_EQ(byteSum(bytes, 3, 77), 77u + 258u);
  // 0xFFFFFFFF + 258 is 2^32 + 257, which wraps to 257.
  EXPECT_EQ(byteSum(bytes, 3, 0xFFFFFFFFu), 257u);  // modulo 2^32
}

TEST_F(CheckFileTest, CheckedFilesPassOrEndTheProcess) {
  dir.write("scripts/units/tank.xml", "abc");
  const uint8_t abc[] = {'a', 'b', 'c'};
  // The expected sum is the one checkDataFile computes over the file's bytes "abc", starting from
  // checkSumStart.
  uint32_t sum = byteSum(abc, 3, checkSumStart);
  // bad.xml has the same bytes as tank.xml but is listed with a sum one higher, so its check must
  // fail.
  writeCheckFile(dir, {{L"scripts\\units\\tank.xml", sum}, {L"scripts\\units\\bad.xml", sum + 1}});
  dir.write("scripts/units/bad.xml", "abc");
  // This file exists and reads fine, but the table does not list it.
  dir.write("scripts/units/unlisted.xml", "abc");
  ASSERT_TRUE(loadCheckFile());
  EXPECT_TRUE(checkDataFile(L"Scripts\\Units\\Tank.xml"));  // matched without regard to case
  // Other spellings of the same file: its sum, never the exit of an unlisted file.
  EXPECT_TRUE(checkDataFile(L"scripts/units/tank.xml"));
  EXPECT_TRUE(checkDataFile(L"scripts\\\\units\\.\\tank.xml"));
  EXPECT_EXIT(checkDataFile(L"scripts\\units\\bad.xml"), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(checkDataFile(L"scripts\\units\\unlisted.xml"), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(checkDataFile(L"scripts\\units\\gone.xml"), ::testing::ExitedWithCode(1), "");
}

// A file that is there but cannot be read is told as what it is, with the system's reason, not as a
// missing one; the name as the system writes paths.
TEST_F(CheckFileTest, FailureMessagesNameTheFileAndWhy) {
  ASSERT_TRUE(loadCheckFile());
  // The message box is answered headless; the child reports its text on stderr before exiting.
  standin::setMessageBoxPolicy([](const standin::MessageBoxRecord& box) {
    fprintf(stderr, "[%ls|%ls]\n", box.text.c_str(), box.caption.c_str());
    return IDOK;
  });
  // Writing a file inside maps/folder.bim makes that name a directory.
  dir.write("maps/folder.bim/x", "");
  struct {
    const wchar_t* name;
    std::function<bool()> plant;  // false: this machine has no such file
    const char* message;
  } cases[] = {
      {L"Maps\\Gone.bim", [] { return true; }, "Not found file Maps/Gone.bim"},
      {L"maps\\locked.bim", [&] { return plantUnreadable(dir.file("maps/locked.bim"), Unreadable::NoRightToRead); },
       "Cannot read file maps/locked.bim: Permission denied"},
      {L"maps\\failing.bim", [&] { return plantUnreadable(dir.file("maps/failing.bim"), Unreadable::ReadFails); },
       "Cannot read file maps/failing.bim: Input/output error"},
      {L"maps\\folder.bim", [] { return true; }, "Cannot read file maps/folder.bim: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Skips a case on machines where its unreadable file cannot be planted.
    if (!c.plant()) continue;
    // One box's text holds the message, a newline and "Exiting...", and its caption is "Error".
    // The brackets are escaped for the regex.
    EXPECT_EXIT(checkDataFile(c.name), ::testing::ExitedWithCode(1),
                "\\[" + std::string(c.message) + "\nExiting...\\|Error\\]");
  }
}
