/*
 * Implements the recording screen. The constructor installs it as game.screen, and each override
 * counts its call or records its argument through checkBound or recordBounded, so a runaway loop
 * fails the test. Where the test has set a callback, the override then runs it.
 */
#include "FakeView.h"

#include "engine/UIWnd.h"

FakeView::FakeView() { game.screen = this; }

FakeView::~FakeView() {
  // Clears game.screen only while it still points here, so a FakeView installed later stays.
  if (game.screen == this) game.screen = nullptr;
}

void FakeView::drawFrame() {
  checkBound(static_cast<size_t>(frames++), "frames");
  if (onFrame) onFrame();
}

void FakeView::drawExplosionFrame() {
  ++explosionFrames;
  // An explosion frame also counts as an ordinary frame and runs onFrame.
  drawFrame();
}

void FakeView::showBattle(const BattleReport& report) {
  recordBounded(battles, report, "battles");
  if (onBattle) onBattle(report);
}

void FakeView::showUnitInfo(Unit* unit) {
  checkBound(static_cast<size_t>(infoCalls++), "panel updates");
  infoUnit = unit;
  infoBuilding = nullptr;
}

void FakeView::showBuildingInfo(Building* building) {
  checkBound(static_cast<size_t>(infoCalls++), "panel updates");
  infoUnit = nullptr;
  infoBuilding = building;
}

void FakeView::showContainer(MapObject* holder) {
  recordBounded(calls, L"container", "dialogs");
  containerShown = true;
  // containerShown is true only while onContainer runs, so isContainerShown answers true inside
  // the callback.
  if (onContainer) onContainer(holder);
  containerShown = false;
}

bool FakeView::controlRect(HintPanel panel, int id, Rect& out) const {
  for (const auto& c : controls)
    if (c.first.first == panel && c.first.second == id) {
      out = c.second;
      return true;
    }
  return false;
}

int FakeView::messageBox(const std::wstring& text, int kind) {
  recordBounded(boxes, Box{text, kind}, "message boxes");
  // Without a policy the answer is 1, which stands for Ok.
  return boxAnswer ? boxAnswer(boxes.back()) : 1;
}

int FakeView::chooseWeapon(Unit* attacker, Unit* target) {
  recordBounded(calls, L"weapon", "dialogs");
  return weaponAnswer ? weaponAnswer(attacker, target) : 0;
}

size_t FakeView::boxCount(const std::wstring& text) const {
  size_t n = 0;
  for (const Box& b : boxes) n += b.text == text;
  return n;
}
