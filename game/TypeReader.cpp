// Reading the unit and shop scripts, and the lists of loaded types.
#include <tinyxml.h>

#include <memory>
#include <sstream>

#include "engine/CheckFile.h"
#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/XmlFile.h"
#include "game/UnitContainer.h"
#include "game/UnitType.h"
#include "standin.h"

// Cache of unit types that getUnitType has read, searched by name or file name before any script
// is read again.
NodeList unitTypes;
NodeList buildingTypes;

namespace {
// From the renderer's texture cache; without a renderer there are no pictures.
Texture* loadTypeTexture(const std::wstring& name) {
  return (sys && sys->renderer) ? sys->renderer->loadTexture(name.c_str(), false) : nullptr;
}
std::wstring typeText(const std::wstring& key) { return texts.get(key); }

// Without a system object the folder is empty, so script paths stay relative to the current
// directory.
const wchar_t* folder() { return sys ? sys->folder : L""; }

// Reads the attributes of one element, remembering the first problem for the log.
class Attributes {
 public:
  // Each getter still returns a value after a failure, so a reader can go through every attribute
  // and log only the first reason at the end.
  explicit Attributes(const TiXmlElement* e) : e_(e) {}

  int integer(const char* key) {
    int v = 0;
    // An absent attribute is not a failure: v stays 0, so a missing integer reads as 0 and only a
    // ranged check with lo above 0 catches it (a missing armor gives "armor is out of range").
    if (e_->QueryIntAttribute(key, &v) == TIXML_WRONG_TYPE) fail(key, "is not a number");
    return v;
  }
  // An absent key keeps the default.
  float real(const char* key, float byDefault) {
    double v = byDefault;
    int r = e_->QueryDoubleAttribute(key, &v);
    if (r == TIXML_WRONG_TYPE) fail(key, "is not a number");
    // A wrong-typed value records the failure and still returns the default, as an absent one
    // does.
    return r == TIXML_SUCCESS ? static_cast<float>(v) : byDefault;
  }
  const char* raw(const char* key) const { return e_->Attribute(key); }
  std::wstring text(const char* key) const { return narrowToWide(raw(key)); }
  // A value that must lie within [lo, hi].
  int ranged(const char* key, int lo, int hi) {
    int v = integer(key);
    if (v < lo || v > hi) fail(key, "is out of range");
    return v;
  }
  void fail(const char* key, const char* why) {
    // Only the first failure is kept: if weight and then armor fail, the log names weight alone.
    if (problem_.empty()) problem_ = std::string(key) + " " + why;
  }
  const std::string& problem() const { return problem_; }

 private:
  const TiXmlElement* e_;
  std::string problem_;
};

void logRefused(const wchar_t* kind, const wchar_t* name, const std::string& why) {
  writeLog(L"Bad %s script %s: %S\n", kind, name, why.c_str());
}

constexpr int MaxAmount = 32767;  // what 16-bit counters of the file can hold
constexpr int MaxByte = 255;
// 127 is the largest int8_t, so the minrange and maxrange casts below keep every value that passes
// the range check.
constexpr int MaxRange = 127;

// Weapons, at most one per ammunition counter of a unit.
bool readWeapons(UnitType* type, const TiXmlElement* root, Attributes& check) {
  for (const TiXmlElement* w = root->FirstChildElement("weapon"); w; w = w->NextSiblingElement("weapon")) {
    // The limit is checked before a weapon is appended, so the list never grows past MaxWeapons;
    // one extra weapon element refuses the whole type.
    if (type->weapons.count() >= MaxWeapons) {
      check.fail("weapon", "is more than the four a unit can carry");
      return false;
    }
    Attributes a(w);
    WeaponType* weapon = new WeaponType;
    type->weapons.append(weapon);
    weapon->name = a.text("name");
    // The weapon's name is also its string-table key.
    weapon->displayName = typeText(weapon->name);
    int minrange = a.ranged("minrange", 0, MaxRange);
    int maxrange = a.ranged("maxrange", 0, MaxRange);
    // Each end is range-checked alone first; minrange 3 with maxrange 1 passes both checks and
    // fails here.
    if (maxrange < minrange) a.fail("maxrange", "is below minrange");
    weapon->minrange = static_cast<int8_t>(minrange);
    weapon->maxrange = static_cast<int8_t>(maxrange);
    weapon->power = static_cast<int16_t>(a.ranged("power", 0, MaxAmount));
    weapon->maxammo = static_cast<int16_t>(a.ranged("maxammo", 0, MaxAmount));
    weapon->targets = static_cast<uint16_t>(parseTargets(a.raw("targets")));
    if (!a.problem().empty()) {
      // The weapon's reason is reported under "weapon", as "weapon power is out of range".
      check.fail("weapon", a.problem().c_str());
      return false;
    }
  }
  return true;
}

// The key at index t is the one read into moveCosts[t].
static const char* const moveCostKeys[TerrainPier] = {"plains", "forest", "water_shallow", "water",
                                                      "water_deep", "hills", "swamp", "rocks"};

// Picture names are lower case, like the files: one cache entry per picture whatever case a map
// uses for the type.
std::wstring pictureName(const wchar_t* folderName, const wchar_t* name) {
  // Example: ("units", "Alpha") gives "units\alpha"; only ASCII A to Z are lowered.
  std::wstring s = std::wstring(folderName) + L"\\" + name;
  for (wchar_t& c : s)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return s;
}

bool loadTypeImages(UnitType* type, const wchar_t* name) {
  std::wstring texture = pictureName(L"units", name);
  type->image = loadTypeTexture(texture);
  if (!type->image) return false;
  // The layer picture is optional and stays null when absent; only the main picture is required.
  type->layerImage = loadTypeTexture(texture + L"-layer");
  return true;
}
}  // namespace

