// The game screen: the root of the window tree and the one full-screen view of the game. It draws
// the map of the running mission as the current human player sees it (terrain, overlays, tracks,
// buildings, units, fog, range shading, unit marks, cursor) and the status line; it turns pen and
// key input on the map into the game's orders through pop-up action buttons; it runs the menu
// commands, fills the information panel and runs every dialog of the game as its child.
//
// It is the rules' GameView: the rules reach it through that interface only.
//
// Where each part lives: UIScreen.cpp (the object, the GameView operations), ScreenMap.cpp (map
// sprites and all drawing), ScreenInput.cpp (pen input, the cursor keys' actions, the action
// buttons), ScreenCommands.cpp (menu commands, information panel, container window, credits),
// ScreenDialogs.cpp (the dialog flows of maps, campaigns and saves) and ScreenWindows.cpp
// (options, tutorials, kill history, quit, the unit guide, the weapon choice, the battle window and
// the minimap). The key handlers are build variants (platform/*/ScreenVariants.cpp).
//
// Lifetimes: the action buttons and menu items that call into the screen are destroyed inside
// their own callbacks, and the orders they give then run nested (moves, battles, whole computer
// turns). The callbacks read what they need first and touch neither the sender nor any window
// that a modal run has ended afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/UIWnd.h"
#include "game/GameView.h"

class Building;
class GenericRender;
class MapObject;
class Mission;
class Player;
class Texture;
class TiXmlDocument;
class UIList;
class Unit;

// ---- Map sprites ----
// The sheets of 24 x 24 cells the map view, the cell information panel and the battle window
// draw from. A sprite index has the column in its low byte and the row in its high byte.
enum MapSpriteSlot {
  SpriteTerrain = 0,  // 0 to 8: the terrain sheets, by terrain code
  SpriteIcons = 9,
  SpriteCursor = 10,  // cell 0 the cursor, cell 1 the selection mark
  SpriteMasks = 11,   // cell 0 out of range, 1 explored but not seen now, 2 unexplored
  SpriteRoads = 12,
  SpriteRails = 13,  // never loaded: rails draw nothing
  SpriteFortifications = 14,
  SpriteInfoRoads = 15,
  SpriteInfoRails = 16,  // never loaded
  SpriteInfoFortifications = 17,
  SpriteExplosion = 18,
  SpriteHealthBar = 19,
  SpriteRank = 20,  // 9 x 9 cells: ranks 1 to 12 in row 0, the low-fuel mark at (0, 9)
  SpriteObjects = 21,
  SpriteTraces = 22,
  MapSpriteCount = 23
};

// Loaded once and pinned, never released; null where a sheet is missing or never loaded.
extern Texture* mapSprites[MapSpriteCount];
// The terrain sheet of a terrain code; null for a code outside 0 to 8.
Texture* terrainSheet(int terrain);
// The 24 x 24 cell `index` of the sheet at screen pixel (x, y), through its mask. Nothing for a
// null sheet.
void drawSpriteCell(GenericRender* renderer, int x, int y, Texture* sheet, int index);

// The action bits of a press on the map; each gives one pop-up button.
enum ActionBit : uint32_t {
  ActionMove = 0x2,
  ActionAttack = 0x4,
  ActionOwnBuilding = 0x8,
  ActionOwnTransport = 0x10,
  ActionReammo = 0x20,
  ActionRefuel = 0x40,
  ActionRepair = 0x80,
  ActionDive = 0x100,
  ActionClimb = 0x200,
};

// Ids of the information panel's controls (also the targets of the tutorial hints).
enum InfoPanelControl {
  InfoRank = 20,      // UIStatic with an icon sheet: rank - 1
  InfoTroopers = 21,
  InfoFuel = 22,
  InfoName = 23,      // "type name / display text"
  InfoOwner = 24,     // UIStatic with an icon sheet: owner id + 24
  InfoWeaponLine = 30,  // 30 to 33: one line per weapon
  InfoWeaponMarks = 40,  // 40 to 43: UIWeaponType, the weapon's target classes
};

// Menu command ids (the ids of the menu items of scripts\ui.xml).
enum MenuCommand {
  CmdNone = 2,
  CmdEndTurn = 3,
  CmdNewCampaign = 10,
  CmdSingleMap = 11,
  CmdRestart = 12,
  CmdSave = 13,
  CmdLoad = 14,
  CmdOptions = 15,
  CmdQuit = 17,
  CmdTutorials = 18,
  CmdBackground = 19,
  CmdInfoPanel = 20,
  CmdKills = 21,
  CmdMinimap = 22,
  CmdCellInfo = 23,
  CmdObjective = 24,
  CmdHotseat = 32,
  CmdCredits = 33,
  CmdHomePage = 43,
  CmdForum = 44,
  CmdUnitGuide = 101,
};

