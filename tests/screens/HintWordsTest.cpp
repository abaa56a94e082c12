// The tutorial's hints in the words of the build that shows them (this file is compiled once per
// build's variants): each hint has a text in every language, and none names a control the build
// lacks (a pen or a tap on the desktop, a mouse or Space on the handhelds, a phone off the
// smartphone) or a look the map does not have (marked cells: the map dims the others).
#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "ScreenStage.h"
#include "engine/GenericUI.h"
#include "game/TutorialHints.h"

namespace {

#if defined(TVN_VARIANT_DESKTOP)
constexpr bool kPen = false, kMouse = true, kPhone = false;
#elif defined(TVN_VARIANT_PPC)
constexpr bool kPen = true, kMouse = false, kPhone = false;
#else
constexpr bool kPen = true, kMouse = false, kPhone = true;
#endif

// Words by language (English, Russian, German, Spanish, the order of the Language setting): a
// word of the text that begins with one of them names that control.
using Words = std::vector<std::vector<std::wstring>>;
const Words kPenWords = {{L"tap", L"pen"}, {L"пером", L"перо"}, {L"tipp", L"stift"}, {L"toca", L"lápiz"}};
const Words kMouseWords = {{L"click", L"mouse", L"space"},
                           {L"щёлк", L"мыш", L"пробел"},
                           {L"klick", L"maus", L"leertaste"},
                           {L"clic", L"ratón", L"espaci"}};
const Words kPhoneWords = {{L"phone"}, {L"телефон"}, {L"telefon"}, {L"teléfono"}};
const Words kMarkedWords = {{L"marked"}, {L"отмеч"}, {L"markiert"}, {L"marcad"}};

wchar_t lower(wchar_t c) {
  if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F)) return c + 0x20;
  if (c == 0x401) return 0x451;  // Ё
  return c;
}

bool isLetter(wchar_t c) { return std::iswalpha(c) || c >= 0xC0; }

// The first word of the text that begins with one of the words, or "".
std::wstring named(const std::wstring& text, const std::vector<std::wstring>& words) {
  std::wstring word;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && isLetter(text[i])) {
      word += lower(text[i]);
      continue;
    }
    for (const std::wstring& w : words)
      if (word.compare(0, w.size(), w) == 0) return word;
    word.clear();
  }
  return L"";
}

}  // namespace

TEST(HintWords, EveryHintSpeaksOfTheControlsOfThisBuildInEachLanguage) {
  ScreenStage stage;
  GenericUI& ui = stage.ui;
  for (int language = 0; language < 4; ++language) {
    ui.setIntVar(L"Language", language);
    ASSERT_TRUE(ui.reloadTexts(false));
    for (int i = 0; i <= helpEventCount; ++i) {
      // Every hint of the table, and the line under them.
      const bool skipLine = i == helpEventCount;
      if (!skipLine && helpEvents[i].id == 0) continue;
      const std::wstring key = skipLine ? L"HELP_HOW_TO_SKIP" : helpEvents[i].key;
      SCOPED_TRACE(std::string(key.begin(), key.end()) + " in language " + std::to_string(language));
      const std::wstring text = skipLine ? TutorialHints::skipText() : TutorialHints::textOf(helpEvents[i]);
      EXPECT_FALSE(text.empty());
      const std::pair<bool, const Words*> banned[] = {
          {!kPen, &kPenWords}, {!kMouse, &kMouseWords}, {!kPhone, &kPhoneWords}, {true, &kMarkedWords}};
      for (const auto& [ban, words] : banned) {
        if (ban) {
          EXPECT_EQ(named(text, (*words)[static_cast<size_t>(language)]), L"");
        }
      }
    }
  }
  ui.setIntVar(L"Language", 0);
  ui.reloadTexts(false);
}
