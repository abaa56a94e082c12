/*
 * Sets up a headless screen with the interface textures and a UI whose visible root covers the
 * whole 240 by 320 screen. Tests then load a script, build templates under that root, draw a frame
 * and count pixels of a colour.
 */
#include "WidgetScreen.h"

#include <gtest/gtest.h>

#include "engine/UIWnd.h"

WidgetScreen::WidgetScreen() {
  installInterfaceTextures(screen.program.dir);
  screen.sys.setUI(&ui);
  screen.sys.loadingScreen = 0;
  UIWnd* root = newUIWnd();
  root->setRect(0, 0, 240, 320);
  // The root needs to be visible, so that drawFrame reaches the widgets built under it.
  root->flags |= WndVisible;
  ui.root = ui.modalWnd = root;
}

void WidgetScreen::script(const char* xml) {
  // The document is cleared first, so templates of an earlier script are not kept.
  ui.uiScript.Clear();
  ui.uiScript.Parse(xml, nullptr, TIXML_ENCODING_LEGACY);
  ASSERT_FALSE(ui.uiScript.Error()) << ui.uiScript.ErrorDesc();
}

UIWnd* WidgetScreen::build(const wchar_t* name) { return ui.createWindowByName(name, nullptr); }

void WidgetScreen::frame() {
  screen.render().clear(0);  // the back buffer keeps the last frame otherwise
  screen.sys.drawFrame();
}

void WidgetScreen::save(const std::string& name) {
  EXPECT_TRUE(screen.savePng(std::string(TVN_OUTPUT_DIR) + "/" + name + ".png"));
}

int WidgetScreen::count(Color c, int left, int top, int right, int bottom) const {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += pixel(x, y) == native(c);
  return n;
}
