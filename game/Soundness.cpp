/*
 * Checks that a mission's units and the map's grid agree, then that a save, load and save again
 * gives the same bytes. misplacedUnit walks the mission's units and then every grid cell,
 * returning a description of the first mismatch it meets. unsoundness runs that check first and
 * then compares the two saved files byte for byte. unsoundnessNow saves the mission itself before
 * that. An empty string means nothing was found.
 */
#include "game/Soundness.h"

#include <memory>
#include <unordered_set>

#include "engine/BinaryFile.h"
#include "engine/Text.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Unit.h"
#include "game/UnitContainer.h"
#include "game/UnitType.h"

namespace {

std::string cellText(CellPos c) { return "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")"; }

// An unopened or unreadable file gives an empty string.
std::string bytesOf(const std::wstring& path) {
  BinaryFile file;
  if (!file.open(path.c_str())) return std::string();
  const uint8_t* bytes = file.readAll();
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), file.fileSize()) : std::string();
}

}  // namespace

std::string misplacedUnit(const Mission& m) {
  if (!m.map) return "a mission without a map";
  const Map& map = *m.map;
  // Each mission unit is recorded so that the grid pass can spot a unit the mission does not hold.
  std::unordered_set<const MapObject*> units;
  for (const Unit* u : each<Unit>(m.units)) {
    units.insert(u);
    if (u->troopers == 0) return "a unit without troopers: " + wideToNarrow(u->type->name.c_str());
    if (!map.contains(u->cell)) return "a unit off the map at " + cellText(u->cell);
    // A unit inside a container is not on the grid, so it must instead share the holder's cell.
    if (u->hasFlag(StateInside)) {
      if (!u->container) return "a unit inside nothing at " + cellText(u->cell);
      const MapObject* holder = u->container->holder();
      if (!holder || holder->cell != u->cell) return "a unit away from its container at " + cellText(u->cell);
    } else if (map.objectAt(u->cell) != u) {
      return "a unit missing from the grid at " + cellText(u->cell);
    }
    if (const Transport* t = asTransport(u))
      if (t->heldWeight > t->capacity) return "a carrier loaded past what it takes at " + cellText(u->cell);
  }
  // In the second pass, every grid entry must be a mission unit that stands at that same cell.
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x) {
      const CellPos c(x, y);
      const Unit* u = map.unitAt(c);
      if (!u) continue;
      if (!units.count(u)) return "a unit on the grid at " + cellText(c) + " that the mission does not hold";
      if (u->cell != c) return "the grid holds a unit at " + cellText(c) + " that stands at " + cellText(u->cell);
    }
  return "";
}

std::string unsoundness(const Mission& m, const std::wstring& saved, const std::wstring& again) {
  const std::string misplaced = misplacedUnit(m);
  if (!misplaced.empty()) return misplaced;
  if (saved.empty()) return "the mission does not save";
  // The loaded mission is owned here and freed on every return.
  std::unique_ptr<Mission> loaded(Mission::loadFile(saved.c_str(), nullptr));
  if (!loaded) return "the saved mission does not load";
  if (!loaded->saveFile(again.c_str(), nullptr)) return "the loaded mission does not save";
  const std::string first = bytesOf(saved);
  // An empty first file counts as a mismatch even when the second file is empty too.
  if (first.empty() || first != bytesOf(again)) return "the loaded mission saves differently";
  return "";
}

std::string unsoundnessNow(const Mission& m, const std::wstring& saved, const std::wstring& again) {
  // A failed save passes an empty path, so unsoundness reports it after the misplacement check.
  return unsoundness(m, m.saveFile(saved.c_str(), nullptr) ? saved : std::wstring(), again);
}
