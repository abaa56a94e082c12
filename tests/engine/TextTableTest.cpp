#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "engine/Text.h"
#include "standin.h"
#include "support/TestSys.h"

namespace {

// A program folder with an application object and the settings the table reads.
struct StringsFixture : ::testing::Test {
  StringsFixture() {
    // Enters the program folder, so the table's relative script paths resolve inside it.
    program.dir.enter();
    s.setUI(&ui);
    ui.setIntVar(L"Logging", 1);
  }
  ~StringsFixture() override {
    s.setUI(nullptr);
    // Loading Russian switches the global code page to 1251, so it is put back to 1252 for the
    // tests that follow.
    codePage = 1252;
  }
  void write(const std::string& name, const std::string& bytes) { program.dir.write("scripts/" + name, bytes); }
  bool loadLanguage(int language) {
    // Keeps the UI's Language setting in step with the language being loaded.
    ui.setIntVar(L"Language", language);
    return table.loadLanguage(language);
  }

  ProgramFolder program;
  TestSys s;
  GenericUI ui;
  TextTable table;
};

}  // namespace

TEST_F(StringsFixture, EachLanguageReadsItsAttributeInItsOwnCodePage) {
  // One file mixes code pages: the Russian text in 1251, the German one in 1252. The Russian
  // text ends in 0xC0 (А) right before the quote, which an 8-bit reader must keep.
  write("strings/main.xml",
        "<Str id=\"Load\" English=\"Loading\" Russian=\"\xc7\xe0\xe3\xf0\xf3\xe7\xea\xc0\" German=\"Gr\xf6\xdf\xe9\"/>\n"
        "<Str id=\"Only\" English=\"only English\"/>\n"
        "<Str id=\"Code\" English=\"\x01" "b" "red\"/>\n");
  ASSERT_TRUE(loadLanguage(LangRussian));
  EXPECT_EQ(table.get(L"Load"), L"\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0410");
  EXPECT_EQ(codePage, 1251u);
  // A key with only an English attribute still reads in Russian.
  EXPECT_EQ(table.get(L"Only"), L"only English");
  ASSERT_TRUE(loadLanguage(LangGerman));
  EXPECT_EQ(table.get(L"Load"), L"Gr\u00f6\u00df\u00e9");
  EXPECT_EQ(codePage, 1252u);
  // A language without its attribute falls back to English.
  ASSERT_TRUE(loadLanguage(LangSpanish));
  EXPECT_EQ(table.get(L"Load"), L"Loading");
  // The control character passes through unchanged as a wide character.
  EXPECT_EQ(table.get(L"Code"), L"\x01" L"bred");
}

TEST_F(StringsFixture, ElementsIncludesAndOrder) {
  // Files are read in name order whatever their case; a key defined again takes the later text.
  write("strings/B.xml", "<Str id=\"Twice\" English=\"from b\"/>\n<include file=\"extra/inc.xml\"/>\n");
  write("strings/a.xml",
        "<STR id=\"Twice\" English=\"from a\"/>\n"
        "<Str English=\"no id\"/>\n"
        "<Str id=\"NoText\" German=\"nur deutsch\"/>\n"
        "<Group><Str id=\"Nested\" English=\"ignored\"/></Group>\n"
        "<Include/>\n");
  write("extra/inc.xml", "<Str id=\"Included\" English=\"via include\"/>\n");
  ASSERT_TRUE(loadLanguage(LangEnglish));
  EXPECT_EQ(table.get(L"Twice"), L"from b");
  EXPECT_EQ(table.get(L"Included"), L"via include");
  EXPECT_EQ(table.table.count(L"NoText"), 0u);
  EXPECT_EQ(table.table.count(L"Nested"), 0u);
  // Only Twice and Included remain. Entries without an id, without English text, nested in another
  // element, or an Include without a file add nothing and raise no box.
  EXPECT_EQ(table.table.size(), 2u);
  // An unknown key reads as nothing and stays in the table.
  EXPECT_EQ(table.get(L"Unknown"), L"");
  // `get` inserts an empty entry for a key it does not know.
  EXPECT_EQ(table.table.count(L"Unknown"), 1u);
  EXPECT_TRUE(standin::messageBoxes().empty());
}

