/*
 * Runs a game build for a test. The constructor puts the executable and links to the shipped data
 * into the run's own TempDir. start() builds the child's environment, redirects its output, lowers
 * resource limits around posix_spawn and, as root with a task limit, spawns it under nobody's ids;
 * finish() reaps it. The destructor kills a run still going. Free functions give the environments
 * runs use and check window sizes and silent-display starts.
 */
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "standin.h"
#include "support/Process.h"
#include "support/XServer.h"

namespace fs = std::filesystem;

extern char** environ;

std::filesystem::path shippedData() { return TVN_DATA_DIR; }

// Entries become symlinks to the shipped files. create_symlink throws if a name already exists in
// the folder.
void linkProgramData(const TempDir& dir, const std::set<std::string>& except) {
  for (const auto& entry : fs::directory_iterator(shippedData())) {
    const std::string name = entry.path().filename().string();
    if (!except.count(name)) fs::create_symlink(entry.path(), fs::path(dir.path()) / name);
  }
}

void ownInstanceScope() {
  static int counter = 0;
  // The pid separates test processes, and the counter separates calls within one. For example, pid
  // 4242 on its second call gets "program-test-4242-2".
  const std::string scope = "program-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  setenv("TVN_INSTANCE_SCOPE", scope.c_str(), 1);
}

ProgramRun::ProgramRun(const std::string& program) {
  const fs::path built = fs::path(TVN_GAME_DIR) / program;
  executable = (fs::path(folder.path()) / program).string();
  std::error_code ec;
  // A hard link avoids copying the build; when linking fails, for example across filesystems, it
  // is copied, and copy_file throws if that fails too.
  fs::create_hard_link(built, executable, ec);
  if (ec) fs::copy_file(built, executable);
  linkProgramData(folder);
}

