/*
 * Tests of the engine's printf-style formatters. They cover wide and narrow output, where a wide
 * format's %s takes a wide string and %S a narrow one, and the list of arguments a format reads.
 * They also check cutting at the buffer with a closing NUL, huge widths and precisions held to the
 * buffer, narrow text decoded through the global codePage, and the one buffer that formatString
 * and the text converters return. Each test calls the functions directly and compares both the
 * text and the returned length.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/Format.h"
#include "engine/Text.h"
#include "standin.h"

namespace {

// Pairs the expected text with a lambda that formats into a given buffer, so that every case runs
// through the same buffer and length check.
struct WideCase {
  const wchar_t* expected;
  std::function<size_t(wchar_t*, size_t)> format;
};

// Saves codePage and restores it on destruction, so later tests find it unchanged even after a
// test assigns it directly.
class CodePageGuard {
 public:
  explicit CodePageGuard(uint32_t cp) : saved_(codePage) { codePage = cp; }
  ~CodePageGuard() { codePage = saved_; }

 private:
  uint32_t saved_;
};

}  // namespace

TEST(Format, WideFormatsFollowWindowsMeaning) {
  const WideCase cases[] = {
      {L"abc", [](wchar_t* b, size_t n) { return formatWide(b, n, L"%s", L"abc"); }},
      {L"narrow", [](wchar_t* b, size_t n) { return formatWide(b, n, L"%S", "narrow"); }},
      {L"x-y", [](wchar_t* b, size_t n) { return formatWide(b, n, L"%hs-%ls", "x", L"y"); }},
      {L"   ab|ab   |", [](wchar_t* b, size_t n) { return formatWide(b, n, L"%5s|%-5s|", L"ab", L"ab"); }},
      {L"ab", [](wchar_t* b, size_t n) { return formatWide(b, n, L"%.2s", L"abcd"); }},
      {L"(null)", [](wchar_t* b, size_t n) { return formatWide(b, n, L"%s", static_cast<const wchar_t*>(nullptr)); }},
      {L"-42|   42|42   |-0042|+5|007", [](wchar_t* b, size_t n) {
         // Worked: %05d on -42 puts the sign before the zero padding, giving "-0042" five wide;
         // %.3d on 7 gives "007", because precision sets the minimum number of digits.
         return formatWide(b, n, L"%d|%5d|%-5d|%05d|%+d|%.3d", -42, 42, 42, -42, 5, 7);
       }},
      {L"4294967295|ff|FF|0A|0xff|17", [](wchar_t* b, size_t n) {
         return formatWide(b, n, L"%u|%x|%X|%02X|%#x|%o", 4294967295u, 255, 255, 10, 255, 15);
       }},
      {L"1099511627776|-3", [](wchar_t* b, size_t n) { return formatWide(b, n, L"%I64d|%ld", 1LL << 40, -3L); }},
      {L"   7|7   |", [](wchar_t* b, size_t n) { return formatWide(b, n, L"%*d|%-*d|", 4, 7, 4, 7); }},
      {L"Zz", [](wchar_t* b, size_t n) { return formatWide(b, n, L"%c%C", L'Z', 'z'); }},
      {L"3.1|1.500000|  3.14|1e+03|-0003.14|2.5    |+2.0|   inf", [](wchar_t* b, size_t n) {
         // %06f on HUGE_VAL pads "inf" with spaces, not zeros; %.0e on 1000.0 gives "1e+03".
         return formatWide(b, n, L"%.1f|%f|%6.2f|%.0e|%08.2f|%-7.1f|%+.1f|%06f", 3.14159, 1.5, 3.14159, 1000.0,
                           -3.14159, 2.5, 2.0, HUGE_VAL);
       }},
      {L"100% done %q", [](wchar_t* b, size_t n) { return formatWide(b, n, L"100%% done %q"); }},
  };
  for (const WideCase& c : cases) {
    wchar_t buf[128];
    // The returned length counts the characters written, without the NUL.
    size_t len = c.format(buf, 128);
    EXPECT_STREQ(buf, c.expected);
    EXPECT_EQ(len, wcslen(c.expected));
  }
}

TEST(Format, NarrowFormatTakesWideArgumentsWithCapitalS) {
  char buf[128];
  formatNarrow(buf, sizeof buf, "%Ssounds\\%S.ogg", L"/game/", L"click1");
  EXPECT_STREQ(buf, "/game/sounds\\click1.ogg");
  formatNarrow(buf, sizeof buf, "%s=%d", "n", 3);
  EXPECT_STREQ(buf, "n=3");
}

// What a format reads, for the check of formats from files.
TEST(Format, ArgumentsReadAreListedInOrder) {
  // Each letter stands for one argument read: s a wide string, S a narrow one, d an int, l a
  // 64-bit integer, f a double, p a pointer. Each * reads a d, and an unknown conversion or a lone
  // trailing % reads nothing.
  struct {
    const wchar_t* format;
    const char* arguments;
  } cases[] = {
      {L"plain 100%%", ""},         {L"%s and %S", "sS"},     {L"%hs %ls %ws", "Sss"},
      {L"%d %u %x %c %C", "ddddd"}, {L"%lld %I64x %zu", "lll"}, {L"%.2f %e %g", "fff"},
      {L"%*d %-*.*s", "dddds"},     {L"%p %n", "pp"},         {L"%q %", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatArguments(c.format), c.arguments) << standin::toUtf8(c.format);
    EXPECT_TRUE(formatTakes(c.format, c.arguments));
  }
  // formatTakes fails when fewer arguments are listed than the format reads, or when a type
  // differs.
  EXPECT_FALSE(formatTakes(L"%s %s", "s"));
  EXPECT_FALSE(formatTakes(L"%d", "s"));
}

TEST(Format, CutsAtBufferAndAlwaysEndsWithNul) {
  wchar_t buf[8];
  // The 8-wide buffer holds 7 characters plus NUL, and the return is the 7 written, not the full
  // 10.
  EXPECT_EQ(formatWide(buf, 8, L"%s", L"0123456789"), 7u);
  EXPECT_STREQ(buf, L"0123456");
  char small[4];
  EXPECT_EQ(formatNarrow(small, 4, "%d", 123456), 3u);
  EXPECT_STREQ(small, "123");
  std::wstring huge(6000, L'w');
  const wchar_t* r = formatString(L"%s!", huge.c_str());
  // formatString's buffer holds 4095 characters, so the 6001 are cut there.
  EXPECT_EQ(wcslen(r), 4095u);
}

// Widths and precisions from a file's text: no parse overflows, and none pads past the buffer.
TEST(Format, HugeWidthsAndPrecisionsSaturateAtTheBuffer) {
  // A 4096-wide buffer holds 4095 characters: a right-justified width of two billion fills it with
  // padding before "Blue" would start.
  const std::wstring spaces(4095, L' ');
  struct {
    std::function<size_t(wchar_t*, size_t)> format;
    std::wstring expected;
  } cases[] = {
      {[](wchar_t* b, size_t n) { return formatWide(b, n, L"%2000000000s has won!", L"Blue"); }, spaces},
      {[](wchar_t* b, size_t n) { return formatWide(b, n, L"%99999999999s", L"Blue"); }, spaces},
      {[](wchar_t* b, size_t n) { return formatWide(b, n, L"%3000000000d", 5); }, spaces},
      {[](wchar_t* b, size_t n) { return formatWide(b, n, L"%-3000000000d|", 5); }, L"5" + spaces.substr(1)},
      {[](wchar_t* b, size_t n) { return formatWide(b, n, L"%*d", INT_MIN, 5); }, L"5" + spaces.substr(1)},
      {[](wchar_t* b, size_t n) { return formatWide(b, n, L"%.99999999999s|", L"Blue"); }, L"Blue|"},
      {[](wchar_t* b, size_t n) { return formatWide(b, n, L"%.3000000000d", 5); }, std::wstring(4095, L'0')},
      {[](wchar_t* b, size_t n) { return formatWide(b, n, L"%2000000000f", 1.5); }, spaces},
      {[](wchar_t* b, size_t n) { return formatWide(b, n, L"%-2000000000.1f|", -1.5); }, L"-1.5" + spaces.substr(4)},
  };
  std::vector<wchar_t> buf(4096);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The index names the failing case, since the expected strings are mostly blanks.
    EXPECT_EQ(cases[i].format(buf.data(), buf.size()), cases[i].expected.size()) << "case " << i;
    EXPECT_TRUE(std::wstring(buf.data()) == cases[i].expected) << "case " << i;
  }
}

TEST(Format, NarrowArgumentsConvertWithTheLanguageCodePage) {
  CodePageGuard russian(1251);
  wchar_t buf[8];
  formatWide(buf, 8, L"%S", "\xC0");
  // In code page 1251 the byte 0xC0 is U+0410, and in 1252 it is U+00C0.
  EXPECT_EQ(buf[0], 0x0410);
  codePage = 1252;
  formatWide(buf, 8, L"%S", "\xC0");
  EXPECT_EQ(buf[0], 0x00C0);
}

TEST(Format, FormatStringReturnsOneSharedBuffer) {
  const wchar_t* a = formatString(L"%d", 1);
  const wchar_t* b = formatString(L"%d", 2);
  // Both calls return the same pointer, and the second overwrites the first, so a result must be
  // copied before the next call.
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a, L"2");
}

TEST(TextConversion, FollowsTheCodePageAndCutsLongText) {
  CodePageGuard western(1252);
  EXPECT_EQ(toWide("\xC0")[0], 0x00C0);
  EXPECT_EQ(toWide("\x80")[0], 0x20AC);
  codePage = 1251;
  EXPECT_EQ(toWide("\xC0")[0], 0x0410);
  EXPECT_EQ(toWide("\x80")[0], 0x0402);
  EXPECT_STREQ(toMultiByte(L"\u0416\u0436"), "\xC6\xE6");
  // A character with no byte in the code page becomes '?'.
  EXPECT_STREQ(toMultiByte(L"a\u4E00b"), "a?b");  // no byte for it in the code page
  std::string big(5000, 'x');
  EXPECT_EQ(wcslen(toWide(big.c_str())), 4095u);
  std::wstring bigW(5000, L'y');
  EXPECT_EQ(strlen(toMultiByte(bigW.c_str())), 4095u);
  EXPECT_STREQ(toWide(""), L"");
}
