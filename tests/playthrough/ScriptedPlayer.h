// The scripted player of the play-throughs. It looks at what the screen shows (the modal window,
// the hint over it, the map and what the current player sees of it) and acts only through input
// the main window receives: taps, drags and keys, posted on the virtual clock. It takes one step
// every few milliseconds of that clock from a message of its own, which the main loop and every
// modal run take like any other, so it plays inside dialogs, battles and computer turns alike.
//
// The windows every player meets are handled here: tutorial hints are read and tapped away,
// message boxes answered, the weapon choice takes its first weapon, battles are tapped short.
// What to do on the map and in other dialogs is the play's own (onMap, onDialog).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "game/Hex.h"

class Map;
class Mission;
class ScreenStage;
class UIScreen;
class UIWnd;
class Unit;
class UnitType;

class ScriptedPlayer {
 public:
  explicit ScriptedPlayer(ScreenStage& stage);
  ~ScriptedPlayer();
  ScriptedPlayer(const ScriptedPlayer&) = delete;
  ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

  // The game screen in a human turn, with nothing open over it and no input on its way.
  std::function<void()> onMap;
  // Any other modal window: false when the play does not know it (the play then fails and ends).
  std::function<bool(UIWnd*)> onDialog;
  // The button (1 Ok, 2 Cancel) for a message box; Ok when unset.
  std::function<int(const std::wstring&)> answer;

  // Posts the first step; the steps go on while the main loop runs, until stop().
  void start();
  // Ends the play: the quit message ends every run of the main loop.
  void stop();
  bool stopped() const { return stopped_; }
  // Stops with a failure once the virtual clock passes this many milliseconds from start().
  uint32_t timeLimit = 3600000;

  // ---- Input, posted for the coming milliseconds; the next step waits until it has arrived ----
  void tap(int x, int y);
  void tapWidget(const UIWnd* widget);
  // The widget with that id inside the window, its own children first; a failure when there is
  // none.
  void tapChild(UIWnd* window, int id);
  // A tap in the middle of a map cell, which must be on screen.
  void tapCell(CellPos cell);
  // A tap on a row of a list (UIList or UIIconList), which must be in view.
  void tapListRow(UIWnd* list, int row);
  void drag(int fromX, int fromY, int toX, int toY);
  void key(int uiKey);
  // The menu command, chosen as a player does: its bar button, then the popups down to it.
  void chooseMenu(int command);

  // ---- What the player sees ----
  UIScreen& screen() const;
  // The map's part of the screen: above the menu bar, and above the information panel while the
  // current player shows it.
  int mapBottom() const;
  bool cellOnScreen(CellPos cell) const;
  // One arrow key towards the cell, which moves the cursor there and the view with it: true when
  // a key went, false when the cell is on screen already.
  bool scrollTowards(CellPos cell);
  // The human player's turn is running with the game screen in front.
  bool humanTurn() const;

  // ---- What happened ----
  std::vector<std::wstring> hints;  // the text keys of the tutorial hints, in the order shown
  std::vector<int> hintBoxes;       // for each, the pixels of its box's fill on the screen
  // What the player did last, for the message of a failing play: its input and the plays' notes.
  void note(const std::string& line);
  std::string lastNotes() const;
  std::vector<std::wstring> boxes;  // every message box's text, once each
  int steps = 0;

 private:
  void step();
  void again(uint32_t after);
  void noteHint();
  // At the start of each human turn: the game is sound (game/Soundness.h), or the play fails.
  void checkTurnStart();
  void answerBox(UIWnd* box);
  // The time the input posted so far will have arrived by.
  uint32_t posted(uint32_t at);

  ScreenStage& stage_;
  uint32_t startedAt_ = 0;
  uint32_t inputUntil_ = 0;  // virtual time of the last input posted
  bool stopped_ = false;
  const UIWnd* lastBox_ = nullptr;
  uint64_t lastBoxAt_ = 0;
  std::vector<std::vector<int>> menuPaths_;
  std::vector<std::string> notes_;
  std::tuple<const Mission*, int, int> lastTurn_{nullptr, -1, -1};  // mission, turn, player checked last
};

// ---- What a player works out from the map ----
// How far a unit of the type is from the nearest goal over the terrain alone (the cost of the
// cheapest way there, other units ignored), for every cell; -1 where it cannot get to any.
std::vector<float> wayField(const Map& map, const UnitType& type, const std::vector<CellPos>& goals);
// Among the cells the selected unit can end its move on this turn, the one nearest the goals by
// the field; false when none is nearer than the cell it stands on.
bool nearestStop(const Mission& mission, const Unit& unit, const std::vector<float>& field, CellPos& out);
