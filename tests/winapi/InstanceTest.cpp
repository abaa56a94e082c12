// The rendezvous of second starts: a socket per top-level window, in a folder closed to other users.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "standin.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "windows.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

HWND makeWindow(const wchar_t* title) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"InstanceClass";
  RegisterClassW(&wc);
  return CreateWindowExW(0, L"InstanceClass", title, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         nullptr, nullptr, nullptr, nullptr);
}

// The socket files of the folder.
std::vector<std::string> sockets(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_socket()) found.push_back(e.path().string());
  return found;
}

mode_t modeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

int listenAt(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
  EXPECT_EQ(listen(fd, 4), 0);
  return fd;
}

// Both places of the folder under the test's control.
struct Places {
  TempDir runtime, temp;
  std::optional<ScopedEnv> xdg;
  ScopedEnv tmpdir{"TMPDIR", temp.path()};
  std::string fallback() const { return temp.file("tarvenn-" + std::to_string(geteuid())); }
};

}  // namespace

TEST(InstanceFolder, OnlyAFolderOfTheUserClosedToOthers) {
  struct Case {
    const char* what;
    std::function<std::optional<std::string>(Places&)> prepare;  // the value of XDG_RUNTIME_DIR
    bool runtimeUsed;
  };
  std::vector<Case> cases = {
      {"a private runtime folder", [](Places& p) { chmod(p.runtime.path().c_str(), 0700); return p.runtime.path(); },
       true},
      {"no runtime folder", [](Places&) { return std::nullopt; }, false},
      {"a relative runtime folder", [](Places&) { return std::string("run"); }, false},
      {"a runtime folder others may enter",
       [](Places& p) { chmod(p.runtime.path().c_str(), 0755); return p.runtime.path(); }, false},
      {"a missing runtime folder", [](Places& p) { return p.runtime.file("gone"); }, false},
      {"a runtime folder too long for a socket's address",
       [](Places& p) {
         const std::string longer = p.runtime.file(std::string(100, 'r'));
         fs::create_directory(longer);
         chmod(longer.c_str(), 0700);
         return longer;
       },
       false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Places p;
    p.xdg.emplace("XDG_RUNTIME_DIR", c.prepare(p));
    std::string expected = c.runtimeUsed ? p.runtime.file("tarvenn") : p.fallback();
    EXPECT_EQ(standin::instanceFolder(), expected);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(expected)));
    EXPECT_EQ(modeOf(expected), 0700u);
  }
}