class UIScreen : public UIWnd, public GameView {
 public:
  // Covers the renderer's screen and becomes game.screen; makes the minimap and the cell
  // information panel as hidden children (through the widget factory, so either may be missing
  // when its class is not registered); loads "backscreen".
  UIScreen();
  // game.screen no longer points here; the tree's windows go with the tree.
  ~UIScreen() override;

  // Fills mapSprites; false when a sheet other than the terrain ones is missing. Needs the
  // renderer, not the screen: the UI manager calls it before it reads the interface script.
  static bool loadSprites();

  // ---- Drawing (ScreenMap.cpp) ----
  void draw() override;
  void drawMap(GenericRender* renderer);
  // The rank, health bar and low-fuel marks of one unit; viewPixelX/Y = 16 * viewX, 24 * viewY.
  void drawUnitMarks(GenericRender* renderer, const Unit* unit, int viewPixelX, int viewPixelY, const Player* viewer);
  // Whose eyes the map is drawn with: the current player, or the last human one during a
  // computer's turn; null when there is none.
  static Player* viewer();
  // The top-left screen pixel of a cell with the current view.
  int cellPixelX(CellPos cell) const;
  int cellPixelY(CellPos cell) const;

  // ---- Input (ScreenInput.cpp; the two key handlers are build variants) ----
  int onPenDown(int x, int y) override;
  int onPenUp(int x, int y) override;
  int onPenMove(int x, int y) override;
  // Smartphone: digits 0, 5, 7, 8 and 9 move and act, 1 to 4 go to the children (button
  // hotkeys). Desktop and Pocket PC: keys 0 to 4 only.
  int onKeyDown(int key) override;
  // Smartphone: keys 4 to 7 act, every digit goes to the children. Desktop and Pocket PC: keys 4
  // to 7 only.
  int onKeyUp(int key) override;
  // What keys 0 to 4 do when pressed, and keys 4 to 7 when released, on every build.
  int mapKeyDown(int key);
  int mapKeyUp(int key);
  // The cell under a screen pixel (columns 16 pixels apart, odd ones 12 pixels lower); a pixel
  // left of or above the map gives a column or row below 0.
  CellPos cellAt(int px, int py) const;
  // Puts the cell (clamped to the map) in the middle of the view; the origin may become negative.
  void centerOn(int x, int y);
  // Where the map sits along an axis on which it fits the screen above the information panel's
  // place: centred there, from the first frame on, whatever centring, dragging or the game's own
  // scrolling asked for. Every change of the view ends with it.
  void fitView();
  // A press on the map at a screen pixel: the click on the cell, then the pop-up buttons of
  // every action possible there. 0 when the pixel lies off the map.
  int showActionButtons(int px, int py);
  // The action bits the press on the cell gives now (after Game::clickCell).
  uint32_t actionBits(CellPos cell) const;
  void closeActionButtons();
  // The click callback of every pop-up button: its id is the order.
  static void onActionButton(int32_t argument, UIWnd* sender);
  // Asks "SureEndTurn" and ends the turn on Ok.
  void confirmEndTurn();

  // ---- Menu commands, information panel, container window (ScreenCommands.cpp) ----
  // The information panel and the menu bar; made once, later calls only grey the items again.
  void createPanels() override;
  void greyMenuItems();
  // The click callback of the menu bar.
  static void onMenuCommand(int32_t argument, UIWnd* sender);
  void runCommand(int command);
  // Fill the panel and make the unit or building what it describes from now on (null: nothing).
  void showUnitInfo(Unit* unit) override;
  void showBuildingInfo(Building* building) override;
  // The panel filled again from what it describes, as that is now: after a fight, a supply, a
  // repair, a move or a change of language. Nothing once it is gone from where it stood (a unit
  // destroyed, carried away) or the viewer no longer sees the unit; the selected unit is followed
  // wherever it goes. The screen draw calls it for every frame the panel shows outside modal
  // runs.
  void refreshInfo();
  // The panel is on screen: a human plays a turn of a loaded map with it turned on.
  bool infoPanelShown() const;
  // A panel on screen (the information panel, the cell panel, the minimap) lies over the pixel:
  // a press there is the panel's, not the map's beneath it.
  bool coversMap(int x, int y) const;
  // The container window of an own building or loaded transport; a unit taken out is selected.
  void showContainer(MapObject* holder) override;
  // The same, telling whether a unit was taken out.
  bool runContainer(MapObject* holder);
  bool isContainerShown() const override;
  int showCredits();

