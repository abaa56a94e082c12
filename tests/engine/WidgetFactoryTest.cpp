// The widget factory over scripts\ui.xml: template lookup and its case rules, unknown classes,
// duplicate templates, the common attributes, and the order in which a widget is built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "engine/UIButton.h"
#include "engine/UIWnd.h"
#include "engine/XmlFile.h"
#include "standin.h"

namespace {

// Notes, when its own attributes are read, whether it is in the tree and how many children it has.
std::vector<std::string> built;
// Each build appends one line to built, such as "top in tree with 0"; a count of 0 shows that a
// widget's own attributes are read before any child is attached.
class Recorder : public UIWnd {
 public:
  Recorder() : UIWnd(L"Recorder") { setRect(1, 2, 30, 40); }  // what a missing x, y, w or h keeps
  void loadFromXML(const TiXmlElement* e) override {
    int children = 0;
    for (UIWnd* c = firstChild; c; c = c->next) ++children;
    const char* tag = e->Attribute("tag");
    // A missing tag reads as "?", and a set parent means the widget is already linked into the
    // tree.
    built.push_back(std::string(tag ? tag : "?") + (parent ? " in tree" : " outside") + " with " +
                    std::to_string(children));
  }
};
// This function is handed to registerWidgetClass, so each template of class Recorder gets a new
// Recorder.
UIWnd* newRecorder() { return new Recorder; }

class Factory : public ::testing::Test {
 protected:
  // The window, the renderer and the UI are set up in that order before the root is made; built is
  // shared by all tests, so it is emptied last.
  void SetUp() override {
    s.loadWindowStrings(1, 2);
    ASSERT_TRUE(s.createMainWindow(SW_SHOW, nullptr));
    ASSERT_TRUE(s.attachRenderer(new RecordingRenderer(false)));
    s.setUI(&ui);
    ui.root = ui.modalWnd = newUIWnd();
    // Recorder is registered here once for every test, so a second registration in a test is a
    // duplicate.
    ASSERT_TRUE(ui.registerWidgetClass(L"Recorder", newRecorder));
    built.clear();
  }
  // The renderer attached in SetUp is deleted here.
  void TearDown() override { delete s.renderer; }
  void script(const char* xml) {
    ui.uiScript.Parse(xml, nullptr, TIXML_ENCODING_LEGACY);
    ASSERT_FALSE(ui.uiScript.Error()) << ui.uiScript.ErrorDesc();
  }
  std::vector<UIWnd*> children(UIWnd* w) {
    std::vector<UIWnd*> out;
    for (UIWnd* c = w->firstChild; c; c = c->next) out.push_back(c);
    return out;
  }
  // This is the number of times the script error box has come up since the test began.
  size_t errorBoxes() { return answers.count(L"Error in UI script"); }

  ProgramFolder program;
  UISys s;
  GenericUI ui;
  GameBoxAnswers answers;
};

}  // namespace

TEST_F(Factory, TemplateNamesIgnoreCaseButClassNamesDoNot) {
  script(
      "<window name='options' class='Recorder' tag='a'/>"
      "<Window name='Lower' class='recorder'/>");
  UIWnd* w = ui.createWindowByName(L"Options", nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->parent, ui.root);
  EXPECT_EQ(errorBoxes(), 0u);
  // The class name 'recorder' differs from the registered 'Recorder' only by case, so the build
  // fails and one error box comes up.
  EXPECT_EQ(ui.createWindowByName(L"Lower", nullptr), nullptr);
  EXPECT_EQ(errorBoxes(), 1u);
  EXPECT_EQ(ui.createWindowByName(L"Missing", nullptr), nullptr);
  EXPECT_EQ(errorBoxes(), 1u);  // a missing template is no error of the script
}

TEST_F(Factory, FirstTemplateOfTheNameWithAKnownClassIsBuilt) {
  script(
      "<Other name='Dup' class='Recorder' tag='not a window'/>"
      "<Window name='Dup' class='Nonsense' tag='bad'/>"
      "<Window name='Dup' tag='no class'/>"
      "<Window name='Dup' class='Recorder' tag='second'/>"
      "<Window name='Dup' class='Recorder' tag='third'/>");
  // Other is not a window element, so it is skipped without a box. 'bad' and 'no class' each raise
  // one box, which gives the 2, and the lookup goes on to 'second'. 'third' is never reached.
  ASSERT_NE(ui.createWindowByName(L"Dup", nullptr), nullptr);
  EXPECT_EQ(built, std::vector<std::string>{"second in tree with 0"});
  EXPECT_EQ(errorBoxes(), 2u);
}

TEST_F(Factory, ChildrenAreBuiltInOrderAndAnUnknownClassSkipsItsSubtreeOnly) {
  script(
      "<Window name='Tree' class='Recorder' tag='top'>"
      "  <Window class='Recorder' tag='one'><WINDOW class='Recorder' tag='one.one'/></Window>"
      "  <Select value='SomeChoice'/>"
      "  <Window class='Bad' tag='bad'><Window class='Recorder' tag='under bad'/></Window>"
      "  <window class='Recorder' tag='two'/>"
      "</Window>");
  // Select is skipped without a box. Bad raises the one box, and its subtree, including 'under
  // bad', is never built. That leaves top with two children, one and two.
  UIWnd* top = ui.createWindowByName(L"tree", nullptr);
  ASSERT_NE(top, nullptr);
  // Each widget is in the tree with no children when its attributes are read, so parents are
  // linked before their children are built.
  EXPECT_EQ(built, (std::vector<std::string>{"top in tree with 0", "one in tree with 0", "one.one in tree with 0",
                                             "two in tree with 0"}));
  std::vector<UIWnd*> kids = children(top);
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(children(kids[0]).size(), 1u);
  EXPECT_EQ(errorBoxes(), 1u);
  for (UIWnd* w : {top, kids[0], kids[1]}) {
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isEnabled());
  }
}