// A temporary folder that cannot serve gives way to the system's own, where a window locks its
// name all the same: a second start finds the first. Before, a missing, unwritable or planted one
// turned the check off without a word, and two copies played on one program folder.
TEST(InstanceFolder, ATemporaryFolderThatCannotServeGivesWayToTheSystemsOwn) {
  struct Case {
    const char* what;
    std::function<std::string(Places&)> prepare;  // the value of TMPDIR
  };
  const std::string ours = "tarvenn-" + std::to_string(geteuid());
  const std::vector<Case> cases = {
      {"too long for a socket's address",
       [](Places& p) {
         fs::create_directory(p.temp.file(std::string(100, 't')));
         return p.temp.file(std::string(100, 't'));
       }},
      {"missing", [](Places& p) { return p.temp.file("gone"); }},
      {"a file", [](Places& p) { return p.temp.file("output.txt"); }},
      {"not writable, even by root", [](Places&) { return std::string("/proc/self"); }},
      {"with our folder open to others",
       [&](Places& p) {
         fs::create_directory(p.temp.file(ours));
         chmod(p.temp.file(ours).c_str(), 0777);
         return p.temp.path();
       }},
      {"with our folder a link to a private folder",
       [&](Places& p) {
         fs::create_directory(p.temp.file("elsewhere"));
         chmod(p.temp.file("elsewhere").c_str(), 0700);
         fs::create_directory_symlink(p.temp.file("elsewhere"), p.temp.file(ours));
         return p.temp.path();
       }},
      {"with a file at our folder's name", [&](Places& p) { p.temp.write(ours, ""); return p.temp.path(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Places p;
    p.temp.write("output.txt", "");
    p.xdg.emplace("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv tmpdir("TMPDIR", c.prepare(p));
    EXPECT_EQ(standin::instanceFolder(), "/tmp/" + ours);
    HWND w = makeWindow(L"given way");
    ASSERT_NE(w, nullptr);
    // Another process's window of the same name is refused.
    const pid_t child = fork();
    if (child == 0) _exit(makeWindow(L"given way") == nullptr && GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the name was not taken";
    DestroyWindow(w);
  }
}

// When the system's own folder cannot serve either (another user made one at its name first), the
// window plays as a first start and says in one line that later starts will not find it, and why.
TEST(InstanceFolder, WithoutAnyFolderTheWindowSaysTheCheckIsOff) {
  if (geteuid() != 0) GTEST_SKIP() << "planting at another user's name in /tmp needs root";
  const uid_t user = 2000000000u + static_cast<uid_t>(getpid() % 100000);  // nobody's
  const std::string planted = "/tmp/tarvenn-" + std::to_string(user);
  fs::create_directory(planted);
  chmod(planted.c_str(), 0700);
  TempDir dir;
  ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt), tmpdir("TMPDIR", std::nullopt);
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (err < 0 || dup2(err, 2) < 0 || setgid(user) != 0 || setuid(user) != 0) _exit(2);
    _exit(makeWindow(L"alone") != nullptr && standin::instanceFolder().empty() ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  fs::remove_all(planted);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the window did not play without a name";
  EXPECT_EQ(dir.read("stderr"), std::string(program_invocation_short_name) +
                                    ": no private folder for the single-instance check (" + planted +
                                    ": another user's): this copy plays, and later starts will not find it\n");
}

// Our own folder, private but closed to writing (left so by an earlier run, a copy, a read-only
// mount), holds no socket: it gives way to the next place as a missing one does, and the name is
// taken there.
TEST(InstanceFolder, OurFolderThatCannotBeWrittenGivesWayToTheNext) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder its own user cannot write, made for another user, needs root";
  const uid_t user = 2000000000u + static_cast<uid_t>(getpid() % 100000);  // nobody's
  const std::string name = "tarvenn-" + std::to_string(user), system = "/tmp/" + name;
  fs::remove_all(system);
  TempDir temp, dir;
  ASSERT_EQ(chown(temp.path().c_str(), user, user), 0);
  ASSERT_EQ(mkdir(temp.file(name).c_str(), 0500), 0);
  ASSERT_EQ(chown(temp.file(name).c_str(), user, user), 0);
  ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt), tmpdir("TMPDIR", temp.path());
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (err < 0 || dup2(err, 2) < 0 || setgid(user) != 0 || setuid(user) != 0) _exit(2);
    const bool named = makeWindow(L"read-only") != nullptr && standin::instanceFolder() == system;
    _exit(named && !sockets(system).empty() ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  fs::remove_all(system);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the name was not taken in " << system;
  EXPECT_EQ(dir.read("stderr"), "");
}

TEST(InstanceFolder, AnotherUsersFolderIsNeverUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "making a folder of another user needs root";
  Places p;
  p.xdg.emplace("XDG_RUNTIME_DIR", p.runtime.path());
  chmod(p.runtime.path().c_str(), 0700);
  ASSERT_EQ(chown(p.runtime.path().c_str(), 65534, 65534), 0);
  fs::create_directory(p.fallback());
  chmod(p.fallback().c_str(), 0700);
  ASSERT_EQ(chown(p.fallback().c_str(), 65534, 65534), 0);
  EXPECT_EQ(standin::instanceFolder(), "/tmp/tarvenn-0");
}

TEST(InstanceSocket, LiesInThePrivateFolderForTheWindowsLife) {
  Places p;
  p.xdg.emplace("XDG_RUNTIME_DIR", std::nullopt);
  HWND w = makeWindow(L"one");
  ASSERT_NE(w, nullptr);
  std::string folder = standin::instanceFolder();
  ASSERT_EQ(sockets(folder).size(), 1u);
  DestroyWindow(w);
  EXPECT_TRUE(sockets(folder).empty());

  // A name left by a process that was killed does not block the next start.
  HWND again = makeWindow(L"one");
  std::string path = sockets(folder).at(0);
  DestroyWindow(again);
  close(listenAt(path));
  ASSERT_TRUE(fs::is_socket(path));
  again = makeWindow(L"one");
  ASSERT_EQ(sockets(folder).size(), 1u);
  standin::reset();  // as between tests: every window goes, and its socket with it
  EXPECT_TRUE(sockets(folder).empty());
}

TEST(InstanceSocket, AListenerOfTheUserIsFoundActivatedAndNeverReplaced) {
  Places p;
  p.xdg.emplace("XDG_RUNTIME_DIR", std::nullopt);
  std::string folder = standin::instanceFolder();
  HWND w = makeWindow(L"two");
  std::string path = sockets(folder).at(0);
  DestroyWindow(w);

  // Another process of the user holds the name, taken after this one looked: the window is
  // refused as a second start's, and the name stays the other's.
  int other = listenAt(path);
  struct stat before;
  lstat(path.c_str(), &before);
  SetLastError(0);
  EXPECT_EQ(makeWindow(L"two"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  struct stat after;
  lstat(path.c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino) << "a live name was taken over";
  EXPECT_TRUE(fs::is_socket(path)) << "the other process's name was removed";

  HWND remote = FindWindowW(L"InstanceClass", L"two");
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(FindWindowW(L"InstanceClass", L"three"), nullptr);
  EXPECT_TRUE(SetForegroundWindow(remote));
  int client = accept(other, nullptr, nullptr);  // the probe's connection, which says nothing
  char command = 0;
  while (client >= 0 && read(client, &command, 1) == 0) {
    close(client);
    client = accept(other, nullptr, nullptr);
  }
  EXPECT_EQ(command, 'A');
  if (client >= 0) close(client);
  close(other);
}

// The check for a running copy and the taking of the name happen under the folder's lock: while
// another process holds it, a start neither takes the name nor plays; after a few seconds it gives
// up and plays without a name, as when there is no folder (it waited for ever before).
TEST(InstanceLock, AHeldLockKeepsAStartFromTheNameAndIsGivenUpAfterABoundedWait) {
  Places p;
  p.xdg.emplace("XDG_RUNTIME_DIR", std::nullopt);
  const std::string folder = standin::instanceFolder();
  const int lock = open((folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  const auto asked = std::chrono::steady_clock::now();
  HWND w = makeWindow(L"locked");
  const auto waited = std::chrono::steady_clock::now() - asked;
  ASSERT_NE(w, nullptr) << "it plays, as a first start";
  EXPECT_GE(waited, std::chrono::seconds(3)) << "it took the window before the lock's holder was done";
  EXPECT_TRUE(sockets(folder).empty()) << "it took the name without the lock";
  DestroyWindow(w);
  close(lock);
  w = makeWindow(L"locked");
  EXPECT_EQ(sockets(folder).size(), 1u) << "with the lock free, the name is taken";
  DestroyWindow(w);
}

namespace {

// A peer of the window's socket, connected without a word.
int silentPeer(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void pumpOnce() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

bool activated() {
  const auto& calls = standin::callLog();
  return std::find(calls.begin(), calls.end(), "activated by another process") != calls.end();
}

}  // namespace

// The message loop never waits on a peer: a connection that has not said its byte yet is kept
// (for a few seconds) and heard when it does, and of a flood only the newest are kept.
TEST(InstanceSocket, PeersAreReadWithoutWaitingAndKeptUntilTheySpeak) {
  Places p;
  p.xdg.emplace("XDG_RUNTIME_DIR", std::nullopt);
  HWND w = makeWindow(L"peers");
  ASSERT_NE(w, nullptr);
  const std::string path = sockets(standin::instanceFolder()).at(0);

  const int late = silentPeer(path);
  ASSERT_GE(late, 0);
  pumpOnce();
  EXPECT_FALSE(activated());
  ASSERT_EQ(write(late, "A", 1), 1) << "the game dropped a peer that had not spoken yet";
  pumpOnce();
  EXPECT_TRUE(activated()) << "a peer that spoke late was not heard";
  close(late);

  // A flood of silent peers, more than are kept: the oldest are let go.
  std::vector<int> flood;
  for (int round = 0; round < 8; ++round) {
    for (int i = 0; i < 8; ++i)
      if (int fd = silentPeer(path); fd >= 0) flood.push_back(fd);
    pumpOnce();
  }
  ASSERT_GT(flood.size(), 40u);
  char byte;
  EXPECT_EQ(read(flood.front(), &byte, 1), 0) << "the oldest of a flood is kept";
  EXPECT_EQ(read(flood.back(), &byte, 1), -1) << "the newest of a flood is dropped";
  for (int fd : flood) close(fd);
  DestroyWindow(w);
}

// ctest runs test processes side by side, also when the shell has set a scope to run copies of
// the game side by side: each process still finds only its own windows.
TEST(InstanceScope, EveryTestProcessHasItsOwnWhateverTheShellSays) {
  if (const char* probe = std::getenv("TVN_SCOPE_PROBE")) {
    std::ofstream(probe) << std::getenv("TVN_INSTANCE_SCOPE");
    return;
  }
  TempDir dir;
  const std::string own = std::getenv("TVN_INSTANCE_SCOPE");
  ScopedEnv shell("TVN_INSTANCE_SCOPE", "set in the shell"), probe("TVN_SCOPE_PROBE", dir.file("scope"));
  const pid_t child = startProcess("/proc/self/exe", {"--gtest_filter=InstanceScope.*"});
  ASSERT_EQ(finishProcess(child), 0);
  const std::string seen = dir.read("scope");
  EXPECT_NE(seen, "set in the shell");
  EXPECT_NE(seen, own);
}

// The end at once (out of memory here) allocates nothing: it removes the names this process holds
// and ends with its line and code also when every allocation fails, and when the instance step
// ended early (no usable folder), and before main, where a global object allocates. Before, its
// first call made the table of names with an allocation, which recursed into the end again and
// aborted the program with a core; and before main the refusal ended it by terminate().
TEST(InstanceSocket, TheEndAtOnceRemovesTheNamesWhenNoAllocationSucceeds) {
  struct Case {
    const char* what;
    bool folderUsable;
    bool beforeMain = false;
  };
  for (const Case& c : {Case{"no usable folder: no name", false}, Case{"a window's name taken", true},
                        Case{"a global object's, before main", false, true}}) {
    SCOPED_TRACE(c.what);
    Places p;
    p.xdg.emplace("XDG_RUNTIME_DIR", std::nullopt);
    std::optional<ScopedEnv> early;
    if (c.beforeMain) early.emplace("TVN_STARVE_BEFORE_MAIN", "1");
    if (!c.folderUsable) p.temp.write("tarvenn-" + std::to_string(geteuid()), "a file, not a folder");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = p.temp.file("output.txt");
    posix_spawn_file_actions_addopen(&actions, 2, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string exe = TVN_STANDIN_HELPER_EXE, mode = "starve", name = "name";
    char* argv[] = {exe.data(), mode.data(), c.folderUsable ? name.data() : nullptr, nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int signal = 0;
    EXPECT_EQ(finishProcess(pid, kHangGuard, &signal), standin::kOutOfMemoryExit);
    EXPECT_EQ(signal, 0);
    EXPECT_NE(p.temp.read("output.txt").find("standin_helper: out of memory\n"), std::string::npos) << p.temp.read("output.txt");
    if (c.folderUsable) {
      EXPECT_TRUE(sockets(p.fallback()).empty()) << "the name outlived the program";
    }
  }
}
