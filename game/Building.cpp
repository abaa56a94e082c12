/*
 * Reads and writes a building's record and carries out its services: resupply, repair, the price
 * check and unit production, each paid from the owner's energy and the building's stock. load
 * reads every field into locals and assigns them only once the file has not run out, so a
 * cut-short record leaves the building as its constructor made it. save writes the type name and
 * owner byte first, then the same fields in the order load reads them, each clamped to its stored
 * width.
 */
#include "game/Building.h"

#include <algorithm>

#include "engine/BinaryFile.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"

// Incomes start as the type's values; load replaces them with the file's.
Building::Building(const BuildingType* buildingType)
    : UnitContainer(this), MapObject(KindBuilding), type(buildingType) {
  energyIncome = type->energy;
  materialIncome = type->materials;
}

Building::~Building() = default;

bool Building::load(BinaryFile& file) {
  std::wstring ownName = file.readString();
  int x = static_cast<int16_t>(file.readU16());
  int y = static_cast<int16_t>(file.readU16());
  CellPos where(x, y);
  int16_t objectId = static_cast<int16_t>(file.readU16());
  uint32_t fileReserved = file.readU32();
  // The stock is stored unsigned, so it reads as 0 to 65535, the range of MaxStoredAmount.
  int32_t fileStock = static_cast<int32_t>(file.readU16());
  // Incomes may be negative: a 16-bit signed value.
  int32_t fileEnergy = static_cast<int16_t>(file.readU16());
  int32_t fileMaterial = static_cast<int16_t>(file.readU16());
  uint32_t count = file.readU8();
  std::vector<std::wstring> names;
  names.reserve(count);
  for (uint32_t i = 0; i < count; ++i) names.emplace_back(file.readString());
  // Nothing has been assigned yet, so a failed read changes no field.
  if (file.atEnd()) return false;
  name = ownName;
  cell = where;
  id = objectId;
  reserved = fileReserved;
  stock = fileStock;
  energyIncome = fileEnergy;
  materialIncome = fileMaterial;
  buildable.swap(names);
  return true;
}

void Building::save(BinaryFile& file) const {
  file.writeString(type->name.c_str());
  // A building without an owner writes 0xFF in the owner byte.
  file.writeU8(owner ? owner->id : 0xFF);
  file.writeString(name.c_str());
  file.writeI16(cell.x);
  file.writeI16(cell.y);
  file.writeI16(id);
  file.writeU32(reserved);
  // Clamped into the 16 bits written: a stock of 70000 is saved as 65535, and a negative one as 0.
  file.writeU16(static_cast<uint32_t>(std::clamp(stock, 0, MaxStoredAmount)));
  file.writeI16(std::clamp<int32_t>(energyIncome, INT16_MIN, INT16_MAX));
  file.writeI16(std::clamp<int32_t>(materialIncome, INT16_MIN, INT16_MAX));
  file.writeU8(static_cast<uint32_t>(buildable.size()));
  for (const std::wstring& name : buildable) file.writeString(name.c_str());
}

void Building::resupplyUnit(Unit* unit) {
  // Both stock and energy must be positive before one of each is spent.
  if (!unit || !owner || stock <= 0 || owner->energy <= 0) return;
  stock -= 1;
  owner->energy -= 1;
  unit->refuel(true);
  unit->reammo();
}

void Building::repairUnit(Unit* unit) {
  if (!unit || !owner) return;
  // The troopers restored are the fewest of those missing, the owner's energy and the stock: with
  // 6 of 10 troopers, energy 3 and stock 8, n is 3.
  int n = std::min({unit->maxTroopers() - unit->troopers, owner->energy, stock});
  if (n <= 0) return;
  // The new troopers bring no rank, so the rank becomes the troopers' integer average: 6 troopers
  // at rank 10 plus 3 give 60 / 9 = 6, and addRank gets -4.
  int diluted = unit->troopers * unit->rank / (unit->troopers + n);
  unit->addRank(diluted - unit->rank);
  unit->troopers = static_cast<uint8_t>(unit->troopers + n);
  owner->energy = std::max(0, owner->energy - n);
  stock = std::max(0, stock - n);
}

bool Building::canPay(const UnitType& unitType) const {
  return owner && unitType.energy <= owner->energy && unitType.material <= stock;
}

Unit* Building::buildUnit(const UnitType* unitType) {
  Mission* mission = game.mission;
  if (!unitType || !owner || !mission || !mission->map) return nullptr;
  Unit* unit = mission->createUnit(unitType, owner->id, cell);
  if (!unit) return nullptr;
  mission->map->placeUnit(unit, cell);
  // The new unit is marked as having acted, moved, attacked and finished, so it cannot act in the
  // turn it was built.
  unit->setFlag(StateActed | StateMoved | StateAttacked | StateDone);
  owner->energy = std::max(0, owner->energy - unitType->energy);
  stock = std::max(0, stock - unitType->material);
  return unit;
}
