// Windows, window classes and the one message queue of the process.
#include <algorithm>

#include "State.h"

using namespace standin;
using namespace standin::detail;

namespace standin::detail {

// Appends to the end of the one queue, stamped with the virtual clock; the window is not checked
// here, as PostMessageW checks it.
void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = static_cast<DWORD>(state().virtualNow);
  state().queue.push_back(m);
}

void deactivateWindow(HWND window) {
  State& s = state();
  // Only the foreground window is deactivated; foreground is cleared before WM_ACTIVATE goes out,
  // so the handler already sees no active window.
  if (s.foreground != window) return;
  s.foreground = nullptr;
  SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
  if (s.focus == window) setKeyboardFocus(nullptr);
}

void setKeyboardFocus(HWND window) {
  State& s = state();
  if (s.focus == window) return;
  HWND previous = s.focus;
  s.focus = window;
  // Keys it has not taken yet go with the focus: a press it never sees cannot stay held there.
  auto& q = s.queue;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [&](const MSG& m) { return m.hwnd == previous && (m.message == WM_KEYDOWN || m.message == WM_KEYUP); }),
          q.end());
  // The losing window is told only if it still exists; the new one is told only if no WM_KILLFOCUS
  // handler has moved the focus meanwhile.
  if (previous && findWindow(previous)) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window && s.focus == window) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
}

}  // namespace standin::detail

namespace {

// InvalidateRect asks this, so at most one WM_PAINT waits for each window.
bool queueHasPaint(HWND window) {
  for (const MSG& m : state().queue)
    if (m.hwnd == window && m.message == WM_PAINT) return true;
  return false;
}

// Makes `window` the foreground window; the activation message is sent after the switch, so a
// handler that calls SetForegroundWindow again does not recurse.
void activateWindow(HWND window) {
  State& s = state();
  if (s.foreground == window) return;
  HWND previous = s.foreground;
  s.foreground = window;
  // Each side's lParam names the other window; the previous one is told only if it still exists.
  if (previous && findWindow(previous)) SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE, (LPARAM)window);
  SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, (LPARAM)previous);
  // The keys follow, unless a handler has activated another window meanwhile.
  if (s.foreground == window) setKeyboardFocus(window);
}

