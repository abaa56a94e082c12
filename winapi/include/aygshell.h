// Windows CE shell library. The game imports these by ordinal; here they have names.
#pragma once

#include "winapi/types.h"

// Ordinal 65: full-screen control of a window.
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020
BOOL SHFullScreen(HWND window, DWORD state);

// Ordinal 83: settings-change handling, with the window's activation record.
typedef struct SHACTIVATEINFO {
  DWORD cbSize;
  HWND hwndLastFocus;
  UINT fSipUp;
  UINT fSipOnDeactivation;
  UINT fActive;
  UINT fReserved;
} SHACTIVATEINFO;
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);

// Ordinal 9: the shell start-up call made first by the entry function.
BOOL SHInitExtraControls();

// Ordinal 183: called when the smartphone hands the screen back to the system.
void SHReleaseScreenToShell();

// Ordinals 2015 and 2016: vibration on and off.
int SHVibrateStart();
int SHVibrateStop();
