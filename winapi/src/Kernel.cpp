// Module path, string resources, time, debug output and the last-error value.
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>

#include "State.h"

using namespace standin;
using namespace standin::detail;

namespace {

// Reads the /proc/self/exe link, which names the running executable; readlink writes no
// terminator, so the string is built from the returned length, and a link that cannot be read
// gives an empty string.
std::wstring realModulePath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return L"";
  return fromUtf8(std::string(buf, static_cast<size_t>(n)));
}

void currentTime(bool local, LPSYSTEMTIME out) {
  if (!out) return;
  auto now = std::chrono::system_clock::now();
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  // Milliseconds within the current second, taken from the same `now` as `secs` so both agree:
  // 1234567 ms since the epoch gives 567.
  int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm t{};
  if (local) localtime_r(&secs, &t);
  else gmtime_r(&secs, &t);
  fillSystemTime(t, ms, out);
}

}  // namespace

namespace standin::detail {

// std::tm counts years from 1900 and months from 0, so 1900 and 1 are added; SYSTEMTIME and tm
// both count weekdays from Sunday as 0.
void fillSystemTime(const std::tm& t, int milliseconds, LPSYSTEMTIME out) {
  out->wYear = static_cast<WORD>(t.tm_year + 1900);
  out->wMonth = static_cast<WORD>(t.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
  out->wDay = static_cast<WORD>(t.tm_mday);
  out->wHour = static_cast<WORD>(t.tm_hour);
  out->wMinute = static_cast<WORD>(t.tm_min);
  out->wSecond = static_cast<WORD>(t.tm_sec);
  out->wMilliseconds = static_cast<WORD>(milliseconds);
}

}  // namespace standin::detail

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // A module path set in the state takes the place of the executable's real path.
  std::wstring path = state().modulePath.empty() ? realModulePath() : state().modulePath;
  DWORD n = static_cast<DWORD>(path.size());
  // A path that does not fit is cut to size-1 characters plus the terminator, and the call returns
  // `size`: a 10-character path with size 8 copies 7 and returns 8. A path that fits returns its
  // length without the terminator.
  if (n >= size) {
    path.copy(buffer, size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  path.copy(buffer, n);
  buffer[n] = 0;
  return n;
}

// The same constant handle for any name, null included.
HMODULE GetModuleHandleW(LPCWSTR) { return reinterpret_cast<HMODULE>(static_cast<intptr_t>(0x400000)); }

int LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  auto it = state().strings.find(id);
  if (it == state().strings.end()) {
    buffer[0] = 0;
    return 0;
  }
  // Clipped to leave room for the terminator: a 20-character string with size 8 copies 7 and
  // returns 7; an unknown id leaves an empty string and returns 0.
  int n = std::min(static_cast<int>(it->second.size()), size - 1);
  it->second.copy(buffer, static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

DWORD GetTickCount() { return impl().ticks(); }
void Sleep(DWORD milliseconds) { impl().sleep(milliseconds); }
void GetSystemTime(LPSYSTEMTIME time) { currentTime(false, time); }
void GetLocalTime(LPSYSTEMTIME time) { currentTime(true, time); }

void OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  State& s = state();
  // With capture on, the text goes to the state's debug record and not to stderr.
  if (s.captureDebug) {
    keepRecord(s.debugOutput, text);
    return;
  }
  std::fputs(toUtf8(text).c_str(), stderr);
}

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
  if (!status) return;
  *status = MEMORYSTATUS{};
  status->dwLength = sizeof(MEMORYSTATUS);
  // Headless reports the state's configured memory as both total and available, leaving the load
  // at 0.
  if (impl().kind() == Backend::Headless) {
    status->dwTotalPhys = status->dwAvailPhys = static_cast<SIZE_T>(state().availableMemory);
  } else {
    struct sysinfo info {};
    // If sysinfo fails, the struct stays zeroed apart from dwLength, and the virtual figures below
    // are skipped too.
    if (sysinfo(&info) != 0) return;
    status->dwTotalPhys = static_cast<SIZE_T>(info.totalram) * info.mem_unit;
    status->dwAvailPhys = static_cast<SIZE_T>(info.freeram + info.bufferram) * info.mem_unit;
    if (status->dwTotalPhys)
      status->dwMemoryLoad = static_cast<DWORD>(100 - status->dwAvailPhys * 100 / status->dwTotalPhys);
  }
  status->dwTotalVirtual = status->dwAvailVirtual = status->dwTotalPhys;
}

DWORD GetLastError() { return state().lastError; }
void SetLastError(DWORD error) { state().lastError = error; }

int GetLocaleInfoW(LCID, LCTYPE type, LPWSTR data, int size) {
  // Only the English language name is answered; every other type fails.
  if (type != LOCALE_SENGLANGUAGE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string locale;
  // The first non-empty of these decides: LANG=de_DE.UTF-8 gives prefix "de" and "German"; with
  // none set, the prefix is empty and the name is English.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  std::string prefix = locale.substr(0, 2);
  const wchar_t* name = prefix == "ru" ? L"Russian" : prefix == "de" ? L"German" : prefix == "es" ? L"Spanish" : L"English";
  int needed = static_cast<int>(std::wcslen(name)) + 1;
  // A size of 0 asks only for the length needed, terminator included: "German" needs 7.
  if (size == 0) return needed;
  if (!data || size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::wcscpy(data, name);
  return needed;
}
