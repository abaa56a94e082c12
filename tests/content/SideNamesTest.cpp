// A side is named by the colour it is drawn in, on every shipped map, and what a map shows names
// only the sides it has, in every language: its title, its buildings' names, the texts of its
// events and, on a campaign's maps, the campaign's own texts. "Take Red's outpost" over green
// units sends a new player the wrong way.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/CheckFile.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "game/Building.h"
#include "game/GameEvent.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/UnitType.h"
#include "standin.h"
#include "support/TestSys.h"

namespace {
namespace fs = std::filesystem;

// The colours sides are drawn in, by hue, with the words that name each in the languages' texts
// (lower case; an ending of their grammar may follow). The English name is the side's own name and
// stands in every language, in names of places too ("Red Works").
struct Colour {
  const char* name;
  double hue;
  const wchar_t* german;
  const wchar_t* spanish;
  const wchar_t* russian;
};
const Colour colours[] = {
    {"Red", 0, L"rot", L"roj[oa]s?", L"красн"},
    {"Yellow", 60, L"gelb", L"amarill[oa]s?", L"ж[её]лт"},
    {"Green", 120, L"grün", L"verdes?", L"зел[её]н"},
    {"Blue", 240, L"blau", L"azul(es)?", L"син"},
};

const char* const languageNames[LanguageCount] = {"English", "Russian", "German", "Spanish"};

// The colour a side is drawn in (0x00BBGGRR): the one nearest its hue.
std::string colourOf(uint32_t color) {
  const double r = color & 0xFF, g = color >> 8 & 0xFF, b = color >> 16 & 0xFF;
  const double hi = std::max({r, g, b}), span = hi - std::min({r, g, b});
  double hue = 0;
  if (span > 0) hue = hi == r ? 60 * (g - b) / span : hi == g ? 120 + 60 * (b - r) / span : 240 + 60 * (r - g) / span;
  std::string nearest;
  double best = 360;
  for (const Colour& c : colours) {
    const double d = std::fabs(std::remainder(hue - c.hue, 360.0));
    if (d < best) best = d, nearest = c.name;
  }
  return nearest;
}

bool isLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x400 && c <= 0x4FF);
}

wchar_t lower(wchar_t c) {
  if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F)) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;  // Ё and the rest of its row
  return c;
}

// The colours a text of the language names.
std::set<std::string> coloursNamed(const std::wstring& text, int language) {
  static const std::wstring germanEnding = L"(e|em|en|er|es|s)?";
  static const std::wstring russianEnding = L"(ый|ий|ая|яя|ое|ее|ые|ие|ых|их|ым|им|ыми|ими|ого|его|ой|ей|ому|ему|ую|юю)";
  std::set<std::string> named;
  for (size_t i = 0; i < text.size();) {
    if (!isLetter(text[i])) {
      ++i;
      continue;
    }
    std::wstring word, lowered;
    for (; i < text.size() && isLetter(text[i]); ++i) word += text[i], lowered += lower(text[i]);
    for (const Colour& c : colours) {
      bool names = word == standin::fromUtf8(c.name);
      if (language == LangGerman) names |= std::regex_match(lowered, std::wregex(c.german + germanEnding));
      if (language == LangSpanish) names |= std::regex_match(lowered, std::wregex(c.spanish));
      if (language == LangRussian) names |= std::regex_match(lowered, std::wregex(c.russian + russianEnding));
      if (names) named.insert(c.name);
    }
  }
  return named;
}

// What a shipped map shows, as the game reads it.
struct ShownMap {
  std::string file;
  std::map<int, std::pair<std::string, std::string>> sides;  // id -> its name, the colour it is drawn in
  std::vector<std::pair<std::wstring, std::string>> places;  // a building's name, its owner's colour
  std::wstring title;
  std::vector<std::wstring> keys;  // of its events' texts
  std::wstring next;               // the campaign's next map
};

