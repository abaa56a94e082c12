// Every template of the shipped interface script, built as the game builds it: each must build
// without an unknown class, and each the code opens by name must hold the controls the code looks
// up, of the classes it uses them as. Each is then drawn once on the frame-buffer renderer.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ScreenStage.h"
#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/UIButton.h"
#include "engine/UIMenu.h"
#include "engine/UIMessageBox.h"
#include "engine/UISelect.h"
#include "screens/UIScreen.h"
#include "standin.h"

namespace {

struct Control {
  int id;
  const wchar_t* cls;  // null: any widget (a label)
  bool direct = false;  // a direct child of the template
};

struct Template {
  const char* name;
  const wchar_t* cls;
  std::vector<Control> controls;
};

std::vector<Control> range(int first, int last, const wchar_t* cls, bool direct = false) {
  std::vector<Control> out;
  for (int id = first; id <= last; ++id) out.push_back({id, cls, direct});
  return out;
}

std::vector<Control> join(std::initializer_list<std::vector<Control>> parts) {
  std::vector<Control> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<Control> listDialog() { return {{50, L"UIList"}, {10, L"UIButton"}, {11, L"UIButton"}}; }

const std::vector<Template>& required() {
  static const std::vector<Template> templates = {
      {"MoveButton", L"UIButton", {}},
      {"AttackButton", L"UIButton", {}},
      {"ContainerButton", L"UIButton", {}},
      {"ReammoButton", L"UIButton", {}},
      {"RefuelButton", L"UIButton", {}},
      {"RepairButton", L"UIButton", {}},
      {"ClimbButton", L"UIButton", {}},
      {"DiveButton", L"UIButton", {}},
      {"InfoPanel", L"UIDialog",
       join({{{20, L"UIStatic"}, {24, L"UIStatic"}, {21, nullptr}, {22, nullptr}, {23, nullptr}},
             range(30, 33, nullptr), range(40, 43, L"UIWeaponType")})},
      {"MainMenuBar", L"UIMenu", {}},
      {"ContainerWindow", L"UIContainerWindow",
       join({{{99, L"UIIconList", true}, {20, L"UIStatic"}, {21, nullptr}, {22, nullptr}, {23, nullptr},
              {42, nullptr}, {43, nullptr}, {100, nullptr}, {102, nullptr}, {104, nullptr}, {200, nullptr}},
             range(1, 5, L"UIButton", true), range(30, 33, nullptr)})},
      {"NewCampaignSelection", L"UIDialog", listDialog()},
      {"SingleMapSelection", L"UIDialog", listDialog()},
      {"HotseatMapSelection", L"UIDialog", listDialog()},
      {"LoadGameMenu", L"UIDialog", listDialog()},
      {"SaveGameMenu", L"UIDialog", listDialog()},
      {"HotseatSelectPlayer", L"UIDialog",
       join({range(10, 13, nullptr), range(20, 23, L"UISelect"), range(30, 33, L"UISelect")})},
      {"Options", L"UIDialog", {{6, L"UIButton", true}}},
      {"TutorialsWindow", L"UIDialog", range(1, 3, L"UIButton", true)},
      {"KillsHistory", L"UIDialog", {{50, L"UIList"}}},
      {"FightWindow", L"UIFightWindow", {}},
      // The unit guide carries the dialogs' tag, as message boxes do.
      {"UnitGuideWindow", L"UIDialog",
       join({range(1, 4, nullptr), range(20, 22, nullptr), {{23, L"UIStatic"}, {24, L"UIStatic"}},
             range(90, 92, nullptr),
             {{80, L"UIButton", true}, {99, L"UIButton", true}, {100, L"UIButton", true}, {101, L"UIButton", true}}})},
  };
  return templates;
}

// The ids of the menu commands the game screen runs, every one of which the bar must offer.
const int kCommands[] = {CmdEndTurn, CmdNewCampaign, CmdSingleMap, CmdRestart, CmdSave,   CmdLoad,
                         CmdOptions, CmdQuit,        CmdTutorials, CmdBackground, CmdInfoPanel, CmdKills,
                         CmdMinimap, CmdCellInfo,    CmdObjective, CmdHotseat,  CmdCredits, CmdHomePage,
                         CmdForum,   CmdUnitGuide};

}  // namespace

TEST(Templates, EveryTemplateBuildsWithTheControlsTheCodeLooksUp) {
  ScreenStage stage;
  GenericUI& ui = stage.ui;
  UIWnd* root = ui.root;
  ASSERT_NE(root, nullptr);
  std::set<std::string> names;
  std::map<std::string, std::vector<int>> menuIds;  // the ids of each menu template's items
  for (const TiXmlElement* e = ui.uiScript.FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (strcasecmp(e->Value(), "Window") != 0 || !e->Attribute("name")) continue;
    const std::string name = e->Attribute("name");
    EXPECT_TRUE(names.insert(name).second) << "two templates named " << name;
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
      int id = -1;
      if (c->Attribute("id", &id)) menuIds[name].push_back(id);
    }
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    GameBoxAnswers boxes;  // "Error in UI script" would be a box
    UIWnd* w = ui.createWindowByName(narrowToWide(name.c_str()), root);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
    for (const Template& t : required()) {
      if (name != t.name) continue;
      EXPECT_TRUE(w->hasClass(t.cls));
      for (const Control& c : t.controls) {
        UIWnd* control = ui.findChild(c.id, w, !c.direct);
        ASSERT_NE(control, nullptr) << "control " << c.id;
        if (c.cls) {
          EXPECT_TRUE(control->hasClass(c.cls)) << "control " << c.id;
        }
      }
    }
    // The action buttons carry their order as their id.
    static const std::map<std::string, int> orders = {{"MoveButton", 1},   {"AttackButton", 2}, {"ContainerButton", 3},
                                                      {"ReammoButton", 4}, {"RefuelButton", 5}, {"RepairButton", 6},
                                                      {"ClimbButton", 7},  {"DiveButton", 8}};
    if (orders.count(name)) {
      EXPECT_EQ(w->id, orders.at(name));
      EXPECT_GT(w->rect.width(), 0);
    }
    stage.frame();
    ui.destroyWindow(w);
  }
  for (const Template& t : required()) EXPECT_TRUE(names.count(t.name)) << "missing template " << t.name;

