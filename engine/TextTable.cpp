/*
 * Fills the global string table `texts` from XML string files and answers lookups from it.
 * loadLanguage lists scripts\strings\*.xml, sorts the names and passes each to loadFile. loadFile
 * empties the include stack `reading_` and calls loadNested, which checks the name, refuses cycles
 * and deep nesting, then stores each Str text and recurses into each Include. Every file is
 * decoded in the code page that selectCodePage sets for the current language.
 */
#include "engine/TextTable.h"

#include <strings.h>
#include <tinyxml.h>

#include <algorithm>
#include <cwctype>

#include "engine/Format.h"
#include "engine/GenericSys.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/XmlFile.h"
#include "standin.h"
#include "windows.h"

TextTable texts;

namespace {

// Indexed by the Language enum; it names the attribute a Str element holds each language's text
// in.
const char* const languageAttributes[LanguageCount] = {"English", "Russian", "German", "Spanish"};

std::wstring folded(const std::wstring& s) {
  std::wstring f = s;
  for (wchar_t& c : f) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  for (wchar_t& c : f)
    if (c == L'/') c = L'\\';
  return f;
}


}  // namespace

// operator[] adds an unknown key with an empty text. The returned reference stays valid when the
// unordered_map rehashes.
const std::wstring& TextTable::get(const std::wstring& key) { return table[key]; }

const std::wstring& TextTable::getForBuild(const std::wstring& key) {
  // An empty suffix skips the lookup. find adds no suffixed keys, and an empty suffixed text falls
  // back to the plain key.
  if (*buildTextSuffix) {
    auto own = table.find(key + buildTextSuffix);
    if (own != table.end() && !own->second.empty()) return own->second;
  }
  return get(key);
}

const wchar_t* TextTable::getFormat(const std::wstring& key, const char* arguments, const wchar_t* builtIn) {
  const std::wstring& text = get(key);
  // The pointer refers to the stored string, so it stays valid only until that key is defined
  // again.
  return !text.empty() && formatTakes(text.c_str(), arguments) ? text.c_str() : builtIn;
}

bool TextTable::loadFile(int language, const std::wstring& name) {
  // Each top-level load starts with no enclosing files, so it is never taken for a cycle.
  reading_.clear();
  return loadNested(language, name);
}

bool TextTable::loadNested(int language, const std::wstring& name) {
  selectCodePage();
  const std::wstring path = std::wstring(sys ? sys->folder : L"") + L"scripts\\" + name;
  const std::wstring key = folded(path);
  // Only the name is checked, and include attributes arrive here as names too.
  if (!isSafeRelativePath(name)) {
    tellCannotLoad(shownPath(path) + L": it lies outside the game's folder");
    return false;
  }
  // The stack holds at most 8 files, the outer file and 7 levels of includes. A file that is
  // already open is a cycle.
  if (reading_.size() >= maxIncludeDepth || std::find(reading_.begin(), reading_.end(), key) != reading_.end()) {
    tellCannotLoad(shownPath(path) + L": it includes itself or nests too deep");
    return false;
  }
  // 8-bit text: every byte is one character, decoded below in the language's code page.
  TiXmlDocument doc;
  if (!loadXmlFile(path, &doc)) {
    tellCannotLoad(standin::fileError(path));
    return false;
  }
  // A language out of range reads English, and includes get this corrected value.
  const int lang = language >= 0 && language < LanguageCount ? language : LangEnglish;
  // Any path containing "units" (case-sensitive, folders included) logs every text it reads.
  const bool logTexts = path.find(L"units") != std::wstring::npos;
  // Pushed only once the checks and the read have passed. No return comes before the pop, so the
  // stack stays balanced.
  reading_.push_back(key);
  for (TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
    const char* element = e->Value();
    if (strcasecmp(element, "Include") == 0) {
      // The included name is relative to scripts\. A failed include has already been reported, and
      // this file goes on reading.
      if (const char* file = e->Attribute("file")) loadNested(lang, narrowToWide(file));
    } else if (strcasecmp(element, "Str") == 0) {
      const char* id = e->Attribute("id");
      const char* text = e->Attribute(languageAttributes[lang]);
      if (!text) text = e->Attribute("English");
      // A Str without an id, or with neither its language's text nor English, is skipped.
      if (!id || !text) continue;
      std::wstring k = narrowToWide(id);
      std::wstring& stored = table[k];
      stored = narrowToWide(text);
      if (logTexts) writeLog(L"%s = %s\n", k.c_str(), stored.c_str());
    }
  }
  reading_.pop_back();
  return true;
}

bool TextTable::loadLanguage(int language) {
  const std::wstring folder = std::wstring(sys ? sys->folder : L"") + L"scripts\\strings\\";
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW((folder + L"*.xml").c_str(), &data);
  // No match, or no folder: returns false and the table is unchanged.
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(data.cFileName);
  } while (FindNextFileW(search, &data));
  FindClose(search);
  // Later files win for keys defined twice, so the order must not depend on the file system.
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    std::wstring fa = folded(a), fb = folded(b);
    // Names that differ only in case fold equal, so the exact comparison fixes their order;
    // "A.xml" sorts before "a.xml".
    return fa != fb ? fa < fb : a < b;
  });
  // A file that fails is reported but does not stop the rest, and the result stays true.
  for (const std::wstring& n : names) loadFile(language, L"strings\\" + n);
  return true;
}
