// The two code pages the game converts its narrow texts with: 1252 (Western) and 1251 (Cyrillic),
// plus UTF-8 for the file names of this system. Bytes below 0x80 are ASCII in both; bytes that a code
// page leaves undefined map to the control character of the same value, as Windows does.
#include <cstring>

#include "State.h"

namespace {

// Unicode values for bytes 0x80 to 0xFF, indexed by the byte minus 0x80; the 1251 table below is
// laid out the same way.
const uint16_t cp1252High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

const uint16_t cp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// CP_ACP is answered as 1252; any other page, UTF-8 aside since callers handle it first, yields
// null, and the callers then fail with ERROR_INVALID_PARAMETER.
const uint16_t* highTable(UINT codePage) {
  if (codePage == 1251) return cp1251High;
  if (codePage == 1252 || codePage == CP_ACP) return cp1252High;
  return nullptr;
}

// Byte 0x41 comes back as 0x41 without touching the table; byte 0xC0 reads table[0x40].
int byteToUnit(const uint16_t* table, unsigned char b) { return b < 0x80 ? b : table[b - 0x80]; }

// The reverse is a linear search of the 128 entries that takes the first match; -1 means the unit
// has no byte in this page.
int unitToByte(const uint16_t* table, wchar_t unit) {
  if (unit < 0x80) return static_cast<int>(unit);
  for (int i = 0; i < 128; ++i)
    if (table[i] == unit) return 0x80 + i;
  return -1;
}

}  // namespace

// The flags argument is ignored. With length -1 the terminator is converted and counted: "abc"
// gives 4 units, size 0 returns 4, and size 3 copies 3 units, sets ERROR_INSUFFICIENT_BUFFER and
// returns 0.
int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int length, LPWSTR buffer, int size) {
  if (!text || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (length < 0) length = static_cast<int>(std::strlen(text)) + 1;
  std::wstring units;
  if (codePage == CP_UTF8) {
    // Here length counts bytes, so a multi-byte sequence yields fewer units than length.
    units = standin::fromUtf8(std::string(text, static_cast<size_t>(length)));
  } else {
    const uint16_t* table = highTable(codePage);
    if (!table) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    units.reserve(static_cast<size_t>(length));
    // One unit per byte, so on this path n always equals length.
    for (int i = 0; i < length; ++i) units.push_back(static_cast<wchar_t>(byteToUnit(table, static_cast<unsigned char>(text[i]))));
  }
  int n = static_cast<int>(units.size());
  // A size of 0 only measures, so the buffer may be null then.
  if (size == 0) return n;
  // A short buffer still receives the first size units, unterminated, while the call reports
  // failure.
  if (n > size) {
    std::memcpy(buffer, units.data(), sizeof(wchar_t) * static_cast<size_t>(size));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, units.data(), sizeof(wchar_t) * static_cast<size_t>(n));
  return n;
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR text, int length, LPSTR buffer, int size, LPCSTR defaultChar,
                        BOOL* usedDefault) {
  if (!text || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (length < 0) length = static_cast<int>(std::wcslen(text)) + 1;
  // Cleared before converting so a caller sees TRUE only when this call substituted a character.
  if (usedDefault) *usedDefault = FALSE;
  std::string bytes;
  if (codePage == CP_UTF8) {
    bytes = standin::toUtf8(std::wstring(text, static_cast<size_t>(length)));
  } else {
    const uint16_t* table = highTable(codePage);
    if (!table) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // Only the first byte of defaultChar is used; with none given, an unmappable unit becomes '?',
    // so the output stays one byte per unit.
    char fallback = defaultChar ? defaultChar[0] : '?';
    for (int i = 0; i < length; ++i) {
      int b = unitToByte(table, text[i]);
      if (b < 0) {
        b = static_cast<unsigned char>(fallback);
        if (usedDefault) *usedDefault = TRUE;
      }
      bytes.push_back(static_cast<char>(b));
    }
  }
  int n = static_cast<int>(bytes.size());
  if (size == 0) return n;
  // As in the wide conversion, an overlong result leaves size bytes written and returns 0.
  if (n > size) {
    std::memcpy(buffer, bytes.data(), static_cast<size_t>(size));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, bytes.data(), static_cast<size_t>(n));
  return n;
}
