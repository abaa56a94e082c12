// File times and the text of dates and times. The user's locale of the stand-in is the C locale:
// English names, a 24-hour clock.
#include <ctime>
#include <string>

#include "State.h"
#include "windows.h"

namespace {

constexpr uint64_t ticksPerSecond = 10000000ull;
// Seconds between the FILETIME epoch (1601) and the time_t epoch (1970), subtracted to move from
// one to the other.
constexpr uint64_t secondsFrom1601To1970 = 11644473600ull;

const wchar_t* const monthNames[12] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                       L"July",    L"August",   L"September", L"October", L"November", L"December"};
const wchar_t* const dayNames[7] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};

uint64_t ticksOf(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

FILETIME fileTimeOf(uint64_t ticks) { return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }

// Pads with leading zeros to at least digits and never truncates: number(5, 2) is "05", while
// number(2024, 2) stays "2024".
std::wstring number(int value, int digits) {
  std::wstring s = std::to_wstring(value);
  while (static_cast<int>(s.size()) < digits) s.insert(s.begin(), L'0');
  return s;
}

// Expands a picture: runs of one letter are fields, quoted text is copied, anything else stays.
template <class Field>
std::wstring expand(const wchar_t* picture, Field field) {
  std::wstring out;
  for (const wchar_t* p = picture; *p;) {
    // Text between single quotes is copied literally; an unclosed quote copies the rest of the
    // picture.
    if (*p == L'\'') {
      ++p;
      while (*p && *p != L'\'') out += *p++;
      if (*p) ++p;
      continue;
    }
    const wchar_t c = *p;
    int run = 0;
    while (p[run] == c) ++run;
    // Each run reaches field once: "yyyy" is one call with run 4; letters field does not claim are
    // copied unchanged, so "M/d/yyyy" on 7 March 2024 yields "3/7/2024".
    if (!field(c, run, out)) out.append(static_cast<size_t>(run), c);
    p += run;
  }
  return out;
}

// Returns the length including the terminator, 9 for "3/7/2024", both when measuring with size 0
// and when writing.
int deliver(const std::wstring& text, LPWSTR buffer, int size) {
  const int needed = static_cast<int>(text.size()) + 1;
  if (size == 0) return needed;
  if (!buffer || size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return needed;
}

// Limiting the month to 1 to 12 keeps monthNames[wMonth - 1] in range; the day is checked only
// against 1 to 31.
bool validDate(const SYSTEMTIME& t) { return t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 && t.wDay <= 31; }
bool validTime(const SYSTEMTIME& t) { return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60; }

// Drops the seconds field of a picture with the separator before it, as Windows does for
// TIME_NOSECONDS ("HH:mm:ss" becomes "HH:mm").
std::wstring withoutSeconds(const std::wstring& picture) {
  std::wstring out;
  for (size_t i = 0; i < picture.size(); ++i) {
    // On an s, the rest of its run is skipped and output is popped back to the last hour or minute
    // letter; in "h.mm.ss tt" the "." before ss goes and " tt" stays.
    if (picture[i] != L's') {
      out += picture[i];
      continue;
    }
    while (i + 1 < picture.size() && picture[i + 1] == L's') ++i;
    while (!out.empty() && out.back() != L'm' && out.back() != L'h' && out.back() != L'H') out.pop_back();
  }
  return out;
}

}  // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
  if (!fileTime || !localFileTime) return FALSE;
  const uint64_t ticks = ticksOf(*fileTime);
  // Ticks become whole seconds since 1970 so localtime_r can report the UTC offset in force at
  // that moment.
  const std::time_t secs = static_cast<std::time_t>(ticks / ticksPerSecond) - static_cast<std::time_t>(secondsFrom1601To1970);
  std::tm local{};
  if (!localtime_r(&secs, &local)) return FALSE;
  *localFileTime = fileTimeOf(ticks + static_cast<uint64_t>(static_cast<int64_t>(local.tm_gmtoff) * static_cast<int64_t>(ticksPerSecond)));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
  if (!fileTime || !systemTime) return FALSE;
  const uint64_t ticks = ticksOf(*fileTime);
  const std::time_t secs = static_cast<std::time_t>(ticks / ticksPerSecond) - static_cast<std::time_t>(secondsFrom1601To1970);
  std::tm t{};
  if (!gmtime_r(&secs, &t)) return FALSE;
  // Milliseconds come from the ticks: a remainder of 1,234,567 ticks within the second gives 123.
  standin::detail::fillSystemTime(t, static_cast<int>((ticks / 10000u) % 1000u), systemTime);
  return TRUE;
}

// Locale and flags are ignored; a null date means the current local date and a null format means
// "M/d/yyyy".
int GetDateFormatW(LCID, DWORD, const SYSTEMTIME* date, LPCWSTR format, LPWSTR buffer, int size) {
  SYSTEMTIME now;
  if (!date) {
    GetLocalTime(&now);
    date = &now;
  }
  if (!validDate(*date)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const SYSTEMTIME& t = *date;
  const std::wstring text = expand(format ? format : L"M/d/yyyy", [&t](wchar_t c, int run, std::wstring& out) {
    switch (c) {
      case L'd':
        // d and dd print the number, ddd the first three letters of the day name and longer runs
        // the full name; the modulo keeps wDayOfWeek inside dayNames.
        if (run <= 2) out += number(t.wDay, run);
        else out += run == 3 ? std::wstring(dayNames[t.wDayOfWeek % 7], 3) : dayNames[t.wDayOfWeek % 7];
        return true;
      case L'M':
        if (run <= 2) out += number(t.wMonth, run);
        else out += run == 3 ? std::wstring(monthNames[t.wMonth - 1], 3) : monthNames[t.wMonth - 1];
        return true;
      case L'y':
        // Runs up to two give the year modulo 100, so 2005 is "5" for y and "05" for yy; longer
        // runs give the full year.
        out += run <= 2 ? number(t.wYear % 100, run) : number(t.wYear, 4);
        return true;
      default: return false;
    }
  });
  return deliver(text, buffer, size);
}

int GetTimeFormatW(LCID, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size) {
  SYSTEMTIME now;
  if (!time) {
    GetLocalTime(&now);
    time = &now;
  }
  if (!validTime(*time)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring picture = format ? format : L"HH:mm:ss";
  if (flags & TIME_NOSECONDS) picture = withoutSeconds(picture);
  const SYSTEMTIME& t = *time;
  const std::wstring text = expand(picture.c_str(), [&t, flags](wchar_t c, int run, std::wstring& out) {
    // One letter prints the value unpadded, while two or more pad it to two digits.
    const int digits = run >= 2 ? 2 : 1;
    switch (c) {
      case L'H': out += number(t.wHour, digits); return true;
      // The 12-hour clock maps hour 0 to 12, 13 to 1 and 12 to 12, unless TIME_FORCE24HOURFORMAT
      // keeps the 24-hour value.
      case L'h': out += number((flags & TIME_FORCE24HOURFORMAT) ? t.wHour : (t.wHour + 11) % 12 + 1, digits); return true;
      case L'm': out += number(t.wMinute, digits); return true;
      case L's': out += number(t.wSecond, digits); return true;
      case L't':
        // tt writes AM or PM and t writes A or P; under TIME_NOTIMEMARKER the run is still
        // consumed but nothing is written.
        if (!(flags & TIME_NOTIMEMARKER)) out += run >= 2 ? (t.wHour < 12 ? L"AM" : L"PM") : (t.wHour < 12 ? L"A" : L"P");
        return true;
      default: return false;
    }
  });
  return deliver(text, buffer, size);
}
