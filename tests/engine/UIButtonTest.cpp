// The push button: its pieces and states as drawn, the separator, the click and its hotkey, and
// what it reads from scripts\ui.xml.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/SoundManager.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "engine/UIButton.h"
#include "standin.h"

namespace {

struct Piece {
  int x, w, sx, sy;
  bool operator==(const Piece& o) const { return x == o.x && w == o.w && sx == o.sx && sy == o.sy; }
};
std::ostream& operator<<(std::ostream& os, const Piece& p) {
  return os << "{" << p.x << ", " << p.w << ", " << p.sx << ", " << p.sy << "}";
}

class Button : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(renderer, nullptr); }
  // A visible button at (x, y) under the root with a texture of the given size (no pixels: the
  // recording renderer needs none).
  UIButton* button(int x, int y, int w, int h) {
    auto* b = new UIButton;
    b->flags = WndVisible;
    b->setTexture(&fake);
    b->setRect(x, y, w, h);
    ui.addWindow(b, nullptr);
    return b;
  }
  std::vector<Piece> drawnPieces(UIButton* b) {
    renderer->ops.clear();
    b->draw();
    std::vector<Piece> out;
    for (const DrawOp& op : renderer->ops) {
      if (op.op != "masked") continue;
      EXPECT_EQ(op.texture, &fake);
      EXPECT_EQ(op.y, b->rect.top);
      EXPECT_EQ(op.h, std::min(b->rect.height(), fake.height / 2));
      out.push_back({op.x - b->rect.left, op.w, op.sx, op.sy});
    }
    return out;
  }
  std::vector<DrawOp> drawn(UIButton* b) {
    renderer->ops.clear();
    b->draw();
    return renderer->ops;
  }

  Texture fake;  // outlives the stage's buttons
  WidgetStage stage;
  UISys& s = stage.s;
  GenericUI& ui = stage.ui;
  RecordingRenderer* renderer = stage.renderer;
};

int clicks = 0;
UIWnd* clickedBy = nullptr;
int32_t clickArgument = -1;
void countClick(int32_t argument, UIWnd* sender) {
  ++clicks;
  clickArgument = argument;
  clickedBy = sender;
}

}  // namespace

TEST_F(Button, CapsAndMiddleAndTheMiddleRepeatsPastTheTexture) {
  fake.width = 64;
  fake.height = 40;
  struct Case {
    int w, h;
    bool pressed;
    std::vector<Piece> pieces;
  };
  const std::vector<Case> cases = {
      // As wide as the texture or narrower: one middle piece from column 16.
      {64, 20, false, {{0, 16, 0, 0}, {16, 32, 16, 0}, {48, 16, 48, 0}}},
      {60, 20, true, {{0, 16, 0, 20}, {16, 28, 16, 20}, {44, 16, 48, 20}}},
      // Wider: the texture's middle section (columns 16 to 47) again and again.
      {100, 20, false, {{0, 16, 0, 0}, {16, 32, 16, 0}, {48, 32, 16, 0}, {80, 4, 16, 0}, {84, 16, 48, 0}}},
      {100, 20, true, {{0, 16, 0, 20}, {16, 32, 16, 20}, {48, 32, 16, 20}, {80, 4, 16, 20}, {84, 16, 48, 20}}},
      // 32 pixels or narrower: no middle.
      {32, 20, false, {{0, 16, 0, 0}, {16, 16, 48, 0}}},
      {20, 20, false, {{0, 16, 0, 0}, {4, 16, 48, 0}}},
      // A script height other than the texture's: the states still come from the two halves.
      {40, 30, true, {{0, 16, 0, 20}, {16, 8, 16, 20}, {24, 16, 48, 20}}},
      {40, 12, true, {{0, 16, 0, 20}, {16, 8, 16, 20}, {24, 16, 48, 20}}},
  };
  for (const Case& c : cases) {
    UIButton* b = button(10, 30, c.w, c.h);
    if (c.pressed) focusedWnd = b;
    EXPECT_EQ(drawnPieces(b), c.pieces) << c.w << " x " << c.h << (c.pressed ? " pressed" : "");
    focusedWnd = nullptr;
    ui.destroyWindow(b);
  }
}

