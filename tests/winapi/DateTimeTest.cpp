/*
 * Tests file times and formatting. A last-write time set with utime is read back through
 * CreateFileW and GetFileTime, then converted to UTC and to local time under a chosen TZ.
 * GetDateFormatW and GetTimeFormatW are checked for pictures, defaults and buffer sizes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "standin.h"
#include "support/TempDir.h"
#include "windows.h"

namespace {

// 2024-01-05 14:03:27 UTC.
constexpr std::time_t kWritten = 1704463407;

std::wstring date(const SYSTEMTIME& t, const wchar_t* picture) {
  wchar_t out[128];
  // A zero return becomes "(failed)", so a failed call shows up in the expectation's text.
  return GetDateFormatW(LOCALE_USER_DEFAULT, 0, &t, picture, out, 128) ? out : L"(failed)";
}

std::wstring time(const SYSTEMTIME& t, DWORD flags, const wchar_t* picture = nullptr) {
  wchar_t out[128];
  return GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &t, picture, out, 128) ? out : L"(failed)";
}

class TimeZone {
 public:
  // Sets TZ for this process until the object ends, then restores the earlier value, or unsets TZ
  // if there was none. Each tzset makes a change take effect.
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TimeZone() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

}  // namespace

TEST(DateTime, LastWriteOfAnOpenFileInLocalTime) {
  TempDir dir;
  dir.write("save0.sav", "x");
  utimbuf times{kWritten, kWritten};
  ASSERT_EQ(utime(dir.file("save0.sav").c_str(), &times), 0);
  // Opened by an upper-case name although the file was written in lower case, so the name must be
  // matched regardless of case.
  HANDLE f = CreateFileW((dir.folder() + L"SAVE0.SAV").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  FILETIME written{}, local{};
  ASSERT_TRUE(GetFileTime(f, nullptr, nullptr, &written));
  CloseHandle(f);

  SYSTEMTIME utc{};
  ASSERT_TRUE(FileTimeToSystemTime(&written, &utc));
  EXPECT_EQ(utc.wYear, 2024);
  EXPECT_EQ(utc.wDayOfWeek, 5);  // a Friday
  EXPECT_EQ(time(utc, 0), L"14:03:27");

  TimeZone eastOfGreenwich("XYZ-2");  // two hours ahead of UTC
  ASSERT_TRUE(FileTimeToLocalFileTime(&written, &local));
  SYSTEMTIME t{};
  ASSERT_TRUE(FileTimeToSystemTime(&local, &t));
  EXPECT_EQ(date(t, L"MMM d"), L"Jan 5");
  // 14:03 UTC moved two hours east gives 16:03 on the same day.
  EXPECT_EQ(time(t, TIME_NOSECONDS), L"16:03");
  EXPECT_FALSE(GetFileTime(INVALID_HANDLE_VALUE, nullptr, nullptr, &written));
}

TEST(DateTime, PicturesAndBufferSizes) {
  SYSTEMTIME t{};
  t.wYear = 2007, t.wMonth = 11, t.wDay = 9, t.wDayOfWeek = 5, t.wHour = 9, t.wMinute = 5, t.wSecond = 7;
  const struct {
    const wchar_t* picture;
    const wchar_t* text;
  } dates[] = {{L"MMM d", L"Nov 9"}, {L"dd.MM.yy", L"09.11.07"}, {L"dddd, MMMM d yyyy", L"Friday, November 9 2007"},
               {L"ddd 'of' M", L"Fri of 11"}, {nullptr, L"11/9/2007"}};
  for (const auto& c : dates) EXPECT_EQ(date(t, c.picture), c.text) << (c.picture ? c.picture : L"(default)");
  EXPECT_EQ(time(t, 0, L"h:mm tt"), L"9:05 AM");
  // TIME_NOSECONDS drops the seconds, and the separator before them, even from an explicit
  // picture.
  EXPECT_EQ(time(t, TIME_NOSECONDS, L"hh:mm:ss tt"), L"09:05 AM");
  EXPECT_EQ(time(t, TIME_NOSECONDS), L"09:05");

  wchar_t small[4];
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &t, L"MMM d", nullptr, 0), 6);  // with the NUL
  // A 4-unit buffer is smaller than the 6 units the text needs, so the call returns 0.
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &t, L"MMM d", small, 4), 0);
  t.wMonth = 13;
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &t, L"MMM d", small, 4), 0);
}
