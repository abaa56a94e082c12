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
  if (self) return self->wndProc(window, message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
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
  if (!loadCheckFile()) {
    MessageBoxW(window, L"Game data is corrupted", L"Error", MB_ICONERROR);
    return false;
  }
  return true;
}

bool GenericSys::attachRenderer(GenericRender* r) {
  renderer = r;
  r->sys = this;
  if (!r->init(window)) {
    delete r;
    renderer = nullptr;
    return false;
  }
  return true;
}

void GenericSys::drawFrame() {
  if (!renderer) return;
  renderer->beginDraw();
  if (ui) ui->draw(renderer);
  renderer->endDraw();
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
    tick = GetTickCount();
    if (!modalRunning) idle();
    if (ui) ui->updateKeyRepeat();
    if (!inBackground && redraw) {
      // A frame that only an animation asks for (nothing came in since the last) waits for its
      // time, at the display's rate, or for input: an animation costs what its frames cost.
      if (!dispatched && keepRedrawing > 0) waitForNextFrame();
      beforeFrame();
      drawFrame();
      lastFrameTick = tick;
    } else {
      waitForInput(1000);
    }
    if (renderer) renderer->evictTextures();
    redraw = keepRedrawing > 0;
  }
}

void GenericSys::waitForNextFrame() {
  // The display's refresh rate, or 60 a second where it tells none.
  const HDC dc = GetDC(window);
  const int rate = dc ? GetDeviceCaps(dc, VREFRESH) : 0;
  ReleaseDC(window, dc);
  const uint32_t interval = 1000u / static_cast<uint32_t>(rate > 1 ? rate : 60);
  const uint32_t since = tick - lastFrameTick;
  if (since >= interval) return;
  waitForInput(interval - since);
  tick = GetTickCount();  // the frame shows the moment it is drawn
}

void GenericSys::waitForInput(uint32_t milliseconds) {
  // A held key repeats on time, however long the wait would be.
  waitForMessages(ui ? std::min(milliseconds, ui->msUntilKeyRepeat()) : milliseconds);
}

void GenericSys::wait(float seconds) {
  tick = GetTickCount();
  float end = static_cast<float>(tick) * 0.001f + seconds;
  while (static_cast<float>(tick) * 0.001f < end) tick = GetTickCount();
}
