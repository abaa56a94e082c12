// The shipped roster: every unit and shop script of data/ loads, passes the data-file check, and
// names texts that exist in all four languages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <map>
#include <memory>

#include "engine/CheckFile.h"
#include "game/GameTestKit.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "standin.h"

namespace {
// The 35 unit types of the roster; the test below also checks that the type list holds exactly
// this many.
const char* const preload[] = {"alpha",   "anvil",  "badger",  "bastion", "bison",       "boulder", "bramble",
                               "cinder",  "condor", "cormorant", "delta", "drake",       "dune runner", "ember",
                               "ferret",  "flint",  "gannet",  "glacier", "heron",       "ironclad", "lantern",
                               "marlin",  "mole",   "narwhal", "otter",   "pelican",     "quarry",  "rook",
                               "sky eye", "squall", "tern",    "thistle", "torrent",     "vane",    "warden"};
const char* const shops[] = {"factory", "shipyard", "airfield", "workshop", "powerplant", "bunker"};

// Widens each byte as it is, which holds only for ASCII names like these.
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class Roster : public ::testing::Test {
 protected:
  // Needs TVN_SOURCE_DIR to be set in the environment.
  static std::string dataDir() { return std::string(std::getenv("TVN_SOURCE_DIR")) + "/data/"; }

  void SetUp() override {
    // Points the program's module path into data/, so scripts, strings, sheets and the check file
    // are read from the source tree.
    standin::setModulePath(standin::fromUtf8(dataDir()) + L"game.exe");
    sys = std::make_unique<TestSys>();
    sys->loadingScreen = 0;
    sys->setUI(&ui);
    ASSERT_TRUE(sys->attachRenderer(&renderer));
    ASSERT_TRUE(loadCheckFile());
    // English texts are loaded before any type, since a type fills its display text from the table
    // when it is read.
    ASSERT_TRUE(texts.loadFile(LangEnglish, L"strings\\units.xml"));
  }
  // Deleting the cached types and texts makes the next test read them again; the renderer and UI
  // are detached before sys is reset, because both are members that are destroyed after it.
  void TearDown() override {
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    texts.table.clear();
    sys->renderer = nullptr;
    sys->setUI(nullptr);
    sys.reset();
    selectCodePage();
  }

  GenericUI ui;
  CountingRenderer renderer;
  std::unique_ptr<TestSys> sys;
};

bool climbsOrDives(const UnitType* t) { return t->hasTrait(TraitClimb) || t->hasTrait(TraitDive); }

TEST_F(Roster, EveryPreloadedTypeLoadsWithItsTextsAndSheets) {
  for (const char* name : preload) {
    std::string relative = std::string("scripts\\units\\") + name + ".xml";
    // The check table is keyed by the backslash path relative to data/.
    ASSERT_TRUE(checkTable->count(wide(relative))) << relative << " is missing from checkfile.bin";
    UnitType* t = getUnitType(wide(name).c_str());
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->name, wide(name));
    EXPECT_FALSE(t->displayText.empty()) << name << ": no text for its info key";
    EXPECT_FALSE(texts.get(t->name + L"Desc").empty()) << name << ": no description";
    EXPECT_TRUE(std::filesystem::is_regular_file(dataDir() + "sounds/" + standin::toUtf8(t->moveSound) + ".ogg"))
        << name << ": no sound " << standin::toUtf8(t->moveSound);
    for (int i = 0; i < t->weaponCount(); ++i)
      EXPECT_FALSE(t->weapon(i)->displayName.empty()) << name << ": weapon " << i << " has no text";
    // Six facings by four owners and the row of a unit that is done, 24 x 24 each.
    ASSERT_NE(t->image, nullptr) << name;
    // 144 is six facings of 24 and 120 is five rows of 24.
    EXPECT_EQ(t->image->width, 144) << name;
    EXPECT_EQ(t->image->height, 120) << name;
    // Only types that climb or dive carry a second sheet, and that sheet has the same size.
    EXPECT_EQ(t->layerImage != nullptr, climbsOrDives(t)) << name;
    if (t->layerImage) {
      EXPECT_EQ(t->layerImage->width, 144) << name;
      EXPECT_EQ(t->layerImage->height, 120) << name;
    }
  }
  // 35 is the length of preload, so loading these types added no others.
  EXPECT_EQ(unitTypes.count(), 35);
}

TEST_F(Roster, TheExplosionsHaveTheirSounds) {
  for (const char* sound : {"expl_large", "expl_small"})
    EXPECT_TRUE(std::filesystem::is_regular_file(dataDir() + "sounds/" + sound + ".ogg")) << sound;
}

