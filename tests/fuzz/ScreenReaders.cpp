// The screens' readers: the battle landscapes, and maps.txt and the campaign files each through
// the dialog that lists them, to the map the player's choice starts.
#include <tinyxml.h>

#include <filesystem>
#include <vector>

#include "Fuzz.h"
#include "engine/CheckFile.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/UIList.h"
#include "engine/UIWnd.h"
#include "engine/XmlFile.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "screens/BattleLands.h"
#include "screens/ScreenHooks.h"
#include "screens/UIScreen.h"

namespace fuzz {
namespace {

// ---- Battle landscapes ----
void setUpLandscape() { std::filesystem::create_directories(programFolder() + "lands"); }

void runLandscape(const uint8_t* data, size_t size) {
  writeProgramFile("lands/fuzz.land", data, size);
  freeBattleLands();
  if (!loadLand(L"fuzz")) return;
  const BattleLand& land = battleLands.at(L"fuzz");
  if (land.width < 1 || land.height < 1 || land.cells.size() != static_cast<size_t>(land.width) * land.height)
    fail("landscape", "a landscape whose cells do not fill its size");
  for (const MapCell& c : land.cells)
    if (c.terrain >= TerrainCount) fail("landscape", "a cell of unknown terrain");
}

// ---- maps.txt and the campaign files ----
// The game screen and the UI as the game builds them, over the shipped interface script, texts,
// types and maps.
GenericUI* screenUi = nullptr;
UIScreen* screen = nullptr;

void setUpDialogs() {
  if (!app().attachRenderer(new Renderer(true))) fail("fuzzer", "the shipped fonts do not load");
  if (!loadCheckFile()) fail("fuzzer", "no checkfile.bin in the data folder");
  screenUi = new GenericUI;
  installScreenHooks(*screenUi);
  app().setUI(screenUi);
  app().loadingScreen = 0;
  if (!loadXmlFile(programPath("scripts/ui.xml"), &screenUi->uiScript)) fail("fuzzer", "no ui.xml");
  texts.loadLanguage(LangEnglish);
  screenUi->root = screenUi->modalWnd = screen = static_cast<UIScreen*>(newUIScreen());
}

// A list dialog of the shipped script, with its list and Ok button.
struct ListDialog {
  explicit ListDialog(const wchar_t* name) {
    dialog = screenUi->createWindowByName(name, screen);
    for (UIWnd* c = dialog ? dialog->firstChild : nullptr; c; c = c->next) {
      if (!list && c->hasClass(L"UIList")) list = static_cast<UIList*>(c);
      if (!ok && c->hasClass(L"UIButton")) ok = c;
    }
    if (!list || !ok) fail("fuzzer", "the shipped list dialog has no list or button");
  }
  ~ListDialog() {
    screenUi->destroyWindow(dialog);
    focusedWnd = nullptr;
  }
  // Chooses the first rows in turn, as the player would; no game is left behind.
  void chooseRows(void (*onOk)(int32_t, UIWnd*)) {
    for (int row = 0; row < list->itemCount() && row < 2; ++row) {
      list->selection = row;
      onOk(0, ok);
      app().endModal = 0;
      game.forgetMissionState();
      delete game.mission;
      game.mission = nullptr;
    }
  }
  UIWnd* dialog = nullptr;
  UIList* list = nullptr;
  UIWnd* ok = nullptr;
};

void runMaps(const uint8_t* data, size_t size) {
  writeProgramFile("maps.txt", data, size);
  ListDialog d(L"SingleMapSelection");
  readMapList(d.list, MapCampaign | MapSingle | MapHotseat);
  d.chooseRows(UIScreen::onMapChosen);
}

// scripts\campaigns.txt names one campaign file, scripts\campaigns\fuzz.xml.
void setUpCampaign() {
  setUpDialogs();
  const char list[] = "fuzz\n";
  writeProgramFile("scripts/campaigns.txt", reinterpret_cast<const uint8_t*>(list), sizeof list - 1);
}

void runCampaign(const uint8_t* data, size_t size) {
  writeProgramFile("scripts/campaigns/fuzz.xml", data, size);
  ListDialog d(L"NewCampaignSelection");
  std::vector<TiXmlDocument*> documents = screen->readCampaignList(d.list);
  d.chooseRows(UIScreen::onCampaignChosen);
  for (TiXmlDocument* doc : documents) delete doc;
}

}  // namespace

const Reader screenReaders[] = {
    {"landscape", setUpLandscape, runLandscape},
    {"maps", setUpDialogs, runMaps},
    {"campaign", setUpCampaign, runCampaign},
    {nullptr, nullptr, nullptr},
};

}  // namespace fuzz
