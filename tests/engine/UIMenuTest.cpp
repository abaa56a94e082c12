// The menu bar and its popups, as every build has them: the layout of the bar, the presses its
// strip claims, where popups stand (also one opened from another), commands reaching the bar's
// callback, items destroyed inside their own click, the re-layout after a change of language, the
// popup's frame, and the shipped menu drawn in four languages.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WidgetScreen.h"
#include "engine/GenericSys.h"
#include "engine/TextTable.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "engine/UIButton.h"
#include "engine/UIMenu.h"

namespace {

// Buttons that leave the template hidden or disabled, as code may make items before a popup opens.
class HiddenButton : public UIButton {
 public:
  void loadFromXML(const TiXmlElement* e) override {
    UIButton::loadFromXML(e);
    flags &= ~WndVisible;
  }
};
UIWnd* newHiddenButton() { return new HiddenButton; }

const char* kScript = R"(
<Window name="Bar" class="UIMenu" texture="testbar" itemtex="testitem">
  <Window class="UIButton" id="1" text="MenuA" strparam="Pop"/>
  <Window class="HiddenButton" id="2" text="MenuA"/>
  <Window class="UIWnd" id="7" x="5" y="5" w="5" h="5"/>
  <Window class="UIButton" id="3" text="MenuEnd"/>
  <Window class="UIButton" id="4" text="MenuA" strparam="NoSuchTemplate"/>
</Window>
<Window name="TopBar" class="UIMenu" texture="testbar" itemtex="testitem" valign="top">
  <Window class="UIButton" id="1" text="MenuA" strparam="Pop"/>
</Window>
<Window name="Pop" class="UISubmenu">
  <Window class="UIButton" id="10" text="ItemShort"/>
  <Window class="HiddenButton" id="11" text="ItemLong"/>
  <Window class="UIButton" text="SEPARATOR"/>
  <Window class="UIButton" id="12" text="ItemWide"/>
  <Window class="UIButton" id="13" text="ItemShort" strparam="Nested"/>
</Window>
<Window name="Nested" class="UISubmenu" lightColor="FF0000" darkColor="0000FF">
  <Window class="UIButton" id="20" text="ItemShort"/>
  <Window class="UIButton" id="21" text="ItemWide"/>
</Window>
<Window name="Tall" class="UISubmenu">
  <Window class="UIButton" id="30"/><Window class="UIButton" id="31"/><Window class="UIButton" id="32"/>
  <Window class="UIButton" id="33"/><Window class="UIButton" id="34"/><Window class="UIButton" id="35"/>
  <Window class="UIButton" id="36"/><Window class="UIButton" id="37"/><Window class="UIButton" id="38"/>
  <Window class="UIButton" id="39"/><Window class="UIButton" id="40"/><Window class="UIButton" id="41"/>
  <Window class="UIButton" id="42"/><Window class="UIButton" id="43"/><Window class="UIButton" id="44"/>
</Window>
)";

struct Command {
  int32_t argument;
  int id;
  bool popupOpen;
  bool fromPopup;
};
std::vector<Command> commands;
void record(int32_t argument, UIWnd* sender) {
  commands.push_back({argument, sender->id, mainMenu && mainMenu->popup != nullptr,
                      mainMenu && sender->parent == mainMenu->popup});
}
// The game screen's handler: it reads the command, then closes the popup, item and all.
void recordAndClose(int32_t argument, UIWnd* sender) {
  record(argument, sender);
  mainMenu->closeSubmenu();
}

