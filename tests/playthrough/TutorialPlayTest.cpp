// A new player's first start, played through the real main loop and input only: an empty program
// folder of the shipped data without config.xml, the options, the first-start question answered
// Ok, the tutorials window, "The basics", and then every hint of the first tutorial in its order,
// each by doing what it asks (select, read the panel, move, look around the map, end the turn,
// open the camp and build), until the last one and nothing after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../screens/ScreenStage.h"
#include "ScriptedPlayer.h"
#include "ai/ComputerPlayer.h"
#include "crt.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/TutorialHints.h"
#include "game/Unit.h"
#include "screens/UIContainerWindow.h"
#include "screens/UIScreen.h"
#include "standin.h"

namespace {

const std::vector<std::wstring> kHintsInOrder = {
    // The tutorial begins.
    L"CHE_BEGIN", L"CHE_SMARTPHONE", L"CHE_TRY_SELECT_UNIT",
    // A unit selected: the information panel, control by control.
    L"CHE_UNIT_SELECTED", L"CHE_INFO_PROPOSE", L"CHE_INFO_UNITCLASS", L"CHE_INFO_WEAPON", L"CHE_INFO_WEAPON_TYPE",
    L"CHE_INFO_RANK", L"CHE_NUM_INFO_TROOPERS", L"CHE_NUM_INFO_FUEL_LEFT", L"CHE_UNIT_TRY_MOVE",
    // It moved; the first turn's last word.
    L"CHE_END_TURN", L"CHE_SLIDE_MAP",
    // The camp opened in the second turn.
    L"CHE_CONTAINER_ENTER", L"CHE_CONTAINER_ENERGY", L"CHE_CONTAINER_MATERIALS", L"CHE_BUTTON_PANEL",
    L"CHE_CONTAINER_BUILD_ENERGY", L"CHE_CONTAINER_BUILD_MATERIALS"};

bool seen(const std::vector<std::wstring>& hints, const wchar_t* key) {
  return std::find(hints.begin(), hints.end(), key) != hints.end();
}

}  // namespace

TEST(TutorialPlay, ANewPlayerFollowsEveryHintOfTheBasicsToTheLast) {
  for (int i = 0; i < helpEventCount; ++i) helpEvents[i].shown = 0;  // a fresh run of the program
  ScreenStage stage;
  ASSERT_FALSE(std::filesystem::exists(stage.dir.file("config.xml")));
  crt::srand(20);
  installComputerPlayer(game);
  ScriptedPlayer player(stage);
  player.timeLimit = 20 * 60 * 1000;

  std::vector<std::wstring> dialogs;   // the title keys of the dialogs met, in order
  bool built = false, closed = false;  // in the camp
  int unitsAtStart = 0;
  const CellPos camp(3, 6), outpost(16, 6);
  Unit* squad = nullptr;  // the rifle squad the player sends out
  int dragged = 0;
  int turnEnded = 0;

  player.onDialog = [&](UIWnd* w) {
    const std::wstring name = w->textKey.empty() ? w->className : w->textKey;
    if (dialogs.empty() || dialogs.back() != name) dialogs.push_back(name);
    if (w->textKey == L"OptionsTitle") {
      player.tapChild(w, 6);
      return true;
    }
    if (w->textKey == L"TutorialsTitle") {
      player.tapChild(w, 1);  // The basics
      return true;
    }
    if (w->hasClass(L"UIContainerWindow")) {
      auto* inside = static_cast<UIContainerWindow*>(w);
      // Read every hint of the window first; then build what the hints spoke of, and close.
      if (!seen(player.hints, L"CHE_CONTAINER_BUILD_MATERIALS")) return true;
      if (!built) {
        if (!inside->buildMode) unitsAtStart = game.mission->units.count();
        built = inside->buildMode == 1;
        player.tapChild(w, ContainerBuild);  // the buildable types, then the first of them built
        return true;
      }
      closed = true;
      player.tapChild(w, ContainerClose);
      return true;
    }
    return false;
  };

  player.onMap = [&] {
    Mission& m = *game.mission;
    const Player& blue = *m.current();
    if (!squad) squad = m.map->unitAt(CellPos(5, 6));
    ASSERT_NE(squad, nullptr);
    // After the camp, a turn more: no hint follows the last.
    if (closed) {
      if (m.turn == 2 && !turnEnded++) return player.chooseMenu(CmdEndTurn);
      if (m.turn >= 3 && ++turnEnded > 20) player.stop();
      return;
    }
    // The second turn: the camp, as its message asks.
    if (m.turn >= 2) {
      if (game.selected) return player.tapCell(game.selected->cell);
      if (player.scrollTowards(camp)) return;
      return player.tapCell(camp);
    }
    // The first: select the squad as asked and read about it.
    if (!seen(player.hints, L"CHE_UNIT_TRY_MOVE")) {
      if (game.selected == squad) return;  // reading the panel's hints
      if (player.scrollTowards(squad->cell)) return;
      return player.tapCell(squad->cell);
    }
    // "Drag it with the pen": with nothing selected, from the middle of the map and back.
    if (seen(player.hints, L"CHE_SLIDE_MAP") && dragged < 2 && !game.selected) {
      const int y = player.mapBottom() / 2;
      if (dragged++ == 0)
        player.drag(180, y, 120, y);
      else
        player.drag(120, y, 180, y);
      return;
    }
    // Move as asked, the squad first, then the others towards the outpost too.
    if (Unit* u = game.selected) {
      CellPos to;
      if (!u->hasFlag(StateMoved) && nearestStop(m, *u, wayField(*m.map, *u->type, {outpost}), to)) {
        if (player.scrollTowards(to)) return;
        return player.tapCell(to);
      }
      if (player.scrollTowards(u->cell)) return;
      return player.tapCell(u->cell);  // done with it
    }
    for (const int id : {10, 11, 12}) {
      Unit* u = m.unitById(id);
      if (!u || u->hasFlag(StateMoved | StateDone)) continue;
      if (player.scrollTowards(u->cell)) return;
      return player.tapCell(u->cell);
    }
    // "When all are done, end the turn from the menu."
    (void)blue;
    player.chooseMenu(CmdEndTurn);
  };

  player.start();
  game.init();
  if (!player.stopped()) stage.s.run();

  EXPECT_EQ(dialogs, (std::vector<std::wstring>{L"OptionsTitle", L"TutorialsTitle", L"UIContainerWindow"}));
  ASSERT_GE(player.boxes.size(), 1u);
  EXPECT_EQ(player.boxes[0], texts.get(L"FirstStart"));
  EXPECT_EQ(player.hints, kHintsInOrder);
  for (size_t i = 0; i < player.hintBoxes.size(); ++i)
    EXPECT_GT(player.hintBoxes[i], 220 * 40) << "the box of " << standin::toUtf8(player.hints[i]);
  for (int i = 0; i + 1 < helpEventCount; ++i) EXPECT_TRUE(helpEvents[i].shown) << standin::toUtf8(helpEvents[i].key);
  ASSERT_NE(game.mission, nullptr);
  EXPECT_EQ(game.mission->map->title, L"Basic Training");
  EXPECT_TRUE(built);
  EXPECT_EQ(game.mission->units.count(), unitsAtStart + 1);
  // The first start is over: the next one asks nothing.
  EXPECT_NE(stage.dir.read("config.xml").find("WasStarted"), std::string::npos);
}
