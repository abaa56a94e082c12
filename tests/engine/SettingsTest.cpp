// The settings and config.xml: reading rules, the round trip of names and values (in one code
// page whatever the language), clamped reads, and a save that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "standin.h"
#include "support/TestSys.h"

namespace {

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
  // The temporary file cannot be created where a folder of that name stands.
  std::filesystem::create_directory(program.dir.file("config.xml.tmp"));
  EXPECT_FALSE(ui.saveConfig());
  EXPECT_EQ(saved(), old);
  EXPECT_EQ(ui.getIntVar(L"Sound"), 4);  // still in memory
  std::filesystem::remove(program.dir.file("config.xml.tmp"));
  EXPECT_TRUE(ui.saveConfig());
  EXPECT_FALSE(std::filesystem::exists(program.dir.file("config.xml.tmp")));
  EXPECT_NE(saved().find("Sound"), std::string::npos);
}
