// The widgets drawn by the frame-buffer renderer from the shipped textures and fonts: a settings
// dialog from scripts\ui.xml with labels, selectors and a button, and over it a question box run
// through the main loop; written to ui-dialog.png and ui-messagebox.png in the build folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "UITestSupport.h"
#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "engine/UIMessageBox.h"
#include "engine/UIStatic.h"
#include "support/HeadlessScreen.h"

namespace {

const char* kStrings =
    "<Str id=\"PicTitle\" English=\"Settings\"/>\n"
    "<Str id=\"PicLanguage\" English=\"Language\"/>\n"
    "<Str id=\"PicMusic\" English=\"Music\"/>\n"
    "<Str id=\"PicSound\" English=\"Sound effects\"/>\n"
    "<Str id=\"PicNote\" English=\"A change of language shows at once. Tap the left half of a choice for the "
    "next one, the right half for the one before.\"/>\n"
    "<Str id=\"PicClose\" English=\"Close\"/>\n"
    "<Str id=\"PicQuestion\" English=\"Leave the battle? Every unit on the map will be lost.\"/>\n";

const char* kScript =
    "<Window name=\"Settings\" class=\"UIDialog\" w=\"240\" h=\"320\" text=\"PicTitle\">\n"
    "  <Window class=\"UIStatic\" x=\"16\" y=\"30\" w=\"208\" h=\"16\" backColor=\"162636\" text=\"PicLanguage\"/>\n"
    "  <Window class=\"UISelect\" varname=\"Language\" x=\"40\" y=\"50\" w=\"160\" center=\"1\" keyNum=\"1\">\n"
    "    <Select value=\"LanguageEnglish\"/><Select value=\"LanguageRussian\"/>\n"
    "    <Select value=\"LanguageGerman\"/><Select value=\"LanguageSpanish\"/>\n"
    "  </Window>\n"
    "  <Window class=\"UIStatic\" x=\"16\" y=\"78\" w=\"208\" h=\"16\" backColor=\"162636\" text=\"PicMusic\"/>\n"
    "  <Window class=\"UISelect\" varname=\"Music\" x=\"40\" y=\"98\" w=\"160\" center=\"1\" keyNum=\"2\">\n"
    "    <Select value=\"Level0\"/><Select value=\"Level1\"/><Select value=\"Level2\"/><Select value=\"Level3\"/>\n"
    "    <Select value=\"Level4\"/><Select value=\"Level5\"/><Select value=\"Level6\"/><Select value=\"Level7\"/>\n"
    "    <Select value=\"Level8\"/><Select value=\"Level9\"/><Select value=\"Level10\"/>\n"
    "  </Window>\n"
    "  <Window class=\"UIStatic\" x=\"16\" y=\"126\" w=\"208\" h=\"16\" backColor=\"162636\" text=\"PicSound\"/>\n"
    "  <Window class=\"UISelect\" varname=\"Sound\" x=\"40\" y=\"146\" w=\"160\" center=\"1\" keyNum=\"3\">\n"
    "    <Select value=\"Level0\"/><Select value=\"Level1\"/><Select value=\"Level2\"/><Select value=\"Level3\"/>\n"
    "    <Select value=\"Level4\"/><Select value=\"Level5\"/><Select value=\"Level6\"/><Select value=\"Level7\"/>\n"
    "    <Select value=\"Level8\"/><Select value=\"Level9\"/><Select value=\"Level10\"/>\n"
    "  </Window>\n"
    "  <Window class=\"UIStatic\" x=\"16\" y=\"180\" w=\"208\" h=\"60\" wrap=\"1\" font=\"small\" text=\"PicNote\"/>\n"
    "  <Window class=\"UIButton\" id=\"6\" x=\"70\" y=\"282\" w=\"100\" center=\"1\" keyNum=\"0\" text=\"PicClose\"/>\n"
    "</Window>\n";

constexpr Color kOutline = 0x140E08;  // the frame's outer line

class DialogPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(screen.renderer, nullptr);
    installInterfaceTextures(screen.program.dir);
    screen.program.dir.write("scripts/strings/test.xml", kStrings);
    screen.program.dir.write("scripts/strings/widgets.xml", shippedStrings("widgets.xml"));
    screen.program.dir.write("scripts/ui.xml", kScript);
    screen.sys.setUI(&ui);
    ui.setIntVar(L"Music", 3);
    ASSERT_TRUE(ui.loadUI());
    screen.sys.loadingScreen = 0;
  }
  static std::string shippedStrings(const char* name) {
    std::string path = std::string(TVN_DATA_DIR) + "/scripts/strings/" + name;
    FILE* f = std::fopen(path.c_str(), "rb");
    std::string bytes;
    if (!f) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
  }
  bool whiteIn(int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (screen.pixel(x, y) == screen.native(0xFFFFFF)) return true;
    return false;
  }

  HeadlessScreen screen;
  GenericUI ui;
};

}  // namespace

