#include "engine/GenericSys.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "crt.h"
#include "engine/CheckFile.h"
#include "engine/GenericRender.h"
#include "engine/GenericUI.h"
#include "engine/Log.h"

GenericSys* sys = nullptr;

GenericSys::GenericSys() {
  title[0] = className[0] = folder[0] = 0;
  sys = this;
  crt::srand(GetTickCount());
  const std::wstring own = programFolder();
  std::wmemcpy(folder, own.data(), own.size());
  folder[own.size()] = 0;
}

std::wstring GenericSys::programFolder() {
  std::wstring path(pathUnits, L'\0');
  // A path cut to the buffer would name another folder: then there is none, and the start ends.
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), pathUnits);
  if (n == 0 || n >= pathUnits) return std::wstring();
  path.resize(n);
  // The folder keeps its final separator: it is the prefix of every data path.
  const size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

GenericSys::~GenericSys() {
  freeCheckFile();
  loadingText.clear();
  if (sys == this) sys = nullptr;
}

LRESULT GenericSys::staticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<GenericSys*>(GetWindowLongW(window, GWL_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  // Keys and a stylus let go in another window never come here: whatever is held when the
  // window loses the keyboard is let go now, in every build.
  if (message == WM_KILLFOCUS && self->ui) self->ui->releaseInput();
  return self->wndProc(window, message, wParam, lParam);
}

void GenericSys::loadWindowStrings(UINT titleId, UINT classId) {
  LoadStringW(instance, titleId, title, 256);
  LoadStringW(instance, classId, className, 256);
}

ATOM GenericSys::registerWindowClass(HICON icon) {
  WNDCLASSW wc{};
  windowClassStyle(wc.style, wc.hCursor);
  wc.lpfnWndProc = staticWndProc;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = className;
  return RegisterClassW(&wc);
}

bool GenericSys::createMainWindow(int showCommand, HICON icon) {
  SYSTEMTIME now;
  GetSystemTime(&now);
  crt::srand(static_cast<unsigned>(now.wSecond) << 16 | now.wMilliseconds);

  if (!folder[0]) {
    MessageBoxW(nullptr, L"The program folder cannot be found", L"Error", MB_ICONERROR);
    return false;
  }
  if (HWND running = FindWindowW(className, title)) {
    dropLog();  // the running copy's log is its own
    window = running;
    activate();
    return false;
  }
  registerWindowClass(icon);
  DWORD style = 0, exStyle = 0;
  mainWindowStyle(style, exStyle);
  window = CreateWindowExW(exStyle, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!window) {
    // Started at the same moment as another copy, which took the window's name first: this is
    // the second start after all.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      dropLog();
      if ((window = FindWindowW(className, title))) activate();
    }
    return false;
  }
  // The window holds the name: this start is the one that plays, and its log may begin.
  releaseLog();
  SetWindowLongW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  std::wstring unreadable;
  if (!loadCheckFile(&unreadable)) {
    // Missing or unreadable is not damaged: the box says which, and why.
    const std::wstring text = unreadable.empty() ? L"Game data is corrupted" : L"Game data cannot be read: " + unreadable;
    writeLog(L"%s\n", text.c_str());
    MessageBoxW(window, text.c_str(), L"Error", MB_ICONERROR);
    return false;
  }
  return true;
}

bool GenericSys::attachRenderer(GenericRender* r) {
  renderer = r;
  r->sys = this;
  if (!r->init(window)) {
    // Its fonts' files: the start cannot go on, and the player is told why.
    if (!r->fileFailure.empty()) tellCannotLoad(r->fileFailure, true);
    delete r;
    renderer = nullptr;
    return false;
  }
  return true;
}

void GenericSys::drawFrame() {
  // After a close nothing is shown: the window is gone, or going.
  if (!renderer || quit) return;
  renderer->beginDraw();
  if (ui) ui->draw(renderer);
  renderer->endDraw();
  frameDrawn();
}