TEST_F(Button, TextDigitAndGreyWhenDisabled) {
  fake.width = 64;
  fake.height = 40;
  UIButton* b = button(10, 30, 100, 20);
  b->setText(L"Go");
  b->keyNum = 3;
  const int textWidth = renderer->textWidth(0, L"Go");
  const int textY = 30 + (20 - renderer->fontHeight(0)) / 2 + 1;
  const int digitY = 30 + (20 - renderer->fontHeight(2)) / 2 + 1;

  drawn(b);
  std::vector<DrawOp> text = renderer->glyphsOf(0);
  ASSERT_EQ(text.size(), 2u);
  // Six pixels in, or two columns clear of the digit where that is further.
  EXPECT_EQ(text[0].x, std::max(10 + 6, 11 + renderer->textWidth(2, L"3") + 2));
  EXPECT_EQ(text[0].y, textY);
  std::vector<DrawOp> digit = renderer->glyphsOf(2);
  ASSERT_EQ(digit.size(), 1u);  // the smartphone draws its hotkey digit
  EXPECT_EQ(digit[0].x, 11);
  EXPECT_EQ(digit[0].y, digitY);

  b->center = 1;
  b->flags |= WndDisabled;
  drawn(b);
  EXPECT_TRUE(renderer->glyphsOf(0).empty());
  text = renderer->glyphsOf(1);  // the grey form of the button's font
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0].x, 10 + (100 - textWidth) / 2);
  EXPECT_EQ(text[0].y, textY);  // placed by the button's own font, not the grey one
  EXPECT_EQ(renderer->glyphsOf(3).size(), 1u);

  b->keyNum = 12;  // not a digit: neither drawn nor a hotkey
  drawn(b);
  EXPECT_TRUE(renderer->glyphsOf(3).empty());
  EXPECT_EQ(b->onKeyDown(KeyDigit0 + 12), 0);
}

TEST_F(Button, SeparatorIsALineThatTakesNothing) {
  fake.width = 64;
  fake.height = 40;
  UIButton* b = button(10, 30, 100, 20);
  b->setText(L"Ignored", L"SEPARATOR");
  b->separator = 1;
  b->setCallback(countClick);
  clicks = 0;
  std::vector<DrawOp> ops = drawn(b);
  ASSERT_FALSE(ops.empty());
  const DrawOp& line = ops.back();
  EXPECT_EQ(line.op, "frame");
  EXPECT_EQ(line.x, 13);
  EXPECT_EQ(line.y, 40);
  EXPECT_EQ(line.w, 100 - 7);
  EXPECT_EQ(line.h, 1);
  EXPECT_EQ(line.color, 0xC8B4B4u);
  EXPECT_TRUE(renderer->glyphsOf(0).empty());

  s.redraw = 0;
  EXPECT_EQ(b->onPenDown(20, 35), 0);
  EXPECT_EQ(b->onPenUp(20, 35), 0);
  EXPECT_EQ(b->onPenMove(20, 35), 0);
  EXPECT_EQ(focusedWnd, nullptr);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(s.redraw, 1);
}

