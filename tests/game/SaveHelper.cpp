// A program the save tests start and kill: it saves in a loop, the new state and the old in turn,
// until it is killed.
//   game WORK:    Frontier (WORK is a program folder with the game's data) into WORK/savegames/slot.sav,
//                 then by the automatic save (auto1.sav, the one before it kept as auto0.sav)
//   config WORK:  the settings into WORK/config.xml
// WORK/ready appears once the first save is about to start. Exit code 2: a save failed.
#include <unistd.h>

#include <fstream>
#include <string>

#include "SaveStates.h"
#include "engine/CheckFile.h"
#include "standin.h"
#include "support/TestSys.h"

int main(int argc, char** argv) {
  if (argc < 3) return 10;
  standin::selectBackend(standin::Backend::Headless);
  standin::captureDebugOutput(true);
  const std::string mode = argv[1];
  const std::string work = argv[argc - 1];
  if (chdir(work.c_str()) != 0) return 11;  // the log goes there
  if (mode == "game" && argc == 3) {
    standin::setModulePath(standin::fromUtf8(work + "/helper"));
    TestSys s;
    CountingRenderer pictures;
    s.attachRenderer(&pictures);
    if (!loadCheckFile()) return 12;
    if (!game.loadMap(L"maps\\frontier.bim")) return 13;
    std::ofstream(work + "/ready").close();
    for (int which = 1;; which ^= 1)
      if (!saveGameState(game, which) || !game.autoSave()) return 2;
  }
  if (mode == "config" && argc == 3) {
    standin::setModulePath(standin::fromUtf8(work + "/helper"));
    TestSys s;
    GenericUI ui;
    std::ofstream(work + "/ready").close();
    for (int which = 1;; which ^= 1) {
      setConfigState(ui, which);
      if (!ui.saveConfig()) return 2;
    }
  }
  return 10;
}
