// The shipped roster: every unit and shop script of data/ loads, passes the data-file check, and
// names texts that exist in all four languages.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "engine/CheckFile.h"
#include "game/GameTestKit.h"
#include "game/TypeAssets.h"
#include "standin.h"

namespace {
const char* const preload[] = {"alpha",   "anvil",  "badger",  "bastion", "bison",       "boulder", "bramble",
                               "cinder",  "condor", "cormorant", "delta", "drake",       "dune runner", "ember",
                               "ferret",  "flint",  "gannet",  "glacier", "heron",       "ironclad", "lantern",
                               "marlin",  "mole",   "narwhal", "otter",   "pelican",     "quarry",  "rook",
                               "sky eye", "squall", "tern",    "thistle", "torrent",     "vane",    "warden"};
const char* const shops[] = {"factory", "shipyard", "airfield", "workshop", "powerplant", "bunker"};

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class Roster : public ::testing::Test {
 protected:
  static std::string dataDir() { return std::string(std::getenv("TVN_SOURCE_DIR")) + "/data/"; }

  void SetUp() override {
    standin::setModulePath(standin::fromUtf8(dataDir()) + L"game.exe");
    sys = std::make_unique<TestSys>();
    sys->loadingScreen = 0;
    ASSERT_TRUE(loadCheckFile());
    // Pictures come from the texture cache once it exists; until then a sheet counts when its file does.
    typeAssets.loadTexture = [this](const std::wstring& name) -> Texture* {
      std::string path = dataDir() + "textures/" + standin::toUtf8(name) + ".tga";
      for (char& c : path)
        if (c == '\\') c = '/';
      if (!std::filesystem::exists(path)) return nullptr;
      loaded.insert(name);
      return fakeTexture();
    };
    readTexts();
    typeAssets.text = [this](const std::wstring& key) { return texts.count(key) ? key : std::wstring(); };
  }
  void TearDown() override {
    typeAssets = TypeAssets();
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    sys.reset();
  }

  // The keys of the unit string script that carry all four languages.
  void readTexts() {
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile((dataDir() + "scripts/strings/units.xml").c_str(), TIXML_ENCODING_LEGACY));
    for (TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
      ASSERT_STREQ(e->Value(), "Str");
      bool complete = true;
      for (const char* language : {"English", "German", "Spanish", "Russian"})
        complete = complete && e->Attribute(language) && *e->Attribute(language);
      if (complete && e->Attribute("id")) texts.insert(wide(e->Attribute("id")));
    }
  }

  std::unique_ptr<TestSys> sys;
  std::set<std::wstring> texts;
  std::set<std::wstring> loaded;
};

TEST_F(Roster, EveryPreloadedTypeLoadsWithItsTexts) {
  for (const char* name : preload) {
    std::string relative = std::string("scripts\\units\\") + name + ".xml";
    ASSERT_TRUE(checkTable->count(wide(relative))) << relative << " is missing from checkfile.bin";
    UnitType* t = getUnitType(wide(name).c_str());
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->name, wide(name));
    EXPECT_FALSE(t->displayText.empty()) << name << ": no text for its info key";
    EXPECT_TRUE(texts.count(t->name + L"Desc")) << name << ": no description";
    EXPECT_TRUE(loaded.count(L"units\\" + t->fileName)) << name;
    for (int i = 0; i < t->weaponCount(); ++i)
      EXPECT_FALSE(t->weapon(i)->displayName.empty()) << name << ": weapon " << i << " has no text";
  }
  EXPECT_EQ(unitTypes.count(), 35);
}

TEST_F(Roster, CarriersCarryTypesThatExistAndFit) {
  std::map<std::wstring, UnitType*> byName;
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
  }
  EXPECT_TRUE(getBuildingType(L"factory")->hasFlag(ShopFactory));
  EXPECT_TRUE(getBuildingType(L"shipyard")->hasFlag(ShopNavy));
  EXPECT_TRUE(getBuildingType(L"airfield")->hasFlag(ShopAirborne));
  EXPECT_TRUE(getBuildingType(L"workshop")->hasFlag(ShopWorkshop));
  EXPECT_EQ(getBuildingType(L"powerplant")->flags, 0u);
  EXPECT_EQ(getBuildingType(L"bunker")->flags, static_cast<uint32_t>(ShopLand));
}
}  // namespace
