// cabunfold on real folders: a table of setup files against the tree they leave behind, damaged
// setup files, the members a listing finds, repeated runs and the program's command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "cabunfold/SetupFixture.h"
#include "support/HostileFiles.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "standin.h"
#include "tools/cabunfold/CabUnfold.h"

namespace fs = std::filesystem;

namespace {

const std::string setupName = "SETUP~01.000";
using Tree = std::map<std::string, std::string>;

// A cabinet folder "cab" holding a setup file and members 1 ("one") and 2 ("two"), beside a folder
// "outside" that nothing may reach.
struct Cabinet {
  TempDir dir;
  std::string setupBytes;

  explicit Cabinet(std::string bytes, const Tree& members = {{"GAMEFILE.001", "one"}, {"GAMEFILE.002", "two"}})
      : setupBytes(std::move(bytes)) {
    dir.write("outside/keep.txt", "keep");
    dir.write("cab/" + setupName, setupBytes);
    for (const auto& [name, contents] : members) dir.write("cab/" + name, contents);
  }
  void setSetup(const std::string& bytes) {
    setupBytes = bytes;
    dir.write("cab/" + setupName, setupBytes);
  }
  std::string cab() const { return dir.path() + "/cab"; }
  std::string outside() const { return dir.path() + "/outside"; }
  bool run() const { return unfoldCabinetFolder(standin::fromUtf8(cab())); }

