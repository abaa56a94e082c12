#include "game/TeamSight.h"

#include "game/Building.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"

namespace {
// What pairs a source's records: the object's address, never followed (it may be gone).
uintptr_t id(const void* object) { return reinterpret_cast<uintptr_t>(object); }

// Pairs the records of before and now that are alike, walking both lists in order: paired(b, n)
// for each pair, gone(b) for every record of before left without a partner and came(n) for every
// one of now. Most sources stay in their place from one update to the next, and one that left or
// came shifts the rest by one; a pairing that misses only costs a record counted off and on again.
template <class Before, class Now, class Paired, class Gone, class Came>
void pairOff(const Before* before, size_t nb, Now* now, size_t nn, Paired paired, Gone gone, Came came) {
  size_t i = 0;
  size_t j = 0;
  while (i < nb || j < nn) {
    const bool both = i < nb && j < nn;
    if (both && before[i].sameAs(now[j])) {
      paired(before[i++], now[j++]);
    } else if (both && before[i].source == now[j].source) {
      gone(before[i++]);
      came(now[j++]);
    } else if (j == nn || (i + 1 < nb && before[i + 1].source == now[j].source)) {
      gone(before[i++]);
    } else if (i == nb || (j + 1 < nn && before[i].source == now[j + 1].source)) {
      came(now[j++]);
    } else {
      gone(before[i++]);
      came(now[j++]);
    }
  }
}

// A unit as it stands, for its record; what it makes of it is left to derive.
UnitSources::Record standing(const Map& map, const Unit& u) {
  UnitSources::Record r;
  r.source = id(&u);
  r.type = u.type;
  r.cell = u.cell;
  r.team = u.owner ? static_cast<int16_t>(u.owner->team) : int16_t{-1};
  r.onMap = map.contains(u.cell);
  r.inside = u.hasFlag(StateInside);
  r.submarine = r.onMap && u.layer == LayerUnderwater && map.objects[static_cast<size_t>(map.index(u.cell))] == &u;
  r.came = false;
  return r;
}

// Whether the unit stands as its record says: standing(map, u).sameAs(r) without building the
// record, read in the order that most often tells first. Every update goes through every unit.
inline bool standsAsRecorded(const Map& map, const Unit& u, const UnitSources::Record& r) {
  if (!(u.cell == r.cell) || u.type != r.type || u.hasFlag(StateInside) != r.inside) return false;
  if ((u.owner ? static_cast<int16_t>(u.owner->team) : int16_t{-1}) != r.team) return false;
  if (u.layer != LayerUnderwater) return !r.submarine;
  return (r.onMap && map.objects[static_cast<size_t>(map.index(u.cell))] == &u) == r.submarine;
}

void derive(const Map& map, const Unit& u, UnitSources::Record& r) {
  const UnitType& t = *u.type;
  r.came = true;
  r.seesSubmarines = t.hasTrait(TraitSeeUboat);
  r.range = t.sightRange;
  r.jamming = r.inside ? 0 : t.jamming;
  r.height = r.onMap ? sight::lookHeight(t.whereMove, map.cells[static_cast<size_t>(map.index(u.cell))].terrain) : 0;
}
}  // namespace

bool TeamSight::reset(const Map& map) {
  if (map_ == &map && width_ == map.width && height_ == map.height && looks_.size() == map.cells.size()) return false;
  map_ = &map;
  width_ = map.width;
  height_ = map.height;
  const size_t n = map.cells.size();
  terrainCosts_.resize(n);
  for (size_t i = 0; i < n; ++i) terrainCosts_[i] = static_cast<uint8_t>(sight::terrainCost(map.cells[i].terrain));
  jamming_.assign(n, 0);
  looks_.assign(n, Looks());
  buildings_.clear();
  touched_.clear();
  touchedMark_.assign(n, 0);
  visible_.assign(n, 0);
  unitVisible_.assign(n, 0);
  unitSight_.assign(n, 0);
  return true;
}

