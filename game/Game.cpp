// The game object: the first start, loading and saving, restarting and ending a game, and the one
// way a unit leaves the game.
#include "game/Game.h"

#include <algorithm>

#include "engine/BinaryFile.h"
#include "engine/CheckFile.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Log.h"
#include "engine/SoundManager.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "game/GameEvent.h"
#include "game/GameView.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "standin.h"
#include "windows.h"

Game game;

namespace {
// Read ahead at every start, so that the first map opens without waiting for its scripts.
const wchar_t* const preloadedUnitTypes[] = {
    L"alpha",  L"anvil",   L"badger",  L"bastion", L"bison",     L"boulder", L"bramble",     L"cinder",  L"condor",
    L"cormorant", L"delta", L"drake", L"dune runner", L"ember",  L"ferret",  L"flint",       L"gannet",  L"glacier",
    L"heron",  L"ironclad", L"lantern", L"marlin", L"mole",      L"narwhal", L"otter",       L"pelican", L"quarry",
    L"rook",   L"sky eye", L"squall",  L"tern",    L"thistle",   L"torrent", L"vane",        L"warden"};

std::wstring programFolder() { return sys ? std::wstring(sys->folder) : std::wstring(); }

bool fileExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// An empty file where there is none; an existing one, a saved game perhaps, is never emptied.
// False, with what failed and why in `trouble`, when none can be made.
bool createIfMissing(const std::wstring& path, std::wstring* trouble) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) return CloseHandle(h), true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) return true;
  *trouble = standin::fileError(path);
  return false;
}

// The save folder, the five slots, and on the first start the two automatic saves. Nothing is
// made through a "savegames" that is no real folder of the program folder (a link would lead the
// files elsewhere); the saves into it fail as well.
// Why no slot can be had is kept in `trouble` (empty when they are there) and logged.
void prepareSaveFiles(bool firstStart, std::wstring* trouble) {
  trouble->clear();
  const std::wstring folder = programFolder() + L"savegames";
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    *trouble = standin::fileError(folder);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    if (trouble->empty() || attributes != INVALID_FILE_ATTRIBUTES)
      *trouble = shownPath(folder) + L": no folder of the program folder";
    writeLog(L"No save folder: %s\n", trouble->c_str());
    return;
  }
  trouble->clear();
  bool made = true;
  for (int n = 0; n < 5; ++n) made = createIfMissing(folder + formatString(L"\\save%d.sav", n), trouble) && made;
  if (firstStart) {
    made = createIfMissing(folder + L"\\auto0.sav", trouble) && made;
    made = createIfMissing(folder + L"\\auto1.sav", trouble) && made;
  }
  if (!made) writeLog(L"The save slots cannot be made: %s\n", trouble->c_str());
}

// The language of the system, by its English name, as a Language setting.
int systemLanguage() {
  wchar_t name[128] = {0};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, name, 128) <= 0) return LangEnglish;
  const std::wstring n = name;
  if (n == L"Russian") return LangRussian;
  if (n == L"German") return LangGerman;
  if (n == L"Spanish") return LangSpanish;
  return LangEnglish;
}

// After a change of language the unit types and their weapons take the new language's texts too;
// installed once ahead of whatever the screens do after a reload.
struct RetextUnitTypes {
  std::function<void()> then;
  void operator()() const {
    reloadUnitTypeTexts();
    if (then) then();
  }
};

void retextUnitTypesOnReload(GenericUI& ui) {
  if (ui.hooks.textsReloaded.target<RetextUnitTypes>()) return;
  ui.hooks.textsReloaded = RetextUnitTypes{ui.hooks.textsReloaded};
}

bool startsWithIgnoringCase(const std::wstring& text, const std::wstring& start) {
  return text.size() >= start.size() && sameNameIgnoringCase(text.substr(0, start.size()), start);
}

// A name relative to the program folder that stays inside it.
bool isInsideName(const std::wstring& name) {
  if (name.empty() || name[0] == L'\\' || name[0] == L'/') return false;
  size_t start = 0;
  for (;;) {
    size_t end = name.find_first_of(L"\\/", start);
    if (!isBareFileName(name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start))) return false;
    if (end == std::wstring::npos) return true;
    start = end + 1;
  }
}

// The bare name of the file a map records: "maps\<name>" or "<name>"; empty for anything else.
std::wstring recordedMapName(const std::wstring& fileName) {
  std::wstring name = startsWithIgnoringCase(fileName, L"maps\\") ? fileName.substr(5) : fileName;
  return isBareFileName(name) ? name : std::wstring();
}
}  // namespace

