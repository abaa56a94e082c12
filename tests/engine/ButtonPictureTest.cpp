// Buttons drawn by the frame-buffer renderer from the shipped interface textures: every pixel of a
// plain button against the texture, at rest, pressed and wider than the texture; and a sheet of
// buttons written to ui-buttons.png in the build folder for a look.
#include <gtest/gtest.h>

#include <string>

#include "engine/GenericUI.h"
#include "engine/Texture.h"
#include "engine/UIButton.h"
#include "support/HeadlessScreen.h"

namespace {

constexpr Color kGround = 0x4A3822;  // the navy of the dialogs

class ButtonPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    installInterfaceTextures(screen.program.dir);
    ASSERT_NE(screen.renderer, nullptr);
    screen.sys.setUI(&ui);
    ui.root = ui.modalWnd = newUIWnd();
    ui.root->setRect(0, 0, 240, 320);
    ui.root->flags = WndVisible;
    screen.sys.loadingScreen = 0;
  }
  void TearDown() override { focusedWnd = nullptr; }
  UIButton* button(int x, int y, int w, const wchar_t* text = L"", const wchar_t* texture = nullptr) {
    auto* b = new UIButton;
    if (texture) b->loadTexture(texture);
    b->flags = WndVisible;
    b->setRect(x, y, w, b->rect.height());
    b->setText(text);
    b->center = 1;
    ui.addWindow(b, nullptr);
    return b;
  }
  void frame() {
    screen.render().clear(kGround);
    ui.root->draw();
  }
  uint16_t expected(const std::wstring& texture, int tx, int ty) { return screen.texturePixel(texture, tx, ty, kGround); }

  HeadlessScreen screen;
  GenericUI ui;
};

}  // namespace

TEST_F(ButtonPicture, EveryPixelComesFromTheStateAndColumnItShould) {
  UIButton* rest = button(4, 10, 96);
  UIButton* pressed = button(4, 40, 96);
  UIButton* wide = button(4, 70, 232);  // wider than the texture: its middle section repeats
  Texture* t = rest->texture;
  ASSERT_NE(t, nullptr);
  ASSERT_GT(t->width, 32);
  ASSERT_LT(t->width, 232);
  EXPECT_LE(t->height / 2, 18);  // a message box's buttons fit under one line of text
  focusedWnd = pressed;
  frame();
  const int half = t->height / 2, span = t->width - 32;
  for (UIButton* b : {rest, pressed, wide}) {
    const int w = b->rect.width(), sy = b == pressed ? half : 0;
    for (int x = 0; x < w; ++x) {
      const int tx = x < 16 ? x : x >= w - 16 ? t->width - (w - x) : 16 + (x - 16) % span;
      for (int y = 0; y < half; ++y)
        ASSERT_EQ(screen.pixel(b->rect.left + x, b->rect.top + y), expected(t->name, tx, sy + y))
            << "button at " << b->rect.top << ", pixel " << x << ", " << y;
    }
  }
  // Pressed and at rest look clearly different.
  EXPECT_NE(screen.pixel(50, 10 + half / 2), screen.pixel(50, 40 + half / 2));
}

TEST_F(ButtonPicture, SheetOfButtons) {
  button(8, 8, 100, L"Ok");
  UIButton* focused = button(116, 8, 116, L"Cancel");
  button(8, 34, 224, L"A long button across the screen");
  UIButton* off = button(8, 60, 100, L"Disabled");
  off->flags |= WndDisabled;
  UIButton* digit = button(116, 60, 116, L"With a hotkey");
  digit->keyNum = 3;
  UIButton* line = button(8, 86, 224);
  line->separator = 1;
  UIButton* left = button(8, 112, 100, L"Left text");
  left->center = 0;
  button(116, 112, 32, L"", L"interface\\button-uparrow");
  UIButton* down = button(156, 112, 32, L"", L"interface\\button-downarrow");
  focusedWnd = focused;
  frame();
  EXPECT_TRUE(screen.savePng(std::string(TVN_OUTPUT_DIR) + "/ui-buttons.png"));
  // The separator's line in its colour across the middle of its row.
  EXPECT_EQ(screen.pixel(60, 86 + line->rect.height() / 2), screen.native(0xC8B4B4));
  EXPECT_NE(down->texture, nullptr);
  EXPECT_EQ(down->rect.height(), 16);
}
