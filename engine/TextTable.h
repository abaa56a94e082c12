// The string table: every text the game shows, looked up by key in the current language.
//
// It is filled from scripts\strings\*.xml: top-level <Str id="Key" English="..." Russian="..."
// German="..." Spanish="..."/> elements and <Include file="name.xml"/> (relative to scripts\),
// element names in any case. Each file is 8-bit text read in the code page of the current language
// (1251 for Russian, else 1252), so each language attribute is stored in its own code page.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class TextTable {
 public:
  // The text of the key; an unknown key is added with an empty text, so it shows as nothing.
  const std::wstring& get(const std::wstring& key);
  // This build's form of a text that names the controls (tap or click, which key): the text of
  // the key with buildTextSuffix appended where the tables hold one, else the key's own text.
  const std::wstring& getForBuild(const std::wstring& key);
  // The text of the key as a format that reads exactly `arguments` (see formatTakes); a text that
  // reads anything else, or is missing, gives `builtIn`: a string file never makes the formatter
  // read an argument the code did not pass.
  const wchar_t* getFormat(const std::wstring& key, const char* arguments, const wchar_t* builtIn);
  // Reads scripts\<name> (language index as the `Language` setting), storing every key it
  // defines; a key defined again takes the later text. False, after telling the user, when the
  // file cannot be read; what it included before the failure is kept.
  bool loadFile(int language, const std::wstring& name);
  // Reads every scripts\strings\*.xml, by name in alphabetical order without regard to case;
  // false when there is none. The table is not emptied first.
  bool loadLanguage(int language);

  std::unordered_map<std::wstring, std::wstring> table;

 private:
  // Includes nest at most this deep; deeper or cyclic includes are refused.
  static constexpr size_t maxIncludeDepth = 8;
  bool loadNested(int language, const std::wstring& name);
  std::vector<std::wstring> reading_;  // full paths of the files being read, outermost first
};

// The one string table of the game.
extern TextTable texts;

// Build variant: the suffix of the keys of this build's own forms of texts that name the
// controls: "_PC" on the desktop (mouse, arrows, Space), "_PPC" on the Pocket PC (pen, direction
// pad); none on the smartphone, whose forms are the plain keys.
extern const wchar_t* const buildTextSuffix;
