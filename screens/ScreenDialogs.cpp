// The game screen's list dialogs and the files behind them: the campaign, single-map and hot-seat
// choices (maps.txt, scripts\campaigns.txt and the campaign files), the hot-seat player set-up,
// and the save and load slots with their dates and turns.
//
// Every list dialog is a template with a UIList (id 50), an OK button (id 10) and a Cancel
// button (id 11). An OK callback that succeeds has already loaded or saved and ends the run with
// 10; one that fails tells the player and leaves the dialog open. The dialog exists only during
// its run.
#include <strings.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>

#include "engine/BinaryFile.h"
#include "engine/Format.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/UIDialog.h"
#include "engine/UIList.h"
#include "engine/UIMenu.h"
#include "engine/UIMessageBox.h"
#include "engine/UISelect.h"
#include "engine/XmlFile.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "screens/ScreenFiles.h"
#include "screens/UIScreen.h"

namespace {

constexpr int okId = 10;
constexpr int cancelId = 11;
constexpr int listId = 50;

void closeSubmenu() {
  if (mainMenu) mainMenu->closeSubmenu();
}

// Ends the innermost modal run as a button of that id would.
void endRun(int id) {
  sys->ui->modalResult = id;
  sys->endModal = 1;
}

// The list of the dialog that holds the button; null when it is not there or not a list.
UIList* listOf(UIWnd* button) {
  UIWnd* dialog = button ? button->parent : nullptr;
  UIWnd* w = dialog ? sys->ui->findChild(listId, dialog, true) : nullptr;
  return w && w->hasClass(L"UIList") ? static_cast<UIList*>(w) : nullptr;
}

// The selected row's value, or empty without a selection or value.
std::wstring selectedValue(UIWnd* button) {
  UIList* list = listOf(button);
  return list ? getListItemValue(list, list->selection) : std::wstring();
}

// The shared loop of the five list dialogs. `fill` fills the list of each build; `afterRun`
// follows every run, whatever its result. True when an OK callback succeeded.
template <class Fill, class AfterRun>
bool runListDialog(UIScreen* screen, const wchar_t* name, UICallback onOk, Fill fill, AfterRun afterRun) {
  for (;;) {
    UIWnd* dialog = sys->ui->createWindowByName(name, screen);
    if (!dialog) return false;
    UIWnd* ok = sys->ui->findChild(okId, dialog, true);
    UIWnd* found = sys->ui->findChild(listId, dialog, true);
    UIWnd* cancel = sys->ui->findChild(cancelId, dialog, true);
    if (!ok || !found || !found->hasClass(L"UIList") || !cancel) {
      // A broken template must not stay on the screen and swallow every press.
      sys->ui->destroyWindow(dialog);
      return false;
    }
    auto* list = static_cast<UIList*>(found);
    ok->setCallback(onOk);
    list->placeScrollButtons();
    fill(list);
    cancel->setCallback(UIDialog::onButton);
    dialog->flags |= WndVisible;
    const int result = sys->ui->doModal(dialog);
    afterRun();
    if (result == -1 || result == cancelId) return false;
    // While the program ends no turn is started.
    if (result == okId) return !sys->quit;
  }
}

// A loaded map takes the kind of the choice that loaded it, whatever its file recorded.
void setMapKind(int kind) {
  if (game.mission && game.mission->map) game.mission->map->kind = kind;
}

// The first top-level "campaign" element (any case) that has all the attributes asked for.
const TiXmlElement* campaignElement(const TiXmlDocument* doc, bool forStart) {
  for (const TiXmlNode* n = doc ? doc->FirstChild() : nullptr; n; n = n->NextSibling()) {
    const TiXmlElement* e = n->ToElement();
    if (!e || !e->Value() || strcasecmp(e->Value(), "campaign") != 0) continue;
    if (forStart ? e->Attribute("desc") && e->Attribute("firstmap") : e->Attribute("name") != nullptr) return e;
  }
  return nullptr;
}

// A load or save that failed leaves its dialog open; the player is told, with why when it is known.
void tellFailure(const wchar_t* key, const std::wstring& why = std::wstring()) {
  showMessageBox((why.empty() ? texts.get(key) : texts.get(key) + L" " + why).c_str(), MessageOk);
}

void hideControl(UIWnd* w) {
  if (w) w->flags &= ~WndVisible;
}

}  // namespace