class Menu : public ::testing::Test {
 protected:
  void SetUp() override {
    commands.clear();
    // A bar texture 64 rows high (a 32-row strip) and items 20 rows high, in plain colours.
    writeTexture(w.screen.program.dir, "interface/testbar", 240, 64, std::vector<uint32_t>(240 * 64, 0x405060));
    std::vector<uint32_t> item(240 * 40, 0x203040);
    std::fill(item.begin() + 240 * 20, item.end(), 0xC09040);
    writeTexture(w.screen.program.dir, "interface/testitem", 240, 40, item);
    texts.table[L"MenuA"] = L"Game";
    texts.table[L"MenuEnd"] = L"End turn";
    texts.table[L"ItemShort"] = L"Load";
    texts.table[L"ItemLong"] = L"A hidden item with a long text";
    texts.table[L"ItemWide"] = L"Restart the map";
    ASSERT_TRUE(w.ui.registerWidgetClass(L"HiddenButton", newHiddenButton));
    w.script(kScript);
  }
  UIMenu* bar(const wchar_t* name = L"Bar") {
    auto* m = static_cast<UIMenu*>(w.build(name));
    if (!m) return nullptr;
    m->setCallback(record);
    m->layout();
    return m;
  }
  static UIButton* child(UIWnd* parent, int id) {
    for (UIWnd* c = parent->firstChild; c; c = c->next)
      if (c->id == id) return static_cast<UIButton*>(c);
    return nullptr;
  }
  static std::vector<int> box(const Rect& r) { return {r.left, r.top, r.width(), r.height()}; }
  int itemWidth(const wchar_t* text) { return w.screen.render().textWidth(0, text) + 12; }
  // The widest visible item of Pop.
  int popWidth() { return std::max(itemWidth(L"Load"), itemWidth(L"Restart the map")); }

  WidgetScreen w;
};

}  // namespace

TEST_F(Menu, TheBarSpansTheScreenAndItsButtonsStandSideBySideOnTheStrip) {
  UIMenu* m = bar();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(mainMenu, m);
  EXPECT_EQ(box(m->rect), (std::vector<int>{0, 0, 240, 320}));
  EXPECT_EQ(m->stripTop(), 288);
  EXPECT_EQ(m->stripHeight(), 32);
  UIButton *game = child(m, 1), *hidden = child(m, 2), *end = child(m, 3), *none = child(m, 4);
  const int gw = itemWidth(L"Game");
  EXPECT_EQ(box(game->rect), (std::vector<int>{0, 288, gw, 32}));
  EXPECT_EQ(box(end->rect), (std::vector<int>{gw, 288, itemWidth(L"End turn"), 32}));
  EXPECT_EQ(none->rect.left, gw + itemWidth(L"End turn"));
  // The hidden button keeps its place and size; the plain window is no button of the bar.
  EXPECT_EQ(hidden->rect.top, 0);
  EXPECT_EQ(hidden->callback, nullptr);
  EXPECT_EQ(box(w.ui.findChild(7, m, false)->rect), (std::vector<int>{5, 5, 5, 5}));
  for (UIButton* b : {game, end, none}) {
    EXPECT_EQ(b->texture, m->texture);
    EXPECT_EQ(b->callback, &UIMenu::onButton);
  }
}

TEST_F(Menu, TheStripClaimsPressesOnItsRowsAndColumns) {
  UIMenu* bottom = bar();
  struct Case {
    int x, y;
    int claimed;
  };
  const Case onBottom[] = {{10, 287, 0}, {10, 288, 1}, {10, 319, 1}, {10, 320, 0}, {230, 300, 1},
                           {240, 300, 1}, {241, 300, 0}, {-1, 300, 0}, {120, 100, 0}};
  for (const Case& c : onBottom) {
    EXPECT_EQ(bottom->onPenDown(c.x, c.y), c.claimed) << c.x << "," << c.y;
    focusedWnd = nullptr;
  }
  // A press on a bar button is that button's: it shows pressed.
  EXPECT_EQ(bottom->onPenDown(10, 300), 1);
  EXPECT_EQ(focusedWnd, child(bottom, 1));
  focusedWnd = nullptr;
  // A press that nothing takes closes the popup, also one on the strip.
  bottom->openSubmenu(child(bottom, 1), L"Pop");
  ASSERT_NE(bottom->popup, nullptr);
  EXPECT_EQ(bottom->onPenDown(230, 300), 1);
  EXPECT_EQ(bottom->popup, nullptr);
  EXPECT_EQ(w.ui.modalWnd, w.ui.root);
  w.ui.destroyWindow(bottom);

  UIMenu* top = bar(L"TopBar");
  EXPECT_EQ(top->stripTop(), 0);
  for (const Case& c : {Case{10, 0, 1}, Case{100, 31, 1}, Case{10, 32, 0}, Case{10, 300, 0}})
    EXPECT_EQ(top->onPenDown(c.x, c.y), c.claimed) << c.x << "," << c.y;
}

