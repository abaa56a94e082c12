// The narrow (code page) forms of the file functions: converted at the edge, then the wide forms.
#include <algorithm>
#include <cstring>
#include <string>

#include "State.h"

namespace {

// Converts through the ANSI code page in two calls: the first returns the length including the
// terminator, and the second fills the string. The resize then drops the terminator, so "abc"
// gives n = 4 and a result of length 3, and a failed conversion (n = 0) gives an empty string.
std::wstring wide(LPCSTR text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  out.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
  return out;
}

// Converts to the ANSI code page, then copies at most size - 1 bytes and always writes a
// terminator, so a name longer than the field is cut rather than overrun. With size 14, at most 13
// bytes are kept.
void narrow(const WCHAR* text, CHAR* buffer, int size) {
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  size_t len = std::min(std::strlen(out.c_str()), static_cast<size_t>(size - 1));
  std::memcpy(buffer, out.data(), len);
  buffer[len] = 0;
}

void toNarrow(const WIN32_FIND_DATAW& in, LPWIN32_FIND_DATAA out) {
  // Zeroing first leaves every field that is not copied below at zero.
  std::memset(out, 0, sizeof *out);
  out->dwFileAttributes = in.dwFileAttributes;
  out->ftCreationTime = in.ftCreationTime;
  out->ftLastAccessTime = in.ftLastAccessTime;
  out->ftLastWriteTime = in.ftLastWriteTime;
  out->nFileSizeHigh = in.nFileSizeHigh;
  out->nFileSizeLow = in.nFileSizeLow;
  narrow(in.cFileName, out->cFileName, MAX_PATH);
  narrow(in.cAlternateFileName, out->cAlternateFileName, 14);
}

// True for a null pointer, after setting ERROR_INVALID_PARAMETER, so the callers return their
// failure value without converting or calling the wide form.
bool bad(const void* p) {
  if (p) return false;
  SetLastError(ERROR_INVALID_PARAMETER);
  return true;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (bad(pattern) || bad(data)) return INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW w;
  HANDLE h = FindFirstFileW(wide(pattern).c_str(), &w);
  // On failure the caller's structure is left as it was, and the error is the one the wide form
  // set.
  if (h != INVALID_HANDLE_VALUE) toNarrow(w, data);
  return h;
}

BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data) {
  if (bad(data)) return FALSE;
  WIN32_FIND_DATAW w;
  if (!FindNextFileW(search, &w)) return FALSE;
  toNarrow(w, data);
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) { return bad(path) ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide(path).c_str()); }

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security) {
  return bad(path) ? FALSE : CreateDirectoryW(wide(path).c_str(), security);
}

BOOL RemoveDirectoryA(LPCSTR path) { return bad(path) ? FALSE : RemoveDirectoryW(wide(path).c_str()); }

BOOL DeleteFileA(LPCSTR path) { return bad(path) ? FALSE : DeleteFileW(wide(path).c_str()); }

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  // Both paths are checked before either is converted.
  return bad(from) || bad(to) ? FALSE : MoveFileExW(wide(from).c_str(), wide(to).c_str(), flags);
}