TEST_F(Button, PressShowsPressedReleaseClicksWithSoundAndCallback) {
  ui.setIntVar(L"Sound", 0);
  SoundManager sound;
  soundManager = &sound;
  ASSERT_TRUE(sound.init());
  UIButton* b = button(10, 30, 100, 20);
  b->setCallback(countClick);
  clicks = 0;

  EXPECT_EQ(ui.root->onPenDown(20, 35), 1);
  EXPECT_EQ(focusedWnd, b);
  EXPECT_EQ(ui.root->onPenMove(5, 5), 0);  // off the button: it pops up
  EXPECT_EQ(focusedWnd, ui.root);
  EXPECT_EQ(ui.root->onPenMove(30, 35), 1);
  EXPECT_EQ(focusedWnd, b);
  size_t mark = standin::soundLog().size();
  EXPECT_EQ(ui.root->onPenUp(30, 35), 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(clickArgument, 0);
  EXPECT_EQ(clickedBy, b);
  EXPECT_EQ(focusedWnd, nullptr);
  std::vector<std::string> played(standin::soundLog().begin() + static_cast<long>(mark), standin::soundLog().end());
  ASSERT_FALSE(played.empty());
  EXPECT_NE(played.front().find("click1.ogg"), std::string::npos) << played.front();
  EXPECT_EQ(played[played.size() - 2], "FSOUND_PlaySound 1 sample1");  // effect channel 0 is library channel 1

  // A release outside the button clicks nothing.
  EXPECT_EQ(ui.root->onPenUp(200, 300), 0);
  EXPECT_EQ(clicks, 1);
  soundManager = nullptr;
}

TEST_F(Button, DigitHotkeyPressesAndClicks) {
  UIButton* b = button(10, 30, 100, 20);
  b->keyNum = 3;
  b->setCallback(countClick);
  clicks = 0;
  EXPECT_EQ(b->onKeyDown(KeyDigit0 + 7), 0);
  EXPECT_EQ(b->onKeyUp(KeyDigit0 + 7), 0);
  EXPECT_EQ(b->onKeyDown(KeyDigit0 + 3), 1);
  EXPECT_EQ(focusedWnd, b);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(b->onKeyUp(KeyDigit0 + 3), 1);
  EXPECT_EQ(clicks, 1);
  b->keyNum = -1;
  for (int key = 0; key < GenericUI::maxKeyTimers; ++key) EXPECT_EQ(b->onKeyUp(key), 0) << key;
  EXPECT_EQ(clicks, 1);
}

TEST_F(Button, AutosizeFollowsTheTextAndSetPositionKeepsTheSize) {
  UIButton* b = button(10, 30, 100, 20);
  EXPECT_EQ(UIButton::widthForText(0, L"Longer text"), renderer->textWidth(0, L"Longer text") + 12);
  b->autosize = 1;
  b->setText(L"Longer text");
  b->draw();
  EXPECT_EQ(b->rect.width(), renderer->textWidth(0, L"Longer text") + 12);
  b->setText(L"Ok");
  b->setPosition(50, 60);
  EXPECT_EQ(b->rect.left, 50);
  EXPECT_EQ(b->rect.top, 60);
  EXPECT_EQ(b->rect.width(), renderer->textWidth(0, L"Ok") + 12);
  EXPECT_EQ(b->rect.height(), 20);
  b->autosize = 0;
  b->setPosition(0, 0);
  EXPECT_EQ(b->rect.width(), renderer->textWidth(0, L"Ok") + 12);
}

TEST_F(Button, ReadsItsAttributesFromTheScript) {
  texts.table[L"ButtonTestGo"] = L"Go";
  ui.uiScript.Parse(
      "<Window name='Buttons' class='UIWnd'>"
      "  <Window class='UIButton' id='4' x='3' y='5' text='ButtonTestGo'/>"
      "  <Window class='UIButton' x='3' y='5' w='50' h='10' texture='button-uparrow' strparam='PopupMenu'"
      "          autosize='1' center='2' keyNum='7'/>"
      "  <Window class='UIButton' text='SEPARATOR' center='0'/>"
      "  <Window class='UIButton' texture='no-such-texture' w='77' h='11'/>"
      "</Window>",
      nullptr, TIXML_ENCODING_LEGACY);
  UIWnd* holder = ui.createWindowByName(L"Buttons", nullptr);
  ASSERT_NE(holder, nullptr);
  std::vector<UIButton*> b;
  for (UIWnd* c = holder->firstChild; c; c = c->next) {
    ASSERT_TRUE(c->hasClass(L"UIButton"));
    b.push_back(static_cast<UIButton*>(c));
  }
  ASSERT_EQ(b.size(), 4u);
  // The default texture and its size: its width and one state's height.
  ASSERT_NE(b[0]->texture, nullptr);
  EXPECT_EQ(b[0]->texture->name, L"interface\\button");
  EXPECT_EQ(b[0]->rect.width(), b[0]->texture->width);
  EXPECT_EQ(b[0]->rect.height(), b[0]->texture->height / 2);
  EXPECT_EQ(b[0]->text, L"Go");
  EXPECT_EQ(b[0]->keyNum, -1);
  EXPECT_FALSE(b[0]->autosize || b[0]->center || b[0]->separator);
  // A texture of its own replaces the script's size.
  ASSERT_NE(b[1]->texture, nullptr);
  EXPECT_EQ(b[1]->texture->name, L"interface\\button-uparrow");
  EXPECT_EQ(b[1]->rect.left, 3);
  EXPECT_EQ(b[1]->rect.width(), 32);
  EXPECT_EQ(b[1]->rect.height(), 16);
  EXPECT_EQ(b[1]->strparam, L"PopupMenu");
  EXPECT_TRUE(b[1]->autosize && b[1]->center);
  EXPECT_EQ(b[1]->keyNum, 7);
  EXPECT_TRUE(b[2]->separator);
  EXPECT_FALSE(b[2]->center);
  // A missing texture: no image, the script's size kept.
  EXPECT_EQ(b[3]->texture, nullptr);
  EXPECT_EQ(b[3]->rect.width(), 77);
  EXPECT_EQ(b[3]->rect.height(), 11);
  texts.table.erase(L"ButtonTestGo");
}
