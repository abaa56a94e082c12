/*
 * Drives the game only through posted pen and key input on the virtual clock. A message of its own
 * comes back every 40 ms, and each step first waits until all input posted so far has arrived. It
 * then handles the modal window in a fixed order: hints, message boxes, the weapon choice, battles
 * and queued menu paths. The bare map in a human turn goes to onMap, and every other window to
 * onDialog. wayField and nearestStop give plays a move target: a terrain-cost field spread out
 * from the goals, then the stop with the lowest field value.
 */
#include "ScriptedPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <queue>

#include "../screens/ScreenStage.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/UIList.h"
#include "engine/UIMenu.h"
#include "engine/UIMessageBox.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/Soundness.h"
#include "game/TutorialHints.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "screens/UIScreen.h"
#include "standin.h"

namespace {

// The player's own message, and how often it comes.
constexpr UINT kStep = WM_USER + 91;
constexpr uint32_t kStepEvery = 40;
// A press lasts this long; the next input follows after a pause.
constexpr uint32_t kPress = 20;
// A tap posted at time t presses at t, lifts at t + 20, and keeps the next input from starting
// before t + 50.
constexpr uint32_t kPause = 30;

std::string narrow(const std::wstring& s) { return standin::toUtf8(s); }

}  // namespace

ScriptedPlayer::ScriptedPlayer(ScreenStage& stage) : stage_(stage) {
  // Only the step message is claimed; returning false leaves every other message to the stage. The
  // handler replaces any earlier one on the stage.
  stage_.s.onMessage = [this](UINT message, WPARAM, LPARAM) {
    if (message != kStep) return false;
    step();
    return true;
  };
}

// Clears the handler so the stage never calls into a destroyed player.
ScriptedPlayer::~ScriptedPlayer() { stage_.s.onMessage = nullptr; }

void ScriptedPlayer::start() {
  startedAt_ = standin::clockNow();
  // Resets stopped_, so a player can be started again after stop().
  stopped_ = false;
  again(kStepEvery);
}

void ScriptedPlayer::stop() {
  // The quit message is posted only once, however often a failure path calls stop().
  if (stopped_) return;
  stopped_ = true;
  PostQuitMessage(0);
}

void ScriptedPlayer::note(const std::string& line) {
  // Keeps the last 80 notes, the oldest dropped first, each stamped with the virtual clock.
  constexpr size_t kKept = 80;
  if (notes_.size() == kKept) notes_.erase(notes_.begin());
  notes_.push_back(std::to_string(standin::clockNow()) + " " + line);
}

std::string ScriptedPlayer::lastNotes() const {
  std::string all = "the player's last steps:\n";
  for (const std::string& n : notes_) all += "  " + n + "\n";
  return all;
}

void ScriptedPlayer::again(uint32_t after) {
  // Once stopped, nothing is scheduled, so the chain of steps ends.
  if (!stopped_) standin::scheduleMessage(standin::clockNow() + after, stage_.s.window, kStep, 0, 0);
}

uint32_t ScriptedPlayer::posted(uint32_t at) {
  // Returns its argument unchanged so calls can wrap each scheduled time, while inputUntil_ keeps
  // the latest.
  inputUntil_ = std::max(inputUntil_, at);
  return at;
}

// ---- Input ----

void ScriptedPlayer::tap(int x, int y) {
  // Inputs queue behind each other. With now at 1000 and inputUntil_ at 1040, the press is at
  // 1045, the lift at 1065, and inputUntil_ becomes 1095.
  const uint32_t at = std::max(standin::clockNow(), inputUntil_) + 5;
  note("tap " + std::to_string(x) + "," + std::to_string(y));
  schedulePen(stage_.s, posted(at), WM_LBUTTONDOWN, x, y);
  schedulePen(stage_.s, posted(at + kPress), WM_LBUTTONUP, x, y);
  posted(at + kPress + kPause);
}