TEST_F(StringsFixture, BrokenFilesAreReportedAndTheOthersStillRead) {
  // The unclosed attribute damages a.xml, but b.xml is still read.
  write("strings/a.xml", "<Str id=\"Broken\" English=\"unclosed");
  write("strings/b.xml", "<Str id=\"Good\" English=\"fine\"/>\n<Include file=\"missing.xml\"/>\n");
  ASSERT_TRUE(loadLanguage(LangEnglish));
  EXPECT_EQ(table.get(L"Good"), L"fine");
  ASSERT_EQ(standin::messageBoxes().size(), 2u);
  // Each box has no owner window and the caption "Error".
  const auto& box = standin::messageBoxes()[0];
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(box.caption, L"Error");
  EXPECT_EQ(box.text, L"Cannot load " + program.dir.folder() + L"scripts/strings/a.xml: The file is damaged");
  // Include paths are resolved from the scripts folder, not from the folder of the including file.
  EXPECT_EQ(standin::messageBoxes()[1].text,
            L"Cannot load " + program.dir.folder() + L"scripts/missing.xml: No such file or directory");
}

TEST_F(StringsFixture, NoStringFilesIsAFailure) {
  EXPECT_FALSE(loadLanguage(LangEnglish));
  write("strings/readme.txt", "not a string script");
  // A strings folder that holds only a non-XML file still counts as having no string files.
  EXPECT_FALSE(loadLanguage(LangEnglish));
}

TEST_F(StringsFixture, IncludeCyclesAndEscapesEndCleanly) {
  write("strings/a.xml", "<Str id=\"A\" English=\"a\"/>\n<Include file=\"strings/b.xml\"/>\n<Str id=\"After\" English=\"x\"/>\n");
  // b.xml names a.xml again with a different case and backslashes, which still counts as the same
  // file. The second include climbs out of the game's folder.
  write("strings/b.xml", "<Include file=\"STRINGS\\A.XML\"/>\n<Include file=\"..\\..\\outside.xml\"/>\n");
  EXPECT_TRUE(table.loadFile(LangEnglish, L"strings\\a.xml"));
  EXPECT_EQ(table.get(L"A"), L"a");
  // The rejected include does not stop a.xml: the entry after it is still read.
  EXPECT_EQ(table.get(L"After"), L"x");
  ASSERT_EQ(standin::messageBoxes().size(), 2u);
  EXPECT_EQ(standin::messageBoxes()[0].text,
            L"Cannot load " + program.dir.folder() + L"scripts/strings/a.xml: it includes itself or nests too deep");
  EXPECT_EQ(standin::messageBoxes()[1].text,
            L"Cannot load " + program.dir.folder() + L"scripts/../../outside.xml: it lies outside the game's folder");
}

TEST_F(StringsFixture, UnitTextsAreLogged) {
  standin::captureDebugOutput(true);
  // Only the file under units produces debug output, one "id = text" line per entry.
  write("units/tank.xml", "<Str id=\"Tank\" English=\"Tank\"/>\n");
  write("other.xml", "<Str id=\"Other\" English=\"Other\"/>\n");
  ASSERT_TRUE(table.loadFile(LangEnglish, L"units\\tank.xml"));
  ASSERT_TRUE(table.loadFile(LangEnglish, L"other.xml"));
  ASSERT_EQ(standin::debugOutput().size(), 1u);
  EXPECT_EQ(standin::debugOutput()[0], L"Tank = Tank\n");
}

TEST_F(StringsFixture, TheGameStringsCoverEveryLanguage) {
  program.dir.write("scripts/strings/engine.xml", [] {
    std::ifstream in(std::string(TVN_DATA_DIR) + "/scripts/strings/engine.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
  // Indexed by language number, so the order here must follow the language numbering.
  const wchar_t* expected[] = {L"Loading...", L"\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0430...",
                               L"Wird geladen...", L"Cargando..."};
  // Uses the game's real engine.xml, copied from TVN_DATA_DIR, so every language must have its
  // loading text and load without error boxes.
  for (int language = 0; language < LanguageCount; ++language) {
    ASSERT_TRUE(loadLanguage(language));
    EXPECT_EQ(table.get(L"LoadingStr"), expected[language]) << language;
  }
  EXPECT_TRUE(standin::messageBoxes().empty());
}
