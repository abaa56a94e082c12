// A program the save tests start and kill: it saves in a loop, the new state and the old in turn,
// until it is killed.
//   game WORK:    Frontier (WORK is a program folder with the game's data) into WORK/savegames/slot.sav,
//                 then by the automatic save (auto1.sav, the one before it kept as auto0.sav)
//   config WORK:  the settings into WORK/config.xml
//   once WORK:    as a fresh start, with logging: Frontier into slot.sav, two automatic saves, the
//                 settings and a high score; then it ends (exit code 0)
// WORK/ready appears once the first save is about to start. With `pause` before WORK (game and
// config), the helper saves the new state once, makes WORK/saved and waits to be killed, so that a
// kill after a finished save happens however slow the machine is. Exit code 2: a save failed.
#include <unistd.h>

#include <fstream>
#include <string>

#include "SaveStates.h"
#include "engine/CheckFile.h"
#include "game/Map.h"
#include "standin.h"
#include "support/TestSys.h"

int main(int argc, char** argv) {
  standin::enterProgram(argc, argv);
  if (argc < 3) return 10;
  standin::selectBackend(standin::Backend::Headless);
  standin::captureDebugOutput(true);
  const std::string mode = argv[1];
  const std::string work = argv[argc - 1];
  const bool pauseAfterSave = argc == 4 && std::string(argv[2]) == "pause";
  // After the first pass in `pause` mode: the new state is saved whole; nothing more happens.
  auto finishedPass = [&](int which) {
    if (!pauseAfterSave || which != 1) return;
    std::ofstream(work + "/saved").close();
    for (;;) pause();
  };
  if (chdir(work.c_str()) != 0) return 11;  // the log goes there
  if (mode == "game" && (argc == 3 || pauseAfterSave)) {
    standin::setModulePath(standin::fromUtf8(work + "/helper"));
    TestSys s;
    CountingRenderer pictures;
    s.attachRenderer(&pictures);
    if (!loadCheckFile()) return 12;
    if (!game.loadMap(L"maps\\frontier.bim")) return 13;
    std::ofstream(work + "/ready").close();
    for (int which = 1;; which ^= 1) {
      if (!saveGameState(game, which) || !game.autoSave()) return 2;
      finishedPass(which);
    }
  }
  if (mode == "config" && (argc == 3 || pauseAfterSave)) {
    standin::setModulePath(standin::fromUtf8(work + "/helper"));
    TestSys s;
    GenericUI ui;
    std::ofstream(work + "/ready").close();
    for (int which = 1;; which ^= 1) {
      setConfigState(ui, which);
      if (!ui.saveConfig()) return 2;
      finishedPass(which);
    }
  }
  if (mode == "once" && argc == 3) {
    standin::setModulePath(standin::fromUtf8(work + "/helper"));
    TestSys s;
    CountingRenderer pictures;
    s.attachRenderer(&pictures);
    GenericUI ui;
    s.setUI(&ui);
    ui.setIntVar(L"Logging", 1);
    if (!loadCheckFile()) return 12;
    if (!game.loadMap(L"maps\\frontier.bim")) return 13;
    if (!saveGameState(game, 1) || !game.autoSave() || !game.autoSave()) return 2;
    setConfigState(ui, 1);
    if (!ui.saveConfig()) return 2;
    game.mission->map->scoreB = 1;  // a map of the high scores
    game.proposeHiScore();
    s.setUI(nullptr);
    return 0;
  }
  return 10;
}