void TeamSight::collect(const Mission& mission, UnitSources& units) {
  const Map& map = *mission.map;
  std::vector<UnitSources::Record>& records = units.records_;
  for (size_t k : units.came_) records[k].came = false;
  if (units.map_ != &map || units.width_ != map.width || units.height_ != map.height) {
    units.map_ = &map;
    units.width_ = map.width;
    units.height_ = map.height;
    records.clear();
  }
  units.gone_.clear();
  units.came_.clear();
  // Most units stand where they stood, in the same place in the list: compared in place.
  const auto list = each<Unit>(mission.units);
  auto it = list.begin();
  const auto end = list.end();
  UnitSources::Record* r = records.data();
  UnitSources::Record* const recordsEnd = r + records.size();
  for (; it != end && r != recordsEnd && r->source == id(*it); ++it, ++r) {
    const Unit& u = **it;
    if (standsAsRecorded(map, u, *r)) continue;
    units.gone_.push_back(*r);
    *r = standing(map, u);
    derive(map, u, *r);
    units.came_.push_back(static_cast<size_t>(r - records.data()));
  }
  const size_t k = static_cast<size_t>(r - records.data());
  if (it == end && k == records.size()) return;
  // From here a unit left or came: the rest of the records are paired with the units anew.
  units.tail_.assign(records.begin() + static_cast<std::ptrdiff_t>(k), records.end());
  records.resize(k);
  for (; it != end; ++it) records.push_back(standing(map, **it));
  UnitSources::Record* now = records.data() + k;
  pairOff(
      units.tail_.data(), units.tail_.size(), now, records.size() - k,
      [](const UnitSources::Record& b, UnitSources::Record& n) { n = b; },
      [&](const UnitSources::Record& b) { units.gone_.push_back(b); },
      [&](UnitSources::Record& n) {
        // A record of now: its unit is in the list.
        derive(map, *reinterpret_cast<const Unit*>(n.source), n);
        units.came_.push_back(static_cast<size_t>(&n - records.data()));
      });
}

void TeamSight::collectBuildings(const Mission& mission) {
  const Map& map = *mission.map;
  nextBuildings_.clear();
  for (const Building* b : each<Building>(mission.buildings))
    if (map.contains(b->cell) && b->isOfTeam(team))
      nextBuildings_.push_back({id(b), b->cell, b->type->sight, 0, false});
}

bool sight::isEnemySubmarine(const MapObject* o, uint8_t team) {
  if (!o || o->kind != KindUnit) return false;
  return static_cast<const Unit*>(o)->layer == LayerUnderwater && !o->isOfTeam(team);
}

void TeamSight::touch(size_t i) {
  if (touchedMark_[i]) return;
  touchedMark_[i] = 1;
  touched_.push_back(i);
}

// Counts are unsigned: a look counted off (delta -1 in two's complement) was counted on before.
void TeamSight::look(const Source& s, uint32_t delta) {
  const Map& map = *map_;
  const size_t own = static_cast<size_t>(map.index(s.cell));
  looks_[own].sure += delta;
  touch(own);
  const auto cost = [this](size_t i) { return terrainCosts_[i]; };
  sight::forEachCellSeen(map, s.cell, s.range, s.height, jamming_.data(), cost, [&](size_t i) {
    (s.seesSubmarines ? looks_[i].sure : looks_[i].units) += delta;
    touch(i);
  });
}

void TeamSight::lookFromBuilding(const Source& s, uint32_t delta) {
  const auto add = [&](size_t i) {
    looks_[i].buildings += delta;
    touch(i);
  };
  add(static_cast<size_t>(map_->index(s.cell)));
  sight::forEachCellAround(*map_, s.cell, s.range, add);
}

void TeamSight::jam(const Source& s, int32_t sign) {
  const int32_t j = sign * s.range;
  jamming_[static_cast<size_t>(map_->index(s.cell))] += j;
  sight::forEachCellAround(*map_, s.cell, s.range, [&](size_t i) { jamming_[i] += j; });
}

