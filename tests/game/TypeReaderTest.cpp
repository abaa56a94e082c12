/*
 * Tests the readers of unit and shop type scripts: the word-list parsers that turn blank-separated
 * words into bit masks, the check that a type name is a bare file name, and the lookups
 * getUnitType and getBuildingType that read, check, cache and relabel types. Each TypeReader test
 * registers scripts and pictures in a ScriptFolder and calls seal before the first lookup. It then
 * checks the fields read, the defaults, the refusals and how many pictures were loaded. The texts
 * table supplies display strings by info key, so changing it before reloadUnitTypeTexts shows
 * which fields a language change replaces. The last tests plant hostile or altered script files
 * and use death tests, because a unit script that cannot be read ends the program with exit code
 * 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/GameTestKit.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "standin.h"
#include "support/HostileFiles.h"

namespace {
// Each case pairs a parser with its input and the mask it must return; several words OR their
// masks together, and words from another list add nothing, as "tracks climb" given to parseAbility
// and "capture" given to parseTraits show.
TEST(TypeWords, SubstringsOfEveryWordList) {
  // The function pointer lets one loop drive every parser through the same table.
  struct {
    uint32_t (*parse)(const char*);
    const char* text;
    uint32_t bits;
  } cases[] = {
      {parseMoveDomain, "underwater", 5},
      {parseMoveDomain, "shallowwater deepwater", 2 | 4 | 8},
      {parseMoveDomain, "highair", 64 | 128},
      {parseMoveDomain, "ground space", 16 | 0x100},
      {parseMoveDomain, "", 0},
      {parseCanSupply, "shallowwater", 32},
      {parseCanSupply, "underwater", 32 | 64},
      {parseCanSupply, "ground highair space", 2 | 4 | 8 | 16},
      {parseAbility, "capture slow transport mine repair refuel msweeper reammo", 0xFF},
      {parseAbility, "tracks climb", 0},
      {parseTraits, "tracks moveafterfire climb dive see_uboat", 31},
      {parseTraits, "capture", 0},
      {parseTargets, "highair", 96},
      {parseTargets, "underwater", 6},
      {parseTargets, "building ground space", 1 | 8 | 128},
      {parseTargets, "repair refuel reammo", 0x700},
      {parseTargets, "repair", 0x100},  // not a weapon against aircraft for the "air" inside it
      {parseTargets, "repair air", 0x100 | 32},
      {parseShopType, "factory workshop", 3},
      {parseAcceptUnits, "land navy airborne", 16 | 32 | 64},
      {parseAcceptUnits, nullptr, 16},  // absent: land
      {parseAcceptUnits, "", 0},        // present but empty: nothing
  };
  // A null text is printed as "(absent)" because streaming a null char pointer is undefined.
  for (const auto& c : cases) EXPECT_EQ(c.parse(c.text), c.bits) << (c.text ? c.text : "(absent)");
  // Unlike parseAcceptUnits, an absent move domain gives no bits rather than a default.
  EXPECT_EQ(parseMoveDomain(nullptr), 0u);
}

// BuildingType::accepts compares a unit's whereMove with the shop's accept flags; a shop with both
// land and navy accepts a water mover, and the case with no flags refuses even a ground mover.
TEST(TypeWords, AcceptsByDomain) {
  struct {
    uint32_t shop;
    uint32_t whereMove;
    bool accepted;
  } cases[] = {{ShopLand, MoveGround, true},       {ShopLand, MoveAir, false},
               {ShopNavy, MoveUnderwater, true},   {ShopNavy, MoveShallowWater, true},
               {ShopNavy, MoveGround, false},      {ShopAirborne, MoveSpace, true},
               {ShopAirborne, MoveHighAir, true},  {ShopAirborne, MoveWater, false},
               {ShopLand | ShopNavy, MoveWater, true}, {0, MoveGround, false}};
  for (const auto& c : cases) {
    // Only whereMove and flags are set here; every other member keeps its default.
    UnitType u;
    u.whereMove = c.whereMove;
    BuildingType b;
    b.flags = c.shop;
    EXPECT_EQ(BuildingType::accepts(u, b), c.accepted) << c.shop << " " << c.whereMove;
  }
}

// Blanks inside a name, single dots, underscores and hyphens are allowed; empty names, "..",
// either slash, a drive colon, blanks at either end, tabs, wildcards and the 46-character name are
// refused.
TEST(TypeNames, OnlyBareFileNames) {
  for (const wchar_t* good : {L"alpha", L"dune runner", L"sky eye", L"m1.a2", L"x_y-z"})
    EXPECT_TRUE(isSafeTypeName(good)) << good;
  for (const wchar_t* bad : {L"", L"..", L"a..b", L"..\\shops\\factory", L"units/alpha", L"c:alpha", L" alpha",
                             L"alpha ", L"a\tb", L"a*", L"1234567890123456789012345678901234567890123456"})
    EXPECT_FALSE(isSafeTypeName(bad)) << bad;
  // A null pointer is refused rather than dereferenced.
  EXPECT_FALSE(isSafeTypeName(nullptr));
  // Case is ignored, but the whole name must match: a prefix is not enough.
  EXPECT_TRUE(sameNameIgnoringCase(L"Dune Runner", L"dune runner"));
  EXPECT_FALSE(sameNameIgnoringCase(L"dune", L"dune runner"));
}

// Sets every attribute ReadsEveryField checks; canCarry holds two blanks between its names, the
// second move_cost must be ignored, and the second weapon is a refuel tool with power 0.
const char* const fullUnit =
    "<unit name=\"Scout\" info=\"UnitScout\" movesound=\"move_wheels\" initiative=\"3\" weight=\"12\" armor=\"8\" "
    "move_range=\"9\" max_fuel=\"60\" sight_range=\"6\" max_troopers=\"5\" where_move=\"ground\" "
    "canSupply=\"ground air\" canTransportWeight=\"20\" jamming=\"2\" flags=\"capture transport tracks see_uboat\" "
    "energy=\"30\" material=\"7\" canCarry=\"alpha  bravo\">\n"
    "  <move_cost plains=\"1\" forest=\"2.5\" water_shallow=\"-1\" hills=\"3\" rocks=\"-1\"/>\n"
    "  <move_cost plains=\"9\"/>\n"
    "  <weapon name=\"WpnGun\" minrange=\"1\" maxrange=\"2\" power=\"25\" maxammo=\"12\" targets=\"ground water\"/>\n"
    "  <weapon name=\"ToolFuel\" minrange=\"0\" maxrange=\"1\" power=\"0\" maxammo=\"50\" targets=\"refuel\"/>\n"
    "</unit>\n";

// SetUp creates pictures for two units and two shops, so a test that reads any other type must add
// its picture before seal; the texts table resolves the info keys fullUnit uses.
class TypeReader : public ::testing::Test {
 protected:
  // A unit script of a valid minimal type with extra attributes and children.
  static std::string unit(const std::string& name, const std::string& attributes = "", const std::string& body = "") {
    // Armor, max_troopers and where_move are the attributes the refusal cases show a unit cannot
    // do without.
    return "<unit name=\"" + name + "\" armor=\"5\" max_troopers=\"10\" where_move=\"ground\" " + attributes + ">" +
           body + "</unit>";
  }
  void SetUp() override {
    // Picture names are given with forward slashes, yet ReadsEveryField expects the loaded image's
    // name with a backslash.
    for (const char* name : {"units/scout", "units/plain", "shops/depot", "shops/yard"}) scripts.picture(name);
    texts.table = {{L"UnitScout", L"Scout car"}, {L"WpnGun", L"Gun"}, {L"ToolFuel", L"Fuel"}};
  }
  // gtest builds a fresh fixture for each test, so scripts, pictures and system state never leak
  // between tests.
  ScriptFolder scripts;
};

TEST_F(TypeReader, ReadsEveryField) {
  scripts.unitScript("scout", fullUnit);
  scripts.seal();
  // The lookup goes by file name and reads the script on its first use.
  UnitType* t = getUnitType(L"scout");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->name, L"Scout");
  EXPECT_EQ(t->fileName, L"scout");
  // The info attribute is a key into the texts table, not the text shown.
  EXPECT_EQ(t->displayText, L"Scout car");
  ASSERT_NE(t->image, nullptr);
  EXPECT_EQ(t->image->name, L"units\\scout");
  EXPECT_EQ(t->image->width, 144);
  EXPECT_EQ(t->layerImage, nullptr);  // the -layer picture is optional
  // Only the main picture enters the cache; the absent -layer picture adds no entry.
  EXPECT_EQ(scripts.cached(), (std::vector<std::wstring>{L"units\\scout"}));
  EXPECT_EQ(t->moveSound, L"move_wheels");
  EXPECT_EQ(t->initiative, 3);
  EXPECT_EQ(t->weight, 12);
  EXPECT_EQ(t->armor, 8);
  EXPECT_EQ(t->moveRange, 9);
  EXPECT_EQ(t->maxFuel, 60);
  EXPECT_EQ(t->sightRange, 6);
  EXPECT_EQ(t->maxTroopers, 5);
  EXPECT_EQ(t->whereMove, MoveGround);
  EXPECT_EQ(t->canSupply, 2u | 4u);
  EXPECT_EQ(t->canTransportWeight, 20);
  EXPECT_EQ(t->jamming, 2);
  // The single flags attribute is split: capture and transport land in ability, tracks and
  // see_uboat in traits.
  EXPECT_EQ(t->ability, AbilityCapture | AbilityTransport);
  EXPECT_EQ(t->traits, TraitTracks | TraitSeeUboat);
  EXPECT_EQ(t->energy, 30);
  EXPECT_EQ(t->material, 7);
  // The double blank in canCarry yields no empty entry.
  EXPECT_EQ(t->canCarry, (std::vector<std::wstring>{L"alpha", L"bravo"}));
  // The first move_cost only; absent keys and the pier cost 1.
  const float costs[TerrainCount] = {1, 2.5f, -1, 1, 1, 3, 1, -1, 1};
  // terrainNames labels each index so a failure names its terrain.
  for (int i = 0; i < TerrainCount; ++i) EXPECT_FLOAT_EQ(t->moveCost(i), costs[i]) << terrainNames[i];
  ASSERT_EQ(t->weaponCount(), 2);
  const WeaponType* gun = t->weapon(0);
  EXPECT_EQ(gun->name, L"WpnGun");
  EXPECT_EQ(gun->displayName, L"Gun");
  EXPECT_EQ(gun->minrange, 1);
  EXPECT_EQ(gun->maxrange, 2);
  EXPECT_EQ(gun->power, 25);
  EXPECT_EQ(gun->maxammo, 12);
  EXPECT_EQ(gun->targets, TargetGround | TargetWater);
  // The refuel entry, with power 0, counts as a tool.
  EXPECT_TRUE(t->weapon(1)->isTool());
  EXPECT_EQ(t->weapon(1)->targets, TargetRefuel);
  // An index past the last weapon gives null rather than failing.
  EXPECT_EQ(t->weapon(2), nullptr);
}

// A script holding only the required attributes still reads, with zeros, empty strings, cost 1
// everywhere and no weapons.
TEST_F(TypeReader, AbsentValuesTakeTheirDefaults) {
  scripts.unitScript("plain", unit("plain"));
  scripts.seal();
  UnitType* t = getUnitType(L"plain");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->jamming, 0);
  EXPECT_EQ(t->canTransportWeight, 0);
  EXPECT_EQ(t->maxFuel, 0);
  EXPECT_EQ(t->moveSound, L"");
  EXPECT_EQ(t->displayText, L"");
  EXPECT_TRUE(t->canCarry.empty());
  for (int i = 0; i < TerrainCount; ++i) EXPECT_FLOAT_EQ(t->moveCost(i), 1.0f);
  EXPECT_EQ(t->weaponCount(), 0);
}

TEST_F(TypeReader, ScriptsThatBreakTheRulesAreRefused) {
  // A weapon that is valid on its own, so the five-weapon case is refused only for its count.
  const std::string weapon = "<weapon name=\"W\" minrange=\"1\" maxrange=\"1\" power=\"1\" maxammo=\"1\" targets=\"ground\"/>";
  struct {
    const char* what;
    std::string xml;
  } cases[] = {
      {"five weapons", unit("bad", "", weapon + weapon + weapon + weapon + weapon)},
      {"no troopers", "<unit name=\"bad\" armor=\"5\" where_move=\"ground\"/>"},
      {"troopers beyond a byte", "<unit name=\"bad\" armor=\"5\" max_troopers=\"256\" where_move=\"ground\"/>"},
      {"no armour", "<unit name=\"bad\" max_troopers=\"10\" where_move=\"ground\"/>"},
      {"fuel beyond a byte", unit("bad", "max_fuel=\"300\"")},
      {"no domain", "<unit name=\"bad\" armor=\"5\" max_troopers=\"10\" where_move=\"sky\"/>"},
      {"a cost below 1", unit("bad", "", "<move_cost forest=\"0.5\"/>")},
      {"a cost of 0", unit("bad", "", "<move_cost plains=\"0\"/>")},
      {"a negative range", unit("bad", "", "<weapon name=\"W\" minrange=\"-1\" maxrange=\"1\" maxammo=\"1\"/>")},
      {"range the wrong way round", unit("bad", "", "<weapon name=\"W\" minrange=\"3\" maxrange=\"2\" maxammo=\"1\"/>")},
      {"a negative sight", unit("bad", "sight_range=\"-2\"")},
      {"a negative price", unit("bad", "energy=\"-5\"")},
      {"a word for a number", unit("bad", "weight=\"heavy\"")},
      {"a path for a name", unit("..\\x", "")},
      {"not XML", "<unit name=\"bad\""},
  };
  // Each case gets its own file bad<i> and its own picture, so only the rule under test can refuse
  // it.
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string file = "bad" + std::to_string(i);
    std::string xml = cases[i].xml;
    size_t at = xml.find("name=\"bad\"");
    // The 10 characters replaced are exactly name="bad"; the path case has no such text and keeps
    // its own name.
    if (at != std::string::npos) xml.replace(at, 10, "name=\"" + file + "\"");
    scripts.picture("units/" + file);
    scripts.unitScript(file, xml);
  }
  scripts.seal();
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string file = "bad" + std::to_string(i);
    EXPECT_EQ(getUnitType(std::wstring(file.begin(), file.end()).c_str()), nullptr) << cases[i].what;
  }
  // No refused script leaves a type behind in the registry.
  EXPECT_EQ(unitTypes.count(), 0);
  // Closed terrains (negative costs) and four weapons are fine.
  scripts.picture("units/good");
  scripts.unitScript("good", unit("good", "", "<move_cost water=\"-1\"/>" + weapon + weapon + weapon + weapon));
  scripts.seal();
  ASSERT_NE(getUnitType(L"good"), nullptr);
  EXPECT_EQ(getUnitType(L"good")->weaponCount(), 4);
}

TEST_F(TypeReader, LookupIgnoresCaseAndReadsAFileOnce) {
  scripts.unitScript("scout", fullUnit);
  scripts.seal();
  UnitType* t = getUnitType(L"SCOUT");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(getUnitType(L"scout"), t);
  EXPECT_EQ(getUnitType(L"Scout"), t);
  // Three spellings still yield one registered type.
  EXPECT_EQ(unitTypes.count(), 1);
  EXPECT_EQ(scripts.cached().size(), 1u);  // one picture, whatever case the name came in
}

// The script's name attribute differs from its file name: both find the one type.
TEST_F(TypeReader, ANameAttributeOtherThanTheFileNameIsReadOnce) {
  // The fixture registers no picture for m2, so it is added here.
  scripts.picture("units/m2");
  scripts.unitScript("m2", unit("Warthog"));
  scripts.seal();
  UnitType* t = getUnitType(L"m2");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->name, L"Warthog");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(getUnitType(L"m2"), t);
    // Looking up by the name attribute, in any case, finds the type already read under m2;
    // repeating both lookups never adds a second type.
    EXPECT_EQ(getUnitType(L"warthog"), t);
  }
  EXPECT_EQ(unitTypes.count(), 1);
  // A language change reads it again by its file name.
  reloadUnitTypeTexts();
  // Rereading keeps the one entry rather than adding another under the name attribute.
  EXPECT_EQ(unitTypes.count(), 1);
}

TEST_F(TypeReader, PathsInNamesNeverReachTheDisk) {
  scripts.shopScript("depot", "<shop/>");
  scripts.seal();
  // Every name holds a separator or "..", so isSafeTypeName refuses it before any path is built.
  for (const wchar_t* name : {L"..\\shops\\depot", L"../shops/depot", L"units\\..\\..\\x", L"/etc/passwd"}) {
    EXPECT_EQ(getUnitType(name), nullptr) << name;
    EXPECT_EQ(getBuildingType(name), nullptr) << name;
  }
  // Not even the depot's picture was loaded through the names that point to it.
  EXPECT_TRUE(scripts.cached().empty());
}

TEST_F(TypeReader, AMissingMainPictureRefusesTheType) {
  // SetUp created these pictures; removing them leaves both scripts without a main picture.
  std::remove(scripts.program.dir.file("textures/units/scout.tga").c_str());
  std::remove(scripts.program.dir.file("textures/shops/depot.tga").c_str());
  scripts.unitScript("scout", fullUnit);
  scripts.shopScript("depot", "<shop/>");
  scripts.seal();
  EXPECT_EQ(getUnitType(L"scout"), nullptr);
  EXPECT_EQ(getBuildingType(L"depot"), nullptr);
  EXPECT_EQ(unitTypes.count(), 0);
  // Read without pictures it is fine (the language change does so).
  std::unique_ptr<UnitType> bare(readUnitType(L"scout", false));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->image, nullptr);
}

TEST_F(TypeReader, AnotherLanguageReplacesTextsButNotNumbers) {
  scripts.unitScript("scout", fullUnit);
  scripts.seal();
  UnitType* t = getUnitType(L"scout");
  ASSERT_NE(t, nullptr);
  // The table is swapped only after the type has been read, so the reload is what brings the new
  // texts in.
  texts.table = {{L"UnitScout", L"Spähwagen"}, {L"WpnGun", L"Kanone"}, {L"ToolFuel", L"Treibstoff"}};
  Texture* image = t->image;
  reloadUnitTypeTexts();
  // The same object is updated in place, so pointers held elsewhere stay valid.
  EXPECT_EQ(getUnitType(L"scout"), t);
  EXPECT_EQ(t->displayText, L"Spähwagen");
  EXPECT_EQ(t->weapon(0)->displayName, L"Kanone");
  EXPECT_EQ(t->weapon(1)->displayName, L"Treibstoff");
  EXPECT_EQ(t->weapon(0)->power, 25);
  // The image pointer is unchanged and the cache still holds one picture, so the reload loaded no
  // pictures.
  EXPECT_EQ(t->image, image);
  EXPECT_EQ(scripts.cached().size(), 1u);
}

TEST_F(TypeReader, ShopScripts) {
  // The key must be in the table before the lookup reads the script.
  texts.table[L"ShopDepot"] = L"Depot";
  scripts.shopScript("depot",
                     "<shop info=\"ShopDepot\" energy=\"10\" materials=\"-5\" sight=\"3\" type=\"factory workshop\" "
                     "accept_units=\"land airborne\">"
                     "<cell dir0=\"6\" image=\"0\" canmove=\"1\"/><cell dir0=\"0\" image=\"1\"/></shop>");
  scripts.shopScript("yard", "<shop accept_units=\"\"/>");
  scripts.seal();
  // Looked up as "Depot", the type keeps that spelling as its name and is found again by "depot".
  BuildingType* depot = getBuildingType(L"Depot");
  ASSERT_NE(depot, nullptr);
  EXPECT_EQ(depot->name, L"Depot");  // the name it was asked for
  EXPECT_EQ(depot->displayText, L"Depot");
  EXPECT_EQ(depot->energy, 10);
  // Negative materials are accepted for shops, whereas a negative energy makes a unit script
  // refused.
  EXPECT_EQ(depot->materials, -5);
  EXPECT_EQ(depot->sight, 3);
  // The type words and the accept_units words share the one flags field.
  EXPECT_EQ(depot->flags, ShopFactory | ShopWorkshop | ShopLand | ShopAirborne);
  ASSERT_EQ(depot->footprint.size(), 2u);
  EXPECT_EQ(depot->footprint[0].dir0, 6);
  EXPECT_EQ(depot->footprint[0].canmove, 1);
  EXPECT_EQ(depot->footprint[1].image, 1);
  EXPECT_EQ(depot->footprint[1].canmove, 0);  // absent: impassable
  ASSERT_NE(depot->image, nullptr);
  EXPECT_EQ(depot->image->name, L"shops\\depot");
  EXPECT_EQ(getBuildingType(L"depot"), depot);
  BuildingType* yard = getBuildingType(L"yard");
  ASSERT_NE(yard, nullptr);
  EXPECT_EQ(yard->flags, 0u);  // accepts nobody
  // No script is named "nothing", and the failed lookup adds no type to the count.
  EXPECT_EQ(getBuildingType(L"nothing"), nullptr);
  EXPECT_EQ(buildingTypes.count(), 2);
}

TEST_F(TypeReader, ALoadingScreenShowsTheUnitBeingRead) {
  scripts.unitScript("scout", fullUnit);
  scripts.seal();
  std::unique_ptr<CountingRenderer> r(new CountingRenderer);  // the entry function owns the renderer
  // The raw pointer is lent; r keeps ownership in the test.
  ASSERT_TRUE(scripts.sys.attachRenderer(r.get()));
  // With the loading screen on, reading a unit sets its text and draws a frame.
  scripts.sys.loadingScreen = 1;
  EXPECT_NE(getUnitType(L"scout"), nullptr);
  EXPECT_EQ(scripts.sys.loadingText, L"Unit scout");
  // One unit read draws exactly one frame.
  EXPECT_EQ(r->frames, 1);
  // Detaches the renderer before r deletes it at the end of the test, so no dangling pointer stays
  // in sys.
  scripts.sys.renderer = nullptr;
}

// A folder, a FIFO or an endless device is no script: a shop reads as an unknown type, logged with
// why, and a unit, whose script is checked first, ends the program saying why it could not be read
// ("Bad file" when it is too large to be one).
TEST_F(TypeReader, ScriptsThatAreNoFilesAreRefused) {
  // Sealing with no scripts leaves the shop path free for the hostile files planted below.
  scripts.seal();
  // Debug output is captured so the last logged line, with its reason, can be compared.
  standin::captureDebugOutput(true);
  // The callback runs once for each hostile kind planted at the shop path.
  forEachHostileFile(scripts.program.dir.file("scripts/shops/factory.xml"), [&](const HostileCase& c) {
    EXPECT_EQ(getBuildingType(L"factory"), nullptr);
    ASSERT_FALSE(standin::debugOutput().empty());
    // The message holds the full path and the case's reason, and ends with a newline.
    EXPECT_EQ(standin::debugOutput().back(), L"Cannot read shop script " + scripts.program.dir.folder() +
                                                 L"scripts/shops/factory.xml: " + c.reason + L"\n");
  });
  standin::captureDebugOutput(false);
  // Each message box is printed to stderr and answered OK, so the death test can match its text
  // and the program goes on to exit.
  standin::setMessageBoxPolicy([](const standin::MessageBoxRecord& box) {
    fprintf(stderr, "[%ls]\n", box.text.c_str());
    return IDOK;
  });
  for (const HostileCase& c : hostileFiles) {
    SCOPED_TRACE(c.name);
    // The unit path is planted anew for each kind, inside the parent, before the child forks.
    plantHostile(scripts.program.dir.file("scripts/units/scout.xml"), c.kind);
    const std::string message = c.kind == Hostile::Huge
                                    ? "Bad file scripts/units/scout.xml\n"
                                    : "Cannot read file scripts/units/scout.xml: " + standin::toUtf8(c.reason) + "\n";
    // The bracketed message box text, followed by "Exiting...", is matched as a regex, hence the
    // escaped brackets.
    EXPECT_EXIT(
        {
          HangGuard guard(std::string("reading ") + c.name + " as a unit");
          getUnitType(L"scout");
        },
        ::testing::ExitedWithCode(1), "\\[" + message + "Exiting...\\]");
  }
}

// A script that fails its check ends the program before it is read.
TEST_F(TypeReader, AnAlteredScriptEndsTheProgram) {
  scripts.unitScript("scout", fullUnit);
  scripts.seal();
  // One blank appended after seal changes the content, which is enough to fail the check.
  scripts.program.dir.write("scripts/units/scout.xml", std::string(fullUnit) + " ");
  // The empty pattern matches any output; only exit code 1 is checked.
  EXPECT_EXIT(getUnitType(L"scout"), ::testing::ExitedWithCode(1), "");
}
}  // namespace
