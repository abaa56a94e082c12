// The constants of the score code, which the scores page decodes: change them only together with
// the page. A code is the prefix byte and four masked bytes (check, score high, score low, map
// number) in upper-case hexadecimal, with the digits 0 and 1 written as two letters that are no
// hexadecimal digits, so that a code read aloud or copied by hand is never misread.
#pragma once

#include <cstdint>

namespace scorecode {

constexpr uint8_t prefix = 0x5A;
constexpr uint8_t checkMask = 0x3C;
constexpr uint8_t scoreHighMask = 0xA7;
constexpr uint8_t scoreLowMask = 0x59;
constexpr uint8_t mapMask = 0xE2;
constexpr wchar_t letterForZero = L'R';
constexpr wchar_t letterForOne = L'W';

// The string setting that holds the scores page, and the page when the setting is empty.
constexpr const wchar_t* pageSetting = L"ScoresPage";
constexpr const wchar_t* defaultPage = L"https://tarvenn.example.org/scores.php";

}  // namespace scorecode
