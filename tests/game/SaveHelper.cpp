// A program the save tests start and kill: it saves in a loop, the new state and the old in turn,
// until it is killed.
//   game DATA WORK:   Frontier (from the data folder DATA) into WORK/slot.sav
//   config WORK:      the settings into WORK/config.xml
// WORK/ready appears once the first save is about to start. Exit code 2: a save failed.
#include <unistd.h>

#include <fstream>
#include <memory>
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
  if (mode == "game" && argc == 4) {
    standin::setModulePath(standin::fromUtf8(std::string(argv[2]) + "/helper"));
    TestSys s;
    CountingRenderer pictures;
    s.attachRenderer(&pictures);
    if (!loadCheckFile()) return 12;
    std::unique_ptr<Mission> m(Mission::loadFile(standin::fromUtf8(std::string(argv[2]) + "/maps/frontier.bim").c_str(), nullptr));
    if (!m) return 13;
    const std::wstring slot = standin::fromUtf8(work + "/slot.sav");
    std::ofstream(work + "/ready").close();
    GameTrailer trailer;
    for (int which = 1;; which ^= 1) {
      setGameState(*m, trailer, which);
      if (!m->saveFile(slot.c_str(), &trailer)) return 2;
    }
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
