// The selected unit's ranges and the players' sight.
#include <algorithm>

#include "engine/Log.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/RuleCounters.h"
#include "game/SupplyMap.h"
#include "game/TargetMap.h"
#include "game/TeamSight.h"
#include "game/Unit.h"

// Rebuilds the players' sight by team: sights of teams with no player are dropped, each remaining
// team gets one shared TeamSight, TeamSight::update computes them all at once, then every player
// takes its team's result.
void Mission::updateVisibility() {
  ++ruleCounters.visibilityUpdates;
  writeLog(L"recalc vis areas\n");
  // The counter and log entry are written even without a map; returning here leaves the current
  // sights as they are.
  if (!map) return;
  // A team that no player is on any more (its last one beaten, or gone over to another) sees nothing.
  sights_.erase(std::remove_if(sights_.begin(), sights_.end(),
                               [&](const std::unique_ptr<TeamSight>& s) {
                                 for (const Player* p : each<Player>(players))
                                   if (p->team == s->team) return false;
                                 return true;
                               }),
                sights_.end());
  // Every player's team, once each, in the order of the players.
  std::vector<TeamSight*> teams;
  auto teamOf = [&](const Player* p) -> TeamSight* {
    for (TeamSight* s : teams)
      if (s->team == p->team) return s;
    return nullptr;
  };
  for (const Player* p : each<Player>(players)) {
    if (teamOf(p)) continue;
    TeamSight* team = nullptr;
    // A team's existing sight is reused; a new one is made only for a team seen first now.
    for (const std::unique_ptr<TeamSight>& s : sights_)
      if (s->team == p->team) team = s.get();
    if (!team) {
      sights_.push_back(std::make_unique<TeamSight>(p->team));
      team = sights_.back().get();
    }
    teams.push_back(team);
  }
  if (!unitSources_) unitSources_ = std::make_unique<UnitSources>();
  TeamSight::update(*this, *unitSources_, teams);
  // teamOf finds every player here, since the loop above listed each player's team.
  for (Player* p : each<Player>(players)) p->updateVisibility(*teamOf(p));
}

void Mission::buildMoveMap(Unit* unit) {
  delete moveMap;
  // Built with extended false: the unit's plain range for this turn.
  moveMap = new MoveMap(map, unit, false);
}

void Mission::buildTargetMap(Unit* unit) {
  delete targetMap;
  targetMap = new TargetMap(map, unit);
}

void Mission::buildSupplyMap(Unit* unit, int kind) {
  // Any other kind leaves the supply maps unchanged.
  if (kind < SupplyRefuel || kind > SupplyRepair) return;
  delete supplyMaps[kind];
  supplyMaps[kind] = new SupplyMap(map, unit, kind);
}

void Mission::forgetSupplier(const Unit* unit) {
  for (SupplyMap*& s : supplyMaps) {
    if (s && s->supplier == unit) {
      // The slot is nulled so a later rebuild or release deletes nothing twice.
      delete s;
      s = nullptr;
    }
  }
}

void Mission::releaseRanges() {
  delete moveMap;
  moveMap = nullptr;
  delete targetMap;
  targetMap = nullptr;
  for (SupplyMap*& s : supplyMaps) {
    delete s;
    s = nullptr;
  }
}
