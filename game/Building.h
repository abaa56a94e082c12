// A shop on the map: it holds units, keeps a material stock, earns energy for its owner and
// material for itself every round, produces units, and serves the units inside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/NodeList.h"
#include "game/MapObject.h"
#include "game/UnitContainer.h"

class BinaryFile;
class BuildingType;
class Unit;
class UnitType;

// A building's stock and an account's energy are stored in 16 bits.
constexpr int32_t MaxStoredAmount = 65535;

class Building : public UnitContainer, public Node, public MapObject {
 public:
  explicit Building(const BuildingType* buildingType);
  ~Building() override;

  // The rest of a building record, after type name and owner (Mission::loadBuilding reads those);
  // the file's incomes and stock replace the type's. False when the file ends inside the record.
  bool load(BinaryFile& file);
  // The whole building record.
  void save(BinaryFile& file) const;

  // Refills a unit inside for one material and one energy, when both are there.
  void resupplyUnit(Unit* unit);
  // Brings back as many troopers as energy and stock pay for, one each per trooper.
  void repairUnit(Unit* unit);
  // Whether the owner's energy and the stock pay for a unit of the type: each at least its price.
  bool canPay(const UnitType& unitType) const;
  // Makes a unit of the type inside the building for its owner, paid from the owner's energy and
  // the stock (neither below 0); it can act from the next turn on. Whether the shop can pay is
  // Game::buildUnit's check. Null, and nothing paid, without a mission or an owner, or when the
  // mission holds as many units as a save can (MaxUnits).
  Unit* buildUnit(const UnitType* unitType);

  uint32_t reserved = 0;  // kept from the file and written back unchanged
  int32_t stock = 0;
  int32_t energyIncome = 0;
  int32_t materialIncome = 0;
  std::vector<std::wstring> buildable;
  const BuildingType* type;  // not owned
};
