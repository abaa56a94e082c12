/*
 * Tests code pages 1252 and 1251 in both directions: known bytes, a round trip of every nonzero
 * byte, the default character for an unmappable unit, and the too-small-buffer error.
 */
#include <gtest/gtest.h>

#include "windows.h"

namespace {
wchar_t toUnit(UINT cp, unsigned char byte) {
  char in[2] = {static_cast<char>(byte), 0};
  wchar_t out[2] = {0, 0};
  // A length of -1 converts the terminating NUL too, so one byte gives 2 units, and the first one
  // is returned.
  EXPECT_EQ(MultiByteToWideChar(cp, 0, in, -1, out, 2), 2);
  return out[0];
}
}  // namespace

TEST(CodePages, KnownBytes) {
  struct Case {
    unsigned char byte;
    wchar_t in1252, in1251;
  } cases[] = {
      {0x41, L'A', L'A'},       {0x80, 0x20AC, 0x0402}, {0x81, 0x0081, 0x0403}, {0x8A, 0x0160, 0x0409},
      {0x98, 0x02DC, 0x0098},   {0xA8, 0x00A8, 0x0401}, {0xB9, 0x00B9, 0x2116}, {0xC0, 0x00C0, 0x0410},
      {0xDF, 0x00DF, 0x042F},   {0xE4, 0x00E4, 0x0434}, {0xF1, 0x00F1, 0x0441}, {0xFF, 0x00FF, 0x044F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toUnit(1252, c.byte), c.in1252) << std::hex << int(c.byte);
    EXPECT_EQ(toUnit(1251, c.byte), c.in1251) << std::hex << int(c.byte);
  }
}

TEST(CodePages, EveryByteRoundTrips) {
  for (UINT cp : {1252u, 1251u}) {
    // Byte 0 is left out, because with a length of -1 it would be the terminator itself.
    for (int b = 1; b < 256; ++b) {
      wchar_t unit = toUnit(cp, static_cast<unsigned char>(b));
      wchar_t in[2] = {unit, 0};
      char out[2] = {0, 0};
      ASSERT_EQ(WideCharToMultiByte(cp, 0, in, -1, out, 2, nullptr, nullptr), 2);
      EXPECT_EQ(static_cast<unsigned char>(out[0]), b) << cp;
    }
  }
}

TEST(CodePages, UnmappableGivesDefaultCharAndTooSmallBufferFails) {
  BOOL usedDefault = FALSE;
  char out[4];
  // The count 2 includes the NUL. In 1252 the unit has no byte and becomes '?', while 1251 gives
  // it a byte of its own.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, L"\u0416", -1, out, 4, nullptr, &usedDefault), 2);
  EXPECT_EQ(out[0], '?');
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(WideCharToMultiByte(1251, 0, L"\u0416", -1, out, 4, nullptr, &usedDefault), 2);
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xC6);
  EXPECT_FALSE(usedDefault);

  wchar_t small[3];
  // "abcdef" with its NUL needs 7 units, so a 3-unit buffer gets 0.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abcdef", -1, small, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abcdef", -1, nullptr, 0), 7);  // the size it needs
}
