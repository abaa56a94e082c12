#include "platform/desktop/SysX86.h"

#include <algorithm>

#include "engine/GenericUI.h"
#include "engine/Log.h"
#include "platform/desktop/VideoChoices.h"

namespace {

// The window's keys and the game's: the desktop has no digit keys.
int gameKey(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_LEFT: return KeyLeft;
    case VK_RIGHT: return KeyRight;
    case VK_UP: return KeyUp;
    case VK_DOWN: return KeyDown;
    case VK_SPACE: return KeyAction;
    case VK_RETURN: return KeyExtra5;  // opens the container at the cursor on the game screen
    default: return -1;
  }
}

constexpr uint32_t kFirstStartLargest = 1024 * 768;
// The smallest screen the interface is whole on: the handhelds' own, which its dialogs, menus and
// battle window are laid out for.
constexpr VideoModeSize kInterface{240, 320};
// A window's sizes on a display that offers none that fits with the frame, the largest first.
constexpr VideoModeSize kUsualWindows[] = {{1024, 768}, {800, 600}, {640, 480}};

// The largest client area that fits on the desktop with the window's frame and caption.
VideoModeSize roomForWindow() {
  return VideoModeSize{GetSystemMetrics(SM_CXFULLSCREEN) - 2 * GetSystemMetrics(SM_CXFIXEDFRAME),
                       GetSystemMetrics(SM_CYFULLSCREEN) - 2 * GetSystemMetrics(SM_CYFIXEDFRAME) -
                           GetSystemMetrics(SM_CYCAPTION)};
}

bool fitsIn(const VideoModeSize& room, uint32_t width, uint32_t height) {
  return static_cast<int>(width) <= room.width && static_cast<int>(height) <= room.height;
}

}  // namespace

SysX86::SysX86() {
  queryDesktopMode(gameMode);
  desktopMode = gameMode;
}

SysX86::~SysX86() { videoModes.clear(); }

LRESULT SysX86::wndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Client coordinates, taken as unsigned.
  const int x = LOWORD(lParam), y = HIWORD(lParam);
  switch (message) {
    case WM_DESTROY:
      // The close button and Alt+F4 end the program this way.
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATE:
      // A click on the inactive window (WA_CLICKACTIVE) does not bring the game back.
      if (LOWORD(wParam) == WA_ACTIVE) activate();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      redraw = 1;
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
      const int key = gameKey(wParam);
      if (key >= 0 && ui) ui->onInput(message == WM_KEYDOWN ? InputKeyDown : InputKeyUp, key, 0);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (ui) ui->onInput(InputPenDown, x, y);
      return 0;
    case WM_LBUTTONUP:
      if (ui) ui->onInput(InputPenUp, x, y);
      return 0;
    case WM_MOUSEMOVE:
      if ((wParam & MK_LBUTTON) && ui) ui->onInput(InputPenMove, x, y);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

uint32_t SysX86::getPowerStatus() {
  SYSTEM_POWER_STATUS status{};
  GetSystemPowerStatus(&status);
  return static_cast<uint32_t>(status.BatteryFlag) << 8 | status.BatteryLifePercent;
}

void SysX86::queryDesktopMode(VideoMode& mode) {
  mode.width = static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN));
  mode.height = static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN));
  HDC screen = GetDC(nullptr);
  mode.bitsPerPixel = static_cast<uint32_t>(GetDeviceCaps(screen, BITSPIXEL));
  mode.frequency = static_cast<uint32_t>(GetDeviceCaps(screen, VREFRESH));
  ReleaseDC(nullptr, screen);
}

void SysX86::enumVideoModes() {
  videoModes.clear();
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  for (DWORD n = 0; EnumDisplaySettingsW(nullptr, n, &dm); ++n) {
    if (dm.dmPelsWidth < 640 || dm.dmBitsPerPel < 16 || dm.dmBitsPerPel != desktopMode.bitsPerPixel) continue;
    const bool known = std::any_of(videoModes.begin(), videoModes.end(), [&](const VideoMode& m) {
      return m.width == dm.dmPelsWidth && m.height == dm.dmPelsHeight && m.bitsPerPixel == dm.dmBitsPerPel;
    });
    if (known) continue;  // another refresh rate of a size already listed
    videoModes.push_back(VideoMode{dm.dmPelsWidth, dm.dmPelsHeight, dm.dmBitsPerPel, dm.dmDisplayFlags,
                                   dm.dmDisplayFrequency});
    writeLog(L"VMode(%d): %dx%dx%d\n", static_cast<int>(n), static_cast<int>(dm.dmPelsWidth),
             static_cast<int>(dm.dmPelsHeight), static_cast<int>(dm.dmBitsPerPel));
  }
  // The options' Resolution selector offers the same list, in the same order.
  offeredVideoModes.clear();
  for (const VideoMode& m : videoModes)
    offeredVideoModes.push_back(VideoModeSize{static_cast<int>(m.width), static_cast<int>(m.height)});
}

bool SysX86::windowed() const { return windowedRun || (ui && ui->getIntVar(L"Windowed", 0, 1) == 1); }