void ScriptedPlayer::tapWidget(const UIWnd* w) {
  const Rect r = w->getScreenRect();
  tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void ScriptedPlayer::tapChild(UIWnd* window, int id) {
  // The window's own controls before those of its parts (a list's arrows have ids of their own).
  UIWnd* w = stage_.ui.findChild(id, window, false);
  if (!w) w = stage_.ui.findChild(id, window, true);
  if (!w) {
    ADD_FAILURE() << "no control " << id << " in " << narrow(window->className) << " " << narrow(window->textKey);
    stop();
    return;
  }
  tapWidget(w);
}

void ScriptedPlayer::tapCell(CellPos c) {
  EXPECT_TRUE(cellOnScreen(c)) << "cell " << c.x << "," << c.y << " is off the screen";
  note("cell " + std::to_string(c.x) + "," + std::to_string(c.y));
  // Aims 8 right and 12 down of the cell's pixel origin, inside the 24-pixel box that cellOnScreen
  // requires.
  tap(screen().cellPixelX(c) + 8, screen().cellPixelY(c) + 12);
}

void ScriptedPlayer::tapListRow(UIWnd* w, int row) {
  auto* list = w && (w->hasClass(L"UIList") || w->hasClass(L"UIIconList")) ? static_cast<UIListBase*>(w) : nullptr;
  // The row must lie within topRow to topRow + rows() - 1, since rows outside the view have no
  // pixels to tap.
  if (!list || row < list->topRow || row >= list->topRow + list->rows()) {
    ADD_FAILURE() << "no row " << row << " in view";
    stop();
    return;
  }
  const Rect r = list->getScreenRect();
  // Rows lie below a 16-pixel margin.
  tap((r.left + r.right) / 2, r.top + 16 + (row - list->topRow) * list->rowHeight + list->rowHeight / 2);
}

void ScriptedPlayer::drag(int fromX, int fromY, int toX, int toY) {
  uint32_t at = std::max(standin::clockNow(), inputUntil_) + 5;
  note("drag " + std::to_string(fromX) + "," + std::to_string(fromY) + " to " + std::to_string(toX) + "," +
       std::to_string(toY));
  schedulePen(stage_.s, posted(at), WM_LBUTTONDOWN, fromX, fromY);
  // Eight moves, 15 ms apart, step along the line with integer division. Dragging x from 180 to
  // 120, the first move lands on 180 - 60/8 = 173.
  constexpr int kMoves = 8;
  for (int i = 1; i <= kMoves; ++i)
    schedulePen(stage_.s, posted(at + 15 * i), WM_MOUSEMOVE, fromX + (toX - fromX) * i / kMoves,
                fromY + (toY - fromY) * i / kMoves);
  schedulePen(stage_.s, posted(at + 15 * kMoves + kPress), WM_LBUTTONUP, toX, toY);
  posted(at + 15 * kMoves + kPress + kPause);
}

void ScriptedPlayer::key(int k) {
  const uint32_t at = std::max(standin::clockNow(), inputUntil_) + 5;
  note("key " + std::to_string(k));
  scheduleKey(stage_.s, posted(at), WM_KEYDOWN, k);
  scheduleKey(stage_.s, posted(at + kPress), WM_KEYUP, k);
  posted(at + kPress + kPause);
}

void ScriptedPlayer::chooseMenu(int command) {
  // Nothing is tapped here: the path is queued, and step() taps one item of it per step.
  std::vector<int> path = stage_.menuPath(command);
  if (path.empty()) {
    ADD_FAILURE() << "no menu item " << command;
    stop();
    return;
  }
  note("menu " + std::to_string(command));
  menuPaths_.push_back(path);
}

// ---- What the player sees ----

UIScreen& ScriptedPlayer::screen() const { return *gameScreen(); }

int ScriptedPlayer::mapBottom() const {
  int bottom = screen().rect.height();
  if (mainMenu) bottom = std::min(bottom, mainMenu->stripTop());
  const Mission* m = game.mission;
  const Player* p = m ? m->current() : nullptr;
  if (screen().infoPanel && p && p->infoPanelShown) bottom = std::min(bottom, screen().infoPanel->getScreenRect().top);
  return bottom;
}

bool ScriptedPlayer::cellOnScreen(CellPos c) const {
  const int x = screen().cellPixelX(c), y = screen().cellPixelY(c);
  // The cell's whole 24-by-24 box must lie within the screen's width and above mapBottom().
  return x >= 0 && x + 24 <= screen().rect.width() && y >= 0 && y + 24 <= mapBottom();
}

bool ScriptedPlayer::scrollTowards(CellPos c) {
  if (cellOnScreen(c)) return false;
  const CellPos at = game.cursor;
  // Closes the column gap first, then the row gap, one key per call. The caller asks again on
  // later steps until the cell is on screen.
  if (at.x != c.x)
    key(at.x < c.x ? KeyRight : KeyLeft);
  else
    key(at.y < c.y ? KeyDown : KeyUp);
  return true;
}

bool ScriptedPlayer::humanTurn() const {
  const Mission* m = game.mission;
  const Player* p = m ? m->current() : nullptr;
  // A human turn counts only while the root is the modal window, so any open dialog excludes it.
  return p && p->type == PlayerHuman && game.turnRunning && stage_.ui.modalWnd == stage_.ui.root;
}

// ---- The steps ----

void ScriptedPlayer::noteHint() {
  auto* help = dynamic_cast<TutorialHints*>(stage_.ui.tutorialHelp);
  if (!help || !help->hintShown() || !help->current) return;
  // The same hint seen on consecutive steps is recorded once.
  if (!hints.empty() && hints.back() == help->current->key) return;
  hints.push_back(help->current->key);
  // The box as the player sees it: a frame drawn now shows it over the screen.
  stage_.frame();
  const Rect& r = screen().rect;
  // Counts the pixels of the hint box's fill colour over the whole screen in the frame just drawn.
  hintBoxes.push_back(stage_.count(0x997D4C, 0, 0, r.width(), r.height()));
}

void ScriptedPlayer::answerBox(UIWnd* box) {
  const std::wstring text = static_cast<UIMessageBox*>(box)->message;
  // A box counts as new when it is another window or destroyedWidgets has changed since. This
  // catches a new box that reuses the old one's address.
  if (box != lastBox_ || destroyedWidgets != lastBoxAt_) {
    boxes.push_back(text);
    note("box: " + narrow(text));
  }
  lastBox_ = box;
  lastBoxAt_ = destroyedWidgets;
  tapChild(box, answer ? answer(text) : 1);
}

void ScriptedPlayer::step() {
  if (stopped_) return;
  ++steps;
  const uint32_t now = standin::clockNow();
  // Unsigned subtraction measures the time since start().
  if (now - startedAt_ > timeLimit) {
    ADD_FAILURE() << "the play did not end within " << timeLimit / 1000 << " s of the game's clock; "
                  << lastNotes();
    stop();
    return;
  }
  // The next step is scheduled before this one acts, so any return below still keeps the chain
  // alive.
  again(kStepEvery);
  // Input still on its way: look again once it has arrived.
  if (now < inputUntil_) return;
  noteHint();
  GenericUI& ui = stage_.ui;
  // A hint holds every input back; a tap has read it.
  if (ui.tutorialHelp && ui.tutorialHelp->hintShown()) {
    tap(screen().rect.width() / 2, screen().rect.height() / 3);
    return;
  }
  UIWnd* modal = ui.modalWnd;
  if (!modal) return;
  if (dynamic_cast<UIMessageBox*>(modal)) {
    answerBox(modal);
    return;
  }
  // Takes the first control with an id from 0 to 3, and falls back to control 4.
  if (modal->hasClass(L"UISelWeapon")) {
    for (int id = 0; id < 4; ++id)
      if (UIWnd* w = ui.findChild(id, modal, false)) {
        tapWidget(w);
        return;
      }
    tapChild(modal, 4);  // nothing to fire with: Cancel
    return;
  }
  if (modal->hasClass(L"UIFightWindow")) {
    tapWidget(modal);  // seen enough of it
    return;
  }
  // Menu paths are only walked while the root or a submenu is modal. Each step taps one item and
  // drops it, then drops the path once it is empty.
  if (!menuPaths_.empty() && mainMenu && (modal == ui.root || modal->hasClass(L"UISubmenu"))) {
    std::vector<int>& path = menuPaths_.front();
    UIWnd* item = ui.findChild(path.front(), mainMenu, true);
    if (!item || !item->isVisible()) {
      ADD_FAILURE() << "menu item " << path.front() << " is not there";
      stop();
      return;
    }
    tapWidget(item);
    path.erase(path.begin());
    if (path.empty()) menuPaths_.erase(menuPaths_.begin());
    return;
  }
  if (modal == ui.root) {
    // checkTurnStart may stop the play, which the !stopped_ test below respects.
    if (humanTurn()) checkTurnStart();
    if (humanTurn() && onMap && !stopped_) onMap();
    return;
  }
  if (!onDialog || !onDialog(modal)) {
    ADD_FAILURE() << "a window the player does not know: " << narrow(modal->className) << " "
                  << narrow(modal->textKey) << "; " << lastNotes();
    stop();
  }
}

void ScriptedPlayer::checkTurnStart() {
  const Mission& m = *game.mission;
  const Player* p = m.current();
  // The check runs once per mission, turn number and player id, however many steps the turn takes.
  const std::tuple<const Mission*, int, int> turn{&m, m.turn, p->id};
  if (turn == lastTurn_) return;
  lastTurn_ = turn;
  // Every unit stands where the map's grid holds it, and the game saves and loads the same.
  const std::string unsound =
      unsoundnessNow(m, stage_.dir.folder() + L"turn-check.bim", stage_.dir.folder() + L"turn-check-again.bim");
  // Any non-empty result is the failure's text.
  if (unsound.empty()) return;
  ADD_FAILURE() << "unsound at the start of turn " << m.turn << " of " << narrow(p->name) << ": " << unsound << "; "
                << lastNotes();
  stop();
}

// ---- What a player works out ----

std::vector<float> wayField(const Map& map, const UnitType& type, const std::vector<CellPos>& goals) {
  // Dijkstra search outward from the goals. Each cell ends with the cheapest cost from it to the
  // nearest goal, or -1 when no goal is reached.
  std::vector<float> field(map.cells.size(), -1.0f);
  using Entry = std::pair<float, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  for (CellPos g : goals)
    if (map.contains(g)) {
      field[static_cast<size_t>(map.index(g))] = 0;
      open.push({0.0f, map.index(g)});
    }
  while (!open.empty()) {
    auto [cost, i] = open.top();
    open.pop();
    // Skips stale queue entries left behind when a cheaper cost was found later.
    if (cost > field[static_cast<size_t>(i)]) continue;
    const CellPos c(static_cast<int16_t>(i % map.width), static_cast<int16_t>(i / map.width));
    // Stepping from a neighbour into c costs what c asks.
    const float enter = MoveMap::terrainCost(type, map.cellAt(c));
    // Cells the type cannot enter are not spread from. A goal on such a cell (cost 0) still seeds
    // its neighbours.
    if (enter < 0 && cost > 0) continue;
    for (int d = 0; d < 6; ++d) {
      CellPos n;
      if (map.neighbour(c, d, n) != 0) continue;
      if (MoveMap::terrainCost(type, map.cellAt(n)) < 0) continue;
      // Moving from n into c costs c's entry cost, but at least MinStepCost. With field[c] = 3 and
      // an entry cost of 2, n gets 5.
      const float total = cost + std::max(enter, MinStepCost);
      float& known = field[static_cast<size_t>(map.index(n))];
      if (known >= 0 && known <= total) continue;
      known = total;
      open.push({total, map.index(n)});
    }
  }
  return field;
}

bool nearestStop(const Mission& m, const Unit& unit, const std::vector<float>& field, CellPos& out) {
  if (!m.moveMap || !m.map) return false;
  const Map& map = *m.map;
  auto way = [&](CellPos c) { return field[static_cast<size_t>(map.index(c))]; };
  // When the unit's own cell is unreachable, any reachable stop beats the starting value of 1e9.
  float best = way(unit.cell) < 0 ? 1e9f : way(unit.cell);
  float bestCost = 0;
  bool found = false;
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x) {
      const CellPos c(static_cast<int16_t>(x), static_cast<int16_t>(y));
      if (c == unit.cell || !m.moveMap->canStopAt(c) || way(c) < 0) continue;
      const float cost = m.moveMap->at(c).totalCost;
      // Only a strictly lower field value can be chosen. A tie with the unit's own value never
      // counts, and ties between candidates go to the lower move cost this turn.
      if (way(c) < best || (found && way(c) == best && cost < bestCost)) {
        best = way(c);
        bestCost = cost;
        out = c;
        found = true;
      }
    }
  return found;
}