TEST_F(Menu, PopupsStandOnABottomBarAndHangFromATopOne) {
  const int wmax = popWidth(), total = 4 * 20;  // four visible items, the separator one of them
  struct Case {
    const wchar_t* bar;
    int buttonLeft;
    int x, y;
  };
  const Case cases[] = {
      {L"Bar", 0, 0, 288 - total},
      {L"Bar", 200, 240 - wmax, 288 - total},
      {L"Bar", 240 - wmax, 240 - wmax, 288 - total},
      {L"Bar", 241 - wmax, 240 - wmax, 288 - total},
      {L"TopBar", 0, 0, 32},
      {L"TopBar", 200, 240 - wmax, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.bar[0] == 'T' ? "top" : "bottom") << " bar, button at " << c.buttonLeft);
    UIMenu* m = bar(c.bar);
    UIButton* game = child(m, 1);
    game->setRect(c.buttonLeft, game->rect.top, game->rect.width(), game->rect.height());
    m->openSubmenu(game, L"Pop");
    UIWnd* popup = m->popup;
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->id, 1 | 0x100);
    EXPECT_EQ(popup->parent, m);
    EXPECT_EQ(box(popup->rect), (std::vector<int>{c.x, c.y, wmax, total}));
    // The items one under the other, each as wide as the widest; the hidden one left out.
    std::vector<std::vector<int>> items;
    for (UIWnd* i = popup->firstChild; i; i = i->next)
      if (i->isVisible()) items.push_back(box(i->rect));
    EXPECT_EQ(items, (std::vector<std::vector<int>>{
                         {0, 0, wmax, 20}, {0, 20, wmax, 20}, {0, 40, wmax, 20}, {0, 60, wmax, 20}}));
    EXPECT_EQ(child(popup, 11)->rect.top, 0);
    EXPECT_EQ(child(popup, 10)->callback, &UIMenu::onButton);
    EXPECT_EQ(child(popup, 10)->texture, m->itemTexture);
    w.ui.destroyWindow(m);
    EXPECT_EQ(mainMenu, nullptr);  // the bar took its popup with it
  }
}

TEST_F(Menu, APopupOpenedFromAnItemStandsBesideThatItemOnTheScreen) {
  const int wmax = popWidth(), nestedWidth = popWidth(), nestedTotal = 2 * 20;
  for (bool top : {false, true}) {
    SCOPED_TRACE(top ? "top bar" : "bottom bar");
    UIMenu* m = bar(top ? L"TopBar" : L"Bar");
    UIButton* game = child(m, 1);
    game->setRect(100, game->rect.top, game->rect.width(), game->rect.height());
    m->openSubmenu(game, L"Pop");
    const Rect first = m->popup->getScreenRect();
    UIButton* nest = child(m->popup, 13);
    const Rect item = nest->getScreenRect();
    nest->onPenUp(0, 0);  // its click opens Nested in place of Pop
    ASSERT_NE(m->popup, nullptr);
    EXPECT_EQ(m->popup->id, 13 | 0x100);
    const Rect second = m->popup->getScreenRect();
    EXPECT_EQ(second.left, std::min(first.left, 240 - nestedWidth));
    EXPECT_EQ(second.top, top ? item.bottom : item.top - nestedTotal);
    EXPECT_EQ(second.width(), nestedWidth);
    EXPECT_GE(second.top, 0);
    EXPECT_LE(second.bottom, 320);
    EXPECT_EQ(wmax, nestedWidth);
    w.ui.destroyWindow(m);
  }
  // A popup higher than the room beside its button is kept on the screen.
  UIMenu* m = bar();
  m->openSubmenu(child(m, 1), L"Tall");
  ASSERT_NE(m->popup, nullptr);
  EXPECT_EQ(m->popup->rect.top, 0);
  EXPECT_EQ(m->popup->rect.height(), 300);
}

