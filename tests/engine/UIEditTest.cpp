// The edit field: its box in the default or scripted colours, the unused third colour, and its
// text from the top-left corner.
#include <gtest/gtest.h>

#include <string>

#include "WidgetScreen.h"
#include "engine/TextTable.h"
#include "engine/UIEdit.h"

namespace {

class EditField : public ::testing::Test {
 protected:
  UIEdit* build(const std::string& attributes) {
    std::string xml =
        "<Window name=\"Edit\" class=\"UIEdit\" x=\"10\" y=\"20\" w=\"100\" h=\"16\" " + attributes + "/>";
    w.script(xml.c_str());
    return static_cast<UIEdit*>(w.build(L"Edit"));
  }
  WidgetScreen w;
};

}  // namespace

TEST_F(EditField, TheBoxIsFilledAndFramedInItsColours) {
  struct Case {
    const char* attributes;
    Color fill, border;
  };
  const Case cases[] = {
      {"", 0x164D6D, 0x004E61},
      {"backColor=\"0000FF\"", 0xFF0000, 0x004E61},
      {"borderColor=\"00FF00\" backColor=\"0x123456\"", 0x563412, 0x00FF00},
      {"borderColorHi=\"FF0000\"", 0x164D6D, 0x004E61},  // kept, never drawn
      {"backColor=\"none\"", 0x164D6D, 0x004E61},        // not a number: the default stays
  };
  for (const Case& c : cases) {
    if (w.ui.root->firstChild) w.ui.destroyWindow(w.ui.root->firstChild);
    ASSERT_NE(build(c.attributes), nullptr);
    w.frame();
    SCOPED_TRACE(c.attributes);
    // Columns 10 to 110 and rows 20 to 36 without the bottom-right corner.
    EXPECT_EQ(w.count(c.fill, 11, 21, 110, 36), 99 * 15);
    EXPECT_EQ(w.count(c.border, 10, 20, 111, 37), 2 * 101 + 2 * 17 - 4 - 1);
    EXPECT_EQ(w.count(0, 0, 0, 240, 320), 240 * 320 - 101 * 17 + 1);
  }
}

TEST_F(EditField, TheTextStartsAtTheBoxCornerAndMayRunPastIt) {
  UIEdit* edit = build("");
  ASSERT_NE(edit, nullptr);
  w.frame();
  EXPECT_EQ(w.count(0xFFFFFF, 0, 0, 240, 320), 0);  // no text, the box alone

  edit->setText(L"Mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm");
  w.frame();
  int lh = w.screen.render().fontHeight(0);
  EXPECT_GT(w.count(0xFFFFFF, 10, 20, 14, 20 + lh), 0);   // from the left edge, no margin
  EXPECT_GT(w.count(0xFFFFFF, 111, 20, 240, 20 + lh), 0);  // and on past the right one
  EXPECT_EQ(w.count(0xFFFFFF, 0, 0, 10, 320) + w.count(0xFFFFFF, 0, 20 + lh, 240, 320), 0);
}

TEST_F(EditField, AScriptedKeyGivesItsText) {
  texts.table[L"EditSample"] = L"Hill 203";
  UIEdit* edit = build("text=\"EditSample\"");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text, L"Hill 203");
  w.frame();
  w.save("ui-edit");
  EXPECT_GT(w.count(0xFFFFFF, 10, 20, 110, 36), 20);
}
