// The engine's readers against what a hostile environment puts in place of their files: each is
// refused at once, as a missing or damaged file, without an exception and without blocking.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

#include "engine/BinaryFile.h"
#include "engine/CheckFile.h"
#include "engine/GenericUI.h"
#include "engine/TGA.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/XmlFile.h"
#include "standin.h"
#include "support/HostileFiles.h"
#include "support/TestSys.h"

namespace {

struct HostileFiles : ::testing::Test {
  HostileFiles() { s.setUI(&ui); }
  ~HostileFiles() override { s.setUI(nullptr); }
  std::wstring path(const std::string& name) const { return program.dir.folder() + standin::fromUtf8(name); }
  void plant(const std::string& name, Hostile kind) { plantHostile(program.dir.file(name), kind); }

  ProgramFolder program;
  TestSys s;
  GenericUI ui;
};

TEST_F(HostileFiles, TheXmlReaderRefusesThem) {
  forEachHostileFile(program.dir.file("scripts/ui.xml"), [&](const HostileCase&) {
    TiXmlDocument doc;
    EXPECT_FALSE(loadXmlFile(path("scripts/ui.xml"), &doc));
  });
}

TEST_F(HostileFiles, AnIncludedStringFileIsReportedAndSkipped) {
  program.dir.write("scripts/strings/main.xml",
                    "<Str id=\"Before\" English=\"before\"/>\n<Include file=\"sub.xml\"/>\n"
                    "<Str id=\"After\" English=\"after\"/>\n");
  forEachHostileFile(program.dir.file("scripts/sub.xml"), [&](const HostileCase&) {
    const size_t shown = standin::messageBoxes().size();
    TextTable table;
    EXPECT_TRUE(table.loadFile(LangEnglish, L"strings\\main.xml"));
    EXPECT_EQ(table.get(L"After"), L"after");
    ASSERT_EQ(standin::messageBoxes().size(), shown + 1);
    EXPECT_EQ(standin::messageBoxes().back().text, L"Cannot load " + path("scripts\\sub.xml"));
  });
}

TEST_F(HostileFiles, TheBinaryFileReaderRefusesThem) {
  forEachHostileFile(program.dir.file("savegames/save1.sav"), [&](const HostileCase&) {
    BinaryFile file;
    EXPECT_FALSE(file.open(path("savegames/save1.sav").c_str(), false));
    EXPECT_EQ(file.readU32(), 0u);
  });
}

TEST_F(HostileFiles, TheTgaReaderRefusesThem) {
  forEachHostileFile(program.dir.file("textures/mainfont.tga"), [&](const HostileCase&) {
    int32_t w = 0, h = 0, bpp = 0;
    std::unique_ptr<uint8_t[]> pixels;
    EXPECT_FALSE(loadTGA(path("textures/mainfont.tga").c_str(), &w, &h, &bpp, &pixels));
  });
}

TEST_F(HostileFiles, TheCheckTableRefusesThem) {
  forEachHostileFile(program.dir.file("checkfile.bin"), [&](const HostileCase&) { EXPECT_FALSE(loadCheckFile()); });
  freeCheckFile();
}

// TinyXML takes markup cut by the end of the text as ending there; such a file is not well-formed.
TEST_F(HostileFiles, OnlyWellFormedXmlLoads) {
  using namespace std::string_literals;
  struct {
    std::string text;
    bool loads;
  } cases[] = {
      {"<", false},
      {"<!-- the interface script", false},               // cut inside its opening comment
      {"<!-- a comment -->\n", false},                     // no element
      {"<Window name=\"a\"/>\n<!-- cut", false},          // cut in a comment after an element
      {"<Window name=\"a\"><Window class=\"UIWnd\"/>", false},  // cut before an end tag
      {"<Window name=\"a\"/>\n<Win", false},                // cut inside a tag
      {"<Window name=\"a\"/>\njunk", false},                // text after the last element
      {"<Window name=\"a\"/>\n<![CDATA[ x", false},
      {"<Window name=\"a\"/>\n\0<Window name=\"b\"/>"s, false},  // a NUL would hide what follows
      {"<!-- comment -->\n<Window name=\"a\" text=\"a > b\"/>\n<Window name=\"b\"/>\n", true},
      {"<?xml version=\"1.0\"?>\n<Var name=\"x\" value=\"1\"/>\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    program.dir.write("doc.xml", c.text);
    TiXmlDocument doc;
    EXPECT_EQ(loadXmlFile(path("doc.xml"), &doc), c.loads);
  }
}

}  // namespace