// Every text of the roster in every language, each read in its own code page.
TEST_F(Roster, TextsInAllFourLanguages) {
  // The keys are gathered once while English is loaded and then looked up in every language.
  std::vector<std::wstring> keys;
  for (const char* name : preload) {
    UnitType* t = getUnitType(wide(name).c_str());
    ASSERT_NE(t, nullptr);
    keys.push_back(t->name + L"Desc");
    for (int i = 0; i < t->weaponCount(); ++i) keys.push_back(t->weapon(i)->name);
  }
  const std::pair<int, std::wstring> samples[] = {{LangEnglish, L"Rifle squad"},
                                                  {LangRussian, L"\u0421\u0442\u0440\u0435\u043B\u043A\u043E\u0432\u043E\u0435 "
                                                                L"\u043E\u0442\u0434\u0435\u043B\u0435\u043D\u0438\u0435"},
                                                  {LangGerman, L"Sch\u00FCtzentrupp"},
                                                  {LangSpanish, L"Escuadra de fusileros"}};
  for (const auto& [language, alpha] : samples) {
    texts.table.clear();
    ui.setIntVar(L"Language", language);
    ASSERT_TRUE(texts.loadFile(language, L"strings\\units.xml"));
    EXPECT_EQ(texts.get(L"UnitAlpha"), alpha) << language;
    // Types loaded earlier keep their English text until reloadUnitTypeTexts runs, so it differs
    // from the sample in every language except English.
    EXPECT_EQ(getUnitType(L"alpha")->displayText != alpha, language != LangEnglish);  // not yet reloaded
    for (const std::wstring& key : keys) EXPECT_FALSE(texts.get(key).empty()) << standin::toUtf8(key) << " " << language;
    reloadUnitTypeTexts();  // as the language change does: the info texts of the loaded types
    for (UnitType* t : each<UnitType>(unitTypes))
      EXPECT_FALSE(t->displayText.empty()) << standin::toUtf8(t->name) << " " << language;
    for (const char* shop : shops) {
      std::wstring key = L"Shop" + wide(shop);
      // Upper-cases the first letter after "Shop": "factory" becomes "ShopFactory".
      key[4] = static_cast<wchar_t>(key[4] - L'a' + L'A');
      EXPECT_FALSE(texts.get(key).empty()) << standin::toUtf8(key) << " " << language;
    }
  }
}

TEST_F(Roster, CarriersCarryTypesThatExistAndFit) {
  std::map<std::wstring, UnitType*> byName;
  // A sorted map lets cargo names be looked up among the roster's own types.
  for (const char* name : preload) byName[wide(name)] = getUnitType(wide(name).c_str());
  int carriers = 0;
  for (auto& [name, t] : byName) {
    ASSERT_NE(t, nullptr);
    if (!t->hasAbility(AbilityTransport)) {
      EXPECT_TRUE(t->canCarry.empty()) << name;
      continue;
    }
    ++carriers;
    EXPECT_GT(t->canTransportWeight, 0) << name;
    for (const std::wstring& cargo : t->canCarry) {
      // Checked before byName[cargo], since operator[] would insert a null entry for an unknown
      // name.
      ASSERT_TRUE(byName.count(cargo)) << name << " carries unknown " << standin::toUtf8(cargo);
      EXPECT_LE(byName[cargo]->weight, t->canTransportWeight) << name << " cannot hold one " << standin::toUtf8(cargo);
    }
  }
  EXPECT_EQ(carriers, 4);  // rook, otter, pelican, glacier
}

TEST_F(Roster, EverySupplierHasItsToolAndLayers) {
  const std::pair<uint32_t, uint32_t> roles[] = {
      {AbilityRepair, TargetRepair}, {AbilityRefuel, TargetRefuel}, {AbilityReammo, TargetReammo}};
  for (const char* name : preload) {
    UnitType* t = getUnitType(wide(name).c_str());
    ASSERT_NE(t, nullptr);
    for (auto [ability, tool] : roles) {
      bool hasTool = false;
      // Any weapon whose targets include the tool's bit counts; the ability and the tool must both
      // be present or both absent.
      for (int i = 0; i < t->weaponCount(); ++i) hasTool = hasTool || (t->weapon(i)->targets & tool);
      EXPECT_EQ(t->hasAbility(ability), hasTool) << name;
      if (hasTool) {
        EXPECT_NE(t->canSupply, 0u) << name;
      }
    }
  }
}

TEST_F(Roster, EveryShopLoads) {
  for (const char* name : shops) {
    BuildingType* b = getBuildingType(wide(name).c_str());
    ASSERT_NE(b, nullptr) << name;
    EXPECT_FALSE(b->displayText.empty()) << name;
    ASSERT_FALSE(b->footprint.empty()) << name;
    EXPECT_EQ(b->footprint[0].image, 0) << name << ": the own cell is the first picture";
    // Five owner columns (the last for no owner), one row per footprint picture.
    int rows = 0;
    // The sheet has one row per footprint picture index: images 0, 1 and 2 give 3 rows and a
    // height of 72.
    for (const FootprintCell& c : b->footprint) rows = std::max(rows, c.image + 1);
    ASSERT_NE(b->image, nullptr) << name;
    // 120 is five owner columns of 24, the last one for no owner.
    EXPECT_EQ(b->image->width, 120) << name;
    EXPECT_EQ(b->image->height, 24 * rows) << name;
  }
  EXPECT_TRUE(getBuildingType(L"factory")->hasFlag(ShopFactory));
  EXPECT_TRUE(getBuildingType(L"shipyard")->hasFlag(ShopNavy));
  EXPECT_TRUE(getBuildingType(L"airfield")->hasFlag(ShopAirborne));
  EXPECT_TRUE(getBuildingType(L"workshop")->hasFlag(ShopWorkshop));
  // The powerplant carries no flag, and the bunker carries ShopLand alone.
  EXPECT_EQ(getBuildingType(L"powerplant")->flags, 0u);
  EXPECT_EQ(getBuildingType(L"bunker")->flags, static_cast<uint32_t>(ShopLand));
}
}  // namespace
