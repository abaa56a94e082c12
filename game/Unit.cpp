/*
 * Keeps the live state of each unit: it starts full from its UnitType, is written and read as a
 * binary record, picks weapons by target class and distance, and takes supplies. ammo[i] always
 * belongs to the weapon in slot i of the type, so every loop over slots checks type->weapon(i).
 * Mission reads a record's type name, owner and cell, builds the unit, then calls load for the
 * rest. Transport adds cargo that follows the carrier's cell and shares its losses.
 */
#include "game/Unit.h"

#include <algorithm>

#include "engine/BinaryFile.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/Mission.h"
#include "game/Player.h"

// Layers outside the table give 0, which no weapon's targets meet, so isHitBy is false.
uint32_t targetClassOfLayer(int layer) {
  switch (layer) {
    case LayerGround: return TargetGround;
    case LayerAir: return TargetAir;
    case LayerHighAir: return TargetHighAir;
    case LayerSpace: return TargetSpace;
    case LayerSurface: return TargetWater;
    case LayerUnderwater: return TargetUnderwater;
    default: return 0;
  }
}

// Example: LayerSurface (5) gives 32, the bit that the "water" word sets in UnitType.cpp's supply
// table.
uint32_t supplyBitOfLayer(int layer) { return (layer >= 0 && layer < 31) ? (1u << layer) : 0u; }

namespace {
int32_t startLayer(uint32_t whereMove) {
  // Air is tested before space and water, so a type that moves both on water and in the air starts
  // in the air. A type for high air alone also starts at LayerAir.
  if (whereMove & (MoveAir | MoveHighAir)) return LayerAir;
  if (whereMove & MoveSpace) return LayerSpace;
  if (whereMove & (MoveShallowWater | MoveWater | MoveDeepWater)) return LayerSurface;
  // Ground, and the type reader refuses types that name no domain at all.
  return LayerGround;
}
}  // namespace

Unit::Unit(const UnitType* unitType, Player* unitOwner, CellPos where) : MapObject(KindUnit), type(unitType) {
  owner = unitOwner;
  cell = where;
  layer = startLayer(type->whereMove);
  troopers = static_cast<uint8_t>(type->maxTroopers);
  fuel = static_cast<uint8_t>(type->maxFuel);
  // Only the low byte of the ability bits is copied, so every state bit starts clear.
  flags = type->ability & 0xFF;
  for (int i = 0; i < MaxWeapons; ++i) {
    const WeaponType* w = type->weapon(i);
    ammo[i] = w ? w->maxammo : 0;
  }
}

Unit::~Unit() {
  if (container) container->remove(this);
}

void Unit::takeLosses(int losses) {
  if (losses <= 0) return;
  // Capped at the troopers present: 5 troopers taking 8 losses leaves 0, with no wrap.
  troopers = static_cast<uint8_t>(troopers - std::min<int>(troopers, losses));
}

bool Unit::load(BinaryFile& file) {
  // Fields come in the order save writes them after the type name, owner and cell: id, layer,
  // flags, facing, rank, troopers, fuel, then one ammo count per slot.
  int16_t objectId = static_cast<int16_t>(file.readU16());
  uint32_t fileLayer = file.readU8();
  uint32_t fileFlags = file.readU32();
  uint32_t fileFacing = file.readU8();
  uint32_t fileRank = file.readU8();
  uint32_t fileTroopers = file.readU8();
  uint32_t fileFuel = file.readU8();
  int32_t fileAmmo[MaxWeapons];
  for (int32_t& a : fileAmmo) a = static_cast<int32_t>(file.readU16());
  // Every check comes before the first assignment, so a refused or cut-short record leaves the
  // unit unchanged.
  if (file.atEnd()) return false;
  if (fileLayer < LayerGround || fileLayer > LayerUnderwater) return false;
  if (fileRank < MinRank || fileRank > MaxRank) return false;
  // A unit script changed since the file was written must not make it unloadable.
  if (fileTroopers > static_cast<uint32_t>(type->maxTroopers) || fileFuel > static_cast<uint32_t>(type->maxFuel)) {
    writeLog(L"Unit %d (%s): troopers %u and fuel %u cut to the type's %d and %d\n", static_cast<int>(objectId),
             type->name.c_str(), fileTroopers, fileFuel, type->maxTroopers, type->maxFuel);
    fileTroopers = std::min(fileTroopers, static_cast<uint32_t>(type->maxTroopers));
    fileFuel = std::min(fileFuel, static_cast<uint32_t>(type->maxFuel));
  }
  id = objectId;
  layer = static_cast<int32_t>(fileLayer);
  flags = fileFlags;
  // Reduced modulo HexDirections, so any byte gives a valid facing.
  facing = static_cast<uint8_t>(fileFacing % HexDirections);
  rank = static_cast<uint8_t>(fileRank);
  troopers = static_cast<uint8_t>(fileTroopers);
  fuel = static_cast<uint8_t>(fileFuel);
  // Not stored: a unit that has not moved this turn has all of its points.
  movePointsLeft = hasFlag(StateMoved) ? 0 : type->moveRange;
  // Slots without a weapon hold nothing, whatever the file says.
  for (int i = 0; i < MaxWeapons; ++i) ammo[i] = type->weapon(i) ? fileAmmo[i] : 0;
  return true;
}