int GenericSys::run() {
  loadingScreen = 0;
  for (;;) {
    MSG msg;
    bool dispatched = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = 1;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      dispatched = true;
    }
    if (quit || endModal) {
      // An endModal with no modal run to end is dropped, so it cannot end the program.
      bool leave = quit || modalRunning;
      endModal = 0;
      if (leave) return -1;
    }
    takeTick();
    if (!modalRunning) idle();
    if (ui) ui->updateKeyRepeat();
    if (redrawAsked && msUntilRedraw() == 0) {
      redrawAsked = false;
      redraw = 1;
    }
    if (!inBackground && redraw) {
      // A frame that only an animation asks for (nothing came in since the last) waits for its
      // time, at the display's rate, or for input. Input that ends the wait is taken first, on
      // the next pass, so that the frame shows what it did.
      if (!dispatched && keepRedrawing > 0 && !frameDue()) {
        waitForInput(msUntilFrame());
        takeTick();
        if (!frameDue()) continue;
      }
      beforeFrame();
      drawFrame();
    } else {
      waitForInput(std::min(1000u, msUntilRedraw()));
    }
    if (renderer) renderer->evictTextures();
    redraw = keepRedrawing > 0;
  }
}

uint32_t GenericSys::msUntilFrame() const {
  const uint32_t since = tick - frameFrom;
  return since >= frameInterval ? 0 : frameInterval - since;
}

void GenericSys::frameDrawn() {
  // The display's refresh rate, or 60 a second where it tells none.
  const HDC dc = GetDC(window);
  const int told = dc ? GetDeviceCaps(dc, VREFRESH) : 0;
  ReleaseDC(window, dc);
  const uint32_t rate = static_cast<uint32_t>(told > 1 ? told : 60);
  // A frame drawn within an interval of its time counts from that time, so that a late wake-up
  // does not slow the rate; any other (drawn for input, or long after) from now.
  const uint32_t late = tick - frameFrom - frameInterval;
  if (tick - frameFrom >= frameInterval && late < frameInterval) {
    frameFrom += frameInterval;
  } else {
    frameFrom = tick;
    frameRest = 0;
  }
  const uint32_t units = 1000 + frameRest;  // in 1/rate milliseconds
  frameInterval = units / rate;
  frameRest = units % rate;
}

void GenericSys::redrawIn(uint32_t ms) {
  if (redrawAsked && msUntilRedraw() <= ms) return;
  redrawAsked = true;
  redrawFrom = tick;
  redrawAfter = ms;
}

uint32_t GenericSys::msUntilRedraw() const {
  if (!redrawAsked) return UINT32_MAX;
  const uint32_t since = tick - redrawFrom;
  return since >= redrawAfter ? 0 : redrawAfter - since;
}

void GenericSys::waitForInput(uint32_t milliseconds) {
  // A held key repeats on time, however long the wait would be.
  waitForMessages(ui ? std::min(milliseconds, ui->msUntilKeyRepeat()) : milliseconds);
}

void GenericSys::sleepFor(uint32_t milliseconds) {
  MSG m;
  // Input already queued would end a wait for input at once: the time passes all the same,
  // a frame's time at most, so that a close is seen soon.
  if (PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE))
    Sleep(std::min(milliseconds, 1000u / 60u));
  else
    waitForMessages(milliseconds);
}

bool GenericSys::closing() {
  if (quit) return true;
  MSG m;
  // The close goes its own way (the window destroyed, the quit message posted); any other
  // message waits for the loop.
  if (window && PeekMessageW(&m, window, WM_CLOSE, WM_CLOSE, PM_REMOVE)) DispatchMessageW(&m);
  if (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) quit = 1;
  return quit != 0;
}

uint32_t GenericSys::takeTick() {
  tick = GetTickCount();
  return tick;
}

void GenericSys::wait(float seconds) {
  const uint32_t ms = seconds > 0 ? static_cast<uint32_t>(seconds * 1000.0f + 0.5f) : 0;
  takeTick();
  const uint32_t from = tick;
  while (tick - from < ms && !closing()) {
    sleepFor(ms - (tick - from));
    takeTick();
  }
}

bool GenericSys::waitForFrame() {
  takeTick();
  while (!frameDue()) {
    if (closing()) return false;
    sleepFor(msUntilFrame());
    takeTick();
  }
  return !closing();
}
