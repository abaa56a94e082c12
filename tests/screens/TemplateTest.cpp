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
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "screens/UIScreen.h"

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