  // Every command is on the bar or in one of the popups it opens, each id once.
  std::vector<int> offered = menuIds["MainMenuBar"];
  for (const auto& [name, ids] : menuIds)
    if (name.find("Menu") != std::string::npos && name != "MainMenuBar" && name != "LoadGameMenu" &&
        name != "SaveGameMenu")
      offered.insert(offered.end(), ids.begin(), ids.end());
  for (int command : kCommands) EXPECT_EQ(std::count(offered.begin(), offered.end(), command), 1) << command;
}

namespace {

// The columns and rows a drawing changed, as a box (right and bottom outside); empty when none.
struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
  bool empty() const { return right <= left; }
};

// Tells where a widget's caption and its hotkey digit land, by drawing the widget alone with and
// without them on the 240 x 320 frame buffer.
class Captions {
 public:
  explicit Captions(ScreenStage& stage) : stage_(stage) {}

  // Every caption of the window and its descendants in the language now loaded: within its
  // control's inner area, clear of the digit beside it.
  void check(UIWnd* w, const std::string& where) {
    if (!w->isVisible()) return;
    const std::string here = where + "/" + name(w);
    const Rect s = w->getScreenRect();
    if (w->hasClass(L"UISelect")) {
      // Every choice, between the arrows in the selector's caps.
      auto* sel = static_cast<UISelect*>(w);
      const std::wstring shown = sel->text;
      for (const std::wstring& label : sel->labels) {
        sel->text = label;
        button(sel, s.left + 13, s.right - 13, here + " \"" + narrow(label) + "\"");
      }
      sel->text = shown;
    } else if (w->hasClass(L"UIButton")) {
      if (!static_cast<UIButton*>(w)->separator) button(static_cast<UIButton*>(w), s.left + 2, s.right - 2, here);
    } else if (w->hasClass(L"UIStatic") && !w->text.empty()) {
      expectWithin(caption(w), s.left, s.right, s.top, s.bottom, here);
    } else if ((w->hasClass(L"UIDialog") || w->hasClass(L"UIContainerWindow")) && !w->text.empty()) {
      // The title, in the band of the frame.
      expectWithin(caption(w), s.left + 3, s.right - 3, s.top, s.top + 19, here + " title");
    }
    for (UIWnd* c = w->firstChild; c; c = c->next) check(c, here);
  }

  int checked = 0;