TEST_F(Factory, CommonAttributes) {
  texts.table[L"FactoryKnown"] = L"Known text";
  script(
      "<Window name='Attrs' class='Recorder' id='42' x='5' y='6' w='70' h='80' font='small' text='FactoryKnown'>"
      "  <Window class='Recorder' font='main' x='9'/>"
      "  <Window class='Recorder' font='Small' text='FactoryMissing'/>"
      "  <Window class='UIButton' keyNum='3'/>"
      "</Window>");
  UIWnd* w = ui.createWindowByName(L"Attrs", nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->id, 42);
  EXPECT_EQ(w->rect.left, 5);
  EXPECT_EQ(w->rect.top, 6);
  // x 5 with w 70 gives right 75; y 6 with h 80 gives bottom 86.
  EXPECT_EQ(w->rect.right, 75);
  EXPECT_EQ(w->rect.bottom, 86);
  EXPECT_EQ(w->font, 2);
  EXPECT_EQ(w->text, L"Known text");
  EXPECT_EQ(w->textKey, L"FactoryKnown");
  std::vector<UIWnd*> kids = children(w);
  ASSERT_EQ(kids.size(), 3u);
  // Without an id attribute the id is -1.
  EXPECT_EQ(kids[0]->id, -1);
  // 'main' gives font 0, as does any name other than the exact "small".
  EXPECT_EQ(kids[0]->font, 0);
  EXPECT_EQ(kids[0]->rect.left, 9);  // the rest keeps the constructor's 2, 30, 40
  EXPECT_EQ(kids[0]->rect.top, 2);
  EXPECT_EQ(kids[0]->rect.width(), 30);
  EXPECT_EQ(kids[0]->rect.height(), 40);
  EXPECT_EQ(kids[1]->font, 0);  // only the exact "small" is the small font
  EXPECT_EQ(kids[1]->text, L"");
  // The key is kept even when no text is found, so a later reloadText can still fill it in.
  EXPECT_EQ(kids[1]->textKey, L"FactoryMissing");
  ASSERT_TRUE(kids[2]->hasClass(L"UIButton"));
  EXPECT_EQ(static_cast<UIButton*>(kids[2])->keyNum, 3);  // the class's own attribute

  texts.table[L"FactoryMissing"] = L"Now there";  // a later language has the text
  // reloadText on the top window also reaches its children.
  w->reloadText();
  EXPECT_EQ(kids[1]->text, L"Now there");
  // texts is shared by all tests, so the entries added here are taken out again.
  texts.table.erase(L"FactoryKnown");
  texts.table.erase(L"FactoryMissing");
}

TEST_F(Factory, EachBuildIsANewTreeUnderTheGivenParent) {
  script("<Window name='Pair' class='Recorder'><Window class='Recorder'/></Window>");
  UIWnd* holder = ui.createWindowByName(L"Pair", nullptr);
  UIWnd* a = ui.createWindowByName(L"Pair", holder);
  UIWnd* b = ui.createWindowByName(L"Pair", holder);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_NE(a->firstChild, b->firstChild);
  // holder's own child from the template comes first, then a and b in build order.
  EXPECT_EQ(children(holder), (std::vector<UIWnd*>{holder->firstChild, a, b}));
  ui.destroyWindow(a);
  // Destroying a leaves b's subtree whole.
  EXPECT_EQ(b->firstChild->parent, b);
}

TEST_F(Factory, AClassNameIsRegisteredOnce) {
  // Duplicates of a custom or an engine class are refused, as is a null factory, and the first
  // registration stays in force.
  EXPECT_FALSE(ui.registerWidgetClass(L"Recorder", newTestButton));
  EXPECT_FALSE(ui.registerWidgetClass(L"UIWnd", newRecorder));
  EXPECT_FALSE(ui.registerWidgetClass(L"UIButton", newRecorder));  // the engine's own classes are there
  EXPECT_FALSE(ui.registerWidgetClass(L"Nothing", nullptr));
  script("<Window name='R' class='Recorder' tag='still the recorder'/>");
  ui.createWindowByName(L"R", nullptr);
  EXPECT_EQ(built, std::vector<std::string>{"still the recorder in tree with 0"});
}

TEST_F(Factory, ColourAttributesAreHexRgbStoredWithRedAndBlueExchanged) {
  script("<Window backColor='FF8000' color='0x1a2b3c' selColor='zz' lightColor='  ff'/>");
  const TiXmlElement* e = ui.uiScript.FirstChildElement();
  uint32_t c = 7;
  EXPECT_TRUE(readColorAttribute(e, "backColor", &c));
  // 'FF8000' reads as red FF, green 80, blue 00 and is stored as 0x0080FF.
  EXPECT_EQ(c, 0x0080FFu);
  EXPECT_TRUE(readColorAttribute(e, "color", &c));
  EXPECT_EQ(c, 0x3C2B1Au);
  EXPECT_TRUE(readColorAttribute(e, "lightColor", &c));
  // Leading spaces are skipped, so '  ff' is blue FF and is stored as 0xFF0000.
  EXPECT_EQ(c, 0xFF0000u);
  c = 7;
  EXPECT_FALSE(readColorAttribute(e, "selColor", &c));
  EXPECT_FALSE(readColorAttribute(e, "darkColor", &c));
  // A failed read, either unparsable or missing, leaves the value as it was.
  EXPECT_EQ(c, 7u);
}
