// Shell execution: starting a program by its path.
#pragma once

#include "winapi/types.h"

#define SEE_MASK_NOCLOSEPROCESS 0x00000040u  // hand the new process's handle back in hProcess

// hInstApp on failure (a value of 32 or less).
#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

typedef struct _SHELLEXECUTEINFO {
  DWORD cbSize;  // sizeof(SHELLEXECUTEINFO)
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  LPVOID lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
} SHELLEXECUTEINFO, *LPSHELLEXECUTEINFO;

// Starts the program at lpFile (a Windows or Linux path; "x.exe" finds the Linux program "x"
// when there is no "x.exe") with no arguments, directly, without a shell, and returns without
// waiting for it. A web address (http:// or https://) is handed whole, as its one argument, to
// the desktop's opener xdg-open, looked up only in the absolute folders of PATH (never the
// current folder; none found: ERROR_FILE_NOT_FOUND, and one line says so) and started with those
// folders alone as its PATH; the headless backend records it ("open page <address>"). The verb is
// "open" (any case) or none; parameters and a working folder are not supported and make the call
// fail, so nothing from a caller's text reaches a command line. The process handle of
// SEE_MASK_NOCLOSEPROCESS is released with CloseHandle; the process is reaped when it ends,
// before or after that.
BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info);
