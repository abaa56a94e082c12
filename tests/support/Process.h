// Processes for tests that run real programs: start one, wait for its exit code, set the
// environment it inherits, and stand-in programs that record how they were started.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// How long a test waits for a program to end or to show what it did: no result depends on how
// fast the machine is or how busy, so this only keeps a test that hangs from hanging for ever.
constexpr std::chrono::seconds kHangGuard{600};

// Attributes that start a program as a shell starts a command in the foreground: the signals this
// test program ignores, and those its own parent may have it ignore (a background job's SIGINT),
// at their defaults; nothing blocked, unless `blockEverything` (a parent that blocks every signal).
// To be destroyed with posix_spawnattr_destroy.
void foregroundAttributes(posix_spawnattr_t* attributes, bool blockEverything = false);

// Starts `exe` directly (no shell, as in the foreground) with the given arguments and this
// process's environment; -1 when it cannot be started.
pid_t startProcess(const std::string& exe, const std::vector<std::string>& args = {});
// The same, with its standard output and error written to the file `output`.
pid_t startProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& output);

// The exit code, or -1 when the process was killed by a signal or has not ended within `limit`
// (it is then killed with SIGKILL); `signal`, when given, gets the signal that ended it (0 for an exit).
int finishProcess(pid_t pid, std::chrono::seconds limit = kHangGuard, int* signal = nullptr);

// Whether the process runs (one that ended and was not yet waited for does not).
bool processRunning(pid_t pid);
// Waits until `pid` has a child process whose first argument holds `name`; the first found, or -1
// when it ended first or `limit` passed.
pid_t waitForChild(pid_t pid, const std::string& name, std::chrono::seconds limit = kHangGuard);
// The tasks (processes and threads) whose real user is `uid`, as the system counts them against
// that user's limit (ulimit -u).
unsigned long tasksOfUser(uid_t uid);
// Whether a process of the group lives (ended ones not yet collected do not count).
bool groupAlive(pid_t group);
// Waits until no process of the group lives (its end, as a kill's, takes a moment); false when
// `limit` passed first.
bool groupEnds(pid_t group, std::chrono::seconds limit = kHangGuard);

// Sets (or, with no value, removes) an environment variable until the object ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Writes an executable script at `path` that, when run, writes its argument count to
// "<path>.started"; while "<path>.hold" exists it then waits (up to 20 s) for "<path>.release".
// It creates "<path>.ended" as it ends.
void writeFakeProgram(const std::string& path);

// Waits up to `limit` for a file to appear.
bool waitForFile(const std::string& path, std::chrono::seconds limit = kHangGuard);
