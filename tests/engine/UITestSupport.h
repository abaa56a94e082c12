// Shared pieces of the UI tests: a program folder with the shipped fonts and texts, a system
// object whose window procedure turns messages into UI input, a renderer that records what it is
// asked to draw, and small widgets that stand in for the real ones.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GenericRender.h"
#include "engine/GenericUI.h"
#include "engine/UIWnd.h"
#include "support/TestSys.h"

// Window messages of the tests: pen messages carry MAKELPARAM(x, y), key messages the UIKey in
// wParam. kQuitLoop posts the quit message from inside the loop.
constexpr UINT kQuitLoop = WM_USER + 50;

// Links the shipped textures, sounds, syms.txt and (unless told otherwise) string scripts into a
// test's program folder (links: write nothing below them). Without the shipped strings the folder
// gets an empty scripts\strings of its own.
void linkShippedData(const TempDir& dir, bool shippedStrings = true);

// Turns pen and key messages into GenericUI::onInput, as the platform window procedures do.
class UISys : public TestSys {
 public:
  LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Answers the game's own message boxes (showMessageBox) while it exists, as the stand-in answers
// the platform's: whenever the main loop waits with a box as the modal window, the policy names
// the button to press (1 "Ok", 2 "Cancel"; 0 leaves the box to the test's scheduled input), which
// gets the focus by the right key and is clicked by the action key. Every box is recorded once.
class GameBoxAnswers {
 public:
  struct Box {
    std::wstring text;
    int buttons;
  };
  explicit GameBoxAnswers(std::function<int(const Box&)> policy = nullptr);  // default: "Ok"
  ~GameBoxAnswers();
  GameBoxAnswers(const GameBoxAnswers&) = delete;
  GameBoxAnswers& operator=(const GameBoxAnswers&) = delete;
  size_t count(const std::wstring& text) const;

  std::vector<Box> boxes;
  // Called first at every wait, for tests that look at or act on the windows there.
  std::function<void()> alsoOnIdle;

 private:
  void onIdle();
  std::function<int(const Box&)> policy_;
  const UIWnd* seen_ = nullptr;
  uint64_t seenAt_ = 0;
};

// Schedules input for the main window on the virtual clock.
void schedulePen(GenericSys& s, uint32_t at, UINT message, int x, int y);
void scheduleKey(GenericSys& s, uint32_t at, UINT message, int key);
void scheduleQuit(GenericSys& s, uint32_t at);

struct DrawOp {
  std::string op;  // "clear", "fill", "frame", "glyph", "image"...
  int x = 0, y = 0, w = 0, h = 0;
  Color color = 0;
  const Texture* texture = nullptr;
  int sx = 0, sy = 0;  // the source position of images
};

// Keeps every drawing call of a frame; with fonts, its init loads the shipped ones.
class RecordingRenderer : public GenericRender {
 public:
  explicit RecordingRenderer(bool withFonts) : withFonts_(withFonts) {}
  bool init(HWND window) override;
  bool drawImage(int x, int y, int w, int h, Texture* t, int sx, int sy) override;
  bool drawImageMasked(int x, int y, int w, int h, Texture* t, int sx, int sy) override;
  void fillRect(int x, int y, int w, int h, Color color) override;
  bool drawImageEx(Color color, int x, int y, int w, int h, Texture* t, int sx, int sy) override;
  void clear(Color color) override;
  void frameRect2(int x1, int y1, int x2, int y2, Color rb, Color lt) override;
  void fillFramedRect(int x1, int y1, int x2, int y2, Color rb, Color fill, Color lt) override;
  void frameRect(int x1, int y1, int x2, int y2, Color color) override;
  void setPixel(int x, int y, Color color) override;
  void beginDraw() override { ops.clear(); }
  void endDraw() override { ++frames; }

  // The glyphs drawn from one font's texture, in order.
  std::vector<DrawOp> glyphsOf(int font) const;

  std::vector<DrawOp> ops;
  int frames = 0;

 private:
  bool withFonts_;
};

// What widget tests stand on: a program folder with the shipped data, a main window whose window
// procedure feeds the UI manager, a recording renderer with the game's fonts, and a plain visible
// root window over the 240 x 320 screen.
struct WidgetStage {
  explicit WidgetStage(bool shippedStrings = true);
  ~WidgetStage();
  WidgetStage(const WidgetStage&) = delete;
  WidgetStage& operator=(const WidgetStage&) = delete;

  ProgramFolder program;
  UISys s;
  GenericUI ui;
  RecordingRenderer* renderer = nullptr;
};

// Records the events it receives as "penup 10,20", "keydown 3"...; takes those it is told to.
class ProbeWnd : public UIWnd {
 public:
  explicit ProbeWnd(const wchar_t* tag = L"UIWnd", std::vector<std::string>* log = nullptr) : UIWnd(tag), log(log) {}
  void draw() override;
  int onKeyUp(int key) override;
  int onKeyDown(int key) override;
  int onPenUp(int x, int y) override;
  int onPenDown(int x, int y) override;
  int onPenMove(int x, int y) override;

  std::vector<std::string>* log;
  std::string name;
  bool takes = false;  // answer 1 when no child took the event
  std::vector<uint32_t>* keyDownTicks = nullptr;  // the tick of every key-down
  int stepped = 0;  // sum of stepSelection directions
  void stepSelection(int direction) override { stepped += direction; }
};

// A button as the dialogs use it: pressed look through focusedWnd, a click on release that calls
// the callback, a digit hotkey. Registered as "UIButton"; reads keyNum from the script.
class TestButton : public UIWnd {
 public:
  TestButton() : UIWnd(L"UIButton") {}
  int onKeyUp(int key) override;
  int onKeyDown(int key) override;
  int onPenUp(int x, int y) override;
  int onPenDown(int x, int y) override;
  int onPenMove(int x, int y) override { return onPenDown(x, y); }
  void loadFromXML(const TiXmlElement* element) override;
  void draw() override;
  int keyNum = -1;
};
UIWnd* newTestButton();

// A dialog as the game's: takes every press and release that reaches it; its buttons end the run
// with their id. Registered as "UIDialog".
class TestDialog : public UIWnd {
 public:
  TestDialog() : UIWnd(L"UIDialog") {}
  int onPenUp(int x, int y) override;
  int onPenDown(int x, int y) override;
  void loadFromXML(const TiXmlElement* element) override;
  void draw() override;
  // Gives every direct button child endRun as its callback.
  void wireButtons();
};
UIWnd* newTestDialog();
// The callback that ends a modal run with the sender's id.
void endRun(int32_t argument, UIWnd* sender);