bool isBareFileName(const std::wstring& name) {
  if (name.empty() || name == L"." || name.find(L"..") != std::wstring::npos) return false;
  for (wchar_t c : name)
    if (c < 0x20 || c == L'\\' || c == L'/' || c == L':') return false;
  return true;
}

Game::~Game() {
  forgetMissionState();
  delete mission;
  mission = nullptr;
  veterans.deleteAll();
}

void writeGameTrailer(BinaryFile& file, const GameTrailer& trailer) {
  file.writeU32(trailer.flags);
  file.writeU16(trailer.campaignTurns);
}

GameTrailer readGameTrailer(BinaryFile& file) {
  GameTrailer t;
  t.flags = file.readU32();
  t.campaignTurns = static_cast<uint16_t>(file.readU16());
  return t;
}

int Game::showMessage(const std::wstring& text, int kind) { return screen ? screen->messageBox(text, kind) : 1; }

void Game::init() {
  GenericUI* ui = sys ? sys->ui : nullptr;
  const bool firstStart = ui && ui->getIntVar(L"WasStarted") == 0;
  prepareSaveFiles(firstStart, &saveFolderTrouble);
  if (screen) screen->createPanels();
  playMusic();
  // A new unit announced by an event opens the guide, unless the screens have a way of their own.
  if (!openUnitGuideAtCursor) openUnitGuideAtCursor = [] { game.showUnitGuide(); };
  if (ui) retextUnitTypesOnReload(*ui);

  if (firstStart) {
    ui->setIntVar(L"Language", systemLanguage());
    ui->reloadTexts(false);
    ui->setIntVar(L"WasStarted", 1);
    ui->saveConfig();
    selectCodePage();
  }

  if (sys) {
    sys->loadingScreen = 1;
    sys->loadingText.clear();
  }
  for (const wchar_t* name : preloadedUnitTypes) getUnitType(name);
  if (sys) {
    sys->loadingScreen = 0;
    sys->loadingText.clear();
  }

  if (firstStart && screen) {
    screen->showOptions();
    if (showMessage(texts.get(L"FirstStart"), 1) == 1) screen->showTutorials();
  }
  campaignTurns = 0;
}

bool Game::loadFromFile(const std::wstring& path) {
  if (sys) {
    sys->loadingScreen = 1;
    sys->loadingText.clear();
  }
  if (screen) screen->drawFrame();
  GameTrailer trailer;
  // The running game stays until the new one has loaded.
  Mission* loaded = Mission::loadFile(path.c_str(), &trailer);
  if (sys) {
    sys->loadingScreen = 0;
    sys->loadingText.clear();
  }
  if (!loaded) return false;
  forgetMissionState();
  if (screen) screen->showUnitInfo(nullptr);
  delete mission;
  mission = loaded;
  flags = trailer.flags;
  campaignTurns = turnsAtMapStart = trailer.campaignTurns;
  turnRunning = 0;
  return true;
}

bool Game::loadMap(const std::wstring& name) {
  writeLog(L"Loading map %s... \n", shownPath(name).c_str());
  if (!isInsideName(name)) {
    writeLog(L"Refused map name %s\n", shownPath(name).c_str());
    return false;
  }
  if (startsWithIgnoringCase(name, L"maps")) checkDataFile(name.c_str());
  const std::wstring path = programFolder() + name;
  if (!fileExists(path)) {
    writeLog(L"Cannot open map files: %s\n", standin::fileError(path).c_str());
    return false;
  }
  bool loaded = loadFromFile(path);
  // The hints need the tutorial's map under them.
  if (loaded && sameNameIgnoringCase(name, L"maps\\tutorial0.bim") && sys && sys->ui) sys->ui->startTutorialHelp();
  writeLog(loaded ? L"Loaded OK\n" : L"Load error\n");
  return loaded;
}

bool Game::loadSavedGame(const std::wstring& name) {
  writeLog(L"Loading saved game...\n");
  if (!isBareFileName(name)) return false;
  const std::wstring path = programFolder() + L"savegames\\" + name;
  if (!fileExists(path)) return false;
  bool loaded = loadFromFile(path);
  if (loaded)
    writeLog(L"Loaded OK - %s\n", mission->map->title.c_str());
  else
    writeLog(L"Load error\n");
  return loaded;
}

