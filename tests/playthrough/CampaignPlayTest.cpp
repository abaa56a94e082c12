// The first campaign map played to a win through the real main loop and input only: New campaign,
// Tidewater, its briefing, and then Landfall against the real computer player, by a plain policy
// of the player: every unit attacks the weakest enemy in its range, the capturing ones move
// towards the enemy factory Port Gray and the others towards the nearest enemy they see, and then
// the turn ends. The campaign must move on to its second map with the veterans carried, within a
// stated number of turns.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../screens/ScreenStage.h"
#include "ScriptedPlayer.h"
#include "ai/ComputerPlayer.h"
#include "crt.h"
#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "engine/UIList.h"
#include "engine/GenericSys.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/TargetMap.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "screens/ScreenRules.h"
#include "screens/UIContainerWindow.h"
#include "screens/UIScreen.h"
#include "standin.h"

namespace {

// Landfall is won by the plain policy within this many of its turns.
constexpr int kTurnLimit = 12;
const CellPos kPortGray(17, 8);

std::string unitName(const Unit& u) {
  return standin::toUtf8(u.type->name) + " " + std::to_string(u.id) + " at " + std::to_string(u.cell.x) + "," +
         std::to_string(u.cell.y);
}

// What the player does in each turn: first the units its buildings hold are taken out, then
// every unit on the map acts, then each factory that makes capturers builds them while the
// energy and the stock last, and the turn ends.
class LandfallPolicy {
 public:
  explicit LandfallPolicy(ScriptedPlayer& player) : player_(player) {}

  void onMap() {
    Mission& m = *game.mission;
    Player& me = *m.current();
    if (m.turn != turn_) startTurn(m, me);
    if (Unit* u = game.selected) return act(m, me, *u);
    // The buildings' units: the container window takes one out, selected.
    for (Building* b : each<Building>(m.buildings))
      if (b->owner == &me && waitingIn(*b)) return open(*b, TakeOut);
    for (Unit* u : each<Unit>(m.units)) {
      if (u->owner != &me || u->hasFlag(StateInside | StateDone) || handled_.count(u)) continue;
      if (player_.scrollTowards(u->cell)) return;
      handled_.insert(u);  // a unit with nothing to do is not selected: it is not tried again
      return player_.tapCell(u->cell);
    }
    for (Building* b : each<Building>(m.buildings))
      if (b->owner == &me && !built_.count(b) && capturerOf(*b)) {
        built_.insert(b);
        return open(*b, Build);
      }
    player_.chooseMenu(CmdEndTurn);
  }

  // The container window of the building opened.
  void inside(UIContainerWindow& w) {
    Building* b = w.object ? w.object->asBuilding() : nullptr;
    if (!b) return player_.tapChild(&w, ContainerClose);
    auto* list = static_cast<UIListBase*>(sys->ui->findChild(ContainerList, &w, false));
    if (errand_ == TakeOut && !w.buildMode) {
      for (int i = 0; i < b->unitCount(); ++i) {
        Unit* u = b->getUnit(static_cast<uint16_t>(i));
        if (handled_.count(u) || u->hasFlag(StateDone) || u->fuel <= 0) continue;
        if (list->selection != i) return player_.tapListRow(list, i);
        handled_.insert(u);
        player_.note("take out " + unitName(*u));
        return player_.tapChild(&w, ContainerTakeOut);
      }
      return player_.tapChild(&w, ContainerClose);
    }
    if (errand_ == Build) {
      UIWnd* build = sys->ui->findChild(ContainerBuild, &w, false);
      if (!w.buildMode) {
        // Into the list of types, which starts on the first, or out when that is not the
        // capturer or nothing more can be paid.
        const UnitType* t = capturerOf(*b);
        if (build->isVisible() && t && t->energy <= b->owner->energy && t->material <= b->stock) {
          return player_.tapWidget(build);
        }
        return player_.tapChild(&w, ContainerClose);
      }
      if (build->isVisible()) {
        player_.note("build in " + standin::toUtf8(b->name));
        return player_.tapWidget(build);
      }
      return player_.tapChild(&w, ContainerClose);  // back to the units inside
    }
    player_.tapChild(&w, ContainerClose);
  }