// Handles come from a counter stepped by 4, so each call gives a value not given before.
HWND newHandle() {
  State& s = state();
  HWND h = reinterpret_cast<HWND>(s.nextWindow);
  s.nextWindow += 4;
  return h;
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  State& s = state();
  std::wstring name = wc->lpszClassName;
  if (s.classes.count(name)) {
    SetLastError(1410);  // class already exists
    return 0;
  }
  // The stored copy's class name points at the map's own key, not at the caller's string, and the
  // menu name is dropped.
  auto [it, inserted] = s.classes.emplace(name, *wc);
  it->second.lpszClassName = it->first.c_str();
  it->second.lpszMenuName = nullptr;
  // The atom is the number of classes after this one: the third registered class gives 3.
  return static_cast<ATOM>(s.classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  // TRUE only when a class of that name was removed; windows made from it keep the procedure
  // copied at their creation.
  return className && state().classes.erase(className) ? TRUE : FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU, HINSTANCE, LPVOID param) {
  State& s = state();
  auto cls = className ? s.classes.find(className) : s.classes.end();
  if (cls == s.classes.end()) {
    SetLastError(1407);  // cannot find window class
    return nullptr;
  }
  HWND handle = newHandle();
  WindowRec rec;
  rec.className = className;
  rec.title = title ? title : L"";
  rec.proc = cls->second.lpfnWndProc;
  rec.style = style;
  rec.exStyle = exStyle;
  // CW_USEDEFAULT in x places the window at 0,0 whatever y says; in width it takes the screen's
  // size, ignoring height.
  if (x == CW_USEDEFAULT) x = 0, y = 0;
  if (width == CW_USEDEFAULT) width = s.screenWidth, height = s.screenHeight;
  rec.rect = RECT{x, y, x + width, y + height};
  rec.visible = (style & WS_VISIBLE) != 0;
  s.windows.emplace(handle, rec);
  WindowRec& stored = s.windows[handle];
  // Only top-level windows reach the backend and take an instance name; a child lives in the table
  // alone.
  if (!parent) {
    // Without a display there is no window, and no second start may find one: the display first,
    // so that a start that waits on its display holds no name meanwhile.
    if (!impl().hasDisplay()) {
      s.windows.erase(handle);
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    // Then the name: when another process took it since the caller looked for it, this is a
    // second start, and no window of it appears.
    if (takeInstanceName(stored) == InstanceName::HeldByAnother) {
      s.windows.erase(handle);
      SetLastError(ERROR_ALREADY_EXISTS);
      return nullptr;
    }
    // A backend that cannot make the window gets the instance name given back before the record
    // goes.
    if (!impl().windowCreated(handle, stored)) {
      instanceClose(stored);
      s.windows.erase(handle);
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  // lParam carries the caller's param itself; a WM_CREATE handler returning -1 has the window
  // destroyed and the call fail.
  if (SendMessageW(handle, WM_CREATE, 0, (LPARAM)param) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  return handle;
}

BOOL DestroyWindow(HWND window) {
  WindowRec* rec = findWindow(window);
  // Windows of another instance, and the desktop, are not destroyed here.
  if (!rec || rec->remote) return FALSE;
  // WM_DESTROY is sent while the record still exists, so the handler can still query the window.
  SendMessageW(window, WM_DESTROY, 0, 0);
  rec = findWindow(window);  // the handler may not remove it, but stay safe
  if (!rec) return TRUE;
  State& s = state();
  if (s.foreground == window) s.foreground = nullptr;
  if (s.focus == window) s.focus = nullptr;
  instanceClose(*rec);
  impl().windowDestroyed(window, *rec);
  s.windows.erase(window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return findWindow(window) ? TRUE : FALSE; }

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
  // Only WM_CLOSE has a default effect, destroying the window, so the WM_CLOSE posted for a
  // termination request ends any window whose procedure passes it here.
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}

LONG_PTR GetWindowLongW(HWND window, int index) {
  WindowRec* rec = findWindow(window);
  // An unknown window or index gives 0, the same as a stored 0.
  if (!rec) return 0;
  switch (index) {
    case GWL_USERDATA: return rec->userData;
    case GWL_STYLE: return static_cast<LONG_PTR>(rec->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(rec->exStyle);
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(rec->proc);
    default: return 0;
  }
}

LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value) {
  WindowRec* rec = findWindow(window);
  if (!rec) return 0;
  // The old value is read before the write; an unknown index changes nothing and returns 0. A new
  // procedure takes effect at the next SendMessageW.
  LONG_PTR old = GetWindowLongW(window, index);
  switch (index) {
    case GWL_USERDATA: rec->userData = value; break;
    case GWL_STYLE: rec->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: rec->exStyle = static_cast<DWORD>(value); break;
    case GWL_WNDPROC: rec->proc = reinterpret_cast<WNDPROC>(value); break;
    default: break;
  }
  return old;
}

BOOL ShowWindow(HWND window, int command) {
  WindowRec* rec = findWindow(window);
  if (!rec) return FALSE;
  BOOL wasVisible = rec->visible ? TRUE : FALSE;
  // For another instance's window, any command but hiding or minimizing sends it 'A', as
  // SetForegroundWindow does; nothing changes here.
  if (rec->remote) {
    if (command != SW_HIDE && command != SW_MINIMIZE) instanceSend(rec->remoteName, 'A');
    return TRUE;
  }
  switch (command) {
    case SW_HIDE:
      rec->visible = false;
      impl().windowShown(window, *rec);
      deactivateWindow(window);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      // Minimizing leaves the visible flag as it is.
      rec->minimized = true;
      impl().windowShown(window, *rec);
      deactivateWindow(window);
      break;
    // Every other command shows and restores; all but SW_SHOWNOACTIVATE also activate.
    default:
      rec->visible = true;
      rec->minimized = false;
      impl().windowShown(window, *rec);
      if (command != SW_SHOWNOACTIVATE) activateWindow(window);
      break;
  }
  // The result is the visibility before the call, not success.
  return wasVisible;
}

BOOL UpdateWindow(HWND window) {
  WindowRec* rec = findWindow(window);
  if (!rec) return FALSE;
  // Sends a waiting paint message at once, as Windows does.
  auto& q = state().queue;
  // Only the first waiting WM_PAINT is taken, InvalidateRect keeping no more than one.
  auto it = std::find_if(q.begin(), q.end(), [&](const MSG& m) { return m.hwnd == window && m.message == WM_PAINT; });
  if (it != q.end()) {
    q.erase(it);
    SendMessageW(window, WM_PAINT, 0, 0);
  }
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WindowRec* rec = findWindow(window);
  if (!rec) return FALSE;
  if (rec->remote) return TRUE;
  RECT& r = rec->rect;
  // A move keeps the size, and the resize is measured from the new corner: {10,10,110,60} with x
  // 0, y 0, cx 200, cy 100 becomes {0,0,200,100}.
  if (!(flags & SWP_NOMOVE)) {
    LONG w = r.right - r.left, h = r.bottom - r.top;
    r = RECT{x, y, x + w, y + h};
  }
  if (!(flags & SWP_NOSIZE)) r.right = r.left + cx, r.bottom = r.top + cy;
  if (flags & SWP_SHOWWINDOW) rec->visible = true;
  if (flags & SWP_HIDEWINDOW) rec->visible = false;
  impl().windowMoved(window, *rec);
  // Going to the bottom hands the screen to what lies below: the window is no longer active.
  if (insertAfter == HWND_BOTTOM) deactivateWindow(window);
  return TRUE;
}

BOOL SetForegroundWindow(HWND window) {
  WindowRec* rec = findWindow(window);
  if (!rec) return FALSE;
  if (rec->remote) {
    instanceSend(rec->remoteName, 'A');
    return TRUE;
  }
  impl().windowShown(window, *rec);
  activateWindow(window);
  return TRUE;
}

HWND GetForegroundWindow() { return state().foreground; }

HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
  State& s = state();
  for (auto& [handle, rec] : s.windows) {
    if (rec.remote) continue;
    // A null class or title matches any; local windows are searched first, in the table's order.
    if (className && rec.className != className) continue;
    if (title && rec.title != title) continue;
    return handle;
  }
  std::string name;
  // Another instance is probed only when both class and title are given.
  if (!className || !title || !instanceProbe(className, title, &name)) return nullptr;
  // A remote record already made under that name is reused, so repeated finds give one handle.
  for (auto& [handle, rec] : s.windows)
    if (rec.remote && rec.remoteName == name) return handle;
  HWND handle = newHandle();
  WindowRec rec;
  rec.className = className;
  rec.title = title;
  rec.remote = true;
  rec.remoteName = name;
  rec.visible = true;
  // The new record has no procedure: messages sent to it return 0.
  s.windows.emplace(handle, rec);
  return handle;
}

HWND GetDesktopWindow() {
  static const std::wstring desktopClass = L"#desktop";
  State& s = state();
  // The desktop is made on the first call and found again by its class; its size is the screen's
  // at that time.
  for (auto& [handle, rec] : s.windows)
    if (rec.className == desktopClass) return handle;
  HWND handle = newHandle();
  WindowRec rec;
  rec.className = desktopClass;
  rec.rect = RECT{0, 0, s.screenWidth, s.screenHeight};
  rec.visible = true;
  rec.remote = true;  // owns no procedure; calls on it have no effect
  s.windows.emplace(handle, rec);
  return handle;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  WindowRec* rec = findWindow(window);
  if (!rec || !rect) return FALSE;
  // The client rectangle always starts at 0,0; only its size comes from the window.
  const RECT client = clientArea(*rec);
  *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
  return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  WindowRec* rec = findWindow(window);
  if (!rec || !rect) return FALSE;
  *rect = rec->rect;
  return TRUE;
}

BOOL InvalidateRect(HWND window, LPCRECT, BOOL) {
  if (!findWindow(window)) return FALSE;
  // The rectangle and erase flag are ignored: the whole window waits for at most one WM_PAINT.
  if (!queueHasPaint(window)) postMessage(window, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  if (!findWindow(window)) return nullptr;
  auto& q = state().queue;
  // Every waiting WM_PAINT of the window is dropped, and the paint rectangle is the whole client
  // area.
  q.erase(std::remove_if(q.begin(), q.end(), [&](const MSG& m) { return m.hwnd == window && m.message == WM_PAINT; }),
          q.end());
  HDC dc = GetDC(window);
  if (paint) {
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    GetClientRect(window, &paint->rcPaint);
  }
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*) { return findWindow(window) ? TRUE : FALSE; }

HGDIOBJ GetStockObject(int object) { return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(0x100 + object)); }
HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) { return reinterpret_cast<HCURSOR>(const_cast<wchar_t*>(name)); }
HICON LoadIconW(HINSTANCE, LPCWSTR name) { return reinterpret_cast<HICON>(const_cast<wchar_t*>(name)); }

int GetSystemMetrics(int index) {
  const DisplayMode screen = currentDisplayMode();
  const bool desktop = desktopDisplay();
  switch (index) {
    case SM_CXSCREEN: return screen.width;
    case SM_CYSCREEN: return screen.height;
    // Without a desktop display, caption and frame sizes are 0 and the full-screen height takes no
    // caption off.
    case SM_CYCAPTION: return desktop ? kCaptionHeight : 0;
    case SM_CXFIXEDFRAME: return desktop ? kFrameWidth : 0;
    case SM_CYFIXEDFRAME: return desktop ? kFrameHeight : 0;
    case SM_CXFULLSCREEN: {
      RECT work = workArea();
      return work.right - work.left;
    }
    case SM_CYFULLSCREEN: {
      RECT work = workArea();
      return work.bottom - work.top - (desktop ? kCaptionHeight : 0);
    }
    default: return 0;
  }
}

// ---- The message queue ----

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  State& s = state();
  // The backend is pumped first so new input is queued; a script step is taken only when the queue
  // is empty.
  impl().pump();
  if (s.queue.empty()) takeScriptStep(false);
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (window && it->hwnd != window) continue;
    // A range of 0,0 takes every message; the first match in queue order wins.
    if ((filterMin || filterMax) && (it->message < filterMin || it->message > filterMax)) continue;
    if (msg) *msg = *it;
    if (remove & PM_REMOVE) s.queue.erase(it);
    return TRUE;
  }
  // As on Windows, the quit message comes when nothing else waits.
  if (s.quitPosted) {
    if (msg) {
      *msg = MSG{};
      msg->message = WM_QUIT;
      msg->wParam = static_cast<WPARAM>(s.quitCode);
    }
    if (remove & PM_REMOVE) s.quitPosted = false;
    return TRUE;
  }
  return FALSE;
}

// msg must not be null, as it is read after the loop; between polls the backend waits up to 1000
// ms.
BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  while (!PeekMessageW(msg, window, filterMin, filterMax, PM_REMOVE)) impl().wait(1000);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  // No character messages are made; it only tells whether the message is a key press or release.
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  // Messages posted with no window reach no procedure and give 0.
  if (!msg || !msg->hwnd) return 0;
  return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is allowed and queues a message with no window.
  if (window && !findWindow(window)) return FALSE;
  postMessage(window, message, wParam, lParam);
  return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRec* rec = findWindow(window);
  if (!rec || !rec->proc) return 0;
  // The procedure is called directly; unknown windows and those without one, such as remote ones
  // and the desktop, give 0.
  WNDPROC proc = rec->proc;  // the handler may destroy the window
  return proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  // Only a flag: a second call overwrites the code and still yields one WM_QUIT.
  state().quitPosted = true;
  state().quitCode = exitCode;
}

namespace {
DWORD waitForInput(DWORD count, DWORD milliseconds) {
  State& s = state();
  keepRecord(s.waitLog, milliseconds);
  impl().pump();
  // It waits only when nothing is queued, no quit is pending and no script step was taken, for at
  // most what scriptWaitLimit allows.
  if (s.queue.empty() && !s.quitPosted && !takeScriptStep(true)) {
    impl().wait(scriptWaitLimit(milliseconds));
    impl().pump();
  }
  // Input is reported as WAIT_OBJECT_0 + count, the index after all handles; the handles
  // themselves are never waited on.
  return (s.queue.empty() && !s.quitPosted) ? WAIT_TIMEOUT : WAIT_OBJECT_0 + count;
}
}  // namespace

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD) {
  return waitForInput(count, milliseconds);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE*, DWORD milliseconds, DWORD, DWORD) {
  return waitForInput(count, milliseconds);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  State& s = state();
  // A null text or caption is kept as empty; each box is recorded with the backend's answer.
  MessageBoxRecord box{owner, text ? text : L"", caption ? caption : L"", type, 0};
  box.answer = impl().messageBox(box);
  keepRecord(s.messageBoxes, box);
  return box.answer;
}