bool Game::saveGame(const std::wstring& name, bool insideTurn) {
  if (!isBareFileName(name)) {
    writeLog(L"Refused save name %s\n", name.c_str());
    return false;
  }
  if (saveToFile(programFolder() + L"savegames\\" + name, insideTurn)) return true;
  // Without the save folder the file is merely not found: why there is none is what is told.
  const DWORD error = GetLastError();
  if (!saveFolderTrouble.empty() && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
    writeFailure = saveFolderTrouble;
  return false;
}

bool Game::saveToFile(const std::wstring& path, bool insideTurn) {
  if (!mission) return false;
  GameTrailer trailer;
  trailer.flags = insideTurn ? flags | GameSavedInTurn : flags & ~GameSavedInTurn;
  trailer.campaignTurns = static_cast<uint16_t>(std::clamp(campaignTurns, 0, 0xFFFF));  // as the turn
  // Through a temporary file: a save that fails leaves the old one as it was.
  if (!mission->saveFile(path.c_str(), &trailer, &writeFailure)) return false;
  writeFailure.clear();
  flags &= ~GameSavedInTurn;
  return true;
}

bool Game::autoSave() {
  const std::wstring folder = programFolder() + L"savegames\\";
  const std::wstring older = folder + L"auto1.sav";
  // The one before is kept as auto0.sav; none to keep at the first.
  if (!CopyFileW(older.c_str(), (folder + L"auto0.sav").c_str(), FALSE) && GetLastError() != ERROR_FILE_NOT_FOUND)
    writeLog(L"The automatic save before could not be kept: %s\n", standin::fileError(folder + L"auto0.sav").c_str());
  return saveGame(L"auto1.sav");
}

bool Game::peekFileHeader(const std::wstring& path, MissionHeader& header) {
  BinaryFile file;
  if (!file.open(path.c_str())) return false;
  bool ok = Mission::readHeader(file, header);
  file.close();
  return ok;
}

bool Game::restartMap() {
  writeLog(L"Restart map\n");
  if (!mission || !mission->map) return false;
  const std::wstring name = recordedMapName(mission->map->fileName);
  if (name.empty()) {
    writeLog(L"Refused map file name %s\n", mission->map->fileName.c_str());
    return false;
  }
  const int kind = mission->map->kind;
  const bool savedOpens = fileExists(programFolder() + L"savegames\\" + name);
  const bool mapOpens = fileExists(programFolder() + L"maps\\" + name);
  // Nothing to go back to: the game goes on.
  if (!savedOpens && !mapOpens) return false;
  terminate();
  if (!(savedOpens && loadSavedGame(name)) && !loadMap(L"maps\\" + name)) return false;
  campaignTurns = turnsAtMapStart;
  mission->map->kind = kind;
  startTurn();
  return true;
}

void Game::terminate() {
  forgetMissionState();
  if (screen) screen->showUnitInfo(nullptr);
  delete mission;
  mission = nullptr;
  // What the first start did, but for the panels, which stay.
  prepareSaveFiles(false, &saveFolderTrouble);
  playMusic();
  campaignTurns = 0;
  if (sys && sys->ui) sys->ui->stopTutorialHelp();
  writeLog(L"Terminate game\n");
}

void Game::playMusic() {
  if (soundManager) soundManager->playMusic(L"dreamery", true);
}

void Game::showUnitGuide() {
  if (screen) screen->showUnitGuide();
}

void Game::quit() { PostQuitMessage(0); }

bool Game::closing() const { return sys && sys->closing(); }

void Game::centreView(CellPos cell) {
  if (screen) {
    int x = std::max(0, cell.x - screen->screenWidth() / 32);
    int y = std::max(0, cell.y - screen->screenHeight() / 56);
    screen->setView(CellPos(x, y));
  }
  cursor = cell;
}

void Game::destroyUnit(Unit* unit) {
  if (!unit) return;
  // The cargo first, each the same way: nothing may stay behind in the unit list marked inside a
  // carrier that is gone, seeing for its owner and keeping him in the game.
  if (Transport* carrier = asTransport(unit))
    while (Unit* cargo = carrier->getUnit(0)) destroyUnit(cargo);
  if (unitDestroyed) unitDestroyed(unit);
  if (selected == unit) {
    selected = nullptr;
    moveAnimation = 0;
    if (mission) {
      mission->releaseRanges();
      if (Player* p = mission->current()) p->orderMode = 0;
    }
  }
  if (mission) {
    mission->forgetSupplier(unit);
    Map* map = mission->map;
    if (!unit->container && map && map->objectAt(unit->cell) == unit) map->placeUnit(nullptr, unit->cell);
  }
  if (unit->container) unit->container->remove(unit);
  if (mission)
    mission->removeUnit(unit);
  else
    unit->unlink();
  delete unit;
}

void Game::forgetMissionState() {
  selected = nullptr;
  moveAnimation = 0;
  explosion = 0;
  explosionFrame = 0;
  pixelX = 0;
  pixelY = 0;
  cursorShown = 0;
  turnRunning = 0;
  computerProgressTotal = 0;
  computerProgressDone = 0;
}
