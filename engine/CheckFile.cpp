#include "engine/CheckFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <vector>

#include "crt.h"
#include "engine/BinaryFile.h"
#include "engine/GenericSys.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/XmlFile.h"
#include "standin.h"
#include "windows.h"

std::unordered_map<std::wstring, uint32_t>* checkTable = nullptr;

namespace {
constexpr size_t recordNameUnits = 64;
constexpr size_t recordSize = recordNameUnits * 2 + 4;
// Room for some 60,000 records; the shipped table lists a few dozen files.
constexpr size_t tableFileLimit = 8u << 20;
// The checked files are unit scripts and maps.
constexpr size_t checkedFileLimit = std::max<size_t>(xmlFileLimit, BinaryFile::sizeLimit);

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
}  // namespace

void freeCheckFile() {
  delete checkTable;
  checkTable = nullptr;
}

uint32_t byteSum(const uint8_t* bytes, long length, uint32_t start) {
  uint32_t sum = start;
  for (long i = 0; i < length; ++i) sum += bytes[i];
  return sum;
}

bool loadCheckFile(std::wstring* unreadable) {
  freeCheckFile();
  checkTable = new std::unordered_map<std::wstring, uint32_t>;
  std::vector<uint8_t> bytes;
  const std::wstring path = formatString(L"%scheckfile.bin", sys ? sys->folder : L"");
  if (!crt::readWholeFile(path.c_str(), tableFileLimit, &bytes)) {
    if (unreadable && GetLastError() != ERROR_FILE_TOO_LARGE) *unreadable = standin::fileError(path);
    return false;
  }
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "TVCC", 4) != 0) {
    MessageBoxW(sys ? sys->window : nullptr, L"Game data ID is wrong", L"Error", MB_ICONERROR);
    return false;
  }
  // The count must match the file exactly: a truncated or padded table is not trusted.
  int32_t n = static_cast<int32_t>(bytes.size() >= 8 ? le32(bytes.data() + 4) : 0xFFFFFFFFu);
  if (n < 0 || bytes.size() != 8 + recordSize * static_cast<size_t>(n)) return false;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* record = bytes.data() + 8 + recordSize * static_cast<size_t>(i);
    std::wstring name;
    for (size_t k = 0; k < recordNameUnits; ++k) {
      wchar_t unit = static_cast<wchar_t>(record[2 * k] | (record[2 * k + 1] << 8));
      if (!unit) break;
      name.push_back(unit);
    }
    (*checkTable)[name] = le32(record + recordNameUnits * 2);
  }
  return true;
}

namespace {
[[noreturn]] void failCheck(const std::wstring& text) {
  MessageBoxW(sys ? sys->window : nullptr, text.c_str(), L"Error", MB_ICONERROR);
  std::exit(1);
}
}  // namespace

namespace {
// The table's spelling of a relative name: lower case, parts joined by single backslashes, no "."
// parts. "maps/Duel.bim" and "maps\.\duel.bim" open the same file as "maps\duel.bim", so they
// must meet its sum and not end the game as unlisted.
std::wstring tableName(const wchar_t* name) {
  std::wstring key, part;
  for (const wchar_t* p = name;; ++p) {
    if (*p == 0 || *p == L'\\' || *p == L'/') {
      if (!part.empty() && part != L".") key += (key.empty() ? L"" : L"\\") + part;
      part.clear();
      if (*p == 0) break;
    } else {
      part.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*p))));
    }
  }
  return key;
}
}  // namespace

bool checkDataFile(const wchar_t* name) {
  std::wstring lower = tableName(name);
  std::wstring path = std::wstring(sys ? sys->folder : L"") + lower;
  const std::wstring shown = shownPath(name);
  std::vector<uint8_t> bytes;
  if (!crt::readWholeFile(path.c_str(), checkedFileLimit, &bytes)) {
    // A file that is there but cannot be read is told as what it is, not as a missing one.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) failCheck(L"Not found file " + shown + L"\nExiting...");
    if (error != ERROR_FILE_TOO_LARGE) failCheck(L"Cannot read file " + shown + L": " + errorText(error) + L"\nExiting...");
    failCheck(L"Bad file " + shown + L"\nExiting...");
  }
  if (!checkTable) checkTable = new std::unordered_map<std::wstring, uint32_t>;
  if (byteSum(bytes.data(), static_cast<long>(bytes.size()), checkSumStart) != (*checkTable)[lower])
    failCheck(L"Bad file " + shown + L"\nExiting...");
  return true;
}
