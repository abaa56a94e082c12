// The first call of every program's main (standin::enterProgram).
#include <signal.h>

#include "State.h"

namespace standin {

void enterProgram(int argc, char** argv) {
  // Past the process's file size limit a write fails as on a full disk: the game reports it and
  // keeps the old file, where the signal's default would end it without a word.
  signal(SIGXFSZ, SIG_IGN);
  if (detail::runBoxProcess(argc, argv)) return;  // never returns: the box's process ends there
  detail::allowBoxProcesses();
}

}  // namespace standin
