// Text conversion between the game's UTF-16 text and the narrow text of files and the XML reader,
// in the code page of the current language, and formatting into a shared buffer.
#pragma once

#include <cstdint>
#include <string>

// The code page of every narrow/wide conversion: 1252, or 1251 while the language is Russian.
extern uint32_t codePage;

// Language indexes of the `Language` setting.
enum Language { LangEnglish = 0, LangRussian = 1, LangGerman = 2, LangSpanish = 3, LanguageCount = 4 };

// The `Language` setting, read through the UI manager once it exists; 0 for values out of range.
int currentLanguage();
void selectCodePage();

// Each returns a shared buffer of 4096 units, valid until the next call of the same function;
// longer results are cut, and the text always ends with a NUL. A failed conversion gives "".
const wchar_t* toWide(const char* text);
const char* toMultiByte(const wchar_t* text);
const wchar_t* formatString(const wchar_t* format, ...);

// The same conversions into strings of their own, for code that keeps the result.
std::wstring narrowToWide(const char* text);
std::string wideToNarrow(const wchar_t* text);

constexpr size_t sharedTextSize = 4096;

// An address the browser may be given: "http://" or "https://" (in any letter case) and a host,
// without blanks or control characters.
bool isWebAddress(const std::wstring& address);

// A name read from a file that becomes part of a path stays below the folder it is put behind:
// not empty, not absolute, no drive colon, no ".." part ('\' and '/' both separate parts).
bool isSafeRelativePath(const std::wstring& name);