ProgramRun::~ProgramRun() {
  if (pid_ > 0) {
    // The blocking waitpid after SIGKILL reaps the child, so no zombie stays behind.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool ProgramRun::start(const std::string& script, const Environment& environment) {
  folder.write("script.txt", script);
  // A map removes duplicate names and sorts them. The entries set after the inherited copy
  // override it in order: first the script and first-frame paths, then the caller's `environment`,
  // where a missing value erases the name.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  env["TVN_INPUT_SCRIPT"] = folder.file("script.txt");
  env["TVN_FIRST_FRAME_MARK"] = folder.file("first-frame");
  for (const auto& [name, value] : environment) {
    if (value) env[name] = *value;
    else env.erase(name);
  }
  std::vector<std::string> strings;
  for (const auto& [name, value] : env) strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string exe = executable;
  char* argv[] = {exe.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // glibc's addchdir_np makes the child change directory before its exec, leaving this process's
  // directory untouched.
  posix_spawn_file_actions_addchdir_np(&actions, startFolder.empty() ? folder.path().c_str() : startFolder.c_str());
  const std::string out = folder.file("output.txt");
  int closed[2] = {-1, -1};
  // The read end is closed at once, so the child's writes meet a pipe with no reader.
  // foregroundAttributes resets SIGPIPE to its default, so such a write ends the child. The write
  // end is close-on-exec, and only the dup2'd descriptor 1 survives the exec. If pipe2 fails,
  // output goes to the file.
  if (closedOutput && pipe2(closed, O_CLOEXEC) == 0) {
    close(closed[0]);
    posix_spawn_file_actions_adddup2(&actions, closed[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // As root, the spawned process takes nobody's ids: this one's real ids are theirs while it is
  // made, and the spawn sets its effective ids to them (its exec then all of them). They change
  // before the limits are lowered, which the change of ids is measured against.
  const bool asNobody = processLimit && geteuid() == 0;
  const passwd* nobody = asNobody ? getpwnam("nobody") : nullptr;
  const uid_t runner = !asNobody ? getuid() : nobody ? nobody->pw_uid : 65534;
  const gid_t runnersGroup = nobody ? nobody->pw_gid : 65534;
  // Counted before this process's real ids become the runner's, which puts its tasks among his.
  unsigned long runnersTasks = processLimit ? tasksOfUser(runner) : 0;
  // Only the real ids change; the effective ids stay 0, so this process keeps root's powers and
  // can switch back. The task limit is counted against the real uid, and the chown lets nobody
  // write in its program folder.
  if (asNobody && (chown(folder.path().c_str(), runner, runnersGroup) != 0 || setresgid(runnersGroup, 0, -1) != 0 ||
                   setresuid(runner, 0, -1) != 0))
    ADD_FAILURE() << "cannot run as nobody: " << std::strerror(errno);
  // A spawned process takes this one's limits: lowered just while it is made.
  struct Lowered {
    // A value of 0 leaves that limit unchanged. `kept` holds the limit in force so it can be put
    // back.
    int resource;
    unsigned long value;
    rlimit kept{};
  } lowered[] = {{RLIMIT_FSIZE, fileSizeLimit},
                 {RLIMIT_AS, addressSpaceLimit},
                 {RLIMIT_STACK, stackLimit},
                 {RLIMIT_NOFILE, openFilesLimit},
                 {RLIMIT_NPROC, processLimit}};
  posix_spawnattr_t attributes;
  foregroundAttributes(&attributes, signalsBlocked);
  if (asNobody) {
    short flags = 0;
    posix_spawnattr_getflags(&attributes, &flags);
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags | POSIX_SPAWN_RESETIDS));
  }
  int result = 0;
  // A task limit counts the runner's tasks as they are now; where others of an ordinary user's
  // start one before the spawn (which the limit then refuses), they are counted again.
  for (int tries = 0;; ++tries) {
    for (Lowered& l : lowered) {
      getrlimit(l.resource, &l.kept);
      if (!l.value) continue;
      rlimit now = l.kept;
      // Only the soft limit is lowered and the hard one is kept, so restoring it later is allowed.
      // Example: the runner has 30 tasks and processLimit is 5, so RLIMIT_NPROC becomes 35.
      now.rlim_cur = l.resource == RLIMIT_NPROC ? runnersTasks + l.value : l.value;
      setrlimit(l.resource, &now);
    }
    result = posix_spawn(&pid, exe.c_str(), &actions, &attributes, argv, envp.data());
    for (const Lowered& l : lowered)
      if (l.value) setrlimit(l.resource, &l.kept);
    // Only an ordinary user's task-limit refusal (EAGAIN) is retried, up to 101 spawns, each with
    // a fresh count of the runner's tasks.
    if (result != EAGAIN || !processLimit || asNobody || tries == 100) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    runnersTasks = tasksOfUser(runner);
  }
  posix_spawnattr_destroy(&attributes);
  if (asNobody && (setresuid(0, 0, -1) != 0 || setresgid(0, 0, -1) != 0)) ADD_FAILURE() << "root's ids not back";
  // Closing the parent's write end leaves the child as the pipe's only writer.
  if (closed[1] >= 0) close(closed[1]);
  posix_spawn_file_actions_destroy(&actions);
  pid_ = result == 0 ? pid : -1;
  return pid_ > 0;
}

int ProgramRun::finish(std::chrono::seconds limit) {
  if (pid_ <= 0) return -1;
  const int code = finishProcess(pid_, limit, &endSignal_);
  // Clearing pid_ keeps the destructor from killing a reaped pid, and makes a second finish()
  // return -1.
  pid_ = -1;
  return code;
}

int ProgramRun::run(const std::string& script, const Environment& environment, std::chrono::seconds limit) {
  if (!start(script, environment)) return -1;
  return finish(limit);
}

bool ProgramRun::firstFrame(std::chrono::seconds limit) const { return waitForFile(folder.file("first-frame"), limit); }

Environment headlessRun() { return {{"TVN_BACKEND", "headless"}}; }

Environment offscreenRun() {
  return {{"TVN_BACKEND", "sdl"}, {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};
}

Environment displayRun(const std::string& display) {
  return {{"TVN_BACKEND", "sdl"},         {"DISPLAY", display},          {"WAYLAND_DISPLAY", std::nullopt},
          {"SDL_VIDEODRIVER", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}};
}

std::vector<Environment> noDisplayRuns() {
  // With sound, as on a machine with a sound card.
  const Environment none{{"TVN_BACKEND", "sdl"},
                         {"DISPLAY", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"SDL_VIDEODRIVER", std::nullopt},
                         {"SDL_AUDIODRIVER", "dummy"}};
  Environment unknown = none;
  unknown["SDL_VIDEODRIVER"] = "nosuch";
  return {none, unknown};
}

bool keepsWindowSizes(const XServer& x, const ProgramRun& game, const std::vector<std::pair<int, int>>& sizes) {
  const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  // The last check catches a game that ended just as the sizes matched.
  while (x.windowSizes() != sizes) {
    if (!processRunning(game.pid()) || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return processRunning(game.pid());
}

void expectSilentDisplayStarts(const std::string& program, int playedExit) {
  SilentDisplay silent;
  ASSERT_FALSE(silent.display().empty()) << "no display number free";
  const std::vector<int> endings = {0, SIGTERM, SIGINT, SIGHUP};  // 0: the bound's
  std::vector<std::unique_ptr<ProgramRun>> runs;
  // All four runs are started before any is signalled, so each is waiting on the silent display at
  // once.
  for (size_t i = 0; i < endings.size(); ++i) {
    runs.push_back(std::make_unique<ProgramRun>(program));
    ASSERT_TRUE(runs.back()->start("close\n", displayRun(silent.display())));
  }
  // The signals are sent only after the display has seen a connection from each run, so each
  // arrives while that run is waiting.
  ASSERT_TRUE(silent.connections(runs.size())) << "not all of them asked the display";
  for (size_t i = 0; i < endings.size(); ++i)
    if (endings[i]) kill(runs[i]->pid(), endings[i]);
  ProgramRun elsewhere(program);
  EXPECT_EQ(elsewhere.run("close\n", offscreenRun()), playedExit) << "it found a start that has no window\n"
                                                                             << elsewhere.output();
  for (size_t i = 0; i < endings.size(); ++i) {
    SCOPED_TRACE(endings[i] ? strsignal(endings[i]) : "no signal");
    const int code = runs[i]->finish();
    const std::string output = runs[i]->output();
    if (endings[i]) {
      EXPECT_EQ(runs[i]->endSignal(), endings[i]) << output;
      continue;
    }
    EXPECT_EQ(code, standin::kStartFailedExit) << output;
    const std::string line = program + ": no display: DISPLAY=" + silent.display() + " gives no answer within ";
    // The search for a second "program: " starts just past the found line's start, so any other
    // message from the program, before or after that line, fails the check.
    const size_t reason = output.find(line);
    ASSERT_NE(reason, std::string::npos) << output;
    EXPECT_EQ(output.find(program + ": ", reason + 1), std::string::npos) << "one line tells why:\n" << output;
  }
}
