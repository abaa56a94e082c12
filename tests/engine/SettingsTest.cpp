// The settings and config.xml: reading rules, the round trip of names and values (in one code
// page whatever the language), clamped reads, and a save that cannot be written.
#include <gtest/gtest.h>
#include <algorithm>

#include <filesystem>
#include <set>
#include <string>

#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "standin.h"
#include "support/HostileFiles.h"
#include "support/TestSys.h"

namespace {

// What the program folder holds besides config.xml and the check file.
std::set<std::string> otherFiles(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename() != "config.xml" && e.path().filename() != "checkfile.bin") names.insert(e.path().filename());
  return names;
}

class Settings : public ::testing::Test {
 protected:
  void SetUp() override { s.setUI(&ui); }
  void TearDown() override { codePage = 1252; }
  void config(const std::string& xml) { program.dir.write("config.xml", xml); }
  std::string saved() { return program.dir.read("config.xml"); }

  ProgramFolder program;
  TestSys s;
  GenericUI ui;
};

}  // namespace

TEST_F(Settings, WithoutAFileEverythingReadsZeroAndASaveWritesWhatWasRead) {
  codePage = 1251;
  EXPECT_TRUE(ui.loadConfig());
  EXPECT_EQ(codePage, 1252u);
  EXPECT_EQ(ui.getIntVar(L"Language"), 0);
  EXPECT_EQ(ui.getIntVar(L"Sound"), 0);
  ui.setIntVar(L"WasStarted", 1);
  ASSERT_TRUE(ui.saveConfig());
  EXPECT_EQ(saved(),
            "<Var name=\"Language\" value=\"0\" />\n"
            "<Var name=\"Sound\" value=\"0\" />\n"
            "<Var name=\"WasStarted\" value=\"1\" />\n");
}

TEST_F(Settings, ReadingRules) {
  ui.setIntVar(L"KeptFromBefore", 9);
  config(
      "<?xml version=\"1.0\"?>\n"
      "<Var name=\"Both\" value=\"3\" svalue=\"text\"/>\n"
      "<var name=\"Digits\" value=\"12abc\"/>\n"
      "<VAR name=\"Letters\" value=\"abc\"/>\n"
      "<Var name=\"Negative\" value=\" -7\"/>\n"
      "<Var name=\"Huge\" value=\"99999999999\"/>\n"
      "<Var name=\"Language\" value=\"2\"/>\n"
      "<Var name=\"language\" value=\"3\"/>\n"
      "<Var name=\"Twice\" value=\"1\"/>\n"
      "<Var name=\"Twice\" value=\"2\"/>\n"
      "<Var value=\"5\"/>\n"
      "<Var name=\"Neither\"/>\n"
      "<Vars><Var name=\"Nested\" value=\"4\"/></Vars>\n"
      "<Var name=\"Player\" svalue=\"Anna\"/>\n");
  EXPECT_TRUE(ui.loadConfig());
  struct Case {
    const wchar_t* name;
    int value;
  };
  for (Case c : {Case{L"Both", 3}, Case{L"Digits", 12}, Case{L"Letters", 0}, Case{L"Negative", -7},
                 Case{L"Huge", 2147483647}, Case{L"Language", 2}, Case{L"language", 3}, Case{L"Twice", 2},
                 Case{L"KeptFromBefore", 9}})
    EXPECT_EQ(ui.getIntVar(c.name), c.value) << standin::toUtf8(c.name);
  EXPECT_EQ(ui.strVars.count(L"Both"), 0u);
  EXPECT_EQ(ui.intVars.count(L"Neither"), 0u);
  EXPECT_EQ(ui.strVars.count(L"Neither"), 0u);
  EXPECT_EQ(ui.intVars.count(L"Nested"), 0u);
  EXPECT_EQ(ui.getStrVar(L"Player"), L"Anna");
  EXPECT_EQ(ui.intVars.count(L""), 0u);
}