TEST_F(Menu, CommandsReachTheBarsCallbackWithThePopupStillOpen) {
  UIMenu* m = bar();
  child(m, 3)->onPenUp(0, 0);  // a command on the bar itself
  m->openSubmenu(child(m, 1), L"Pop");
  child(m->popup, 12)->onPenUp(0, 0);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ((std::vector<int>{commands[0].argument, commands[0].id, commands[0].popupOpen}),
            (std::vector<int>{0, 3, 0}));
  EXPECT_EQ((std::vector<int>{commands[1].argument, commands[1].id, commands[1].popupOpen, commands[1].fromPopup}),
            (std::vector<int>{0, 12, 1, 1}));
  // A separator takes no click; a template that does not exist opens nothing.
  UIWnd* separator = child(m->popup, -1);
  ASSERT_NE(separator, nullptr);
  EXPECT_EQ(separator->onPenUp(0, 0), 0);
  child(m, 4)->onPenUp(0, 0);
  EXPECT_EQ(m->popup, nullptr);
  EXPECT_EQ(w.ui.modalWnd, w.ui.root);
  EXPECT_EQ(commands.size(), 2u);
}

TEST_F(Menu, AnItemDestroyedByItsOwnClickIsNotTouchedAgain) {
  UIMenu* m = bar();
  m->setCallback(recordAndClose);
  // By a tap as the platform delivers it, by a click from code, and by an item that opens another
  // popup in place of its own. Any later use of the item shows under the address checker.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    m->openSubmenu(child(m, 1), L"Pop");
    ASSERT_NE(m->popup, nullptr);
    UIButton* item = child(m->popup, way == 2 ? 13 : 10);
    const Rect r = item->getScreenRect();
    if (way == 0) {
      w.ui.onInput(InputPenDown, r.left + 5, r.top + 5);
      w.ui.onInput(InputPenUp, r.left + 5, r.top + 5);
    } else {
      item->onPenUp(0, 0);
    }
    if (way == 2) {
      ASSERT_NE(m->popup, nullptr);
      EXPECT_EQ(m->popup->id, 13 | 0x100);
      m->closeSubmenu();
    }
    EXPECT_EQ(m->popup, nullptr);
    EXPECT_EQ(w.ui.modalWnd, w.ui.root);
    EXPECT_EQ(focusedWnd, nullptr);
  }
  EXPECT_EQ(commands.size(), 2u);
  // A popup destroyed by someone else is not destroyed twice.
  m->openSubmenu(child(m, 1), L"Pop");
  w.ui.destroyWindow(m->popup);
  m->closeSubmenu();
  EXPECT_EQ(m->popup, nullptr);
  m->closeSubmenu();  // nothing open: nothing happens
}

TEST_F(Menu, ThePopupsFrameIsRaisedInItsColours) {
  UIMenu* m = bar();
  m->openSubmenu(child(m, 1), L"Pop");
  auto* pop = static_cast<UISubmenu*>(m->popup);
  EXPECT_EQ(pop->lightColor, 0xFFFFFFu);  // the defaults, exchanged into white and black
  EXPECT_EQ(pop->darkColor, 0u);
  w.frame();
  Rect r = pop->getScreenRect();
  EXPECT_EQ(w.pixel(r.left, r.top + 5), w.native(0xFFFFFF));
  EXPECT_EQ(w.pixel(r.left + 5, r.top), w.native(0xFFFFFF));
  EXPECT_EQ(w.pixel(r.right - 1, r.top + 5), w.native(0));
  EXPECT_EQ(w.pixel(r.left + 5, r.bottom - 1), w.native(0));
  EXPECT_EQ(w.pixel(r.right - 1, r.bottom - 1), w.native(0x403020));  // the corner is the last item's
  child(pop, 13)->onPenUp(0, 0);
  auto* nested = static_cast<UISubmenu*>(m->popup);
  EXPECT_EQ(nested->lightColor, 0x0000FFu);
  EXPECT_EQ(nested->darkColor, 0xFF0000u);
}

TEST_F(Menu, LeftOrRightOnThePopupClosesItAndOtherKeysPassOn) {
  UIMenu* m = bar();
  for (int key : {int(KeyUp), int(KeyDown), int(KeyAction), KeyDigit0 + 1}) {
    m->openSubmenu(child(m, 1), L"Pop");
    EXPECT_EQ(m->popup->onKeyDown(key), 0) << key;
    EXPECT_NE(m->popup, nullptr);
  }
  for (int key : {KeyLeft, KeyRight}) {
    m->openSubmenu(child(m, 1), L"Pop");
    EXPECT_EQ(m->popup->onKeyDown(key), 1) << key;
    EXPECT_EQ(m->popup, nullptr);
    EXPECT_EQ(w.ui.modalWnd, w.ui.root);
  }
}