  std::vector<std::string> turns;  // who is where at the start of each turn

 private:
  enum Errand { TakeOut, Build };

  void startTurn(Mission& m, Player& me) {
    turn_ = m.turn;
    handled_.clear();
    moved_.clear();
    fired_.clear();
    built_.clear();
    std::string line = "turn " + std::to_string(m.turn) + ": energy " + std::to_string(me.energy);
    for (const Unit* u : each<Unit>(m.units))
      line += std::string(u->owner == &me ? " B:" : " R:") + unitName(*u) + "(" + std::to_string(u->troopers) + ")";
    player_.note(line);
  }

  bool waitingIn(Building& b) const {
    for (int i = 0; i < b.unitCount(); ++i) {
      const Unit* u = b.getUnit(static_cast<uint16_t>(i));
      if (!handled_.count(u) && !u->hasFlag(StateDone) && u->fuel > 0) return true;
    }
    return false;
  }

  // The first type the building makes, when it is one that captures.
  static const UnitType* capturerOf(const Building& b) {
    if (b.buildable.empty()) return nullptr;
    const UnitType* t = getUnitType(b.buildable.front().c_str());
    return t && t->hasAbility(AbilityCapture) ? t : nullptr;
  }

  void open(Building& b, Errand errand) {
    if (player_.scrollTowards(b.cell)) return;
    errand_ = errand;
    player_.tapCell(b.cell);  // its container button lies under the pen
  }

  void act(Mission& m, Player& me, Unit& u) {
    // Forward first, then fire: a unit that has fired has done its turn.
    CellPos to;
    if (!moved_.count(&u) && !u.hasFlag(StateMoved) &&
        nearestStop(m, u, wayField(*m.map, *u.type, goalsOf(m, me, u)), to)) {
      if (player_.scrollTowards(to)) return;
      moved_.insert(&u);
      player_.note("move " + unitName(u) + " to " + std::to_string(to.x) + "," + std::to_string(to.y));
      return player_.tapCell(to);
    }
    // The weakest enemy in range, the first of them in the map's order.
    const Unit* target = nullptr;
    if (m.targetMap && m.targetMap->anyTarget)
      for (const Unit* e : each<Unit>(m.units))
        if (!e->hasFlag(StateInside) && m.targetMap->distanceAt(e->cell.x, e->cell.y) &&
            (!target || e->troopers < target->troopers))
          target = e;
    if (target && !fired_.count(&u)) {
      if (player_.scrollTowards(target->cell)) return;
      fired_.insert(&u);
      player_.note("attack " + unitName(u) + " on " + unitName(*target));
      return player_.tapCell(target->cell);
    }
    if (player_.scrollTowards(u.cell)) return;
    player_.tapCell(u.cell);  // done with it: the selection goes
  }

  // Capturers go for the factory; the others for what the player sees of the enemy, and the
  // factory when none is seen.
  std::vector<CellPos> goalsOf(const Mission& m, const Player& me, const Unit& u) const {
    if (u.type->hasAbility(AbilityCapture)) return {kPortGray};
    std::vector<CellPos> goals;
    for (const Unit* e : each<Unit>(m.units))
      if (e->owner != &me && !e->hasFlag(StateInside) && seesUnit(me, *m.map, *e)) goals.push_back(e->cell);
    if (goals.empty()) goals.push_back(kPortGray);
    return goals;
  }

  ScriptedPlayer& player_;
  int turn_ = -1;
  Errand errand_ = TakeOut;
  std::set<const Unit*> handled_;
  std::set<const Unit*> moved_;
  std::set<const Unit*> fired_;
  std::set<const Building*> built_;
};

// How the map records its human units' ranks.
std::multiset<std::pair<std::wstring, int>> humanRanks(const Mission& m) {
  std::multiset<std::pair<std::wstring, int>> ranks;
  const Player* h = m.firstHuman();
  for (const Unit* u : each<Unit>(m.units))
    if (u->owner == h) ranks.insert({u->type->name, u->rank});
  return ranks;
}

}  // namespace

