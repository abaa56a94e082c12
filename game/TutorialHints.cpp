#include "game/TutorialHints.h"

#include <algorithm>

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "engine/UIWnd.h"
#include "game/Game.h"
#include "game/GameView.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"

HelpEvent helpEvents[] = {
    {2, 3, L"CHE_BEGIN", 0, 0},
    {3, 1, L"CHE_SMARTPHONE", 0, 0},
    {1, 0, L"CHE_TRY_SELECT_UNIT", 0, 0},
    {5, 6, L"CHE_INFO_PROPOSE", 0, 0},
    {6, 7, L"CHE_INFO_UNITCLASS", 0, HintAtInfoPanel | 23},
    {7, 8, L"CHE_INFO_WEAPON", 0, HintAtInfoPanel | 30},
    {8, 9, L"CHE_INFO_WEAPON_TYPE", 0, HintAtInfoPanel | 40},
    {9, 10, L"CHE_INFO_RANK", 0, HintAtInfoPanel | 20},
    {10, 11, L"CHE_NUM_INFO_TROOPERS", 0, HintAtInfoPanel | 21},
    {11, 18, L"CHE_NUM_INFO_FUEL_LEFT", 0, HintAtInfoPanel | 22},
    {12, 13, L"CHE_CONTAINER_ENTER", 0, 0},
    {13, 14, L"CHE_CONTAINER_ENERGY", 0, HintAtContainer | 102},
    {14, 15, L"CHE_CONTAINER_MATERIALS", 0, HintAtContainer | 104},
    {15, 16, L"CHE_BUTTON_PANEL", 0, HintAtContainer | 200},
    {16, 17, L"CHE_CONTAINER_BUILD_ENERGY", 0, HintAtContainer | 42},
    {17, 0, L"CHE_CONTAINER_BUILD_MATERIALS", 0, HintAtContainer | 43},
    {18, 0, L"CHE_UNIT_TRY_MOVE", 0, 0},
    {19, 0, L"CHE_END_TURN", 0, 0},
    {20, 5, L"CHE_UNIT_SELECTED", 0, 0x40000000u},
    {4, 0, L"CHE_SLIDE_MAP", 0, 0},
    {0, 0, L"CHE_END_OF_EVENTS", 0, 0},
};
const int helpEventCount = static_cast<int>(sizeof(helpEvents) / sizeof(helpEvents[0]));

namespace {
// The events the game raises.
constexpr uint32_t HintContainerOpened = 12;
constexpr uint32_t HintUnitMoved = 19;
constexpr uint32_t HintUnitSelected = 20;
constexpr uint32_t HintFirstTurn = 4;

constexpr int BoxWidth = 220;
constexpr int TextWidth = 200;
constexpr Color BoxEdgeDark = 0x6D4D16;
constexpr Color BoxFill = 0x997D4C;
constexpr Color BoxEdgeLight = 0xE0CEAF;
constexpr Color PointerLine = 0xFFFFFF;
constexpr Color PointerMark = 0xE6E6E6;

}  // namespace

// In this build's words: the controls are named as the player has them.
const std::wstring& TutorialHints::textOf(const HelpEvent& event) { return texts.getForBuild(event.key); }

const std::wstring& TutorialHints::skipText() { return texts.getForBuild(L"HELP_HOW_TO_SKIP"); }

TutorialHints::TutorialHints(uint32_t firstEvent) : pending(firstEvent) {}

uint32_t TutorialHints::msLeft() const {
  const uint32_t since = ticksSince(shownAt);
  // Once over, it stays over, however long the run goes on.
  if (since >= shownFor) shownFor = 0;
  return shownFor - std::min(since, shownFor);
}

bool TutorialHints::hintShown() const { return current && msLeft() > 0 && !textOf(*current).empty(); }

