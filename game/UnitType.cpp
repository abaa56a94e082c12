/*
 * Turns the words of a script into bit masks by substring search over word tables, decides which
 * building types take a unit type, compares type names without regard to ASCII case, and rejects
 * names that cannot serve as plain file names.
 */
#include "game/UnitType.h"

#include <cstring>
#include <string>

bool BuildingType::accepts(const UnitType& unit, const BuildingType& building) {
  // One shared domain is enough: a land shop takes any type that can move on ground, whatever else
  // it can do.
  if ((building.flags & ShopLand) && (unit.whereMove & MoveGround)) return true;
  if ((building.flags & ShopNavy) && (unit.whereMove & MoveAnyWater)) return true;
  if ((building.flags & ShopAirborne) && (unit.whereMove & MoveAnyAir)) return true;
  return false;
}

namespace {
struct WordBit {
  const char* word;
  uint32_t bit;
};

// Each word is looked for as a plain substring, so a word inside another word matches too.
template <size_t N>
uint32_t parseWords(const char* text, const WordBit (&table)[N]) {
  if (!text) return 0;
  uint32_t bits = 0;
  for (const WordBit& w : table)
    if (std::strstr(text, w.word)) bits |= w.bit;
  return bits;
}

// Because of substring search, "deepwater" sets MoveDeepWater and MoveWater, and "highair" sets
// MoveHighAir and MoveAir.
const WordBit moveWords[] = {{"underwater", MoveUnderwater}, {"shallowwater", MoveShallowWater},
                             {"water", MoveWater},           {"deepwater", MoveDeepWater},
                             {"ground", MoveGround},         {"air", MoveAir},
                             {"highair", MoveHighAir},       {"space", MoveSpace}};
// Each bit is supplyBitOfLayer of the matching layer: ground (1) gives 2, and so on up to
// underwater (6), which gives 64. "underwater" also matches "water" and sets 32.
const WordBit supplyWords[] = {{"ground", 2}, {"air", 4}, {"highair", 8}, {"space", 16}, {"water", 32}, {"underwater", 64}};
const WordBit abilityWords[] = {{"capture", AbilityCapture}, {"slow", AbilitySlow},
                                {"transport", AbilityTransport}, {"mine", AbilityMine},
                                {"repair", AbilityRepair},   {"refuel", AbilityRefuel},
                                {"msweeper", AbilityMineSweeper}, {"reammo", AbilityReammo}};
const WordBit traitWords[] = {{"tracks", TraitTracks}, {"moveafterfire", TraitMoveAfterFire}, {"climb", TraitClimb},
                              {"dive", TraitDive},     {"see_uboat", TraitSeeUboat}};
const WordBit targetWords[] = {{"building", TargetBuilding}, {"underwater", TargetUnderwater}, {"water", TargetWater},
                               {"ground", TargetGround},     {"air", TargetAir},               {"highair", TargetHighAir},
                               {"space", TargetSpace}};
const WordBit toolWords[] = {{"repair", TargetRepair}, {"refuel", TargetRefuel}, {"reammo", TargetReammo}};
const WordBit shopTypeWords[] = {{"workshop", ShopWorkshop}, {"factory", ShopFactory}};
const WordBit acceptWords[] = {{"land", ShopLand}, {"navy", ShopNavy}, {"airborne", ShopAirborne}};
}  // namespace

uint32_t parseMoveDomain(const char* text) { return parseWords(text, moveWords); }
uint32_t parseCanSupply(const char* text) { return parseWords(text, supplyWords); }
uint32_t parseAbility(const char* text) { return parseWords(text, abilityWords); }
uint32_t parseTraits(const char* text) { return parseWords(text, traitWords); }
uint32_t parseTargets(const char* text) {
  if (!text) return 0;
  // "repair" holds "air": the tool words are taken out before the classes a weapon fires at are
  // looked for, or every repair tool would be a weapon against aircraft.
  std::string rest = text;
  uint32_t bits = 0;
  for (const WordBit& w : toolWords) {
    size_t n = std::strlen(w.word);
    for (size_t at = rest.find(w.word); at != std::string::npos; at = rest.find(w.word)) {
      // Each tool word is overwritten by the same number of spaces. Example: "repair,ground" sets
      // TargetRepair, leaving "      ,ground" for the class search, which adds TargetGround but no
      // TargetAir.
      rest.replace(at, n, n, ' ');
      bits |= w.bit;
    }
  }
  return bits | parseWords(rest.c_str(), targetWords);
}
uint32_t parseShopType(const char* text) { return parseWords(text, shopTypeWords); }
// Without the attribute a shop takes land units; a present attribute with no known word takes
// none.
uint32_t parseAcceptUnits(const char* text) { return text ? parseWords(text, acceptWords) : ShopLand; }

bool sameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i];
    wchar_t y = b[i];
    // Only ASCII A to Z are folded; other letters must match exactly.
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
    if (x != y) return false;
  }
  return true;
}

bool isSafeTypeName(const wchar_t* name) {
  // 45 characters keep "scripts\units\<name>.xml" within the 63 units of a check-file record.
  if (!name) return false;
  size_t n = std::wcslen(name);
  // The name must be 1 to 45 characters and may not start or end with a space.
  if (n < 1 || n > 45 || name[0] == L' ' || name[n - 1] == L' ') return false;
  for (size_t i = 0; i < n; ++i) {
    wchar_t c = name[i];
    // Control characters, path separators, the drive colon, wildcards, quotes and redirection
    // signs are refused, so the name stays one file inside its folder.
    if (c < 0x20 || c == 0x7F || c == L'\\' || c == L'/' || c == L':' || c == L'*' || c == L'?' || c == L'"' ||
        c == L'<' || c == L'>' || c == L'|')
      return false;
  }
  return std::wcsstr(name, L"..") == nullptr;
}