TEST_F(DialogPicture, SettingsDialogWithItsFocusOnTheFrameBuffer) {
  UIWnd* dialog = ui.createWindowByName(L"Settings", nullptr);
  ASSERT_NE(dialog, nullptr);
  ui.focusFirst(dialog);  // as its modal run would: the language selector
  screen.sys.drawFrame();
  EXPECT_TRUE(screen.savePng(std::string(TVN_OUTPUT_DIR) + "/ui-dialog.png"));

  // The frame, copied from the texture's corners and edges.
  for (int x : {0, 5, 234, 239})
    for (int y : {0, 8, 17, 160, 300, 319})
      EXPECT_EQ(screen.pixel(x, y), screen.texturePixel(L"interface\\window", x, y, 0)) << x << ", " << y;
  for (int y : {0, 17, 310}) EXPECT_EQ(screen.pixel(120, y), screen.texturePixel(L"interface\\window", 120, y, 0)) << y;
  EXPECT_EQ(screen.pixel(0, 0), screen.native(kOutline));
  // The focused selector in its pressed (brass) state, the others at rest.
  EXPECT_EQ(screen.pixel(40 + 8, 50 + 3), screen.texturePixel(L"interface\\select", 8, 18 + 3, 0));
  EXPECT_EQ(screen.pixel(40 + 8, 98 + 3), screen.texturePixel(L"interface\\select", 8, 3, 0));
  // A label's fill, the title and each choice's text.
  EXPECT_EQ(screen.pixel(220, 32), screen.native(0x362616));
  EXPECT_TRUE(whiteIn(80, 2, 160, 16));     // "Settings"
  EXPECT_TRUE(whiteIn(60, 50, 180, 68));    // "English"
  EXPECT_TRUE(whiteIn(60, 98, 180, 116));   // "70%"
  EXPECT_TRUE(whiteIn(16, 180, 224, 240));  // the wrapped note
  EXPECT_TRUE(whiteIn(70, 282, 170, 300));  // "Close"
}

TEST_F(DialogPicture, QuestionBoxOverTheDialog) {
  UIWnd* dialog = ui.createWindowByName(L"Settings", nullptr);
  ASSERT_NE(dialog, nullptr);
  ui.modalWnd = dialog;
  const std::wstring question = texts.get(L"PicQuestion");
  const int h = screen.render().wrappedTextHeight(0, 208, question.c_str()) + screen.render().fontHeight(0) + 56;
  const int top = (320 - h) / 2, by = top + h - 2 * (18 + 4);
  bool drawn = false;
  GameBoxAnswers answers([&](const GameBoxAnswers::Box&) {
    if (drawn) return 2;
    drawn = true;
    screen.sys.drawFrame();
    EXPECT_TRUE(screen.savePng(std::string(TVN_OUTPUT_DIR) + "/ui-messagebox.png"));
    // The box's frame: the texture's corners at the box's corners, and its edges between them.
    EXPECT_EQ(screen.pixel(0, top), screen.texturePixel(L"interface\\window", 0, 0, 0));
    EXPECT_EQ(screen.pixel(239, top + h - 1), screen.texturePixel(L"interface\\window", 239, 319, 0));
    EXPECT_EQ(screen.pixel(120, top + h - 2), screen.texturePixel(L"interface\\window", 120, 318, 0));
    EXPECT_EQ(screen.pixel(120, top + 8), screen.texturePixel(L"interface\\window", 120, 8, 0));
    // "Ok" with the first focus in brass, "Cancel" at rest, both with their captions; the text.
    EXPECT_EQ(screen.pixel(76 + 8, by + 3), screen.texturePixel(L"interface\\button", 8, 18 + 3, 0));
    EXPECT_EQ(screen.pixel(122 + 8, by + 3), screen.texturePixel(L"interface\\button", 8, 3, 0));
    EXPECT_TRUE(whiteIn(76, by, 118, by + 18));
    EXPECT_TRUE(whiteIn(122, by, 164, by + 18));
    EXPECT_TRUE(whiteIn(16, top + 24, 224, top + 24 + 13));
    EXPECT_FALSE(whiteIn(0, top + 19, 240, top + 24));  // nothing in the gap above the text
    return 0;  // looked at; the next wait answers
  });
  EXPECT_EQ(showMessageBox(question.c_str(), MessageOkCancel), 2);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(answers.boxes.size(), 1u);
  // The dialog is the input window again, and nothing of the box is left.
  EXPECT_EQ(ui.modalWnd, dialog);
  EXPECT_EQ(dialog->next, nullptr);
}

TEST_F(DialogPicture, LoadingScreenOnTheFrameBuffer) {
  screen.program.dir.write("scripts/strings/test.xml", "<Str id=\"LoadingStr\" English=\"Loading...\"/>");
  ASSERT_TRUE(texts.loadLanguage(0));
  ASSERT_NE(ui.createWindowByName(L"Settings", nullptr), nullptr);  // in the tree, but not shown
  screen.sys.loadingScreen = 1;
  screen.sys.loadingText = L"units\\heavy tank.xml";
  screen.render().clear(0);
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