void TutorialHints::showEvent(uint32_t event) {
  if (msLeft() > 0 || !game.turnRunning) return;
  if (pending) {
    event = pending;
    pending = 0;
  }
  if (event == 0) {
    if (!current) return;
    event = current->next;
    if (event == 0) {
      current = nullptr;
      return;
    }
  }
  // An event with nothing left to show keeps the current hint, so that its chain goes on (a second
  // release in the same pass raises the selection's event again).
  HelpEvent* found = nullptr;
  for (HelpEvent* e = helpEvents; e->id != 0; ++e) {
    if (e->id == event && !e->shown) {
      found = e;
      break;
    }
  }
  if (!found) return;
  current = found;
  current->shown = 1;
  const std::wstring& text = textOf(*current);
  // A hint without a text expires at once; its chain goes on at the next call.
  if (text.empty()) return;
  shownAt = currentTick();
  shownFor = (static_cast<uint32_t>(text.size()) + 2) * 1000;
  if (sys) sys->redraw = 1;
}

void TutorialHints::update() {
  Mission* m = game.mission;
  if (!m) return;
  if (game.screen && game.screen->isContainerShown()) {
    showEvent(HintContainerOpened);
    if (current && current->id == HintContainerOpened) return;
  }
  if (const Unit* u = game.selected) {
    if (!u->owner || u->owner->type != PlayerHuman) return;
    uint32_t event = u->hasFlag(StateMoved) ? HintUnitMoved : HintUnitSelected;
    showEvent(event);
    if (current && current->id == event) return;
  }
  const Player* p = m->current();
  if (m->turn == 1 && p && p->type == PlayerHuman) showEvent(HintFirstTurn);
}

void TutorialHints::skip() {
  shownFor = 0;
  if (sys) sys->redraw = 1;
}

void TutorialHints::draw(GenericRender* r) {
  showEvent(current ? current->next : 0);
  // A hint that expired while no turn ran stays current, but is no longer on screen.
  if (!r || !hintShown()) return;
  // The screen is still while the hint is read: the next frame comes when it expires, or sooner
  // for what else changes.
  if (sys) sys->redrawIn(msLeft());
  const std::wstring& text = textOf(*current);
  const int W = r->width;
  const int H = r->height;
  int bottom = H / 2;
  Rect control;
  if (current->target & HintAtInfoPanel) {
    int id = static_cast<int>(current->target & ~HintAtInfoPanel);
    if (game.screen && game.screen->controlRect(HintInfoPanel, id, control)) {
      r->frameRect(control.left + 4, H / 2, control.left + 5, control.top + 4, PointerLine);
      r->fillRect(control.left + 1, control.top + 1, 7, 7, PointerMark);
    }
  } else if (current->target & HintAtContainer) {
    int id = static_cast<int>(current->target & ~HintAtContainer);
    // The window may have closed while its chain goes on: then there is nothing to point at.
    if (game.screen && game.screen->controlRect(HintContainerWindow, id, control)) {
      r->frameRect(control.left + 4, control.top + 4, control.left + 5, H - 32, PointerLine);
      r->fillRect(control.left + 1, control.top + 1, 7, 7, PointerMark);
      bottom = H - 32;
    }
  }
  const int x = (W - BoxWidth) / 2;
  const int textHeight = r->wrappedTextHeight(0, TextWidth, text.c_str());
  int top = bottom - textHeight - 48;
  if (top < 0) {
    bottom -= top;
    top = 0;
  }
  r->fillFramedRect(x, top, x + BoxWidth, bottom, BoxEdgeDark, BoxFill, BoxEdgeLight);
  r->drawTextWrapped(0, x + 10, top + 24, TextWidth, text.c_str());
  r->drawText(2, x + 4, bottom - 10, skipText().c_str());
}

void installTutorialHints(GenericUI& ui) {
  ui.hooks.newTutorialHelp = [](uint32_t firstEvent) -> TutorialHelp* { return new TutorialHints(firstEvent); };
}
