// The first call of every program's main (standin::enterProgram), the end at once, and what the
// programs the stand-in starts get: their signals, their helpers' lookup and environment, and
// their reaping.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "State.h"

extern char** environ;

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
  // One write, so that the line stays whole beside what a box's process says on the same stderr.
  iovec parts[4];
  int n = 0;
  for (const char* part : {static_cast<const char*>(program_invocation_short_name), ": ", why, "\n"})
    parts[n++] = iovec{const_cast<char*>(part), std::strlen(part)};
  if (writev(STDERR_FILENO, parts, n) < 0) {
    // nobody reads stderr: the code says it
  }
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

namespace {

// The absolute folders of PATH, joined again; the system's default folders when PATH is unset.
std::string absoluteFoldersOf(const char* path) {
  std::string list;
  if (path) {
    list = path;
  } else {
    list.resize(confstr(_CS_PATH, nullptr, 0));
    confstr(_CS_PATH, list.data(), list.size());
    list.resize(std::strlen(list.c_str()));
  }
  std::string kept;
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start && list[start] == '/') kept += (kept.empty() ? "" : ":") + list.substr(start, end - start);
    start = end + 1;
  }
  return kept;
}

}  // namespace

std::string findHelper(const std::string& name) {
  const std::string folders = absoluteFoldersOf(std::getenv("PATH"));
  for (size_t start = 0; start < folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

void makeChildEnvironment(ChildEnvironment& out, const std::string& set) {
  out.strings.clear();
  const std::string setName = set.substr(0, set.find('=') + 1);
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!setName.empty() && entry.rfind(setName, 0) == 0) continue;
    if (entry.rfind("PATH=", 0) == 0) {
      const std::string folders = absoluteFoldersOf(*e + 5);
      if (!folders.empty()) out.strings.push_back("PATH=" + folders);
      continue;
    }
    out.strings.push_back(entry);
  }
  if (!set.empty()) out.strings.push_back(set);
  out.envp.clear();
  for (std::string& s : out.strings) out.envp.push_back(s.data());
  out.envp.push_back(nullptr);
}

namespace {

// Children whose reaper thread could not be started.
std::mutex unreapedLock;
std::vector<pid_t>& unreaped() {
  static auto* children = new std::vector<pid_t>;  // outlives every exit handler
  return *children;
}

void* reap(void* child) {
  const pid_t pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(child));
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

}  // namespace

void reapEndedChildren() {
  std::lock_guard<std::mutex> hold(unreapedLock);
  std::vector<pid_t>& children = unreaped();
  for (auto c = children.begin(); c != children.end();) {
    const pid_t got = waitpid(*c, nullptr, WNOHANG);
    if (got == 0 || (got < 0 && errno == EINTR)) ++c;
    else c = children.erase(c);  // reaped, or not ours to wait for any more
  }
}

void reapWhenEnded(pid_t child) {
  reapEndedChildren();
  // The thread takes no signal (the process's go to its other threads) and needs little stack.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  sigset_t all, kept;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &kept);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, reap, reinterpret_cast<void*>(static_cast<intptr_t>(child))) == 0;
  pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  pthread_attr_destroy(&attributes);
  if (started) return;
  std::lock_guard<std::mutex> hold(unreapedLock);
  unreaped().push_back(child);
}

}  // namespace standin::detail
