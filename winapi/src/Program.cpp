// The first call of every program's main (standin::enterProgram), the end at once, and the signals
// of the programs the stand-in starts.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "State.h"

namespace standin {

namespace {

// An allocation the system refuses (a limit of the process's memory, say) ends the program at once
// with one line, where the exception would end it by abort() with a core.
[[noreturn]] void outOfMemory() { detail::endAtOnce("out of memory", kOutOfMemoryExit); }

// Before main: the programs' global objects (the game's tables) allocate before enterProgram runs,
// and an exception thrown there would end the program by terminate() too.
__attribute__((constructor(101))) void refuseMemoryAtOnce() { std::set_new_handler(outOfMemory); }

// The signals the stand-in acts on (Termination.cpp, Wgl.cpp), and those it ignores.
constexpr int kActedOn[] = {SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGBUS, SIGABRT};
constexpr int kIgnored[] = {SIGPIPE, SIGXFSZ};

// The signal state the program was started with, which the programs it starts get back: its mask,
// and which of the signals the stand-in ignores or catches were at their default (an ignored one
// stays ignored across exec, a caught one goes back to the default by itself).
struct Inherited {
  bool noted = false;
  sigset_t mask;
  sigset_t atDefault;
};
Inherited inherited;

void noteInheritedSignals() {
  if (inherited.noted) return;
  inherited.noted = true;
  pthread_sigmask(SIG_SETMASK, nullptr, &inherited.mask);
  sigemptyset(&inherited.atDefault);
  auto note = [](int signal) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL)
      sigaddset(&inherited.atDefault, signal);
  };
  for (int signal : kActedOn) note(signal);
  for (int signal : kIgnored) note(signal);
}

void (*noticeHook)(const char*) = nullptr;

}  // namespace

void setNoticeHook(void (*hook)(const char* line)) { noticeHook = hook; }

void enterProgram(int argc, char** argv) {
  noteInheritedSignals();
  // No write of the game's may end it: past the process's file size limit a write fails as on a
  // full disk, and one to a pipe whose reader has gone (stderr piped into `head`) fails with EPIPE.
  // The game reports or drops the failure, where the signals' defaults would end it without a word.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // A parent that blocks signals (every one, say) would leave the termination requests and the
  // OpenGL driver's guard without effect; the threads started later inherit this mask.
  sigset_t actedOn;
  sigemptyset(&actedOn);
  for (int signal : kActedOn) sigaddset(&actedOn, signal);
  pthread_sigmask(SIG_UNBLOCK, &actedOn, nullptr);
  if (detail::runBoxProcess(argc, argv)) return;  // never returns: the box's process ends there
  detail::allowBoxProcesses();
}

}  // namespace standin

namespace standin::detail {

void say(const char* format, ...) {
  char text[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  char line[600];
  std::snprintf(line, sizeof line, "%s: %s\n", program_invocation_short_name, text);
  std::fputs(line, stderr);
  if (noticeHook) noticeHook(line);
}

// Only calls that are safe in a signal handler: the end may come in one, or in another thread
// than the one that holds the allocator's lock.
void endAtOnce(const char* why, int code) {
  for (const char* part : {static_cast<const char*>(program_invocation_short_name), ": ", why, "\n"})
    if (write(STDERR_FILENO, part, std::strlen(part)) < 0) break;  // nobody reads stderr: the code says it
  removeInstanceNames();
  _exit(code);
}

void initSpawnAttributes(posix_spawnattr_t* attributes, short flags) {
  noteInheritedSignals();
  posix_spawnattr_init(attributes);
  posix_spawnattr_setsigmask(attributes, &inherited.mask);
  posix_spawnattr_setsigdefault(attributes, &inherited.atDefault);
  posix_spawnattr_setflags(attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

}  // namespace standin::detail
