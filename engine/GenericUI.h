// The UI manager: the window tree and its root, the window that receives input (the root, or the
// window of the innermost modal run), input dispatch, keyboard focus, key repeat, the loading
// screen, the settings kept in config.xml, and the widget factory over scripts\ui.xml.
//
// One instance, created by the entry function after the main window exists and reached as sys->ui.
// Everything runs on the one thread, inside the main loop or the window procedure it dispatches
// to; any handler may start a modal run, which re-enters the loop.
#pragma once

#include <tinyxml.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class GenericRender;
class TutorialHelp;
class UIWnd;

// The events every platform layer feeds to GenericUI::onInput.
enum UIInputType {
  InputPenUp = 0,    // pixel x, y of the release
  InputPenDown = 1,  // pixel x, y of the press
  InputPenMove = 2,  // pixel x, y while the pen is down
  InputKeyDown = 3,  // the UIKey
  InputKeyUp = 4,    // the UIKey
};

// Logical keys; the platform layers map the physical ones.
enum UIKey {
  KeyLeft = 0,
  KeyRight = 1,
  KeyUp = 2,
  KeyDown = 3,
  KeyAction = 4,
  KeyExtra5 = 5,  // the meanings of 5 to 7 belong to the game screen
  KeyExtra6 = 6,
  KeyExtra7 = 7,
  KeyDigit0 = 8,  // 8 + d is the digit d, a button hotkey
  KeyDigit9 = 17,
};

// Makes one widget of a class, hidden and outside the tree.
typedef UIWnd* (*WidgetFactory)();
UIWnd* newUIWnd();

// Steps of start-up and shutdown, and reactions to a change of language, that belong to the game
// screens and the game rules; their code fills these in. An empty hook is skipped (the root then
// is a plain window covering the screen), so the engine runs on its own.
struct UIHooks {
  std::function<bool()> loadSprites;      // the map sprite sheets
  std::function<UIWnd*()> newScreen;      // the game screen, root of the tree
  std::function<bool()> loadBattleLands;  // the battle backgrounds
  std::function<void()> freeBattleLands;
  std::function<void()> textsReloaded;    // after the menu bar: re-text the unit types, the info panel
  std::function<void()> playMusic;        // the music of the game's state again, at the Music level
  std::function<TutorialHelp*(uint32_t firstEvent)> newTutorialHelp;
};

class GenericUI {
 public:
  // Keys 0 to keyTimerCount - 1 exist in this build (18 on the smartphone, 8 on the desktop and
  // the Pocket PC, which have no digit keys); others are ignored.
  static const int keyTimerCount;
  static constexpr int maxKeyTimers = 18;
  // A point no window lies over: a release there fires nothing.
  static constexpr int nowhere = -0x40000000;

  GenericUI();
  GenericUI(const GenericUI&) = delete;
  GenericUI& operator=(const GenericUI&) = delete;
  // Deletes the tutorial hints, destroys the window tree and frees the battle backgrounds.
  virtual ~GenericUI();
  // One frame's content: the loading screen while sys->loadingScreen is set, else the window
  // tree from the root and the tutorial hint over it.
  virtual void draw(GenericRender* renderer);

  // Start-up after the renderer is attached: map sprites, scripts\ui.xml, the texts of the
  // language, the root window, the battle backgrounds. False at the first that fails; the root
  // then does not exist.
  bool loadUI();
  // The one entry of all input (UIInputType, arguments as listed there). Ignored while there is
  // no root window.
  void onInput(int type, int first, int second);
  // The window lost the keyboard: what is held was let go where the game does not see it. Held
  // keys stop repeating, without what their release does; on the game screen a press of the
  // stylus, or of the action key, ends as a release where nothing lies (the pop-ups close, a drag
  // ends). The key-ups and the pen-up of those presses, when they come later, are dropped.
  void releaseInput();
  // Sends the key-downs of held keys; once per main-loop pass.
  void updateKeyRepeat();
  // Milliseconds until a held key repeats next (0 when one is due); UINT32_MAX while none is held.
  // The main loop's waits end then, so that a held key repeats on time.
  uint32_t msUntilKeyRepeat() const;
  // Keyboard navigation inside the modal window.
  void moveFocus(int key);
  // Runs a window of the tree modally by re-entering the main loop, then destroys it. The result
  // is what a widget stored in modalResult (a button's id, or an object the window chose), or -1
  // (also when the run ended by quitting). Each run keeps its own result: an inner run does not
  // change that of the run around it. A run whose window is destroyed ends, at once when it is
  // the innermost, else as soon as the runs inside it have ended.
  intptr_t doModal(UIWnd* window);
  // Whether the window is that of a modal run now in progress (the innermost or one around it).
  bool isModalWindow(const UIWnd* window) const;
  // After a change of the Language setting: the texts again, and every keyed text of the window
  // tree with them, with the loading screen shown when asked. False, after telling the user, when
  // they cannot be loaded.
  bool reloadTexts(bool showLoading);
  // The free-memory line at the top right (the handhelds; the desktop has none).
  void drawFreeMemory();

