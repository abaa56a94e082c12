/*
 * Starts programs with posix_spawn and a shell's foreground signal settings, waits for them under
 * a deadline, and reads /proc to find a process's children, count a user's tasks and tell whether
 * a process group still lives. Each waiting loop polls every 10 ms until its condition holds or
 * the deadline passes. ScopedEnv saves a variable's old value and restores it when it ends.
 * writeFakeProgram writes a script that leaves marker files, and waitForFile polls for them.
 */
#include "support/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

// Only the six listed signals are reset to SIG_DFL in the child. The final flags are what make the
// kernel apply both the default set and the mask; without them the two settings are ignored.
void foregroundAttributes(posix_spawnattr_t* attributes, bool blockEverything) {
  posix_spawnattr_init(attributes);
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGPIPE, SIGXFSZ, SIGTERM, SIGINT, SIGQUIT, SIGHUP}) sigaddset(&signals, s);
  posix_spawnattr_setsigdefault(attributes, &signals);
  sigset_t mask;
  if (blockEverything) sigfillset(&mask);
  else sigemptyset(&mask);
  posix_spawnattr_setsigmask(attributes, &mask);
  posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

namespace {
// argv[0] is `exe` itself. `strings` owns the buffers that argv points into, so it must outlive
// the spawn. posix_spawn returns an error number instead of setting errno, and any failure becomes
// -1.
pid_t spawn(const std::string& exe, const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions) {
  std::vector<std::string> strings{exe};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  foregroundAttributes(&attributes);
  pid_t pid = -1;
  const int result = posix_spawn(&pid, exe.c_str(), actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return result == 0 ? pid : -1;
}
}  // namespace

pid_t startProcess(const std::string& exe, const std::vector<std::string>& args) { return spawn(exe, args, nullptr); }

pid_t startProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file is opened as descriptor 1 in the child, and 2 is then duplicated from it, so both
  // streams share one file and offset. The dup2 must come after the open.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const pid_t pid = spawn(exe, args, &actions);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Once the deadline passes, the child gets SIGKILL and a blocking waitpid, so it is reaped.
// Killed, WIFSIGNALED holds: `signal` gets 9 and the result is -1.
int finishProcess(pid_t pid, std::chrono::seconds limit, int* signal) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (signal) *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The old value is copied into a string at once, because a later setenv may invalidate the pointer
// getenv returned.
ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  if (const char* old = std::getenv(name)) previous_ = old;
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (previous_) setenv(name_.c_str(), previous_->c_str(), 1);
  else unsetenv(name_.c_str());
}

// `$#` is the argument count. Writing to .writing and renaming lets .started appear only once it
// is complete. The loop ends when .hold is gone, .release exists, or 400 turns of 0.05 s, about 20
// s, have passed.
void writeFakeProgram(const std::string& path) {
  std::ofstream(path) << "#!/bin/sh\n"
                         "echo \"$#\" > \"$0.writing\"\n"
                         "mv \"$0.writing\" \"$0.started\"\n"  // appears whole
                         "i=0\n"
                         // Held while the hold file is there: a test that ends removes its folder,
                         // and with it the hold, so no fake outlives its test.
                         "while [ -e \"$0.hold\" ] && [ ! -e \"$0.release\" ] && [ $i -lt 400 ]; do\n"
                         "  sleep 0.05; i=$((i+1))\n"
                         "done\n"
                         "touch \"$0.ended\"\n";
  // The execute bit lets posix_spawn run the script directly through its #! line.
  chmod(path.c_str(), 0755);
}

bool waitForFile(const std::string& path, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  struct stat st;
  while (stat(path.c_str(), &st) != 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

namespace {

// The parent, the process group and the state of a process, from /proc/<pid>/stat.
struct ProcessStat {
  pid_t parent = -1;
  pid_t group = -1;
  char state = 0;
};

bool readStat(pid_t pid, ProcessStat* out) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  // The name in parentheses may hold spaces: the fields follow its last parenthesis.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 1));
  return static_cast<bool>(fields >> out->state >> out->parent >> out->group);
}

template <typename Visit>
void eachProcess(Visit visit) {
  DIR* dir = opendir("/proc");
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    char* end = nullptr;
    // Non-numeric entries such as "self" leave `end` on a letter and are skipped. A process that
    // ended between readdir and readStat fails the read and is skipped too.
    const long pid = std::strtol(e->d_name, &end, 10);
    ProcessStat st;
    if (*end == 0 && pid > 0 && readStat(static_cast<pid_t>(pid), &st)) visit(static_cast<pid_t>(pid), st);
  }
  closedir(dir);
}

std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> children;
  eachProcess([&](pid_t p, const ProcessStat& st) {
    if (st.parent == pid) children.push_back(p);
  });
  return children;
}

}  // namespace

unsigned long tasksOfUser(uid_t uid) {
  unsigned long tasks = 0;
  eachProcess([&](pid_t pid, const ProcessStat&) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    unsigned long realUid = 0, threads = 0;
    bool ours = false;
    for (std::string line; std::getline(in, line);) {
      // The first number on the Uid: line is the real uid, and Threads: counts the main thread as
      // well, so a single-threaded process adds 1.
      if (line.rfind("Uid:", 0) == 0 && std::sscanf(line.c_str() + 4, "%lu", &realUid) == 1) ours = realUid == uid;
      if (line.rfind("Threads:", 0) == 0) std::sscanf(line.c_str() + 8, "%lu", &threads);
    }
    if (ours) tasks += threads;
  });
  return tasks;
}

bool processRunning(pid_t pid) {
  ProcessStat st;
  // States Z (zombie) and X (dead) count as not running.
  return readStat(pid, &st) && st.state != 'Z' && st.state != 'X';
}

pid_t waitForChild(pid_t pid, const std::string& name, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    for (pid_t child : childrenOf(pid)) {
      std::ifstream in("/proc/" + std::to_string(child) + "/cmdline");
      std::string first;
      // cmdline holds NUL-separated arguments, so the first getline field is argv[0], matched as a
      // substring. Children are checked before the parent's liveness, so a child found as the
      // parent ends is still returned.
      if (std::getline(in, first, '\0') && first.find(name) != std::string::npos) return child;
    }
    if (!processRunning(pid)) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

bool groupAlive(pid_t group) {
  bool alive = false;
  eachProcess([&](pid_t, const ProcessStat& st) {
    if (st.group == group && st.state != 'Z' && st.state != 'X') alive = true;
  });
  return alive;
}

bool groupEnds(pid_t group, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (groupAlive(group)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
