// A recording stand-in for the game screen: the rules' tests see every panel, dialog, frame and
// pause the rules cause, and answer the dialogs by policy. What it records and counts is bounded
// (support/Runaway.h): a rule that loops on the screen fails its test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/GameView.h"
#include "support/Runaway.h"

class FakeView : public GameView {
 public:
  // Installs itself as game.screen; the destructor takes it out again.
  FakeView();
  ~FakeView() override;
  FakeView(const FakeView&) = delete;
  FakeView& operator=(const FakeView&) = delete;

  CellPos view() const override { return viewCell; }
  void setView(CellPos firstCell) override { viewCell = firstCell; }
  int screenWidth() const override { return width; }
  int screenHeight() const override { return height; }
  void drawFrame() override;
  void wait(float seconds) override { recordBounded(waits, seconds, "pauses"); }
  bool waitForFrame() override {
    checkBound(static_cast<size_t>(frameWaits++), "waits for a frame");
    return !closing;
  }
  void drawExplosionFrame() override;
  void createPanels() override { ++panelsCreated; }
  void showMinimap(bool shown) override { minimapShown = shown; }
  bool isMinimapShown() const override { return minimapShown; }
  void showUnitInfo(Unit* unit) override;
  void showBuildingInfo(Building* building) override;
  void showContainer(MapObject* holder) override;
  bool isContainerShown() const override { return containerShown; }
  bool controlRect(HintPanel panel, int id, Rect& out) const override;
  int messageBox(const std::wstring& text, int kind) override;
  int chooseWeapon(Unit* attacker, Unit* target) override;
  void showBattle(const BattleReport& report) override;
  void showOptions() override { recordBounded(calls, L"options", "dialogs"); }
  void showTutorials() override { recordBounded(calls, L"tutorials", "dialogs"); }
  void showUnitGuide() override { recordBounded(calls, L"unit guide", "dialogs"); }
  void openWebPage(const wchar_t* setting, const wchar_t* builtIn) override {
    recordBounded(pages, std::wstring(setting) + L" " + builtIn, "web pages");
  }

  // How many message boxes so far had exactly this text.
  size_t boxCount(const std::wstring& text) const;

  CellPos viewCell;
  int width = 240;
  int height = 320;
  bool minimapShown = false;
  bool containerShown = false;
  int panelsCreated = 0;
  int frames = 0;
  int explosionFrames = 0;
  int frameWaits = 0;
  bool closing = false;  // what waitForFrame tells: the program is closing
  std::vector<float> waits;
  // What the information panel was last told: a unit, a building, or neither.
  const Unit* infoUnit = nullptr;
  const Building* infoBuilding = nullptr;
  int infoCalls = 0;
  struct Box {
    std::wstring text;
    int kind;
  };
  std::vector<Box> boxes;
  std::vector<BattleReport> battles;
  std::vector<std::wstring> calls;  // the other dialogs, in order
  std::vector<std::wstring> pages;  // the setting and the built-in address of each opened
  // Answers: a message box gets 1 (Ok) unless the policy says otherwise; the weapon choice gets
  // the weapon index of the policy, 0 without one.
  std::function<int(const Box&)> boxAnswer;
  std::function<int(Unit*, Unit*)> weaponAnswer;
  // Called inside showBattle, while the battle window would be open.
  std::function<void(const BattleReport&)> onBattle;
  // Called inside showContainer while the window counts as shown (a test acts there).
  std::function<void(MapObject*)> onContainer;
  // Called on every frame, with the game as it is drawn.
  std::function<void()> onFrame;
  // Rectangles of the controls the hints point at, by panel and id.
  std::vector<std::pair<std::pair<int, int>, Rect>> controls;
};