void SysX86::chooseFirstStartSettings() {
  if (!ui) return;
  if (!ui->intVars.count(L"Windowed")) ui->setIntVar(L"Windowed", 1);
  if (ui->intVars.count(L"Resolution") || videoModes.empty()) return;
  const VideoModeSize room = roomForWindow();
  int best = -1, smallest = 0;
  for (int i = 0; i < getVideoModeCount(); ++i) {
    const VideoMode& m = videoModes[static_cast<size_t>(i)];
    const uint32_t area = m.width * m.height;
    if (area < videoModes[static_cast<size_t>(smallest)].width * videoModes[static_cast<size_t>(smallest)].height)
      smallest = i;
    if (!fitsIn(room, m.width, m.height) || area > kFirstStartLargest) continue;
    if (best < 0 || area > videoModes[static_cast<size_t>(best)].width * videoModes[static_cast<size_t>(best)].height)
      best = i;
  }
  // With none that fits the window takes a size of its own (windowMode).
  ui->setIntVar(L"Resolution", best >= 0 ? best : smallest);
}

bool SysX86::switchDisplay(const VideoMode& mode) {
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  dm.dmPelsWidth = mode.width;
  dm.dmPelsHeight = mode.height;
  if (ChangeDisplaySettingsW(&dm, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) return true;
  if (ChangeDisplaySettingsW(&dm, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) return true;
  MessageBoxW(nullptr, L"SetVideoMode - ChangeDisplaySettings failed.\nSwitching to windowed mode.", L"WARNING", MB_OK);
  return false;
}

void SysX86::SetVideoMode() {
  if (!ui) return;
  VideoMode request = desktopMode;
  const int resolution = ui->getIntVar(L"Resolution");
  if (ui->getIntVar(L"WasStarted") != 0 && resolution >= 0 && resolution < getVideoModeCount())
    request = videoModes[static_cast<size_t>(resolution)];
  const bool window = ui->getIntVar(L"Windowed", 0, 1) == 1;
  if (window) request = desktopMode;  // a window leaves the display as it is

  // Whatever stops the switch, the game then plays in a window on the display as it is.
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version)) {
    MessageBoxW(nullptr, L"SetVideoMode() : GetVersionEx failed.", L"", MB_OK);
    windowedRun = true;
    return;
  }
  auto found = std::find_if(videoModes.begin(), videoModes.end(), [&](const VideoMode& m) {
    return m.width == request.width && m.height == request.height && m.bitsPerPixel == request.bitsPerPixel;
  });
  // A screen too small for the interface plays it in a window, which can be moved to show every part.
  if (!window && !fitsIn(VideoModeSize{static_cast<int>(request.width), static_cast<int>(request.height)},
                         static_cast<uint32_t>(kInterface.width), static_cast<uint32_t>(kInterface.height))) {
    windowedRun = true;
    return;
  }
  if (found == videoModes.end()) {
    // The display's own mode needs no switch, whether the list takes it or not (a screen below 640
    // across, a depth of 8): the game plays on the display as it is.
    if (request.width == desktopMode.width && request.height == desktopMode.height) return;
    MessageBoxW(nullptr, L"Your requested video mode is unavailable.\nPlease request different video mode settings.",
                L"", MB_OK);
    windowedRun = true;
    return;
  }
  if (!switchDisplay(request)) {
    windowedRun = true;
    return;
  }
  queryDesktopMode(gameMode);
  if (!window) ui->setIntVar(L"Resolution", static_cast<int>(found - videoModes.begin()));
}

void SysX86::setGameMode() { switchDisplay(gameMode); }

void SysX86::setDesktopMode() { switchDisplay(desktopMode); }

VideoMode SysX86::windowMode() const {
  const VideoModeSize room = roomForWindow();
  VideoMode mode = gameMode;
  const int resolution = ui ? ui->getIntVar(L"Resolution") : -1;
  if (windowed() && std::none_of(videoModes.begin(), videoModes.end(),
                                 [&](const VideoMode& m) { return fitsIn(room, m.width, m.height); })) {
    // No size the display offers would leave the window's frame and caption on it: the largest
    // usual size that fits, or all the room there is.
    VideoModeSize size{std::max(room.width, 1), std::max(room.height, 1)};
    for (const VideoModeSize& usual : kUsualWindows) {
      if (!fitsIn(room, static_cast<uint32_t>(usual.width), static_cast<uint32_t>(usual.height))) continue;
      size = usual;
      break;
    }
    mode = VideoMode{static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height), gameMode.bitsPerPixel, 0, 0};
  } else if (resolution >= 0 && resolution < getVideoModeCount()) {
    mode = videoModes[static_cast<size_t>(resolution)];
  }
  // A window is never smaller than the interface: on a screen that cannot hold that, part of the
  // window stays off the screen (the stand-in says so), where a window manager can move it into
  // view, instead of a part of the interface that nothing shows.
  if (windowed()) {
    mode.width = std::max(mode.width, static_cast<uint32_t>(kInterface.width));
    mode.height = std::max(mode.height, static_cast<uint32_t>(kInterface.height));
  }
  return mode;
}

void SysX86::placeWindow() {
  const VideoMode mode = windowMode();
  int x = 0, y = 0, w = static_cast<int>(mode.width), h = static_cast<int>(mode.height);
  if (windowed()) {
    w += 2 * GetSystemMetrics(SM_CXFIXEDFRAME);
    h += 2 * GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION);
    // Centred; larger than the screen, from its left or top edge, so that the caption and the
    // top of the interface stay on it.
    x = std::max(0, (GetSystemMetrics(SM_CXFULLSCREEN) - w) / 2);
    y = std::max(0, (GetSystemMetrics(SM_CYFULLSCREEN) - h) / 2);
  }
  SetWindowPos(window, HWND_TOP, x, y, w, h, SWP_NOZORDER | SWP_NOOWNERZORDER);
}