void Unit::save(BinaryFile& file) const {
  // The type's name is written, not its file name; getUnitType matches either when loading.
  file.writeString(type->name.c_str());
  // 0xFF stands for a unit with no owner.
  file.writeU8(owner ? owner->id : 0xFF);
  file.writeI16(cell.x);
  file.writeI16(cell.y);
  file.writeI16(id);
  file.writeU8(static_cast<uint32_t>(layer));
  file.writeU32(flags);
  file.writeU8(facing);
  file.writeU8(rank);
  file.writeU8(troopers);
  file.writeU8(fuel);
  // Counts are clamped to 16 bits for the file, so -1 is written as 0.
  for (int32_t a : ammo) file.writeU16(static_cast<uint32_t>(std::clamp<int32_t>(a, 0, 0xFFFF)));
}

bool Unit::isHitBy(const WeaponType* weapon) const {
  return weapon && (weapon->targets & targetClassOfLayer(layer)) != 0;
}

void Unit::addRank(int delta) {
  // The sum is wrapped through a signed byte before clamping: rank 1 with delta -3 gives 254, read
  // as -2, clamped to 1.
  int r = static_cast<int8_t>(static_cast<uint8_t>(rank + delta));
  rank = static_cast<uint8_t>(std::clamp(r, MinRank, MaxRank));
}

const WeaponType* Unit::bestWeapon(uint32_t mask, int* slot, int distance) const {
  const WeaponType* best = nullptr;
  int bestSlot = -1;
  // The start value of -1 lets a weapon of power 0 be chosen. The strict comparison keeps the
  // first of several equal powers.
  int bestPower = -1;
  type->forEachWeapon([&](int i, const WeaponType* w) {
    if (ammo[i] == 0 || (w->targets & mask) == 0) return;
    // Distance 0 skips the range test; bestWeaponPower and strength ask for it that way.
    if (distance != 0 && (distance < w->minrange || distance > w->maxrange)) return;
    if (w->power > bestPower) {
      best = w;
      bestSlot = i;
      bestPower = w->power;
    }
  });
  if (slot) *slot = bestSlot;
  return best;
}

uint64_t Unit::distancesReached(uint32_t mask) const {
  uint64_t reached = 0;
  type->forEachWeapon([&](int i, const WeaponType* w) {
    if (ammo[i] == 0 || (w->targets & mask) == 0) return;
    // Ranges start at 1 and stop at 63, the highest bit of the mask. Example: minrange 0, maxrange
    // 3 sets bits 1 to 3, the value 14.
    for (int d = std::max<int>(w->minrange, 1); d <= std::min<int>(w->maxrange, 63); ++d) reached |= uint64_t{1} << d;
  });
  return reached;
}

int Unit::bestWeaponPower(uint32_t mask) const {
  const WeaponType* w = bestWeapon(mask, nullptr, 0);
  return w ? w->power : 0;
}

const WeaponType* Unit::longestRangeWeapon(uint32_t mask) const {
  const WeaponType* best = nullptr;
  type->forEachWeapon([&](int i, const WeaponType* w) {
    if (ammo[i] == 0 || (w->targets & mask) == 0) return;
    // Equal ranges go to the higher power; if both are equal, the first weapon stays.
    if (!best || w->maxrange > best->maxrange || (w->maxrange == best->maxrange && w->power > best->power)) best = w;
  });
  return best;
}

const WeaponType* Unit::longestRangeWeaponVs(const Unit& target) const {
  return longestRangeWeapon(targetClassOfLayer(target.layer));
}

const WeaponType* Unit::weaponAgainst(const Unit& target, int* slot) const {
  return weaponAgainst(target.layer, target.cell, slot);
}

const WeaponType* Unit::weaponAgainst(int32_t targetLayer, CellPos target, int* slot) const {
  return bestWeapon(targetClassOfLayer(targetLayer), slot, cellDistance(cell, target));
}

bool Unit::canFireAt(int slot, const Unit& target) const {
  // The slot is bounds-checked before ammo is indexed.
  if (slot < 0 || slot >= MaxWeapons) return false;
  const WeaponType* w = weaponAt(slot);
  const int d = cellDistance(cell, target.cell);
  return w && ammo[slot] > 0 && target.isHitBy(w) && d >= w->minrange && d <= w->maxrange;
}