TEST_F(Menu, AChangeOfLanguageRetextsTheBarAndLaysItOutAgain) {
  w.screen.program.dir.write("scripts/strings/menu-test.xml",
                             "<Str id=\"MenuA\" English=\"Game\" German=\"Spielbrett\"/>\n"
                             "<Str id=\"MenuEnd\" English=\"End turn\" German=\"Zug beenden\"/>\n");
  UIMenu* m = bar();
  w.ui.setIntVar(L"Language", LangGerman);
  ASSERT_TRUE(w.ui.reloadTexts(false));
  UIButton *game = child(m, 1), *end = child(m, 3);
  EXPECT_EQ(game->text, L"Spielbrett");
  EXPECT_EQ(game->rect.width(), itemWidth(L"Spielbrett"));
  EXPECT_EQ(end->rect.left, game->rect.right);
  EXPECT_EQ(end->rect.width(), itemWidth(L"Zug beenden"));
  w.ui.setIntVar(L"Language", LangEnglish);
  ASSERT_TRUE(w.ui.reloadTexts(false));
  EXPECT_EQ(end->rect.left, itemWidth(L"Game"));
}

// The shipped bar: every popup it names exists and fits, in every language, and it is drawn.
TEST(ShippedMenu, EveryPopupOpensAndFitsTheColumnInEveryLanguage) {
  WidgetScreen w;
  auto shipped = [](const std::string& name) {
    std::ifstream in(std::string(TVN_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const char* f : {"strings/engine.xml", "strings/menu.xml"})
    w.screen.program.dir.write(std::string("scripts/") + f, shipped(std::string("scripts/") + f));
  std::string script = shipped("scripts/ui.xml");
  w.script(script.c_str());
  const char* languages[] = {"en", "ru", "de", "es"};
  for (int language = 0; language < LanguageCount; ++language) {
    SCOPED_TRACE(languages[language]);
    w.ui.setIntVar(L"Language", language);
    texts.table.clear();
    ASSERT_TRUE(w.ui.reloadTexts(false));
    auto* m = static_cast<UIMenu*>(w.build(L"MainMenuBar"));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->texture, nullptr);
    ASSERT_NE(m->itemTexture, nullptr);
    EXPECT_GE(m->texture->width, 240);
    EXPECT_GE(m->itemTexture->width, 240);
    m->layout();
    std::vector<UIButton*> opening;
    int right = 0;
    for (UIWnd* c = m->firstChild; c; c = c->next) {
      auto* b = static_cast<UIButton*>(c);
      EXPECT_FALSE(b->text.empty()) << b->id;
      right = b->rect.right;
      if (!b->strparam.empty()) opening.push_back(b);
    }
    EXPECT_LE(right, 240);
    // Each popup, and each popup opened from one of its items.
    std::vector<std::pair<UIWnd*, std::wstring>> pending;
    for (UIButton* b : opening) pending.push_back({b, b->strparam});
    int opened = 0;
    while (!pending.empty()) {
      auto [button, name] = pending.back();
      pending.pop_back();
      m->openSubmenu(button, name);
      ASSERT_NE(m->popup, nullptr) << toMultiByte(name.c_str());
      ++opened;
      const Rect r = m->popup->getScreenRect();
      EXPECT_GE(r.left, 0);
      EXPECT_LE(r.right, 240);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.bottom, m->stripTop());
      for (UIWnd* c = m->popup->firstChild; c; c = c->next) {
        auto* item = static_cast<UIButton*>(c);
        EXPECT_TRUE(item->separator || !item->text.empty()) << item->id;
        if (!item->strparam.empty()) pending.push_back({item, item->strparam});
      }
      if (language == LangEnglish && name == L"GameMenu") {
        w.frame();
        w.save("ui-menu");
      }
      if (language == LangRussian && name == L"GameMenu") {
        w.frame();
        w.save("ui-menu-ru");
      }
      if (language == LangGerman && name == L"WebMenu") {
        w.frame();
        w.save("ui-menu-nested-de");
      }
    }
    EXPECT_EQ(opened, 4);
    w.ui.destroyWindow(m);
  }
}
