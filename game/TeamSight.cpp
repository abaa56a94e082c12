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
template <class Source, class Paired, class Gone, class Came>
void pairOff(const std::vector<Source>& before, const std::vector<Source>& now, Paired paired, Gone gone, Came came) {
  size_t i = 0;
  size_t j = 0;
  while (i < before.size() || j < now.size()) {
    const bool both = i < before.size() && j < now.size();
    if (both && before[i].sameAs(now[j])) {
      paired(before[i++], now[j++]);
    } else if (both && before[i].source == now[j].source) {
      gone(before[i++]);
      came(now[j++]);
    } else if (j == now.size() || (i + 1 < before.size() && before[i + 1].source == now[j].source)) {
      gone(before[i++]);
    } else if (i == before.size() || (j + 1 < now.size() && before[i].source == now[j + 1].source)) {
      came(now[j++]);
    } else {
      gone(before[i++]);
      came(now[j++]);
    }
  }
}
}  // namespace

void TeamSight::reset(const Map& map) {
  map_ = &map;
  width_ = map.width;
  height_ = map.height;
  const size_t n = map.cells.size();
  terrainCosts_.resize(n);
  for (size_t i = 0; i < n; ++i) terrainCosts_[i] = static_cast<uint8_t>(sight::terrainCost(map.cells[i].terrain));
  jamming_.assign(n, 0);
  looks_.assign(n, Looks());
  lookers_.clear();
  jammers_.clear();
  buildings_.clear();
  submarines_.clear();
  touched_.clear();
  touchedMark_.assign(n, 0);
  visible_.assign(n, 0);
  unitVisible_.assign(n, 0);
  unitSight_.assign(n, 0);
}

void TeamSight::collect(const Mission& mission, const std::vector<TeamSight*>& teams) {
  const Map& map = *mission.map;
  for (TeamSight* s : teams) {
    s->nextLookers_.clear();
    s->nextJammers_.clear();
    s->nextBuildings_.clear();
    s->nextSubmarines_.clear();
  }
  // Each unit looks for its own team and jams every other (one without owner only jams); one
  // under water on the grid hides from every other. Most do neither: the teams are gone through
  // only for those that do.
  TeamSight* byTeam[256] = {};
  for (TeamSight* s : teams) byTeam[s->team] = s;
  for (const Unit* u : each<Unit>(mission.units)) {
    if (!map.contains(u->cell)) continue;
    const UnitType& t = *u->type;
    TeamSight* own = u->owner ? byTeam[u->owner->team] : nullptr;
    const bool jams = t.jamming != 0 && !u->hasFlag(StateInside);
    const size_t cell = static_cast<size_t>(map.index(u->cell));
    const bool submarine = u->layer == LayerUnderwater && map.objects[cell] == u;
    if (own) {
      const int height = sight::lookHeight(t.whereMove, map.cells[cell].terrain);
      own->nextLookers_.push_back({id(u), u->cell, t.sightRange, height, t.hasTrait(TraitSeeUboat)});
    }
    if (!jams && !submarine) continue;
    const Source jammer{id(u), u->cell, t.jamming, 0, false};
    for (TeamSight* s : teams) {
      if (s == own) continue;
      if (jams) s->nextJammers_.push_back(jammer);
      if (submarine) s->nextSubmarines_.push_back(cell);
    }
  }
  for (const Building* b : each<Building>(mission.buildings)) {
    if (!map.contains(b->cell)) continue;
    for (TeamSight* s : teams)
      if (b->isOfTeam(s->team)) s->nextBuildings_.push_back({id(b), b->cell, b->type->sight, 0, false});
  }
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

void TeamSight::update(const Mission& mission, const std::vector<TeamSight*>& teams) {
  if (!mission.map) return;
  const Map& map = *mission.map;
  for (TeamSight* s : teams)
    if (s->map_ != &map || s->width_ != map.width || s->height_ != map.height || s->looks_.size() != map.cells.size())
      s->reset(map);
  collect(mission, teams);
  for (TeamSight* s : teams) s->apply(map);
}

void TeamSight::apply(const Map& map) {
  // Jammers that left, moved or came change the jamming over their reach.
  jamChanges_.clear();
  jamSigns_.clear();
  pairOff(
      jammers_, nextJammers_, [](const Source&, const Source&) {},
      [&](const Source& s) {
        jamChanges_.push_back(s);
        jamSigns_.push_back(-1);
      },
      [&](const Source& s) {
        jamChanges_.push_back(s);
        jamSigns_.push_back(1);
      });
  // A unit that stays as it was looks again only where the jamming changed within its sight.
  const auto jammedAnew = [&](const Source& s) {
    for (const Source& j : jamChanges_)
      if (cellDistance(s.cell, j.cell) <= std::max(sight::lastRing(map, s.range), 0) +
                                              std::max(sight::lastRing(map, j.range), 0))
        return true;
    return false;
  };
  unseen_.clear();
  seen_.clear();
  pairOff(
      lookers_, nextLookers_,
      [&](const Source& before, const Source& now) {
        if (jamChanges_.empty() || !jammedAnew(now)) return;
        unseen_.push_back(before);
        seen_.push_back(now);
      },
      [&](const Source& s) { unseen_.push_back(s); }, [&](const Source& s) { seen_.push_back(s); });
  // Off under the jamming they were counted with, on under the new one.
  for (const Source& s : unseen_) look(s, ~0u);
  for (size_t k = 0; k < jamChanges_.size(); ++k) jam(jamChanges_[k], jamSigns_[k]);
  for (const Source& s : seen_) look(s, 1);

  pairOff(
      buildings_, nextBuildings_, [](const Source&, const Source&) {},
      [&](const Source& s) { lookFromBuilding(s, ~0u); }, [&](const Source& s) { lookFromBuilding(s, 1); });

  // A submarine that came, went or surfaced changes what the looks show of its cell.
  for (size_t i : submarines_) touch(i);
  for (size_t i : nextSubmarines_) touch(i);
  for (size_t i : touched_) {
    const Looks& l = looks_[i];
    visible_[i] = (l.units | l.sure | l.buildings) != 0;
    unitVisible_[i] = l.sure != 0 || (l.units != 0 && !sight::isEnemySubmarine(map.objects[i], team));
    const uint8_t units = (l.units | l.sure) != 0 ? SightOfUnits : 0;
    unitSight_[i] = static_cast<uint8_t>(units | (l.sure != 0 ? SightOfSubmarines : 0));
    touchedMark_[i] = 0;
  }
  touched_.clear();

  lookers_.swap(nextLookers_);
  jammers_.swap(nextJammers_);
  buildings_.swap(nextBuildings_);
  submarines_.swap(nextSubmarines_);
}