int Unit::strength(const WeaponType* weapon) const {
  if (!weapon) weapon = bestWeapon(TargetAllMask, nullptr, 0);
  int power = weapon ? weapon->power : 0;
  // Integer division rounds down. Example: armor 10, rank 2, power 20, 5 of 10 troopers gives (10
  // + 60 + 20) * 5 / 10 = 45.
  return (type->armor + 30 * rank + power) * troopers / type->maxTroopers;
}

bool Unit::canEnter(const Building& building) const {
  // An unowned building takes no one; otherwise the types decide.
  return building.owner && BuildingType::accepts(*type, *building.type);
}

void Unit::refuel(bool all) {
  fuel = static_cast<uint8_t>(type->maxFuel);
  for (int i = 0; i < MaxWeapons; ++i) {
    const WeaponType* w = type->weapon(i);
    // Without all, only weapons whose targets include TargetRefuel are refilled.
    if (w && (all || (w->targets & TargetRefuel))) ammo[i] = w->maxammo;
  }
}

void Unit::reammo() {
  for (int i = 0; i < MaxWeapons; ++i) {
    const WeaponType* w = type->weapon(i);
    if (w && (w->targets & TargetRealMask)) ammo[i] = w->maxammo;
  }
}

void Unit::repair() {
  // The rank uses the troopers from before the refill, so this must come first. Example: 5 of 10
  // troopers at rank 6 gives 5 * 6 / 10 = 3.
  rank = static_cast<uint8_t>(std::clamp(troopers * rank / type->maxTroopers, MinRank, MaxRank));
  troopers = static_cast<uint8_t>(type->maxTroopers);
}

bool Unit::needsSupplyFrom(const Unit& supplier, int kind) const {
  // Checks the supplier's canSupply bit for this unit's current layer; a unit in the air needs bit
  // 4, the "air" word.
  if ((supplier.type->canSupply & supplyBitOfLayer(layer)) == 0) return false;
  switch (kind) {
    case SupplyRefuel: return fuel < type->maxFuel;
    case SupplyReammo:
      for (int i = 0; i < MaxWeapons; ++i) {
        const WeaponType* w = type->weapon(i);
        // Any count other than full, above as well as below, counts as needing supply.
        if (w && (w->targets & TargetRealMask) && ammo[i] != w->maxammo) return true;
      }
      return false;
    case SupplyRepair: return troopers < type->maxTroopers;
    default: return false;
  }
}

void Unit::normalizeLayer() {
  if (layer == LayerHighAir) layer = LayerAir;
  if (layer == LayerUnderwater) layer = LayerSurface;
}

bool Unit::canAttack(const Unit& target) const {
  if (isFriendOf(target.owner)) return false;
  // Neither a unit inside a building or carrier nor one attacking from inside can take part in an
  // attack.
  if (hasFlag(StateInside) || target.hasFlag(StateInside)) return false;
  return weaponAgainst(target, nullptr) != nullptr;
}

bool Unit::canCarryType(const UnitType& carried) const {
  if (!type->hasAbility(AbilityTransport)) return false;
  const Transport* self = asTransport(this);
  // The carrier's own list gives the weight already held.
  if (!self || self->heldWeight + carried.weight > self->capacity) return false;
  return std::find(type->canCarry.begin(), type->canCarry.end(), carried.name) != type->canCarry.end();
}

Transport::Transport(const UnitType* unitType, Player* unitOwner, CellPos where)
    : Unit(unitType, unitOwner, where), UnitContainer(this) {
  // The type's capacity replaces the DefaultCapacity that UnitContainer starts with.
  capacity = unitType->canTransportWeight;
}

void Transport::setPos(CellPos where) {
  Unit::setPos(where);
  for (Node* n = units.first(); n; n = n->next()) static_cast<UCNode*>(n)->unit->setPos(where);
}

void Transport::takeLosses(int losses) {
  Unit::takeLosses(losses);
  // randomRange draws at most 32768 values; real damage never comes near.
  int draw = std::clamp(losses, 0, 32767);
  Node* n = units.first();
  while (n) {
    // A unit's destructor removes it from its container, which deletes its node, so the next node
    // is fetched before the cargo can be destroyed.
    Node* following = n->next();
    Unit* cargo = static_cast<UCNode*>(n)->unit;
    // Once the carrier has no troopers left, each cargo unit loses its type's maximum, that is all
    // of its troopers.
    cargo->takeLosses(troopers > 0 ? randomRange(0, draw) : cargo->type->maxTroopers);
    Mission* mission = game.mission;
    if (cargo->troopers == 0 && mission) {
      // Only human-owned cargo raises the mission event, and only while a mission runs.
      if (cargo->owner && cargo->owner->type == PlayerHuman) mission->checkUnitEvents(EventUnitDestroyed, cargo, -1);
      game.destroyUnit(cargo);
    }
    n = following;
  }
}

Transport* asTransport(Unit* unit) { return dynamic_cast<Transport*>(unit); }
const Transport* asTransport(const Unit* unit) { return dynamic_cast<const Transport*>(unit); }