// ---- The list files ----

void readMapList(UIList* list, int kindMask) {
  if (!list || !sys) return;
  for (const std::wstring& entry : readListFile(std::wstring(sys->folder) + L"maps.txt")) {
    // An entry is a path below the program folder: never absolute, never up and out of it.
    if (!isSafeRelativePath(entry)) continue;
    const std::wstring file = entry + L".bim";
    const std::wstring path = std::wstring(sys->folder) + file;
    if (path.size() >= GenericSys::pathUnits) continue;
    MissionHeader header;
    if (!Game::peekFileHeader(path, header) || !(header.kind & kindMask)) continue;
    list->addItemStr(formatString(L"%s", header.title.c_str()), file);
  }
}

std::vector<TiXmlDocument*> UIScreen::readCampaignList(UIList* list) {
  std::vector<TiXmlDocument*> documents;
  if (!list || !sys) return documents;
  for (const std::wstring& entry : readListFile(std::wstring(sys->folder) + L"scripts\\campaigns.txt")) {
    if (!isBareFileName(entry)) continue;
    const std::wstring path = std::wstring(sys->folder) + L"scripts\\campaigns\\" + entry + L".xml";
    if (path.size() >= GenericSys::pathUnits) continue;
    auto doc = std::make_unique<TiXmlDocument>();
    if (!loadXmlFile(path, doc.get())) continue;
    const TiXmlElement* campaign = campaignElement(doc.get(), false);
    const std::wstring title = campaign ? texts.get(narrowToWide(campaign->Attribute("name"))) : std::wstring();
    if (title.empty()) continue;
    list->addItem(title, reinterpret_cast<intptr_t>(doc.get()));
    documents.push_back(doc.release());
  }
  return documents;
}

// ---- Campaigns, single maps, hot-seat maps ----

bool UIScreen::showCampaigns() {
  closeSubmenu();
  closeActionButtons();
  std::vector<TiXmlDocument*> documents;
  const bool chosen = runListDialog(
      this, L"NewCampaignSelection", onCampaignChosen, [&](UIList* list) { documents = readCampaignList(list); },
      [&] {
        // The rows pointed into these; a rebuilt dialog reads the files again.
        for (TiXmlDocument* d : documents) delete d;
        documents.clear();
      });
  if (!chosen || !game.mission) return false;
  game.startTurn();
  return true;
}

void UIScreen::onCampaignChosen(int32_t, UIWnd* sender) {
  UIList* list = listOf(sender);
  if (!list || list->selection < 0 || list->selection >= list->itemCount()) return;
  const auto* doc = reinterpret_cast<const TiXmlDocument*>(list->items[static_cast<size_t>(list->selection)]->data);
  const TiXmlElement* campaign = campaignElement(doc, true);
  if (!campaign) return;
  const std::wstring firstMap = narrowToWide(campaign->Attribute("firstmap"));
  // A missing map keeps the dialog open; it must not reach the data check, which would end the
  // program for a shipped map that is not there.
  const std::wstring descKey = narrowToWide(campaign->Attribute("desc"));
  const int id = sender->id;
  if (!isBareFileName(firstMap) || !fileExists(L"maps\\" + firstMap) || !game.loadMap(L"maps\\" + firstMap)) {
    tellFailure(L"LoadFailed");
    return;
  }
  showMessageBox(texts.get(descKey).c_str(), MessageOk);
  endRun(id);
  setMapKind(MapCampaign);
}

