// The game screen of a match played headless: nothing is drawn (frames are counted), waits take
// no time, every message is answered Ok and shown to whoever listens, the weapon choice is
// cancelled (the computer player never asks), and no window opens.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/GameView.h"

class MatchView : public GameView {
 public:
  CellPos view() const override { return view_; }
  void setView(CellPos firstCell) override { view_ = firstCell; }
  int screenWidth() const override { return 240; }
  int screenHeight() const override { return 320; }
  void drawFrame() override { ++frames; }
  void wait(float) override {}
  bool waitForFrame() override { return true; }
  void drawExplosionFrame() override { ++frames; }
  void createPanels() override {}
  void showMinimap(bool shown) override { minimap_ = shown; }
  bool isMinimapShown() const override { return minimap_; }
  void showUnitInfo(Unit*) override {}
  void showBuildingInfo(Building*) override {}
  void showContainer(MapObject*) override {}
  bool isContainerShown() const override { return false; }
  bool controlRect(HintPanel, int, Rect&) const override { return false; }
  int messageBox(const std::wstring& text, int) override {
    if (onMessage) onMessage(text);
    return 1;
  }
  int chooseWeapon(Unit*, Unit*) override { return 4; }
  void showBattle(const BattleReport&) override {}
  void showOptions() override {}
  void showTutorials() override {}
  void showUnitGuide() override {}
  void openWebPage(const wchar_t*, const wchar_t*) override {}

  uint64_t frames = 0;
  std::function<void(const std::wstring&)> onMessage;

 private:
  CellPos view_;
  bool minimap_ = false;
};