// A page setting gives only a web address; one missing or empty takes the built-in page, which
// config.xml then shows, and one that names anything else stays as the player wrote it.
TEST_F(Settings, APageSettingGivesAWebAddressAndShowsItsDefault) {
  const wchar_t* builtIn = L"https://tarvenn.example.org/";
  struct {
    const wchar_t* name;
    const wchar_t* stored;  // null: no such setting
    const wchar_t* opened;
    const wchar_t* kept;
  } cases[] = {
      {L"Missing", nullptr, builtIn, builtIn},
      {L"Empty", L"", builtIn, builtIn},
      {L"Own", L"http://pages.example.net/x", L"http://pages.example.net/x", L"http://pages.example.net/x"},
      {L"Program", L"/bin/sh", builtIn, L"/bin/sh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(standin::toUtf8(c.name));
    if (c.stored) ui.setStrVar(c.name, c.stored);
    EXPECT_EQ(ui.webPageSetting(c.name, builtIn), c.opened);
    EXPECT_EQ(ui.strVars[c.name], c.kept);
  }
  ASSERT_TRUE(ui.saveConfig());
  EXPECT_NE(saved().find("<Var name=\"Missing\" svalue=\"https://tarvenn.example.org/\" />"), std::string::npos)
      << saved();
}

TEST_F(Settings, EveryByteOfAFileSurvivesASaveInAnyLanguage) {
  // Names and values with bytes above 127, including one that code page 1252 leaves undefined.
  config("<Var name=\"Spieler\xE4\" svalue=\"\xC0\xE9\x81\xFF &amp; &lt;x&gt;\"/>"
         "<Var name=\"Unknown\" value=\"17\"/>"
         "<Var name=\"Language\" value=\"1\"/>");
  ASSERT_TRUE(ui.loadConfig());
  selectCodePage();
  ASSERT_EQ(codePage, 1251u);  // Russian is in force while saving
  EXPECT_EQ(ui.getStrVar(L"Spieler\u00E4"), L"\u00C0\u00E9\u0081\u00FF & <x>");
  ASSERT_TRUE(ui.saveConfig());
  EXPECT_EQ(saved(),
            "<Var name=\"Language\" value=\"1\" />\n"
            "<Var name=\"Unknown\" value=\"17\" />\n"
            "<Var name=\"Spieler\xE4\" svalue=\"\xC0\xE9\x81\xFF &amp; &lt;x&gt;\" />\n");
  GenericUI again;
  s.setUI(&again);
  ASSERT_TRUE(again.loadConfig());
  EXPECT_EQ(again.strVars, ui.strVars);
  EXPECT_EQ(again.intVars, ui.intVars);
  s.setUI(&ui);
}

TEST_F(Settings, ABrokenFileReadsAsNone) {
  config("<Var name=\"Language\" value=\"3\"");
  ui.setIntVar(L"Language", 3);
  EXPECT_TRUE(ui.loadConfig());
  EXPECT_EQ(ui.getIntVar(L"Language"), 0);
}

TEST_F(Settings, ValuesUsedAsIndexesAreClamped) {
  config("<Var name=\"Sound\" value=\"57\"/><Var name=\"Music\" value=\"-3\"/><Var name=\"Language\" value=\"9\"/>");
  ASSERT_TRUE(ui.loadConfig());
  EXPECT_EQ(ui.getIntVar(L"Sound", 0, 10), 10);
  EXPECT_EQ(ui.getIntVar(L"Music", 0, 10), 0);
  EXPECT_EQ(ui.getIntVar(L"EnemySpeed", 1, 3), 1);
  EXPECT_EQ(ui.getIntVar(L"Sound"), 57);  // the stored value itself is kept
  EXPECT_EQ(currentLanguage(), LangEnglish);
}

TEST_F(Settings, ASaveThatCannotBeWrittenKeepsTheOldFile) {
  const std::string old = "<Var name=\"WasStarted\" value=\"1\" />\n";
  config(old);
  ASSERT_TRUE(ui.loadConfig());
  ui.setIntVar(L"Sound", 4);
  standin::failFileOperation(standin::FileOp::Write, 1);  // a full disk
  EXPECT_FALSE(ui.saveConfig());
  EXPECT_EQ(saved(), old);
  EXPECT_EQ(ui.getIntVar(L"Sound"), 4);  // still in memory
  EXPECT_TRUE(ui.saveConfig());
  EXPECT_NE(saved().find("Sound"), std::string::npos);
  EXPECT_EQ(otherFiles(program.dir), std::set<std::string>{}) << "a temporary file was left behind";
}

// A config.xml that is there but cannot be read (the read fails with an I/O error, as on a failing
// disk; or the file may not be read) is not a missing one: the run plays with the defaults, is no
// first start, says so on one line, and never writes over the file, also when a setting changes.
TEST(SettingsFile, AFileThatCannotBeReadIsNeverWrittenOver) {
  for (const UnreadableCase& c : unreadableFiles) {
    SCOPED_TRACE(c.name);
    standin::reset();
    standin::captureDebugOutput(true);
    ProgramFolder program;
    TestSys s;
    GenericUI ui;
    s.setUI(&ui);
    const std::string path = program.dir.file("config.xml");
    if (!plantUnreadable(path, c.kind)) continue;  // the machine has none
    const auto before = std::filesystem::symlink_status(path);
    ASSERT_TRUE(ui.loadConfig());
    EXPECT_EQ(ui.getIntVar(L"Language"), LangEnglish);
    EXPECT_EQ(ui.getIntVar(L"WasStarted"), 1) << "the file is there: this is no first start";
    const std::wstring line = L"The settings cannot be read (" + program.dir.folder() + L"config.xml: " + c.reason +
                              L"): this run plays with the default settings and keeps the file\n";
    EXPECT_EQ(std::count(standin::debugOutput().begin(), standin::debugOutput().end(), line), 1);
    ui.setIntVar(L"Sound", 3);
    EXPECT_FALSE(ui.saveConfig());
    const auto after = std::filesystem::symlink_status(path);
    EXPECT_EQ(after.type(), before.type()) << "the file was written over";
    EXPECT_EQ(otherFiles(program.dir), std::set<std::string>{});
    s.setUI(nullptr);
  }
}