bool UIScreen::showSingleMapSelection() {
  closeSubmenu();
  closeActionButtons();
  const bool chosen = runListDialog(
      this, L"SingleMapSelection", onMapChosen, [](UIList* list) { readMapList(list, MapSingle); }, [] {});
  if (!chosen || !game.mission) return false;
  game.startTurn();
  return true;
}

bool UIScreen::showHotseatMapSelection() {
  closeSubmenu();
  closeActionButtons();
  const bool chosen = runListDialog(
      this, L"HotseatMapSelection", onHotseatMapChosen, [](UIList* list) { readMapList(list, MapHotseat); }, [] {});
  return chosen && game.mission;
}

namespace {

void loadChosenMap(UIWnd* sender, int kind) {
  const std::wstring file = selectedValue(sender);
  if (file.empty()) return;
  const int id = sender->id;
  if (!game.loadMap(file)) {
    tellFailure(L"LoadFailed");
    return;
  }
  endRun(id);
  setMapKind(kind);
}

}  // namespace

void UIScreen::onMapChosen(int32_t, UIWnd* sender) { loadChosenMap(sender, MapSingle); }

void UIScreen::onHotseatMapChosen(int32_t, UIWnd* sender) { loadChosenMap(sender, MapHotseat); }

void UIScreen::showHotseatPlayers() {
  if (!game.mission) return;
  const int players = std::min<int>(game.mission->players.count(), MaxPlayers);
  // The choices become the players' only once they are accepted: a refused set-up leaves the
  // game as it was (seats all made computers would show a computer's turn under the dialog), and
  // the dialog shows the refused choices again to be mended.
  uint8_t types[MaxPlayers] = {}, teams[MaxPlayers] = {};
  for (int i = 0; i < players; ++i) {
    const Player* p = game.mission->getPlayer(i);
    types[i] = p->type;
    teams[i] = p->team;
  }
  for (;;) {
    closeSubmenu();
    UIWnd* dialog = sys->ui->createWindowByName(L"HotseatSelectPlayer", this);
    if (!dialog) return;
    for (int i = 0; i < MaxPlayers; ++i) {
      UIWnd* name = sys->ui->findChild(10 + i, dialog, true);
      UIWnd* type = sys->ui->findChild(20 + i, dialog, true);
      UIWnd* team = sys->ui->findChild(30 + i, dialog, true);
      if (!name || !type || !team || !type->hasClass(L"UISelect") || !team->hasClass(L"UISelect") ||
          !dialog->hasClass(L"UIDialog")) {
        sys->ui->destroyWindow(dialog);
        return;
      }
      if (i < players) {
        name->setText(game.mission->getPlayer(i)->name);
        static_cast<UISelect*>(type)->setValue(types[i] - 1);
        static_cast<UISelect*>(team)->setValue(teams[i]);
      } else {
        hideControl(name);
        hideControl(type);
        hideControl(team);
      }
    }
    // Quitting while the set-up is open ends it without a game start.
    if (static_cast<UIDialog*>(dialog)->showModal() == -1 || !game.mission) return;

    bool human = false, twoTeams = false;
    for (int i = 0; i < players; ++i) {
      types[i] = static_cast<uint8_t>(sys->ui->getIntVar(L"HotseatPlayer" + std::to_wstring(i), 0, 1) + 1);
      teams[i] = static_cast<uint8_t>(sys->ui->getIntVar(L"HotseatTeam" + std::to_wstring(i)) & 0xFF);
      human = human || types[i] == PlayerHuman;
      twoTeams = twoTeams || teams[i] != teams[0];
    }
    if (!human) {
      if (showMessageBox(texts.get(L"MustBeHuman").c_str(), MessageOk) == -1) return;
      continue;
    }
    // A map of one player can have no second team; asking for one would never end.
    if (!twoTeams && players >= 2) {
      if (showMessageBox(texts.get(L"MustBeDifTeams").c_str(), MessageOk) == -1) return;
      continue;
    }
    break;
  }
  for (int i = 0; i < players; ++i) {
    Player* p = game.mission->getPlayer(i);
    p->type = types[i];
    p->team = teams[i];
  }
  game.startTurn();
}

