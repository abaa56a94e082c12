/*
 * Builds the test stage. A temporary folder links in the shipped data, a main window gets the
 * frame-buffer renderer, and the UI manager is loaded with the screen hooks. The stage then lets
 * tests draw frames, read and count pixels, write PNGs, schedule taps and keys on the virtual
 * clock, and find a command's menu path. The folder member is built before the others because the
 * constructor reaches it through dir. The destructor tears down the mission, UI, types and
 * renderer in that order.
 */
#include "ScreenStage.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <filesystem>

#include "engine/CheckFile.h"
#include "engine/GenericSys.h"
#include "game/Game.h"
#include "game/Mission.h"
#include "game/UnitType.h"
#include "screens/BattleLands.h"
#include "screens/ScreenHooks.h"
#include "standin.h"
#include "support/HeadlessScreen.h"
#include "support/Images.h"

namespace fs = std::filesystem;

namespace {

fs::path shippedData() { return TVN_DATA_DIR; }

// Matches the name attribute regardless of case, returning the first match or null when none has
// it.
const TiXmlElement* templateNamed(const TiXmlDocument& script, const char* name) {
  for (const TiXmlElement* t = script.FirstChildElement(); t; t = t->NextSiblingElement())
    if (t->Attribute("name") && strcasecmp(t->Attribute("name"), name) == 0) return t;
  return nullptr;
}

// Depth-first search that pushes each child's id (or -1 when it has none) and recurses into the
// popup its strparam names. It pops the id again on a dead end, so on success path runs from the
// bar's item down to the command.
bool findMenuPath(const TiXmlDocument& script, const TiXmlElement* menu, int command, std::vector<int>& path) {
  for (const TiXmlElement* c = menu->FirstChildElement(); c; c = c->NextSiblingElement()) {
    int id = -1;
    c->Attribute("id", &id);
    path.push_back(id);
    if (id == command) return true;
    const char* sub = c->Attribute("strparam");
    const TiXmlElement* popup = sub ? templateNamed(script, sub) : nullptr;
    if (popup && findMenuPath(script, popup, command, path)) return true;
    path.pop_back();
  }
  return false;
}

}  // namespace

// For a command in the popup of a bar item with id 3, the result is {3, command}.
std::vector<int> ScreenStage::menuPath(int command) const {
  std::vector<int> path;
  const TiXmlElement* bar = templateNamed(ui.uiScript, "MainMenuBar");
  if (bar && findMenuPath(ui.uiScript, bar, command, path)) return path;
  return {};
}

ScreenStage::ShippedFolder::ShippedFolder() {
  standin::setDisplayGeometry({});
  dir.enter();  // the log file lands in the test's folder
  // Entries are linked, not copied, so a test must call ownFolder before writing into one.
  for (const auto& entry : fs::directory_iterator(shippedData()))
    fs::create_symlink(entry.path(), fs::path(dir.path()) / entry.path().filename());
  standin::setModulePath(dir.folder() + L"tvn-wm5sp");
  standin::setStringResource(1, L"Tarvenn Screens");
  standin::setStringResource(2, L"TVNSCREENS");
}

// dir binds to folder.dir, which is already built because folder is declared first.
ScreenStage::ScreenStage(bool loadNow) : dir(folder.dir), ownUI_(new GenericUI), ui(*ownUI_) {
  s.loadWindowStrings(1, 2);
  EXPECT_TRUE(s.createMainWindow(SW_SHOW, nullptr));
  auto* r = new RenderPPC;
  if (s.attachRenderer(r)) renderer = r;
  EXPECT_NE(renderer, nullptr);
  s.setUI(&ui);
  if (loadNow) {
    EXPECT_TRUE(load());
  }
}

ScreenStage::~ScreenStage() {
  // The game's pointers are cleared after the delete so no later use sees a freed mission or
  // selection.
  delete game.mission;
  game.mission = nullptr;
  game.selected = nullptr;
  ownUI_.reset();
  focusedWnd = nullptr;
  s.setUI(nullptr);
  unitTypes.deleteAll();
  buildingTypes.deleteAll();
  delete s.renderer;
  s.renderer = nullptr;
  freeCheckFile();
}

bool ScreenStage::load() {
  ui.loadConfig();
  ui.setIntVar(L"Logging", 1);  // the log of a failing test tells why
  installScreenHooks(ui);
  installBattleLandHooks(ui);
  standin::captureDebugOutput(true);
  const bool loaded = ui.loadUI();
  // Every captured debug line becomes a test failure, so the failing load explains itself.
  if (!loaded)
    for (const std::wstring& line : standin::debugOutput()) ADD_FAILURE() << standin::toUtf8(line);
  standin::captureDebugOutput(false);
  s.loadingScreen = 0;  // as the game's start leaves it
  return loaded;
}

void ScreenStage::ownFolder(const std::string& name) {
  const fs::path p = fs::path(dir.path()) / name;
  const fs::path shipped = shippedData() / name;
  // Removing a link deletes only the link, not the shipped data it points to.
  fs::remove(p);
  // Copies, not links: the test writes into them.
  fs::copy(shipped, p, fs::copy_options::recursive);
}

void ScreenStage::frame() { s.drawFrame(); }

void ScreenStage::save(const std::string& name) const {
  writePng(std::string(TVN_OUTPUT_DIR) + "/" + name + ".png", renderer->width, renderer->height, frameImage(*renderer));
}

// The renderer's xStep and yStep strides map screen coordinates into its buffer.
uint16_t ScreenStage::pixel(int x, int y) const { return renderer->origin[x * renderer->xStep + y * renderer->yStep]; }

int ScreenStage::count(Color c, int left, int top, int right, int bottom) const {
  // The colour is converted once to the renderer's native value and compared exactly per pixel.
  const uint16_t want = native(c);
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += pixel(x, y) == want;
  return n;
}

void ScreenStage::tap(uint32_t at, int x, int y) {
  const uint32_t now = standin::clockNow();
  // The release follows the press by 20 ms, both counted from the virtual clock's present.
  schedulePen(s, now + at, WM_LBUTTONDOWN, x, y);
  schedulePen(s, now + at + 20, WM_LBUTTONUP, x, y);
}

void ScreenStage::key(uint32_t at, int k) {
  const uint32_t now = standin::clockNow();
  scheduleKey(s, now + at, WM_KEYDOWN, k);
  scheduleKey(s, now + at + 20, WM_KEYUP, k);
}
