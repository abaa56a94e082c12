// The window tree drawn by the frame-buffer renderer: a dialog from scripts\ui.xml with its
// focused button, written to ui-dialog.png in the build folder for a look.
#include <gtest/gtest.h>

#include <string>

#include "UITestSupport.h"
#include "engine/GenericUI.h"
#include "support/HeadlessScreen.h"

namespace {

const char* kStrings =
    "<Str id=\"QuitTitle\" English=\"Leave the battle?\"/>\n"
    "<Str id=\"Yes\" English=\"Yes\"/>\n"
    "<Str id=\"No\" English=\"No\"/>\n";

const char* kScript =
    "<Window name=\"Quit\" class=\"UIDialog\" w=\"200\" h=\"100\" text=\"QuitTitle\">\n"
    "  <Window class=\"UIButton\" id=\"1\" keyNum=\"1\" x=\"16\" y=\"60\" w=\"76\" h=\"24\" text=\"Yes\"/>\n"
    "  <Window class=\"UIButton\" id=\"2\" keyNum=\"3\" x=\"108\" y=\"60\" w=\"76\" h=\"24\" text=\"No\"/>\n"
    "</Window>\n";

}  // namespace

TEST(DialogPicture, FocusedDialogOnTheFrameBuffer) {
  HeadlessScreen screen;
  ASSERT_NE(screen.renderer, nullptr);
  installInterfaceTextures(screen.program.dir);
  screen.program.dir.write("scripts/strings/test.xml", kStrings);
  screen.program.dir.write("scripts/ui.xml", kScript);
  GenericUI ui;
  screen.sys.setUI(&ui);
  ui.registerWidgetClass(L"UIDialog", newTestDialog);
  ASSERT_TRUE(ui.loadUI());
  UIWnd* dialog = ui.createWindowByName(L"Quit", nullptr);
  ASSERT_NE(dialog, nullptr);
  ui.focusFirst(dialog);  // as its modal run would
  screen.sys.loadingScreen = 0;
  screen.sys.drawFrame();

  EXPECT_TRUE(screen.savePng(std::string(TVN_OUTPUT_DIR) + "/ui-dialog.png"));
  // The dialog at (20, 110): its fill, the pressed Yes and the raised No.
  EXPECT_EQ(screen.pixel(30, 150), screen.native(0x4C3A22));
  EXPECT_NE(screen.pixel(38, 174), screen.pixel(130, 174));
  EXPECT_NE(screen.pixel(38, 174), screen.native(0x4C3A22));
  EXPECT_NE(screen.pixel(130, 174), screen.native(0x4C3A22));
  EXPECT_EQ(screen.pixel(10, 10), screen.native(0));  // nothing outside the dialog
  // The title is drawn in white somewhere on its row.
  bool white = false;
  for (int x = 20; x < 220; ++x)
    for (int y = 114; y < 126; ++y) white = white || screen.pixel(x, y) == screen.native(0xFFFFFF);
  EXPECT_TRUE(white);
}

TEST(DialogPicture, LoadingScreenOnTheFrameBuffer) {
  HeadlessScreen screen;
  ASSERT_NE(screen.renderer, nullptr);
  screen.program.dir.write("scripts/strings/test.xml", "<Str id=\"LoadingStr\" English=\"Loading...\"/>");
  screen.program.dir.write("scripts/ui.xml", kScript);
  GenericUI ui;
  screen.sys.setUI(&ui);
  ui.registerWidgetClass(L"UIDialog", newTestDialog);
  ASSERT_TRUE(ui.loadUI());
  ASSERT_NE(ui.createWindowByName(L"Quit", nullptr), nullptr);  // in the tree, but not shown
  screen.sys.loadingScreen = 1;
  screen.sys.loadingText = L"units\\heavy tank.xml";
  screen.sys.drawFrame();
  EXPECT_TRUE(screen.savePng(std::string(TVN_OUTPUT_DIR) + "/ui-loading.png"));
  int lit = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x)
      if (screen.pixel(x, y) != screen.native(0)) {
        ++lit;
        EXPECT_GE(y, 160) << x;  // only the two lines from the middle down
        EXPECT_LT(y, 160 + 3 * screen.render().fontHeight(1)) << x;
      }
  EXPECT_GT(lit, 50);
}