class ShippedSides : public ::testing::Test {
 protected:
  ShippedSides() {
    const fs::path data = fs::path(std::getenv("TVN_SOURCE_DIR")) / "data";
    const fs::path to = program.dir.path();
    for (const char* part : {"scripts", "maps", "textures"}) fs::create_symlink(data / part, to / part);
    fs::copy_file(data / "checkfile.bin", to / "checkfile.bin", fs::copy_options::overwrite_existing);
    // Shop types need their pictures.
    s.attachRenderer(&pictures);
    s.setUI(&ui);
    ui.setIntVar(L"Logging", 0);
    EXPECT_TRUE(loadCheckFile());
    for (const auto& entry : fs::directory_iterator(data / "maps")) {
      if (entry.path().extension() != ".bim") continue;
      const std::wstring name = L"maps\\" + standin::fromUtf8(entry.path().filename().string());
      std::unique_ptr<Mission> m(Mission::loadFile((program.dir.folder() + name).c_str(), nullptr));
      EXPECT_NE(m, nullptr) << entry.path();
      if (!m) continue;
      ShownMap& shown = maps[entry.path().filename().string()];
      shown.file = standin::toUtf8(name);
      for (const Player* p : each<Player>(m->players)) shown.sides[p->id] = {standin::toUtf8(p->name), colourOf(p->color)};
      for (const Building* b : each<Building>(m->buildings))
        shown.places.push_back({b->name, b->owner ? colourOf(b->owner->color) : ""});
      shown.title = m->map->title;
      for (const GameEvent* e : each<GameEvent>(m->events))
        if (!e->textKey.empty()) shown.keys.push_back(e->textKey);
      shown.next = m->map->nextMap;
    }
    EXPECT_FALSE(maps.empty());
  }
  ~ShippedSides() override {
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    texts.table.clear();
    ui.setIntVar(L"Language", LangEnglish);
    selectCodePage();
    freeCheckFile();
    s.renderer = nullptr;
  }

  ProgramFolder program;
  PictureLoader pictures;
  TestSys s;
  GenericUI ui;
  std::map<std::string, ShownMap> maps;  // by file name
};

TEST_F(ShippedSides, EverySideIsNamedByTheColourItIsDrawnIn) {
  for (const auto& [file, shown] : maps)
    for (const auto& [id, side] : shown.sides)
      EXPECT_EQ(side.first, side.second) << shown.file << ": player " << id << " is drawn " << side.second;
}

TEST_F(ShippedSides, WhatAMapShowsNamesOnlyItsOwnSides) {
  // A campaign's texts go with every map of it, from its first map on.
  std::map<std::string, std::vector<std::wstring>> campaignKeys;
  for (const auto& entry : fs::directory_iterator(fs::path(std::getenv("TVN_SOURCE_DIR")) / "data/scripts/campaigns")) {
    TiXmlDocument doc(entry.path().string());
    ASSERT_TRUE(doc.LoadFile()) << entry.path();
    for (const TiXmlElement* c = doc.FirstChildElement(); c; c = c->NextSiblingElement()) {
      const char* first = c->Attribute("firstmap");
      std::string file = first ? first : "";
      for (size_t steps = 0; maps.count(file) && steps < maps.size(); ++steps) {
        for (const char* attribute : {"name", "desc"})
          if (const char* key = c->Attribute(attribute)) campaignKeys[file].push_back(standin::fromUtf8(key));
        file = standin::toUtf8(maps[file].next);
      }
    }
  }
  for (const int language : {LangEnglish, LangRussian, LangGerman, LangSpanish}) {
    texts.table.clear();
    ui.setIntVar(L"Language", language);  // which picks the code page the texts are read in
    ASSERT_TRUE(texts.loadLanguage(language));
    for (auto& [file, shown] : maps) {
      std::set<std::string> sides;
      for (const auto& [id, side] : shown.sides) sides.insert(side.second);
      auto check = [&](const std::string& what, const std::wstring& text, const std::set<std::string>& may) {
        for (const std::string& colour : coloursNamed(text, language))
          EXPECT_TRUE(may.count(colour)) << shown.file << ", " << what << " in " << languageNames[language] << " names "
                                         << colour << ": \"" << standin::toUtf8(text) << "\"";
      };
      check("its title", shown.title, sides);
      // A place named after a side is that side's when the map begins.
      for (const auto& [name, owner] : shown.places) check("a building", name, {owner});
      std::vector<std::wstring> keys = shown.keys;
      keys.insert(keys.end(), campaignKeys[file].begin(), campaignKeys[file].end());
      for (const std::wstring& key : keys) check(standin::toUtf8(key), texts.get(key), sides);
    }
  }
}
}  // namespace