// ---- Saves ----

bool fileTimeText(const std::wstring& path, std::wstring& text) {
  text.clear();
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  FILETIME written{}, local{};
  SYSTEMTIME t{};
  wchar_t date[128] = L"", time[128] = L"";
  if (GetFileTime(f, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
      FileTimeToSystemTime(&local, &t)) {
    GetDateFormatW(LOCALE_USER_DEFAULT, 0, &t, L"MMM d", date, 128);
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &t, nullptr, time, 128);
  }
  CloseHandle(f);
  text = formatString(L"%s / %s", date, time);
  return true;
}

std::wstring getListItemValue(const UIList* list, int index) {
  if (!list || index < 0 || index >= list->itemCount()) return std::wstring();
  const auto* item = dynamic_cast<const sListItemStr*>(list->items[static_cast<size_t>(index)].get());
  return item ? item->value() : std::wstring();
}

namespace {

// The rows of savegames\<pattern>; with `emptyTakesName`, an unreadable file keeps its name as
// its value, so a save can go into it.
void fillSlots(UIList* list, const wchar_t* pattern, bool emptyTakesName) {
  if (!list || !sys) return;
  const std::wstring folder = std::wstring(sys->folder) + L"savegames\\";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::wstring name = found.cFileName;
    MissionHeader header;
    std::wstring when;
    if (Game::peekFileHeader(folder + name, header)) {
      fileTimeText(folder + name, when);
      list->addItemStr(formatString(L"%s  (%s)  Turn: %d", header.title.c_str(), when.c_str(), header.turn), name);
    } else if (emptyTakesName) {
      list->addItemStr(L"<empty>", name);
    } else {
      list->addItem(L"<empty>", 0);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

void UIScreen::fillLoadList(UIList* list, bool automatic) {
  fillSlots(list, automatic ? L"auto*.sav" : L"save*.sav", false);
}

void UIScreen::fillSaveList(UIList* list) { fillSlots(list, L"save*.sav", true); }

bool UIScreen::showLoadGame() {
  closeSubmenu();
  closeActionButtons();
  const bool chosen = runListDialog(
      this, L"LoadGameMenu", onLoadChosen,
      [this](UIList* list) {
        fillLoadList(list, false);
        fillLoadList(list, true);
      },
      [] {});
  if (!chosen || !game.mission) return false;
  game.startTurn();
  return true;
}

bool UIScreen::showSaveGame() {
  closeSubmenu();
  closeActionButtons();
  // No slot to offer (no save folder could be made): the player is told why, not shown an empty list.
  if (!game.saveFolderTrouble.empty()) {
    tellFailure(L"SaveFailed", game.saveFolderTrouble);
    return false;
  }
  const bool chosen =
      runListDialog(this, L"SaveGameMenu", onSaveChosen, [this](UIList* list) { fillSaveList(list); }, [] {});
  if (!chosen || !game.mission) return false;
  showMessageBox(texts.get(L"GameSaved").c_str(), MessageOk);
  return true;
}

void UIScreen::onLoadChosen(int32_t, UIWnd* sender) {
  const std::wstring file = selectedValue(sender);
  if (file.empty()) return;  // an "<empty>" row
  const int id = sender->id;
  if (game.loadSavedGame(file))
    endRun(id);
  else
    tellFailure(L"LoadFailed");
}

void UIScreen::onSaveChosen(int32_t, UIWnd* sender) {
  const std::wstring file = selectedValue(sender);
  if (file.empty()) return;
  const int id = sender->id;
  if (game.saveGame(file))
    endRun(id);
  else
    tellFailure(L"SaveFailed", game.writeFailure);
}
