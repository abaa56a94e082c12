// The widget base and the window tree. Widgets form one tree whose root the UI manager holds; a
// widget's rectangle is relative to its parent. Children are drawn first to last and offered input
// last to first, so the widget drawn on top answers first.
//
// Lifetimes: a handler may destroy widgets, its own included (a button's callback closes its
// dialog), and may make and destroy others on the way (a message box it shows and that is gone
// when it returns). The rule for every handler, here and in derived classes:
// - After anything that may destroy widgets (fireCallback, a callback, a modal run, a game order),
//   touch `this`, a child or a sibling only when a WidgetWatch on it says it still exists.
// - The routing follows it: a child that is gone after its handler counts as having taken the
//   event and the walk stops there; a child that still exists and answered 0 passes the event on,
//   whatever else was made and destroyed meanwhile.
#pragma once

#include <cstdint>
#include <string>

class TiXmlElement;
class UIWnd;

// Left and top edges inside, right and bottom edges outside.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
};

// The click callback: (argument, sender). Buttons pass 0. A plain function, so that a callback
// that destroys its sender does not destroy itself while it runs.
typedef void (*UICallback)(int32_t argument, UIWnd* sender);

// Flag bits of UIWnd::flags.
enum : uint32_t { WndVisible = 0x1, WndDisabled = 0x2 };

class UIWnd {
 public:
  // Hidden, enabled, outside the tree, id -1, font 0.
  explicit UIWnd(const wchar_t* className = L"UIWnd");
  UIWnd(const UIWnd&) = delete;
  UIWnd& operator=(const UIWnd&) = delete;

  // Draws every visible child, first to last (disabled ones too); the renderer is sys's.
  virtual void draw();
  // Key and pen events go to visible, enabled children, last to first, until one returns
  // nonzero; pen events only to children whose screen rectangle holds the point.
  virtual int onKeyUp(int key);
  virtual int onKeyDown(int key);
  // Clears focusedWnd first.
  virtual int onPenUp(int x, int y);
  virtual int onPenDown(int x, int y);
  // When no child takes the move, this widget becomes focusedWnd (a pressed button pops up).
  virtual int onPenMove(int x, int y);
  // Only GenericUI::destroyWindow deletes widgets.
  virtual ~UIWnd();
  // Reads the class's own attributes of its scripts\ui.xml element; the base reads none.
  virtual void loadFromXML(const TiXmlElement* element);
  // A keyed text is looked up again; then every child, hidden ones too.
  virtual void reloadText();
  // Lists move their selection by one step (-1 or +1), stopping at the ends, and redraw; the
  // keyboard focus does this for the up and down keys. The base has no selection.
  virtual void stepSelection(int direction);

  void setRect(int x, int y, int width, int height);
  // The rectangle in screen pixels: offset by the parents' screen positions up to the root.
  Rect getScreenRect() const;
  void setCallback(UICallback cb) { callback = cb; }
  void fireCallback(int32_t argument);
  // A fixed text when no key is given; a keyed one is looked up again after a language change.
  void setText(const std::wstring& newText, const std::wstring& key = std::wstring());
  bool isVisible() const { return (flags & WndVisible) != 0; }
  bool isEnabled() const { return (flags & WndDisabled) == 0; }
  bool hasClass(const wchar_t* tag) const;
  UIWnd* lastChild() const;

  UIWnd* parent = nullptr;
  UIWnd* next = nullptr;
  UIWnd* prev = nullptr;
  UIWnd* firstChild = nullptr;
  UICallback callback = nullptr;
  int32_t id = -1;
  uint32_t flags = 0;
  Rect rect;
  const wchar_t* className;
  int32_t font = 0;
  std::wstring textKey;
  std::wstring text;
};

// The focused widget: the keyboard focus of dialogs, and the pressed button while the pen is down.
// Cleared when the widget it points to is destroyed.
extern UIWnd* focusedWnd;

// Counts destroyed widgets (for tests that count what a destruction took).
extern uint64_t destroyedWidgets;

// Tells whether a widget still exists after code that may destroy it has run. Made on the stack
// around such code; the widget's destructor clears it.
class WidgetWatch {
 public:
  explicit WidgetWatch(const UIWnd* widget);
  ~WidgetWatch();
  WidgetWatch(const WidgetWatch&) = delete;
  WidgetWatch& operator=(const WidgetWatch&) = delete;
  bool gone() const { return watched_ == nullptr; }

 private:
  friend class UIWnd;
  const UIWnd* watched_;
  WidgetWatch* outer_;  // the watch made before this one, still alive
};