// Returns a new type that the caller owns, or null after logging why the script was refused.
UnitType* readUnitType(const wchar_t* name, bool withImages) {
  if (!isSafeTypeName(name)) {
    writeLog(L"Refused unit type name: %s\n", name ? name : L"");
    return nullptr;
  }
  // isSafeTypeName has already ruled out separators, colons and "..", so the path stays inside the
  // scripts folder.
  std::wstring relative = formatString(L"scripts\\units\\%s.xml", name);
  std::wstring path = std::wstring(folder()) + relative;
  checkDataFile(relative.c_str());
  if (sys) {
    sys->loadingText = formatString(L"Unit %s", name);
    if (sys->loadingScreen) sys->drawFrame();
  }
  // The root is the script's first element; a declaration before it does no harm.
  TiXmlDocument doc;
  if (!loadXmlFile(path, &doc)) {
    writeLog(L"Cannot read unit script %s\n", standin::fileError(path).c_str());
    return nullptr;
  }
  const TiXmlElement* root = doc.RootElement();
  Attributes a(root);
  std::unique_ptr<UnitType> type(new UnitType);
  type->fileName = name;
  type->name = a.text("name");
  // getUnitType matches on this name as well as on the file name, so it obeys the same rules.
  if (!isSafeTypeName(type->name.c_str())) a.fail("name", "is not a bare type name");
  type->displayText = typeText(a.text("info"));
  type->moveSound = a.text("movesound");
  // Initiative has no range, so an absent attribute gives 0.
  type->initiative = a.integer("initiative");
  type->weight = a.ranged("weight", 0, MaxAmount);
  type->armor = a.ranged("armor", 1, MaxAmount);
  type->moveRange = a.ranged("move_range", 0, MaxByte);
  type->maxFuel = a.ranged("max_fuel", 0, MaxByte);
  type->sightRange = a.ranged("sight_range", 0, MaxRange);
  // At least 1, since Unit::strength and Unit::repair divide by maxTroopers.
  type->maxTroopers = a.ranged("max_troopers", 1, MaxByte);
  type->whereMove = parseMoveDomain(a.raw("where_move"));
  // Unit's startLayer relies on at least one domain bit being set.
  if (!(type->whereMove & (MoveAnyWater | MoveGround | MoveAnyAir))) a.fail("where_move", "names no domain");
  type->canSupply = parseCanSupply(a.raw("canSupply"));
  type->canTransportWeight = a.ranged("canTransportWeight", 0, DefaultCapacity);
  type->jamming = a.ranged("jamming", 0, MaxRange);
  const char* flags = a.raw("flags");
  // One flags attribute feeds both parsers; each picks out its own words.
  type->ability = parseAbility(flags);
  type->traits = parseTraits(flags);
  type->energy = a.ranged("energy", 0, MaxAmount);
  type->material = a.ranged("material", 0, MaxAmount);
  // A space-separated list of type names; an absent attribute gives an empty list.
  // Unit::canCarryType compares these exactly, case included, with the carried type's name.
  std::istringstream carry(a.raw("canCarry") ? a.raw("canCarry") : "");
  for (std::string word; carry >> word;) type->canCarry.push_back(narrowToWide(word.c_str()));
  if (const TiXmlElement* costs = root->FirstChildElement("move_cost")) {
    Attributes c(costs);
    for (int t = 0; t < TerrainPier; ++t) {
      // An absent terrain key costs 1. Examples: 0.5 and 0 are refused, -1 closes the terrain.
      float cost = c.real(moveCostKeys[t], 1.0f);
      // Negative closes the terrain; a step must cost at least 1 or the range search never ends.
      if (cost >= 0.0f && cost < 1.0f) c.fail(moveCostKeys[t], "costs less than 1");
      type->moveCosts[t] = cost;
    }
    // Reported as, for example, "move_cost forest costs less than 1".
    if (!c.problem().empty()) a.fail("move_cost", c.problem().c_str());
  }
  // The result is not needed: every failure in readWeapons also lands in a.problem().
  readWeapons(type.get(), root, a);
  if (!a.problem().empty()) {
    logRefused(L"unit", name, a.problem());
    return nullptr;
  }
  // Pictures are loaded only after the script passes, and are skipped when withImages is false, as
  // reloadUnitTypeTexts asks.
  if (withImages && !loadTypeImages(type.get(), name)) {
    writeLog(L"No picture for unit type %s\n", name);
    return nullptr;
  }
  return type.release();
}