void TeamSight::update(const Mission& mission, UnitSources& units, const std::vector<TeamSight*>& teams) {
  if (!mission.map) return;
  const Map& map = *mission.map;
  collect(mission, units);
  for (TeamSight* s : teams) {
    const bool fromNothing = s->reset(map);
    s->collectBuildings(mission);
    s->apply(map, units, fromNothing);
  }
}

void TeamSight::apply(const Map& map, const UnitSources& units, bool fromNothing) {
  // The records that left or changed, and those that came or changed; every one for a team that
  // counts from nothing.
  const auto forEachChange = [&](auto gone, auto came) {
    if (fromNothing) {
      for (const UnitSources::Record& r : units.records_) came(r);
      return;
    }
    for (const UnitSources::Record& r : units.gone_) gone(r);
    for (size_t k : units.came_) came(units.records_[k]);
  };
  const auto looks = [&](const UnitSources::Record& r) { return r.onMap && r.team == team; };
  const auto jams = [&](const UnitSources::Record& r) { return r.onMap && r.team != team && r.jamming != 0; };
  const auto looker = [](const UnitSources::Record& r) {
    return Source{r.source, r.cell, r.range, r.height, r.seesSubmarines};
  };
  // Jammers that left, moved or came change the jamming over their reach.
  jamChanges_.clear();
  jamSigns_.clear();
  unseen_.clear();
  seen_.clear();
  forEachChange(
      [&](const UnitSources::Record& r) {
        if (looks(r)) unseen_.push_back(looker(r));
        if (!jams(r)) return;
        jamChanges_.push_back({r.source, r.cell, r.jamming, 0, false});
        jamSigns_.push_back(-1);
      },
      [&](const UnitSources::Record& r) {
        if (looks(r)) seen_.push_back(looker(r));
        if (!jams(r)) return;
        jamChanges_.push_back({r.source, r.cell, r.jamming, 0, false});
        jamSigns_.push_back(1);
      });
  // A unit that stays as it was looks again only where the jamming changed within its sight.
  if (!jamChanges_.empty() && !fromNothing) {
    const auto jammedAnew = [&](const UnitSources::Record& s) {
      for (const Source& j : jamChanges_)
        if (cellDistance(s.cell, j.cell) <= std::max(sight::lastRing(map, s.range), 0) +
                                                std::max(sight::lastRing(map, j.range), 0))
          return true;
      return false;
    };
    for (const UnitSources::Record& r : units.records_) {
      if (r.came || !looks(r) || !jammedAnew(r)) continue;
      unseen_.push_back(looker(r));
      seen_.push_back(looker(r));
    }
  }
  // Off under the jamming they were counted with, on under the new one.
  for (const Source& s : unseen_) look(s, ~0u);
  for (size_t k = 0; k < jamChanges_.size(); ++k) jam(jamChanges_[k], jamSigns_[k]);
  for (const Source& s : seen_) look(s, 1);

  pairOff(
      buildings_.data(), buildings_.size(), nextBuildings_.data(), nextBuildings_.size(),
      [](const Source&, const Source&) {}, [&](const Source& s) { lookFromBuilding(s, ~0u); },
      [&](const Source& s) { lookFromBuilding(s, 1); });

  // A submarine that came, went or surfaced changes what the looks show of its cell.
  const auto hides = [&](const UnitSources::Record& r) {
    if (r.submarine && r.team != team) touch(static_cast<size_t>(map.index(r.cell)));
  };
  forEachChange(hides, hides);
  for (size_t i : touched_) {
    const Looks& l = looks_[i];
    visible_[i] = (l.units | l.sure | l.buildings) != 0;
    unitVisible_[i] = l.sure != 0 || (l.units != 0 && !sight::isEnemySubmarine(map.objects[i], team));
    const uint8_t units = (l.units | l.sure) != 0 ? SightOfUnits : 0;
    unitSight_[i] = static_cast<uint8_t>(units | (l.sure != 0 ? SightOfSubmarines : 0));
    touchedMark_[i] = 0;
  }
  touched_.clear();

  buildings_.swap(nextBuildings_);
}
