/*
 * Converts text between 8-bit and wide form in the code page that the Language setting picks (1251
 * for Russian, else 1252), formats into fixed static buffers, and checks relative paths and web
 * addresses. The conversions read codePage as it stands, so selectCodePage must run after Language
 * changes.
 */
#include "engine/Text.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <vector>

#include "crt.h"
#include "engine/Format.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "windows.h"

uint32_t codePage = 1252;

int currentLanguage() {
  if (!sys || !sys->ui) return LangEnglish;
  int language = sys->ui->getIntVar(L"Language");
  return (language >= 0 && language < LanguageCount) ? language : LangEnglish;
}

void selectCodePage() { codePage = currentLanguage() == LangRussian ? 1251 : 1252; }

std::wstring narrowToWide(const char* text) {
  if (!text || !*text) return std::wstring();
  int n = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::vector<wchar_t> buf(static_cast<size_t>(n));
  // The second call must fill exactly the n characters the first counted, terminator included;
  // otherwise the result is empty, never partial text.
  if (MultiByteToWideChar(codePage, 0, text, -1, buf.data(), n) != n) return std::wstring();
  return std::wstring(buf.data());
}

std::string wideToNarrow(const wchar_t* text) {
  if (!text || !*text) return std::string();
  int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::vector<char> buf(static_cast<size_t>(n));
  if (WideCharToMultiByte(codePage, 0, text, -1, buf.data(), n, nullptr, nullptr) != n) return std::string();
  return std::string(buf.data());
}

// Returns the same static buffer on every call, so each call overwrites the last result; text past
// sharedTextSize - 1 characters is cut off.
const wchar_t* toWide(const char* text) {
  static wchar_t buffer[sharedTextSize];
  std::wstring w = narrowToWide(text);
  size_t n = std::min(w.size(), sharedTextSize - 1);
  w.copy(buffer, n);
  buffer[n] = 0;
  return buffer;
}

const char* toMultiByte(const wchar_t* text) {
  static char buffer[sharedTextSize];
  std::string s = wideToNarrow(text);
  size_t n = std::min(s.size(), sharedTextSize - 1);
  s.copy(buffer, n);
  buffer[n] = 0;
  return buffer;
}

const wchar_t* formatString(const wchar_t* format, ...) {
  static wchar_t buffer[sharedTextSize];
  va_list ap;
  va_start(ap, format);
  formatWideV(buffer, sharedTextSize, format, ap);
  va_end(ap);
  return buffer;
}

bool isSafeRelativePath(const std::wstring& name) {
  if (name.empty() || name[0] == L'\\' || name[0] == L'/' || name.find(L':') != std::wstring::npos) return false;
  size_t start = 0;
  // Using <= lets a trailing separator give a last, empty piece; a piece fails only when it is
  // exactly "..", so "a/../b" is refused and "a..b" passes.
  while (start <= name.size()) {
    size_t end = name.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = name.size();
    if (name.compare(start, end - start, L"..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool isWebAddress(const std::wstring& address) {
  for (const wchar_t* scheme : {L"http://", L"https://"}) {
    const size_t n = std::wcslen(scheme);
    if (address.size() <= n || _wcsicmp(address.substr(0, n).c_str(), scheme) != 0) continue;
    for (wchar_t c : address)
      if (c <= L' ' || c == 0x7F) return false;
    return address[n] != L'/';
  }
  return false;
}