TEST(CampaignPlay, LandfallIsWonByAPlainPolicyAndTheCampaignGoesOnWithItsVeterans) {
  ScreenStage stage;
  stage.ui.setIntVar(L"WasStarted", 1);  // a player who has been here before
  crt::srand(7);
  installComputerPlayer(game);
  ScriptedPlayer player(stage);
  player.timeLimit = 3600 * 1000;
  LandfallPolicy policy(player);

  int landfallTurns = 0;
  std::vector<std::pair<std::wstring, int>> veterans;  // the last seen in Landfall
  bool briefed = false;
  player.onMap = [&] {
    Mission& m = *game.mission;
    if (m.map->fileName != L"maps\\campaign1.bim") return player.stop();
    if (m.turn < landfallTurns) {
      ADD_FAILURE() << "Landfall lost in turn " << landfallTurns << "; " << player.lastNotes();
      return player.stop();
    }
    landfallTurns = m.turn;
    if (m.turn > kTurnLimit) {
      ADD_FAILURE() << "Landfall not won in " << kTurnLimit << " turns; " << player.lastNotes();
      return player.stop();
    }
    // What the win will carry: every survivor's rank, weighed by the troopers it has left.
    veterans.clear();
    for (const Unit* u : each<Unit>(m.units))
      if (u->owner == m.firstHuman() && u->rank * u->troopers / u->type->maxTroopers >= 2)
        veterans.push_back({u->type->name, u->rank * u->troopers / u->type->maxTroopers});
    policy.onMap();
  };
  player.onDialog = [&](UIWnd* w) {
    if (w->hasClass(L"UIContainerWindow")) {
      policy.inside(*static_cast<UIContainerWindow*>(w));
      return true;
    }
    if (w->textKey != L"CampaignTitle") return false;
    auto* list = static_cast<UIListBase*>(stage.ui.findChild(50, w, true));
    if (list->selection != 0) {
      player.tapListRow(list, 0);  // Tidewater
    } else {
      briefed = true;
      player.tapChild(w, 10);
    }
    return true;
  };

  game.init();
  player.chooseMenu(CmdNewCampaign);
  player.start();
  stage.s.run();

  EXPECT_TRUE(briefed);
  EXPECT_EQ(std::count(player.boxes.begin(), player.boxes.end(), texts.get(L"CampTidewaterDesc")), 1);
  ASSERT_NE(game.mission, nullptr);
  EXPECT_EQ(game.mission->map->fileName, L"maps\\campaign2.bim");
  EXPECT_EQ(game.mission->map->kind, MapCampaign);
  EXPECT_EQ(game.turnRunning, 1);
  EXPECT_LE(landfallTurns, kTurnLimit);
  EXPECT_EQ(game.campaignTurns, landfallTurns);
  EXPECT_TRUE(std::filesystem::exists(stage.dir.file("savegames/campaign2.bim")));
  // The veterans: each either ranks a unit of its type on the new map or waits for one.
  ASSERT_FALSE(veterans.empty()) << "no unit of Landfall gained a rank";
  Mission* fresh = Mission::loadFile((stage.dir.folder() + L"maps/campaign2.bim").c_str(), nullptr);
  ASSERT_NE(fresh, nullptr);
  auto before = humanRanks(*fresh);
  delete fresh;
  int ranked = 0;
  for (const auto& r : humanRanks(*game.mission)) {
    auto it = before.find(r);
    if (it != before.end())
      before.erase(it);
    else
      ++ranked;
  }
  EXPECT_EQ(ranked + game.mission->firstHuman()->veterans.count(), static_cast<int>(veterans.size()));
}
