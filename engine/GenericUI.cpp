#include "engine/GenericUI.h"

#include <algorithm>

#include "crt.h"
#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/TutorialHelp.h"
#include "engine/UIMenu.h"
#include "engine/UIMessageBox.h"
#include "engine/UIWnd.h"

namespace {

// Milliseconds from the first key-down to the first repeat, and between later repeats.
constexpr uint32_t kFirstRepeat = 150;
constexpr uint32_t kNextRepeat = 10;

enum KeyTimer { KeyReleased = -1, KeyPressed = 0, KeySentOnce = 1, KeyRepeating = 2 };

// Milliseconds until a held key is due; 0 for a key pressed and not yet sent.
uint32_t msUntilDue(int32_t timer, uint32_t sentAt) {
  if (timer == KeyPressed) return 0;
  const uint32_t interval = timer == KeySentOnce ? kFirstRepeat : kNextRepeat;
  const uint32_t since = ticksSince(sentAt);
  return since >= interval ? 0 : interval - since;
}

void requestRedraw() {
  if (sys) sys->redraw = 1;
}

bool isList(const UIWnd* w) { return w->hasClass(L"UIIconList") || w->hasClass(L"UIList"); }

// Until the game screen exists, the root is a plain window over the whole screen.
UIWnd* newPlainScreen() {
  UIWnd* screen = newUIWnd();
  GenericRender* r = sys ? sys->renderer : nullptr;
  screen->setRect(0, 0, r ? r->width : 240, r ? r->height : 320);
  screen->flags |= WndVisible;
  return screen;
}

bool isInside(const UIWnd* w, const UIWnd* ancestor) {
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

}  // namespace

GenericUI::GenericUI() {
  std::fill(std::begin(keyTimers), std::end(keyTimers), KeyReleased);
  registerEngineWidgets();
}

GenericUI::~GenericUI() {
  delete tutorialHelp;
  tutorialHelp = nullptr;
  if (root) destroyWindow(root);
  if (hooks.freeBattleLands) hooks.freeBattleLands();
}

bool GenericUI::loadUI() {
  if (hooks.loadSprites && !hooks.loadSprites()) return false;
  if (!loadScript()) return false;
  if (!texts.loadLanguage(currentLanguage())) return false;
  UIWnd* screen = hooks.newScreen ? hooks.newScreen() : newPlainScreen();
  if (!screen) return false;
  root = modalWnd = screen;
  if (hooks.loadBattleLands && !hooks.loadBattleLands()) return false;
  return true;
}

bool GenericUI::hintShown() const { return tutorialHelp && tutorialHelp->hintShown(); }

void GenericUI::onInput(int type, int first, int second) {
  if (!modalWnd) return;  // nothing to receive it before the root exists
  switch (type) {
    case InputPenUp:
      if (penLetGo_) {
        penLetGo_ = false;
        return;
      }
      penHeld_ = false;
      if (hintShown()) {
        tutorialHelp->skip();
        return;
      }
      modalWnd->onPenUp(first, second);
      updateTutorialHelp();
      return;
    case InputPenDown:
      penLetGo_ = false;
      if (hintShown()) return;
      penHeld_ = true;
      modalWnd->onPenDown(first, second);
      return;
    case InputPenMove:
      if (!hintShown() && !penLetGo_) modalWnd->onPenMove(first, second);
      return;
    case InputKeyDown:
      if (first < 0 || first >= keyTimerCount) return;
      keysLetGo_ &= ~(1u << first);
      if (hintShown()) return;
      // The first key-down goes out on the next pass of the loop; a held key keeps its timing.
      if (keyTimers[first] == KeyReleased) keyTimers[first] = KeyPressed;
      return;
    case InputKeyUp:
      if (first < 0 || first >= keyTimerCount) return;
      if (keysLetGo_ & (1u << first)) {
        keysLetGo_ &= ~(1u << first);
        return;
      }
      keyTimers[first] = KeyReleased;
      if (hintShown()) {
        tutorialHelp->skip();
        return;
      }
      if (modalWnd == root)
        root->onKeyUp(first);
      else
        onDialogKeyUp(first);
      updateTutorialHelp();
      return;
    default:
      return;
  }
}

void GenericUI::releaseInput() {
  // The action key presses the cell under the cursor once its key-down has gone out.
  bool mapPressed = penHeld_;
  for (int k = 0; k < keyTimerCount; ++k) {
    if (keyTimers[k] == KeyReleased) continue;
    if (k == KeyAction && keyTimers[k] != KeyPressed) mapPressed = true;
    keyTimers[k] = KeyReleased;
    keysLetGo_ |= 1u << k;
  }
  penLetGo_ = penHeld_;
  penHeld_ = false;
  // A window of a modal run keeps what it shows: only the pen-up to come is dropped there.
  if (mapPressed && modalWnd && modalWnd == root && !hintShown()) root->onPenUp(nowhere, nowhere);
}

void GenericUI::updateKeyRepeat() {
  for (int k = 0; k < keyTimerCount; ++k) {
    const int32_t t = keyTimers[k];
    if (t == KeyReleased || msUntilDue(t, keySentAt[k]) > 0) continue;
    keyTimers[k] = t == KeyPressed ? KeySentOnce : KeyRepeating;
    keySentAt[k] = currentTick();
    // Read anew for every key: a handler may have opened or ended a modal run.
    if (!modalWnd) continue;
    if (modalWnd != root) {
      modalWnd->onKeyDown(k);
    } else if ((k != KeyAction && k != KeyExtra6) || t == KeyPressed) {
      // On the game screen these two act once per press; their repeats are dropped.
      root->onKeyDown(k);
    }
  }
}

uint32_t GenericUI::msUntilKeyRepeat() const {
  uint32_t soonest = UINT32_MAX;
  for (int k = 0; k < keyTimerCount; ++k)
    if (keyTimers[k] != KeyReleased) soonest = std::min(soonest, msUntilDue(keyTimers[k], keySentAt[k]));
  return soonest;
}

bool GenericUI::canFocus(const UIWnd* w) {
  bool focusable = w->hasClass(L"UIButton") || w->hasClass(L"UISelect") || isList(w);
  return focusable && w->isVisible() && w->isEnabled();
}

void GenericUI::focusFirst(UIWnd* window) {
  for (UIWnd* c = window->firstChild; c; c = c->next) {
    if (canFocus(c)) {
      focusedWnd = c;
      requestRedraw();
      return;
    }
  }
}

void GenericUI::moveFocus(int key) {
  if (!modalWnd) return;
  UIWnd* focus = focusedWnd;
  // A focus left outside the modal window (say on the game screen) is no focus here.
  if (focus && (focus == modalWnd || !isInside(focus, modalWnd))) focus = nullptr;
  if (!focus) {
    if (key >= KeyLeft && key <= KeyDown) focusFirst(modalWnd);
    return;
  }
  int direction;
  bool listStep;
  switch (key) {
    case KeyAction:
      if (focus->hasClass(L"UIButton") || focus->hasClass(L"UISelect")) focus->onPenUp(0, 0);
      return;
    case KeyLeft:
    case KeyRight:
      direction = key == KeyLeft ? -1 : 1;
      listStep = false;
      break;
    case KeyUp:
    case KeyDown:
      direction = key == KeyUp ? -1 : 1;
      listStep = true;
      break;
    default:
      return;
  }
  if (listStep && isList(focus)) {
    focus->stepSelection(direction);
    return;
  }
  // focus lies inside modalWnd, so it has a parent.
  UIWnd* first = focus->parent->firstChild;
  UIWnd* last = focus->parent->lastChild();
  for (UIWnd* c = focus;;) {
    c = direction < 0 ? (c->prev ? c->prev : last) : (c->next ? c->next : first);
    if (c == focus) return;
    if (canFocus(c)) {
      focusedWnd = c;
      requestRedraw();
      return;
    }
  }
}

intptr_t GenericUI::doModal(UIWnd* window) {
  ModalRun run{window, modalWnd};
  modalRuns_.push_back(&run);
  intptr_t outerResult = modalResult;
  uint32_t wasRunning = sys->modalRunning;
  modalWnd = window;
  sys->modalRunning = 1;
  modalResult = -1;
  if (window->hasClass(L"UIDialog") || window->hasClass(L"UIContainerWindow") || window->hasClass(L"UISelWeapon"))
    focusFirst(window);
  sys->run();
  intptr_t result = modalResult;
  modalResult = outerResult;
  sys->modalRunning = wasRunning;
  modalWnd = run.previous;
  modalRuns_.pop_back();
  // Something in the run may have destroyed the window already.
  if (run.window) destroyWindow(run.window);
  // The run around this one lost its window meanwhile: nothing is left for it to wait for.
  if (!modalRuns_.empty() && !modalRuns_.back()->window) sys->endModal = 1;
  return result;
}

bool GenericUI::isModalWindow(const UIWnd* window) const {
  for (const ModalRun* run : modalRuns_)
    if (window && run->window == window) return true;
  return false;
}

bool GenericUI::reloadTexts(bool showLoading) {
  sys->loadingScreen = showLoading ? 1 : 0;
  sys->loadingText = L"Reload texts...";
  if (showLoading) sys->drawFrame();
  selectCodePage();
  bool loaded = texts.loadLanguage(currentLanguage());
  sys->loadingScreen = 0;
  sys->loadingText.clear();
  if (!loaded) {
    showMessageBox(L"Error loading strings resources", MessageOk);
    return false;
  }
  // Every keyed text on screen follows at once: the whole tree (the menu bar's buttons follow
  // their new widths, the panels' labels, any dialog open), and a menu bar kept outside it.
  if (root) root->reloadText();
  if (mainMenu && !isInside(mainMenu, root)) mainMenu->reloadText();
  if (hooks.textsReloaded) hooks.textsReloaded();
  return true;
}

void GenericUI::draw(GenericRender* r) {
  if (sys->loadingScreen) {
    r->clear(0);
    const std::wstring& loading = texts.get(L"LoadingStr");
    int y = r->height / 2;
    r->drawText(0, (r->width - r->textWidth(0, loading.c_str())) / 2, y, loading.c_str());
    const wchar_t* line = sys->loadingText.c_str();
    r->drawText(1, (r->width - r->textWidth(1, line)) / 2, y + r->fontHeight(1), line);
    return;
  }
  if (root) root->draw();
  if (tutorialHelp) tutorialHelp->draw(r);
}

void GenericUI::startTutorialHelp() {
  stopTutorialHelp();
  // The hints begin with their first chain (event 2).
  if (hooks.newTutorialHelp) tutorialHelp = hooks.newTutorialHelp(2);
}

void GenericUI::stopTutorialHelp() {
  delete tutorialHelp;
  tutorialHelp = nullptr;
}

void GenericUI::updateTutorialHelp() {
  if (tutorialHelp) tutorialHelp->update();
}

// ---- Window tree ----

UIWnd* newUIWnd() { return new UIWnd(L"UIWnd"); }

void GenericUI::addWindow(UIWnd* window, UIWnd* parent) {
  if (!parent) parent = root;
  window->parent = parent;
  window->next = nullptr;
  window->prev = nullptr;
  if (!parent) return;
  if (UIWnd* last = parent->lastChild()) {
    last->next = window;
    window->prev = last;
  } else {
    parent->firstChild = window;
  }
}

void GenericUI::destroyWindow(UIWnd* window) {
  if (window->prev) window->prev->next = window->next;
  if (window->next) window->next->prev = window->prev;
  if (window->parent && window->parent->firstChild == window) window->parent->firstChild = window->next;
  window->parent = window->next = window->prev = nullptr;
  while (window->firstChild) destroyWindow(window->firstChild);
  unlinkDestroyed(window);
  delete window;
}

// Pointers of the manager that must not outlive the window.
void GenericUI::unlinkDestroyed(UIWnd* window) {
  if (focusedWnd == window) focusedWnd = nullptr;
  if (root == window) root = nullptr;
  if (modalWnd == window) modalWnd = root;
  for (ModalRun* run : modalRuns_) {
    if (run->window == window) {
      run->window = nullptr;
      // A run whose window is gone has nothing left to wait for.
      if (run == modalRuns_.back()) sys->endModal = 1;
    }
    if (run->previous == window) run->previous = root;
  }
}

UIWnd* GenericUI::findChild(int id, UIWnd* parent, bool recursive) {
  if (!parent) parent = root;
  if (!parent) return nullptr;
  for (UIWnd* c = parent->firstChild; c; c = c->next) {
    if (c->id == id) return c;
    if (recursive)
      if (UIWnd* found = findChild(id, c, true)) return found;
  }
  return nullptr;
}