  void startTutorialHelp();
  void stopTutorialHelp();
  void updateTutorialHelp();

  // ---- Settings (config.xml) ----
  // Integer settings; reading a missing one adds it with 0, so it is written to config.xml later.
  int getIntVar(const std::wstring& name);
  // The same, clamped to [lowest, highest]: for values used as indexes or levels.
  int getIntVar(const std::wstring& name, int lowest, int highest);
  void setIntVar(const std::wstring& name, int value);
  // String settings; reading a missing one adds it empty.
  const std::wstring& getStrVar(const std::wstring& name);
  void setStrVar(const std::wstring& name, const std::wstring& value);
  // The web page that a string setting names. A setting that is missing or empty takes `builtIn`
  // first, so that config.xml shows it; one that is no http or https address gives `builtIn` and
  // is kept as it is, so that a setting never names a program to start.
  std::wstring webPageSetting(const std::wstring& name, const wchar_t* builtIn);
  // Reads config.xml from the program folder; a missing or broken file leaves the settings as
  // they are with Language 0. One that is there but could not be read does too, and is said on
  // one line; the run then counts as no first start and never writes the file. Always true.
  bool loadConfig();
  // Writes every setting to config.xml through a temporary file renamed over it, so a failed
  // write keeps the old file. False (and logged, with what failed and why in configFailure) on
  // failure; the settings stay in memory.
  bool saveConfig();
  std::wstring configFailure;
  // Whether the player was told this run that the settings cannot be kept: he is told once.
  bool configFailureTold = false;

  // ---- Interface script (scripts\ui.xml) ----
  // Adds a widget class the script can name (compared exactly); false when the name is taken.
  // The engine's widgets are added by the constructor, each by its own file's register function;
  // the game screens add theirs before they build their windows.
  bool registerWidgetClass(const std::wstring& name, WidgetFactory factory);
  // The factory of a registered class, or null.
  WidgetFactory widgetClass(const std::wstring& name) const;
  // Builds the first template of that name (any case) whose class is known and hangs it under
  // the parent (the root when null) as its last child; null when none can be built.
  UIWnd* createWindowByName(const std::wstring& name, UIWnd* parent);
  // One widget from a Window element with its common attributes; null, after "Error in UI
  // script", for a class that is missing or not registered.
  UIWnd* createWidget(const TiXmlElement* element);
  // The nested Window elements under the widget, recursively; unknown classes are skipped.
  bool createChildren(const TiXmlElement* element, UIWnd* parent);

  // ---- Window tree ----
  // Appends the window as the last child of the parent (the root when null).
  void addWindow(UIWnd* window, UIWnd* parent);
  // Unlinks the window and deletes it with its subtree; clears focusedWnd, and moves modalWnd to
  // the root, when they pointed into it.
  void destroyWindow(UIWnd* window);
  // The first child with that id, depth first when recursive; parent null means the root.
  UIWnd* findChild(int id, UIWnd* parent, bool recursive);
  // Focuses the first direct child that can take the keyboard focus, and redraws.
  void focusFirst(UIWnd* window);
  // A visible, enabled button, selector or list.
  static bool canFocus(const UIWnd* window);

  UIWnd* root = nullptr;
  UIWnd* modalWnd = nullptr;
  intptr_t modalResult = 0;  // pointer-wide: a window may hand back the object chosen in it
  // Per key: -1 released, 0 pressed and not yet sent, 1 sent once (it repeats 150 ms after),
  // 2 repeating (every 10 ms); keySentAt holds the tick of its last key-down.
  int32_t keyTimers[maxKeyTimers];
  uint32_t keySentAt[maxKeyTimers] = {};
  TiXmlDocument uiScript;
  std::map<std::wstring, int> intVars;
  std::map<std::wstring, std::wstring> strVars;
  uint8_t restartNeeded = 0;
  TutorialHelp* tutorialHelp = nullptr;
  UIHooks hooks;

 private:
  // A modal run in progress; destroyWindow keeps these pointers valid.
  struct ModalRun {
    UIWnd* window;
    UIWnd* previous;
  };

  // Build variant: a key-up while a window other than the root is modal.
  void onDialogKeyUp(int key);
  bool hintShown() const;
  bool loadScript();
  void registerEngineWidgets();
  void unlinkDestroyed(UIWnd* window);

  std::vector<ModalRun*> modalRuns_;
  bool penHeld_ = false;    // a pen-down reached a window and its pen-up has not come
  bool penLetGo_ = false;   // releaseInput ended the pen's press: its moves and pen-up are dropped
  uint32_t keysLetGo_ = 0;  // bit k: releaseInput ended the press of key k
  std::map<std::wstring, WidgetFactory> widgetClasses_;
};
