// The engine's readers against what a hostile environment puts in place of their files: each is
// refused at once, as a missing or damaged file, without an exception and without blocking.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>
#include <iterator>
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
#include "support/ProgramRun.h"
#include "support/XmlTree.h"
#include "support/TestSys.h"

namespace {

struct HostileFiles : ::testing::Test {
  HostileFiles() { s.setUI(&ui); }
  ~HostileFiles() override { s.setUI(nullptr); }
  std::wstring path(const std::string& name) const { return program.dir.folder() + standin::fromUtf8(name); }
  bool loadsAsXml(const std::string& text) {
    program.dir.write("doc.xml", text);
    TiXmlDocument doc;
    return loadXmlFile(path("doc.xml"), &doc);
  }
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
  forEachHostileFile(program.dir.file("scripts/sub.xml"), [&](const HostileCase& c) {
    const size_t shown = standin::messageBoxes().size();
    TextTable table;
    EXPECT_TRUE(table.loadFile(LangEnglish, L"strings\\main.xml"));
    EXPECT_EQ(table.get(L"After"), L"after");
    ASSERT_EQ(standin::messageBoxes().size(), shown + 1);
    EXPECT_EQ(standin::messageBoxes().back().text, L"Cannot load " + path("scripts/sub.xml") + L": " + c.reason);
  });
}

TEST_F(HostileFiles, TheBinaryFileReaderRefusesThem) {
  forEachHostileFile(program.dir.file("savegames/save1.sav"), [&](const HostileCase&) {
    BinaryFile file;
    EXPECT_FALSE(file.open(path("savegames/save1.sav").c_str()));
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
    EXPECT_EQ(loadsAsXml(c.text), c.loads);
  }
}

// A file's shape, not its size, sets the reader's work: nesting (the reader recurses once a level;
// 40,000 levels overflowed the stack), attributes compared with all before them in their element,
// and the number of nodes. Beyond the limits a file is damaged; up to them it reads.
TEST_F(HostileFiles, TheXmlReaderRefusesShapesBeyondItsLimits) {
  auto nested = [](size_t depth) {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += "<a>";
    for (size_t i = 0; i < depth; ++i) s += "</a>";
    return s;
  };
  auto attributes = [](size_t elements, size_t each) {
    std::string s = "<r>";
    for (size_t e = 0; e < elements; ++e) {
      s += "<a";
      for (size_t i = 0; i < each; ++i) s += " a" + std::to_string(i) + "=\"\"";
      s += "/>";
    }
    return s + "</r>";
  };
  auto elements = [](size_t n) {
    std::string s = "<r>";
    for (size_t i = 1; i < n; ++i) s += "<a/>";
    return s + "</r>";
  };
  auto equals = [](size_t n) {  // a file of 1 MiB whose text holds n of them
    std::string s = "<r>" + std::string(n, '=');
    return s + std::string((1u << 20) - s.size() - 4, ' ') + "</r>";
  };
  struct {
    const char* what;
    std::string text;
    bool loads;
  } cases[] = {
      {"nested to the limit", nested(xmlMaxDepth), true},
      {"nested one deeper", nested(xmlMaxDepth + 1), false},
      {"nested 40,000 deep", nested(40000), false},
      {"attributes to the limit", attributes(1, xmlMaxAttributes), true},
      {"one attribute more", attributes(1, xmlMaxAttributes + 1), false},
      {"100,000 attributes", attributes(1, 100000), false},
      {"attributes in the file to the limit", attributes(xmlMaxFileAttributes / xmlMaxAttributes, xmlMaxAttributes), true},
      {"one more in the file", attributes(xmlMaxFileAttributes / xmlMaxAttributes, xmlMaxAttributes) + "<b c=\"\"/>", false},
      {"elements to the limit", elements(xmlMaxNodes), true},
      {"one element more", elements(xmlMaxNodes + 1), false},
      {"comments count as nodes", elements(xmlMaxNodes) + "<!---->", false},
      // Counted in bytes, whatever hides them: every '<', and every '=' times the file's size.
      {"'<' to the byte bound", "<r><!--" + std::string(xmlMaxMarkup - 3, '<') + "--></r>", true},
      {"one '<' more", "<r><!--" + std::string(xmlMaxMarkup - 2, '<') + "--></r>", false},
      {"'=' to the byte bound", equals(xmlMaxAttributeWork >> 20), true},
      {"one '=' more", equals((xmlMaxAttributeWork >> 20) + 1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(loadsAsXml(c.text), c.loads);
  }
}

// Each construct ends where the XML reader ends it, so that the nesting counted is the reader's:
// markup that reads as closed elsewhere but not to the reader must not hide levels from the count.
TEST_F(HostileFiles, TheShapeCheckEndsEveryConstructWhereTheReaderDoes) {
  std::string deep;  // with the element around it, one level beyond the limit
  for (size_t i = 0; i < xmlMaxDepth; ++i) deep += "<a>";
  for (size_t i = 0; i < xmlMaxDepth; ++i) deep += "</a>";
  struct {
    std::string text;
    bool loads;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<Var name=\"a\" value=\"1\"/>", true},
      {"<!DOCTYPE ui>\n<Var name=\"a\"/>", true},
      {"<Var name=\"a\" text=\"<b>\"/>", true},          // angle brackets inside a value
      {"<Var name=a value=1/>", true},                       // unquoted values
      {"<r><?xml > " + deep + " ?></r>", false},              // a declaration ends at its first '>'
      {"<r><?xml version=\"?>\" " + deep + " \"?></r>", false},  // and is taken only in plain form
      {"<r><!DOCTYPE \"> " + deep + " \"></r>", false},      // so does a document type, quotes or not
      {"<r><!-- " + deep + " --></r>", true},               // a comment hides what is in it
      {"<r a=\"" + deep + "\"></r>", true},                // and so does a quoted value
      {"<r></rx></r>", false},
      {"<r></r  >", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    EXPECT_EQ(loadsAsXml(c.text), c.loads);
  }
}


// The reader never builds more than the check counted: not where a comment's end could be found
// inside its start, nor where a character reference runs to its ';' past quotes and markup, in
// values, in an element's text and in a declaration. Before, each such text hid elements from the
// count (200,000 of them crashed every build).
TEST_F(HostileFiles, TheXmlReaderBuildsNoMoreThanTheShapeCheckCounted) {
  auto shipped = [](const char* name) {
    std::ifstream in(shippedData() / name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << name;
    return text;
  };
  const std::string hidden = "<a><a></a></a>";
  const std::string texts[] = {
      "<r><!--><q a='-->" + hidden + "'/></r>",
      "<r><q a=\"&#x\" b='x;\">" + hidden + "'></q></r>",
      "<r>&#x<!--x;" + hidden + "--></r>",
      "<r>&#<!--#1;" + hidden + "--></r>",
      "<?xml version=\"&#x\"?><r a='x;\"?>" + hidden + "'/>",
      "<r><![CDATA[x]]>" + hidden + "<q a='&#x41;&amp;&#65;'/>&#x4a;</r>",
      shipped("scripts/ui.xml"),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    XmlShape counted;
    if (!checkXmlShape(text.c_str(), xmlLimits, &counted)) continue;
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    const XmlShape tree = shapeOfTree(doc);
    EXPECT_TRUE(withinShape(tree, counted)) << "the reader nests " << tree.depth << ", the check counted "
                                            << counted.depth;
  }
  // As in config.xml, the first two with 200,000 elements hidden.
  std::string many;
  for (int i = 0; i < 200000; ++i) many += "<a>";
  for (const std::string& text : {"<r><!--><q a='-->" + many + "'/></r>", "<r><q a=\"&#x\" b='x;\">" + many + "'/></r>"})
    EXPECT_FALSE(loadsAsXml(text));
}

}  // namespace