  // The whole temporary folder; the setup file shows as "<setup>".
  Tree tree() const {
    Tree t = treeOf(dir.path());
    for (auto& [path, contents] : t)
      if (path == "cab/" + setupName && contents == setupBytes) contents = "<setup>";
    return t;
  }
  // What `tree` must give when the cabinet folder holds `entries` (paths relative to it).
  static Tree expect(const Tree& entries) {
    Tree t{{"cab", "<dir>"}, {"outside", "<dir>"}, {"outside/keep.txt", "keep"}};
    for (const auto& [path, contents] : entries) t["cab/" + path] = contents;
    return t;
  }
};

const Tree untouched{{"GAMEFILE.001", "one"}, {"GAMEFILE.002", "two"}, {setupName, "<setup>"}};

struct UnfoldCase {
  std::string name;
  std::function<void(FixtureSetup&)> edit;      // changes to gameSetup()
  std::function<void(const Cabinet&)> prepare;  // more in the folder before the run
  Tree tree;                                    // the cabinet folder afterwards
};

void PrintTo(const UnfoldCase& c, std::ostream* os) { *os << c.name; }

// "{outside}" in a text of the setup file stands for the absolute path of the outside folder.
void placeOutside(FixtureSetup& setup, const std::string& outside) {
  auto replace = [&](std::string& text) {
    size_t at = text.find("{outside}");
    if (at != std::string::npos) text.replace(at, 9, outside);
  };
  for (auto& s : setup.strings) replace(s.text);
  for (auto& f : setup.files) replace(f.name);
}

class Unfold : public ::testing::TestWithParam<UnfoldCase> {};

TEST_P(Unfold, LeavesTheExpectedTree) {
  const UnfoldCase& c = GetParam();
  Cabinet cabinet("");
  FixtureSetup setup = gameSetup();
  if (c.edit) c.edit(setup);
  placeOutside(setup, cabinet.outside());
  cabinet.setSetup(makeSetupFile(setup));
  if (c.prepare) c.prepare(cabinet);

  EXPECT_TRUE(cabinet.run());
  EXPECT_EQ(cabinet.tree(), Cabinet::expect(c.tree));
}

// Sound setup files: every member ends up under its name, and the setup file goes.
std::vector<UnfoldCase> validCases() {
  const Tree moved{{"Game", "<dir>"}, {"Game/a.txt", "one"}, {"Game/b.txt", "two"}};
  Tree withSetup = moved;
  withSetup[setupName] = "<setup>";
  return {
      {"MacroPartsAreLeftOutAndTheSetupFileGoes", nullptr, nullptr, moved},
      {"AllMacroPartsPutFilesInTheFolder",
       [](FixtureSetup& s) {
         s.strings.push_back({3, "%CE2%"});
         s.directories = {{1, {1, 3}}};
       },
       nullptr, {{"a.txt", "one"}, {"b.txt", "two"}}},
      {"ADirectoryWithoutARecordIsTheFolder", [](FixtureSetup& s) { s.files[1].directory = 9; }, nullptr,
       {{"Game", "<dir>"}, {"Game/a.txt", "one"}, {"b.txt", "two"}}},
      {"AnEmptyDirectoryIsTheFolder", [](FixtureSetup& s) { s.directories = {{1, {}, false}}; }, nullptr,
       {{"a.txt", "one"}, {"b.txt", "two"}}},
      {"TextsAndListsWithoutTerminatorEndAtTheirLength",
       [](FixtureSetup& s) {
         s.strings[1].terminated = false;
         s.directories[0].terminated = false;
         s.files[0].terminated = false;
       },
       nullptr, moved},
      {"AnOddDirectoryLengthDoesNotShiftTheNextRecord",
       [](FixtureSetup& s) {
         s.directories = {{1, {1, 2}, true, 1}, {2, {2, 3}}};
         s.strings.push_back({3, "Data"});
         s.files[1].directory = 2;
       },
       nullptr, {{"Game", "<dir>"}, {"Game/a.txt", "one"}, {"Game/Data", "<dir>"}, {"Game/Data/b.txt", "two"}}},
      {"EveryMissingLevelOfANestedFolderIsMade",
       [](FixtureSetup& s) {
         s.strings.push_back({3, "Data"});
         s.directories = {{1, {1, 2, 3}}};
       },
       nullptr, {{"Game", "<dir>"}, {"Game/Data", "<dir>"}, {"Game/Data/a.txt", "one"}, {"Game/Data/b.txt", "two"}}},
      {"AnExistingTargetIsReplaced", nullptr, [](const Cabinet& c) { c.dir.write("cab/Game/a.txt", "old"); }, moved},
      {"AnExistingFolderOfOtherCaseIsUsed", nullptr, [](const Cabinet& c) { fs::create_directory(c.cab() + "/GAME"); },
       {{"GAME", "<dir>"}, {"GAME/a.txt", "one"}, {"GAME/b.txt", "two"}}},
      {"ARecordWithoutAMemberIsSkippedAndKeepsTheSetupFile", [](FixtureSetup& s) { s.files.push_back({1, 7, "c.txt"}); },
       nullptr, withSetup},
      {"ARecordOfTheSetupFileItselfIsSkipped", [](FixtureSetup& s) { s.files.push_back({0, 0, "evil.txt"}); }, nullptr,
       moved},
      {"ACodePageNameBecomesAUtf8Name", [](FixtureSetup& s) { s.files[0].name = "\xC4rger.txt"; }, nullptr,
       {{"Game", "<dir>"}, {"Game/\xC3\x84rger.txt", "one"}, {"Game/b.txt", "two"}}},
      {"AMemberMayTakeTheNameOfOneMovedBefore",
       [](FixtureSetup& s) { s.files = {{1, 2, "b.txt"}, {0, 1, "GAMEFILE.002"}}; }, nullptr,
       {{"Game", "<dir>"}, {"Game/b.txt", "two"}, {"GAMEFILE.002", "one"}}},
  };
}

// Names that would leave the folder or replace what must stay: the record is refused, its member
// stays, the others move, and the setup file stays for a later run.
std::vector<UnfoldCase> hostileCases() {
  const Tree firstStays{{"GAMEFILE.001", "one"}, {"Game", "<dir>"}, {"Game/b.txt", "two"}, {setupName, "<setup>"}};
  std::vector<std::pair<std::string, std::string>> names = {
      {"Empty", ""},
      {"Dot", "."},
      {"DotDot", ".."},
      {"DotDotBlank", ".. "},
      {"FinalDot", "a.txt."},
      {"ParentWithSlash", "../escaped.txt"},
      {"ParentWithBackslash", "..\\escaped.txt"},
      {"AbsoluteLinux", "{outside}/escaped.txt"},
      {"AbsoluteDrive", "C:\\escaped.txt"},
      {"RootedBackslash", "\\escaped.txt"},
      {"InnerBackslash", "a\\b.txt"},
      {"InnerSlash", "a/b.txt"},
      {"StreamColon", "a.txt:stream"},
      {"Wildcard", "a*.txt"},
      {"ControlCharacter", "a\tb.txt"},
  };
  std::vector<UnfoldCase> cases;
  for (const auto& [name, text] : names) {
    std::string t = text;
    cases.push_back({"FileName" + name, [t](FixtureSetup& s) { s.files[0] = {0, 1, t}; }, nullptr, firstStays});
  }
  std::vector<std::pair<std::string, std::string>> parts = {
      {"DotDot", ".."},
      {"ParentPath", "..\\.."},
      {"Absolute", "{outside}"},
      {"WithSlash", "Game/../.."},
  };
  for (const auto& [name, text] : parts) {
    std::string t = text;
    cases.push_back({"FolderPart" + name, [t](FixtureSetup& s) { s.strings[1].text = t; }, nullptr, untouched});
  }
  Tree linkStays = untouched;
  linkStays["Game"] = "-> ../outside";
  cases.push_back({"FolderLinkedOutside", nullptr,
                   [](const Cabinet& c) { fs::create_directory_symlink("../outside", c.cab() + "/Game"); }, linkStays});
  Tree danglingStays = untouched;
  danglingStays["Game"] = "-> ../outside/new";
  cases.push_back({"DanglingFolderLink", nullptr,
                   [](const Cabinet& c) { fs::create_directory_symlink("../outside/new", c.cab() + "/Game"); },
                   danglingStays});
  Tree nestedStays = untouched;
  nestedStays["Game"] = "<dir>";
  nestedStays["Game/Data"] = "-> ../../outside";
  cases.push_back({"NestedFolderLinkedOutside",
                   [](FixtureSetup& s) {
                     s.strings.push_back({3, "Data"});
                     s.directories = {{1, {2, 3}}};
                   },
                   [](const Cabinet& c) {
                     fs::create_directory(c.cab() + "/Game");
                     fs::create_directory_symlink("../../outside", c.cab() + "/Game/Data");
                   },
                   nestedStays});
  cases.push_back({"TargetIsTheSetupFile", [](FixtureSetup& s) { s.files[0] = {0, 1, "setup~01.000"}; }, nullptr,
                   firstStays});
  cases.push_back({"TargetIsAMemberStillToMove", [](FixtureSetup& s) { s.files[0] = {0, 1, "GAMEFILE.002"}; },
                   nullptr, firstStays});
  // A target this run has written already: the second member would replace the first.
  const Tree secondStays{{"Game", "<dir>"}, {"Game/a.txt", "one"}, {"GAMEFILE.002", "two"}, {setupName, "<setup>"}};
  cases.push_back({"TargetWrittenBefore", [](FixtureSetup& s) { s.files[1].name = "a.txt"; }, nullptr, secondStays});
  cases.push_back({"TargetWrittenBeforeInOtherCase", [](FixtureSetup& s) { s.files[1].name = "A.TXT"; }, nullptr,
                   secondStays});
  // Only a regular file is a member: a link or a FIFO of a member's name stays as it is.
  Tree linkMemberStays = firstStays;
  linkMemberStays["GAMEFILE.001"] = "-> ../outside/keep.txt";
  cases.push_back({"AMemberThatIsALink", nullptr,
                   [](const Cabinet& c) {
                     fs::remove(c.cab() + "/GAMEFILE.001");
                     fs::create_symlink("../outside/keep.txt", c.cab() + "/GAMEFILE.001");
                   },
                   linkMemberStays});
  Tree fifoMemberStays = firstStays;
  fifoMemberStays["GAMEFILE.001"] = "<fifo>";
  cases.push_back({"AMemberThatIsAFifo", nullptr,
                   [](const Cabinet& c) {
                     fs::remove(c.cab() + "/GAMEFILE.001");
                     mkfifo((c.cab() + "/GAMEFILE.001").c_str(), 0600);
                   },
                   fifoMemberStays});
  // Two files of one number: which one the record means cannot be told, so neither moves.
  Tree bothStay = firstStays;
  bothStay["OTHERFIL.001"] = "other";
  cases.push_back({"TwoMembersOfOneNumber", nullptr, [](const Cabinet& c) { c.dir.write("cab/OTHERFIL.001", "other"); },
                   bothStay});
  // A target beyond the system's path limit: the folders made for it go again.
  cases.push_back({"ATargetPastThePathLimit",
                   [](FixtureSetup& s) {
                     s.directories = {{1, {}}};
                     for (uint16_t id = 3; id < 20; ++id) {
                       s.strings.push_back({id, std::string(250, static_cast<char>('a' + id))});
                       s.directories[0].parts.push_back(id);
                     }
                   },
                   nullptr, untouched});
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<UnfoldCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Valid, Unfold, ::testing::ValuesIn(validCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Hostile, Unfold, ::testing::ValuesIn(hostileCases()), caseName);

TEST(UnfoldDamaged, ATruncatedSetupFileMovesNothing) {
  std::string whole = makeSetupFile(gameSetup());
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    Cabinet cabinet(whole.substr(0, length));
    EXPECT_FALSE(cabinet.run());
    EXPECT_EQ(cabinet.tree(), Cabinet::expect(untouched));
  }
}

TEST(UnfoldDamaged, CountsAndOffsetsBeyondTheFileMoveNothing) {
  std::string whole = makeSetupFile(gameSetup());
  const uint32_t size = static_cast<uint32_t>(whole.size());
  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
  };
  std::vector<Damage> damages = {
      {"string offset at the end", [&](std::string& b) { putU32(b, stringOffsetAt, size); }},
      {"string offset far out", [](std::string& b) { putU32(b, stringOffsetAt, 0xFFFFFFFFu); }},
      {"directory offset past the end", [&](std::string& b) { putU32(b, directoryOffsetAt, size + 1); }},
      {"file offset far out", [](std::string& b) { putU32(b, fileOffsetAt, 0xFFFFFFF0u); }},
      {"one file record too many", [](std::string& b) { putU16(b, fileCountAt, 3); }},
      {"many string records", [](std::string& b) { putU16(b, stringCountAt, 0xFFFF); }},
      {"directory records read on into the file records", [](std::string& b) { putU16(b, directoryCountAt, 40); }},
      {"a name longer than the file", [&](std::string& b) { putU16(b, size - 8, 0xFFFF); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::string bytes = whole;
    d.apply(bytes);
    Cabinet cabinet(bytes);
    EXPECT_FALSE(cabinet.run());
    EXPECT_EQ(cabinet.tree(), Cabinet::expect(untouched));
  }
}

// A setup file that is no file is refused at once, as one that cannot be read: nothing moves.
TEST(UnfoldDamaged, ASetupFileThatIsNoFileMovesNothing) {
  Cabinet cabinet("");
  forEachHostileFile(cabinet.cab() + "/" + setupName, [&](const HostileCase&) {
    EXPECT_FALSE(cabinet.run());
    EXPECT_EQ(cabinet.dir.read("cab/GAMEFILE.001"), "one");
    EXPECT_EQ(cabinet.dir.read("cab/GAMEFILE.002"), "two");
    EXPECT_TRUE(fs::exists(fs::symlink_status(cabinet.cab() + "/" + setupName)));
  });
}

TEST(UnfoldFolder, WithoutASetupFileNothingHappens) {
  Cabinet cabinet(makeSetupFile(gameSetup()));
  fs::rename(cabinet.cab() + "/" + setupName, cabinet.cab() + "/SETUP~01.TXT");
  EXPECT_FALSE(cabinet.run());
  Tree t = untouched;
  t.erase(setupName);
  t["SETUP~01.TXT"] = makeSetupFile(gameSetup());
  EXPECT_EQ(cabinet.tree(), Cabinet::expect(t));

  EXPECT_FALSE(unfoldCabinetFolder(standin::fromUtf8(cabinet.dir.path() + "/no such folder")));
  EXPECT_FALSE(unfoldCabinetFolder(L""));
}

TEST(UnfoldFolder, OnlyTwelveCharacterNamesEndingInDigitsAreMembers) {
  FixtureSetup setup = gameSetup();
  setup.directories.clear();
  setup.files = {{0, 12, "twelve.txt"}, {0, 3, "three.txt"}, {0, 4, "four.txt"}, {0, 5, "five.txt"},
                 {0, 6, "six.txt"}};
  Tree members = {
      {"ABCDEFGH.012", "12"},  // member 12
      {"ABCDEFGHX003", "3"},   // the character before the number is not examined
      {"SHORT.004", "short"},  // not 12 characters
      {"ABCDEFGH.0X5", "x"},   // not digits
  };
  Cabinet cabinet(makeSetupFile(setup), members);
  fs::create_directory(cabinet.cab() + "/FOLDERXX.006");
  EXPECT_TRUE(cabinet.run());
  EXPECT_EQ(cabinet.tree(), Cabinet::expect({{"twelve.txt", "12"},
                                             {"three.txt", "3"},
                                             {"SHORT.004", "short"},
                                             {"ABCDEFGH.0X5", "x"},
                                             {"FOLDERXX.006", "<dir>"},
                                             {setupName, "<setup>"}}));  // members 4 to 6 are missing
}

TEST(UnfoldFolder, AFailedRunCanBeRepeated) {
  FixtureSetup setup = gameSetup();
  setup.strings.push_back({3, "Data"});
  setup.directories.push_back({2, {3}});
  setup.files[1].directory = 2;
  Cabinet cabinet(makeSetupFile(setup));
  cabinet.dir.write("cab/Data", "a file in the way");

  EXPECT_TRUE(cabinet.run());
  EXPECT_EQ(cabinet.tree(), Cabinet::expect({{"Game", "<dir>"},
                                             {"Game/a.txt", "one"},
                                             {"Data", "a file in the way"},
                                             {"GAMEFILE.002", "two"},
                                             {setupName, "<setup>"}}));

  fs::remove(cabinet.cab() + "/Data");
  EXPECT_TRUE(cabinet.run());
  EXPECT_EQ(cabinet.tree(), Cabinet::expect({{"Game", "<dir>"}, {"Game/a.txt", "one"}, {"Data", "<dir>"},
                                             {"Data/b.txt", "two"}}));
}

// A member that was not extracted keeps the setup file; once it is there, a repeated run places it
// (the members moved before count as moved) and only then deletes the setup file.
TEST(UnfoldFolder, AMissingMemberKeepsTheSetupFileUntilARunPlacesIt) {
  Cabinet cabinet(makeSetupFile(gameSetup()), {{"GAMEFILE.001", "one"}});
  EXPECT_TRUE(cabinet.run());
  EXPECT_EQ(cabinet.tree(), Cabinet::expect({{"Game", "<dir>"}, {"Game/a.txt", "one"}, {setupName, "<setup>"}}));
  EXPECT_TRUE(cabinet.run());
  EXPECT_EQ(cabinet.tree(), Cabinet::expect({{"Game", "<dir>"}, {"Game/a.txt", "one"}, {setupName, "<setup>"}}));

  cabinet.dir.write("cab/GAMEFILE.002", "two");
  EXPECT_TRUE(cabinet.run());
  EXPECT_EQ(cabinet.tree(), Cabinet::expect({{"Game", "<dir>"}, {"Game/a.txt", "one"}, {"Game/b.txt", "two"}}));
}

TEST(UnfoldCommandLine, OnePairOfEnclosingQuotesIsRemoved) {
  EXPECT_EQ(folderFromCommandLine(L"\"C:\\My Games\\cab\""), L"C:\\My Games\\cab");
  EXPECT_EQ(folderFromCommandLine(L"C:\\cab"), L"C:\\cab");
  EXPECT_EQ(folderFromCommandLine(L"\"\""), L"");
  EXPECT_EQ(folderFromCommandLine(L"\""), L"\"");
  EXPECT_EQ(folderFromCommandLine(L"\"a\" \"b\""), L"a\" \"b");

  Cabinet cabinet(makeSetupFile(gameSetup()));
  std::wstring line = L"\"" + standin::fromUtf8(cabinet.cab()) + L"\"";
  EXPECT_EQ(wWinMain(nullptr, nullptr, line.data(), SW_SHOW), kActedOn);
  EXPECT_FALSE(fs::exists(cabinet.cab() + "/" + setupName));
}

// A cabinet folder at `folder` as the tests' setup file leaves it, members 1 and 2 beside it.
void extractTo(const std::string& folder, bool secondMember = true) {
  fs::create_directories(folder);
  std::ofstream(folder + "/" + setupName) << makeSetupFile(gameSetup());
  std::ofstream(folder + "/GAMEFILE.001") << "one";
  if (secondMember) std::ofstream(folder + "/GAMEFILE.002") << "two";
}

TEST(UnfoldProgram, TheFolderIsTheWholeCommandLine) {
  const std::string exe = TVN_CABUNFOLD_EXE;
  {
    // A folder with blanks, as one quoted argument.
    TempDir dir;
    extractTo(dir.path() + "/my cab");
    EXPECT_EQ(finishProcess(startProcess(exe, {"\"" + dir.path() + "/my cab\""})), kActedOn);
    EXPECT_EQ(treeOf(dir.path()), (Tree{{"my cab", "<dir>"}, {"my cab/Game", "<dir>"},
                                        {"my cab/Game/a.txt", "one"}, {"my cab/Game/b.txt", "two"}}));
  }
  {
    // The same folder split into words by a shell: the words make the path again.
    TempDir dir;
    extractTo(dir.path() + "/my cab", false);
    EXPECT_EQ(finishProcess(startProcess(exe, {dir.path() + "/my", "cab"}, dir.file("output.txt"))), kActedOn);
    EXPECT_TRUE(fs::exists(dir.path() + "/my cab/Game/a.txt"));
    // Member 2 was never there: the setup file stays for the run that has it, and the run says so.
    EXPECT_TRUE(fs::exists(dir.path() + "/my cab/" + setupName));
    EXPECT_EQ(dir.read("output.txt"), "cabunfold: 1 of the 2 members the setup file " + setupName +
                                          " names are not in place (missing, or refused): it stays for another run\n");
  }
}

// The folder comes as the games' paths come, so every folder they play in is taken: before, it went
// through the code page, and a folder with Cyrillic letters, an emoji or a byte that is no UTF-8
// moved nothing, without a word.
TEST(UnfoldProgram, TakesEveryFolderTheGamesTake) {
  TempDir dir;
  for (const PlayerFolder& folder : playerFolders(dir.path(), 3045 - std::strlen("/Game/a.txt"))) {
    SCOPED_TRACE(folder.what);
    extractTo(folder.path);
    EXPECT_EQ(finishProcess(startProcess(TVN_CABUNFOLD_EXE, {folder.path}, dir.file("output.txt"))), kActedOn);
    EXPECT_EQ(dir.read("output.txt"), "");
    EXPECT_EQ(treeOf(folder.path), (Tree{{"Game", "<dir>"}, {"Game/a.txt", "one"}, {"Game/b.txt", "two"}}));
  }
}

// A run that does nothing of what was asked says why and ends with kNothingDone (it ended with 0,
// which a shell takes for success, and said nothing).
TEST(UnfoldProgram, ARunThatDoesNothingSaysWhy) {
  TempDir dir;
  const std::string at = dir.file("cabinets/");
  extractTo(at + "damaged");
  std::ofstream(at + "damaged/" + setupName) << makeSetupFile(gameSetup()).substr(0, 120);
  extractTo(at + "unlisted");
  fs::remove(at + "unlisted/" + setupName);
  extractTo(at + "two setups");
  std::ofstream(at + "two setups/OTHERSET.000") << "";
  dir.write("cabinets/a file", "");
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{}, "no folder given: cabunfold FOLDER"},
      {{at + "missing"}, at + "missing cannot be listed: no such folder"},
      {{at + "a file"}, at + "a file cannot be listed: not a folder"},
      {{at + "unlisted"}, at + "unlisted holds no setup file (a member whose name ends in 000): nothing moved"},
      {{at + "two setups"},
       at + "two setups holds no setup file that can be told: two members end in 000, or the one is no regular file"},
      {{at + "damaged"}, "the setup file " + setupName + " is damaged (its header counts records past its end): nothing moved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const Tree before = treeOf(dir.path() + "/cabinets");
    EXPECT_EQ(finishProcess(startProcess(TVN_CABUNFOLD_EXE, c.args, dir.file("output.txt"))), kNothingDone);
    EXPECT_EQ(dir.read("output.txt"), "cabunfold: " + c.says + "\n");
    EXPECT_EQ(treeOf(dir.path() + "/cabinets"), before) << "something moved";
  }
}

// The line names the folder as the system writes it, whatever its names: a byte that is no UTF-8
// stays that byte (it came out as U+FFFD, which names no folder of the system).
TEST(UnfoldProgram, SaysWhyWithTheFolderAsTheSystemWritesIt) {
  TempDir dir;
  for (const PlayerFolder& folder : playerFolders(dir.path(), 300)) {
    SCOPED_TRACE(folder.what);
    extractTo(folder.path);
    fs::remove(folder.path + "/" + setupName);
    EXPECT_EQ(finishProcess(startProcess(TVN_CABUNFOLD_EXE, {folder.path}, dir.file("output.txt"))), kNothingDone);
    EXPECT_EQ(dir.read("output.txt"),
              "cabunfold: " + folder.path + " holds no setup file (a member whose name ends in 000): nothing moved\n");
  }
}

}  // namespace