  // ---- Dialog flows (ScreenDialogs.cpp, ScreenWindows.cpp) ----
  // Each list dialog: true when it started a turn (campaign, single map, load), loaded a map
  // (hot-seat) or saved.
  bool showCampaigns();
  bool showSingleMapSelection();
  bool showHotseatMapSelection();
  // The player setup of a loaded hot-seat map, then its first turn.
  void showHotseatPlayers();
  bool showLoadGame();
  bool showSaveGame();
  // The campaign documents listed, owned by the caller.
  std::vector<TiXmlDocument*> readCampaignList(UIList* list);
  void fillLoadList(UIList* list, bool automatic);
  void fillSaveList(UIList* list);
  static void onCampaignChosen(int32_t argument, UIWnd* sender);
  static void onMapChosen(int32_t argument, UIWnd* sender);
  static void onHotseatMapChosen(int32_t argument, UIWnd* sender);
  static void onLoadChosen(int32_t argument, UIWnd* sender);
  static void onSaveChosen(int32_t argument, UIWnd* sender);
  void showOptions() override;
  void showTutorials() override;
  int showKillsHistory();
  static void onKillSelected(UIWnd* list, int32_t first, int32_t second);
  // Asks "ConfirmQuit" and ends the program on Ok. Always 1.
  int confirmQuit();
  void showUnitGuide() override;
  void showMinimap(bool shown) override;
  bool isMinimapShown() const override;
  int chooseWeapon(Unit* attacker, Unit* target) override;
  void showBattle(const BattleReport& report) override;

  // ---- The rest of GameView (UIScreen.cpp) ----
  CellPos view() const override;
  void setView(CellPos firstCell) override;
  int screenWidth() const override;
  int screenHeight() const override;
  void drawFrame() override;
  void wait(float seconds) override;
  bool waitForFrame() override;
  void drawExplosionFrame() override;
  bool controlRect(HintPanel panel, int id, Rect& out) const override;
  int messageBox(const std::wstring& text, int kind) override;
  void openWebPage(const wchar_t* setting, const wchar_t* builtIn) override;

  UIWnd* minimap = nullptr;          // child, hidden at first; null without the minimap class
  UIWnd* cellInfo = nullptr;         // child, hidden at first
  UIWnd* containerWindow = nullptr;  // the container window while it runs
  UIWnd* infoPanel = nullptr;        // child once the panels exist; hidden outside the draw
  UIWnd* menuBar = nullptr;          // child once the panels exist
  std::vector<UIWnd*> popupButtons;  // the open action buttons, children, in creation order
  std::vector<CellPos> popupCells;   // the cell each of them was made for, whose order it gives
  Texture* background = nullptr;     // "backscreen", shown while no map is loaded
  int32_t viewX = 0;  // the map column at the left edge of the screen; may be negative
  int32_t viewY = 0;  // the map row at the top edge
  int32_t dragX = 0;  // the pen pixel the view was last dragged from
  int32_t dragY = 0;
  uint8_t dragging = 0;  // a press on the map may scroll the view

 private:
  // Build variant: the smartphone vibrates while an explosion frame is drawn.
  static void shakeDevice(bool on);
  void drawStatusLine(GenericRender* renderer);
  // The children in their order, the status line before the first window of a modal run.
  void drawChildrenAndStatus(GenericRender* renderer);
  void drawBackground(GenericRender* renderer);
  // The information panel's controls, 30 + i and 40 + i, for the weapon lines from `first` on.
  void clearWeaponLines(int first);
  UIWnd* panelControl(int id) const;
  void fillUnitInfo(const Unit* unit);
  void fillBuildingInfo(const Building* building);

  // What the information panel describes: a unit or a building, the cell it stood on and its
  // mission. The pointers are compared with what the map holds there before they are followed,
  // so one destroyed meanwhile is never read.
  struct InfoSubject {
    const Mission* mission = nullptr;
    CellPos cell;
    Unit* unit = nullptr;
    Building* building = nullptr;
  };
  InfoSubject info_;
};

// The root window of the UI manager (GenericUI::loadUI through the hooks).
UIWnd* newUIScreen();
// The game screen as the root of the tree, or null before it exists.
UIScreen* gameScreen();

// ---- Helpers of the dialog flows (ScreenDialogs.cpp) ----
// The maps of maps.txt whose kind has a bit of the mask (2 single, 4 hot-seat).
void readMapList(UIList* list, int kindMask);
// "MMM d / h:mm" of the file's last write, in local time; false (text empty) when it cannot be read.
bool fileTimeText(const std::wstring& path, std::wstring& text);
// The value text of a row added with addItemStr; empty for a row without one.
std::wstring getListItemValue(const UIList* list, int index);