 private:
  static std::string narrow(const std::wstring& t) {
    std::string out;
    for (wchar_t c : t) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
  }
  static std::string name(const UIWnd* w) {
    return narrow(w->className) + (w->textKey.empty() ? "" : " " + narrow(w->textKey)) +
           (w->id >= 0 ? " #" + std::to_string(w->id) : "");
  }
  std::vector<uint16_t> drawn(UIWnd* w) {
    GenericRender& r = *stage_.renderer;
    r.clear(0x102030);
    w->draw();
    std::vector<uint16_t> out;
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) out.push_back(stage_.pixel(x, y));
    return out;
  }
  Ink diff(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) const {
    Ink ink;
    const int width = stage_.renderer->width;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
      ink = Ink{std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
    }
    return ink;
  }
  // What the widget's text adds to its picture.
  Ink caption(UIWnd* w) {
    const std::wstring text = w->text;
    const std::vector<uint16_t> with = drawn(w);
    w->text.clear();
    const std::vector<uint16_t> without = drawn(w);
    w->text = text;
    return diff(with, without);
  }
  void button(UIButton* b, int left, int right, const std::string& where) {
    const uint8_t autosize = b->autosize;
    b->autosize = 0;  // its width stays the one its text gave it
    const Ink text = caption(b);
    Ink digit;
    if (b->keyNum >= 0) {
      const std::wstring t = b->text;
      const int keyNum = b->keyNum;
      b->text.clear();
      const std::vector<uint16_t> with = drawn(b);
      b->keyNum = -1;
      digit = diff(with, drawn(b));
      b->keyNum = keyNum;
      b->text = t;
    }
    b->autosize = autosize;
    expectWithin(text, left, right, INT32_MIN, INT32_MAX, where);
    // A column left free between the digit and the caption.
    if (!text.empty() && !digit.empty()) {
      EXPECT_GE(text.left, digit.right + 1) << where << ": the caption meets its digit";
    }
  }
  void expectWithin(const Ink& ink, int left, int right, int top, int bottom, const std::string& where) {
    if (ink.empty()) return;
    ++checked;
    EXPECT_GE(ink.left, left) << where << ": the caption leaves its control on the left";
    EXPECT_LE(ink.right, right) << where << ": the caption leaves its control on the right";
    EXPECT_GE(ink.top, top) << where << ": above its control";
    EXPECT_LE(ink.bottom, bottom) << where << ": below its control";
  }

  ScreenStage& stage_;
};

}  // namespace

TEST(Templates, NoCaptionLeavesItsControlOrMeetsItsDigitInAnyLanguage) {
  // Every dialog and menu of the interface script, and the message box, in the four languages on
  // the smartphone's 240 x 320 screen, where buttons show their digits.
  ScreenStage stage;
  GenericUI& ui = stage.ui;
  Captions captions(stage);
  std::vector<std::string> names, menus;
  for (const TiXmlElement* e = ui.uiScript.FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (strcasecmp(e->Value(), "Window") != 0 || !e->Attribute("name")) continue;
    const std::string cls = e->Attribute("class") ? e->Attribute("class") : "";
    (cls == "UISubmenu" ? menus : names).push_back(e->Attribute("name"));
  }
  const char* const languages[] = {"English", "Russian", "German", "Spanish"};
  for (int language = 0; language < 4; ++language) {
    SCOPED_TRACE(languages[language]);
    ui.setIntVar(L"Language", language);
    ASSERT_TRUE(ui.reloadTexts(false));
    for (const std::string& name : names) {
      UIWnd* w = ui.createWindowByName(narrowToWide(name.c_str()), nullptr);
      ASSERT_NE(w, nullptr) << name;
      w->flags |= WndVisible;
      if (w->hasClass(L"UIMenu")) {
        // The bar, then each popup in its place.
        auto* bar = static_cast<UIMenu*>(w);
        bar->layout();
        captions.check(bar, name);
        for (const std::string& menu : menus) {
          bar->openSubmenu(bar->firstChild, narrowToWide(menu.c_str()));
          ASSERT_NE(bar->popup, nullptr) << menu;
          captions.check(bar->popup, name + "/" + menu);
          bar->closeSubmenu();
        }
      } else {
        captions.check(w, name);
      }
      ui.destroyWindow(w);
    }
    // The message box with both its buttons, as it runs.
    standin::setIdleHook([&] {
      if (ui.modalWnd && ui.modalWnd != ui.root) captions.check(ui.modalWnd, "message box");
      sys->endModal = 1;
    });
    showMessageBox(L"A question?", MessageOkCancel);
    standin::setIdleHook(nullptr);
  }
  EXPECT_GT(captions.checked, 4 * 80);
  ui.setIntVar(L"Language", 0);
  ui.reloadTexts(false);
}
