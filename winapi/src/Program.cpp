// The first call of every program's main (standin::enterProgram), and the signals of the programs
// the stand-in starts.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "State.h"

namespace standin {

namespace {

// An allocation the system refuses (a limit of the process's memory, say) ends the program at once
// with one line, where the exception would end it by abort() with a core.
[[noreturn]] void outOfMemory() { detail::endAtOnce("out of memory", kOutOfMemoryExit); }

}  // namespace

void enterProgram(int argc, char** argv) {
  std::set_new_handler(outOfMemory);
  // No write of the game's may end it: past the process's file size limit a write fails as on a
  // full disk, and one to a pipe whose reader has gone (stderr piped into `head`) fails with EPIPE.
  // The game reports or drops the failure, where the signals' defaults would end it without a word.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  if (detail::runBoxProcess(argc, argv)) return;  // never returns: the box's process ends there
  detail::allowBoxProcesses();
}

}  // namespace standin

namespace standin::detail {

void endAtOnce(const char* why, int code) {
  for (const char* part : {static_cast<const char*>(program_invocation_short_name), ": ", why, "\n"})
    if (write(STDERR_FILENO, part, std::strlen(part)) < 0) break;  // nobody reads stderr: the code says it
  removeInstanceNames();
  _exit(code);
}

void initSpawnAttributes(posix_spawnattr_t* attributes, short flags) {
  posix_spawnattr_init(attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(attributes, &signals);
  // An ignored signal stays ignored across exec: what this program ignores for its own sake goes
  // back to the default, and so do the termination signals it catches.
  for (int signal : {SIGPIPE, SIGXFSZ, SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal);
  posix_spawnattr_setsigdefault(attributes, &signals);
  posix_spawnattr_setflags(attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

}  // namespace standin::detail
