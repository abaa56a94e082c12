// Windows, window classes, the message queue and message boxes.
#pragma once

#include "winapi/types.h"

// Every window procedure has this signature; LRESULT is pointer-sized, so a procedure can hand
// back a pointer or handle as its result.
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// WNDCLASS names the same struct as WNDCLASSW, so code using either name passes it to
// RegisterClassW unchanged.
typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, WNDCLASS;

// PeekMessageW and GetMessageW fill a MSG; TranslateMessage and DispatchMessageW take it back
// read-only.
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;

// Messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SETTINGCHANGE 0x001A
#define WM_ACTIVATEAPP 0x001C
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_HOTKEY 0x0312
// Values from WM_USER upward are left for the program's own messages, sent with PostMessageW or
// SendMessageW.
#define WM_USER 0x0400

// Mouse message wParam
#define MK_LBUTTON 0x0001

// WM_ACTIVATE
#define WA_INACTIVE 0
// With WM_ACTIVATE these arrive in LOWORD(wParam); any value other than WA_INACTIVE means the
// window gained activation.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// Virtual keys
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
// F1 to F10 are consecutive, so VK_F1 + n is key F(n+1) for n from 0 to 9.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_OWNDC 0x0020

// Window styles
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
// WS_CAPTION contains the WS_BORDER bit (0x00C00000 is 0x00800000 | 0x00400000), so a captioned
// window also tests as bordered.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_EX_TOPMOST 0x00000008L
// CW_USEDEFAULT is INT_MIN, a value that fits the int position and size parameters of
// CreateWindowExW.
#define CW_USEDEFAULT ((int)0x80000000)

// GetWindowLong / SetWindowLong
#define GWL_WNDPROC (-4)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

// SetWindowPos
#define HWND_TOP ((HWND)(intptr_t)0)
// These are small integers cast to HWND, not windows; they mean something only as SetWindowPos's
// insertAfter and are compared by value.
#define HWND_BOTTOM ((HWND)(intptr_t)1)
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)
// The flags are bits to combine: SWP_NOSIZE | SWP_NOMOVE is 0x0003 and leaves only the z-order and
// visibility to change.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200

// PeekMessage
#define PM_NOREMOVE 0x0000
// PM_NOREMOVE is zero, the absence of PM_REMOVE, so peeking without it leaves the message queued.
#define PM_REMOVE 0x0001

// MsgWaitForMultipleObjects wake masks and results
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_HOTKEY 0x0080
#define QS_INPUT (QS_MOUSE | QS_KEY)
// QS_ALLEVENTS works out to 0x00BF: QS_INPUT is 0x0007, plus the posted-message, timer, paint and
// hotkey bits.
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
// MsgWaitForMultipleObjects returns WAIT_OBJECT_0 + i when handle i is signalled and WAIT_OBJECT_0
// + count when queued input matches the wake mask.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// Message boxes
#define MB_OK 0x00000000L
// The button set sits in the low four bits and the icon in the next four, combined with |:
// MB_YESNO | MB_ICONQUESTION is 0x24, answered with IDYES or IDNO.
#define MB_OKCANCEL 0x00000001L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_ICONERROR 0x00000010L
#define MB_ICONHAND MB_ICONERROR
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONEXCLAMATION MB_ICONWARNING
#define MB_ICONINFORMATION 0x00000040L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// Stock objects
#define WHITE_BRUSH 0
#define BLACK_BRUSH 4
// IDC_ARROW is an integer resource identifier carried in a pointer, not a string, so it must never
// be read as text.
#define IDC_ARROW MAKEINTRESOURCEW(32512)

ATOM RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LONG_PTR GetWindowLongW(HWND window, int index);
LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND FindWindowW(LPCWSTR className, LPCWSTR title);
HWND GetDesktopWindow();
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL InvalidateRect(HWND window, LPCRECT rect, BOOL erase);
HGDIOBJ GetStockObject(int object);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags);

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

int GetSystemMetrics(int index);
// Indices into GetSystemMetrics; SM_CXSCREEN and SM_CYSCREEN give the width and height of the
// screen in pixels.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXFIXEDFRAME 7
#define SM_CYFIXEDFRAME 8
// The client area of a maximised window: the work area less the caption.
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17

// System parameters. SPI_GETPLATFORMTYPE (Windows CE) writes the device's platform type, such as
// "Smartphone" or "PocketPC", into a wide buffer of `param` bytes. On Linux the answer is the
// environment variable TVN_PLATFORM_TYPE; when it is unset or empty the query fails.
#define SPI_GETPLATFORMTYPE 257
// Because param counts bytes and wchar_t is 4 bytes here, a buffer of 32 characters needs a param
// of 128.
BOOL SystemParametersInfoW(UINT action, UINT param, PVOID value, UINT winIni);