// A script that fails is not cached, so each later call for that name reads and logs it again.
UnitType* getUnitType(const wchar_t* name) {
  if (!name) return nullptr;
  std::wstring wanted = name;
  for (UnitType* t : each<UnitType>(unitTypes))
    if (sameNameIgnoringCase(t->name, wanted) || sameNameIgnoringCase(t->fileName, wanted)) return t;
  UnitType* type = readUnitType(name, true);
  if (type) unitTypes.append(type);
  return type;
}

// Re-reads each script without pictures and copies only the texts, so the type objects that units
// point to stay in place. Weapons are paired by position, and copying stops at the shorter list.
void reloadUnitTypeTexts() {
  for (UnitType* t : each<UnitType>(unitTypes)) {
    std::unique_ptr<UnitType> fresh(readUnitType(t->fileName.c_str(), false));
    if (!fresh) continue;
    t->displayText = fresh->displayText;
    Node* to = t->weapons.first();
    for (Node* from = fresh->weapons.first(); from && to; from = from->next(), to = to->next())
      static_cast<WeaponType*>(to)->displayName = static_cast<WeaponType*>(from)->displayName;
  }
}

BuildingType* readBuildingType(const wchar_t* name) {
  if (!isSafeTypeName(name)) {
    writeLog(L"Refused building type name: %s\n", name ? name : L"");
    return nullptr;
  }
  std::wstring path = std::wstring(folder()) + formatString(L"scripts\\shops\\%s.xml", name);
  // The root is the script's first element; a declaration before it does no harm.
  TiXmlDocument doc;
  if (!loadXmlFile(path, &doc)) {
    writeLog(L"Cannot read shop script %s\n", standin::fileError(path).c_str());
    return nullptr;
  }
  const TiXmlElement* root = doc.RootElement();
  Attributes a(root);
  std::unique_ptr<BuildingType> type(new BuildingType);
  // The file name is the type's name, and getBuildingType matches on it alone.
  type->name = name;
  type->displayText = typeText(a.text("info"));
  // Energy and materials may be negative, within -32767 to 32767.
  type->energy = a.ranged("energy", -MaxAmount, MaxAmount);
  type->materials = a.ranged("materials", -MaxAmount, MaxAmount);
  type->sight = a.ranged("sight", 0, MaxRange);
  // Without accept_units a shop takes land units (parseAcceptUnits).
  type->flags = parseShopType(a.raw("type")) | parseAcceptUnits(a.raw("accept_units"));
  for (const TiXmlElement* c = root->FirstChildElement("cell"); c; c = c->NextSiblingElement("cell")) {
    Attributes part(c);
    FootprintCell cell;
    // dir0 and canmove have no range; absent ones read 0.
    cell.dir0 = part.integer("dir0");
    cell.image = part.ranged("image", 0, MaxByte);
    cell.canmove = part.integer("canmove");
    // Reported as, for example, "cell image is out of range"; the cell is still pushed, but the
    // type is then refused as a whole.
    if (!part.problem().empty()) a.fail("cell", part.problem().c_str());
    type->footprint.push_back(cell);
  }
  if (!a.problem().empty()) {
    logRefused(L"shop", name, a.problem());
    return nullptr;
  }
  // Unlike a unit type, a building type is never read without its picture.
  type->image = loadTypeTexture(pictureName(L"shops", name));
  if (!type->image) {
    writeLog(L"No picture for building type %s\n", name);
    return nullptr;
  }
  return type.release();
}

BuildingType* getBuildingType(const wchar_t* name) {
  if (!name) return nullptr;
  std::wstring wanted = name;
  for (BuildingType* t : each<BuildingType>(buildingTypes))
    if (sameNameIgnoringCase(t->name, wanted)) return t;
  BuildingType* type = readBuildingType(name);
  if (type) buildingTypes.append(type);
  return type;
}
