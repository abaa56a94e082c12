// Basic types, handles and macros of the Windows stand-in.
// Pointer-carrying values (WPARAM, LPARAM, LONG_PTR, handles) are pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

#define WINAPI
#define CALLBACK
#define APIENTRY

// BOOL is a plain int, so a true result may be any nonzero value; test it for truth or against
// FALSE, not for equality with TRUE.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// DWORD and LONG are fixed at 32 bits through <cstdint>, because long is 64 bits on 64-bit Linux.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
// wchar_t is 4 bytes on Linux, so every wide string here holds 32-bit units.
typedef wchar_t WCHAR;
typedef wchar_t TCHAR;
typedef void VOID;
typedef void* LPVOID;
typedef void* PVOID;
typedef const void* LPCVOID;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef BYTE* LPBYTE;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPTSTR;
typedef const wchar_t* LPCTSTR;

typedef void* HANDLE;
// Each handle becomes a pointer to its own never-defined struct, so passing an HDC where an HWND
// is expected fails to compile.
#define TVN_DECLARE_HANDLE(name) struct name##__; typedef struct name##__* name
TVN_DECLARE_HANDLE(HWND);
TVN_DECLARE_HANDLE(HINSTANCE);
TVN_DECLARE_HANDLE(HICON);
TVN_DECLARE_HANDLE(HBRUSH);
TVN_DECLARE_HANDLE(HMENU);
TVN_DECLARE_HANDLE(HDC);
TVN_DECLARE_HANDLE(HBITMAP);
TVN_DECLARE_HANDLE(HFONT);
TVN_DECLARE_HANDLE(HKEY);
TVN_DECLARE_HANDLE(HGLRC);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef void* HGDIOBJ;
typedef WORD ATOM;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// All bits are set rather than null, so a check for a null handle does not catch this value.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xFFFF))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xFF))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xFF))
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xFFFF)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xFFFF))) << 16))
// MAKELPARAM zero-extends through DWORD: MAKELPARAM(-1, -1) packs 0xFFFFFFFF, which is 4294967295
// in a 64-bit LPARAM, not -1.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// The cast through short restores negative coordinates: x = -5 is packed as 0xFFFB, so LOWORD
// reads 65531 while GET_X_LPARAM reads -5.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *LPPOINT;

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

// The two halves form one 64-bit count of 100-nanosecond ticks since 1601, as DateTime.cpp reads
// it.
typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;
