// The desktop's display: device contexts, display settings (video modes), pixel formats and the
// OpenGL binding, painting, the cursor, the power status and the version query.
#pragma once

#include "winapi/types.h"

// ---- Device contexts ----
// GetDC of no window is the screen's context; of a window, the window's own one.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
#define BITSPIXEL 12
#define VREFRESH 116
int GetDeviceCaps(HDC dc, int index);

// ---- Display settings ----
#define CCHDEVICENAME 32
#define CCHFORMNAME 32
// The names are UTF-16 code units, as on Windows, so the structure has its size there: 220 bytes.
typedef struct _devicemodeW {
  uint16_t dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  // The printer fields of the original layout are one block here: the display never reads them.
  BYTE dmPrinterFields[16];
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  uint16_t dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
} DEVMODEW, *LPDEVMODEW;
static_assert(sizeof(DEVMODEW) == 220, "DEVMODEW has its Windows size");

#define DM_BITSPERPEL 0x00040000u
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u
#define DM_DISPLAYFLAGS 0x00200000u
#define DM_DISPLAYFREQUENCY 0x00400000u
#define ENUM_CURRENT_SETTINGS ((DWORD)-1)
#define ENUM_REGISTRY_SETTINGS ((DWORD)-2)
#define CDS_FULLSCREEN 0x00000004u
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)

// Mode n of the display (device null: the primary), or its current mode for ENUM_CURRENT_SETTINGS;
// false past the last mode.
BOOL EnumDisplaySettingsW(LPCWSTR device, DWORD modeNumber, LPDEVMODEW mode);
// Switches the primary display to the width and height of `mode` (null: back to the desktop's own
// mode). With CDS_FULLSCREEN the change is temporary: it ends with the process at the latest.
LONG ChangeDisplaySettingsW(LPDEVMODEW mode, DWORD flags);

// ---- Pixel formats and the OpenGL binding ----
typedef struct tagPIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR, *LPPIXELFORMATDESCRIPTOR;
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "PIXELFORMATDESCRIPTOR has its Windows size");

#define PFD_DOUBLEBUFFER 0x00000001u
#define PFD_DRAW_TO_WINDOW 0x00000004u
#define PFD_SUPPORT_OPENGL 0x00000020u
#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0

// The one format offered: double-buffered RGBA of 8 bits a colour, no depth or stencil. 0 when the
// request cannot be met (no OpenGL, or no window to draw to).
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request);
// Once per window, as on Windows.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* request);
// Fills `out` (when `size` covers it) and returns the number of formats.
int DescribePixelFormat(HDC dc, int format, UINT size, LPPIXELFORMATDESCRIPTOR out);
// A compatibility-profile OpenGL context for the window of `dc`; null without OpenGL (the headless
// backend has none). The first wglMakeCurrent sets the viewport to the window's client area.
HGLRC wglCreateContext(HDC dc);
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
HGLRC wglGetCurrentContext();
BOOL SwapBuffers(HDC dc);

// ---- Painting ----
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;
// Validates the window: its waiting paint message goes away.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// ---- Cursor, beep ----
HCURSOR SetCursor(HCURSOR cursor);
#define MB_ICONASTERISK 0x00000040L
BOOL MessageBeep(UINT type);

// ---- Power status ----
typedef struct _SYSTEM_POWER_STATUS {
  BYTE ACLineStatus;
  BYTE BatteryFlag;
  BYTE BatteryLifePercent;
  BYTE SystemStatusFlag;
  DWORD BatteryLifeTime;
  DWORD BatteryFullLifeTime;
} SYSTEM_POWER_STATUS, *LPSYSTEM_POWER_STATUS;
// From /sys/class/power_supply; a machine without a battery reports flag 128 and charge 255.
BOOL GetSystemPowerStatus(LPSYSTEM_POWER_STATUS status);

// ---- Version ----
typedef struct _OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *LPOSVERSIONINFOW;
#define VER_PLATFORM_WIN32_NT 2
BOOL GetVersionExW(LPOSVERSIONINFOW info);
