// Shell execution and the platform type query.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "standin.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "windows.h"

extern char** environ;

namespace {

SHELLEXECUTEINFO openInfo(const std::wstring& file) {
  SHELLEXECUTEINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = L"Open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOW;
  return info;
}

TEST(ShellExecute, StartsTheProgramItselfWithoutArguments) {
  TempDir dir;
  // A name a shell would read as two commands: started as one program, nothing else runs.
  writeFakeProgram(dir.file("run me; touch pwned"));
  std::wstring file = dir.folder() + L"run me; touch pwned.exe";  // ".exe" finds the Linux program
  SHELLEXECUTEINFO info = openInfo(file);
  ASSERT_TRUE(ShellExecuteEx(&info));
  EXPECT_GT(reinterpret_cast<intptr_t>(info.hInstApp), 32);
  ASSERT_NE(info.hProcess, nullptr);
  ASSERT_TRUE(waitForFile(dir.file("run me; touch pwned.started")));
  EXPECT_EQ(dir.read("run me; touch pwned.started"), "0\n");
  while (waitpid(-1, nullptr, 0) > 0) {
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_TRUE(CloseHandle(info.hProcess));
  EXPECT_FALSE(CloseHandle(info.hProcess));
}

// The program started gets the signal state the game was started with: what the game changed
// for itself (SIGPIPE and SIGXFSZ ignored, the signals it acts on unblocked) is undone, and what
// it inherited stays, an ignore (nohup) and a mask (a parent that blocks every signal) alike.
TEST(ShellExecute, TheProgramGetsTheSignalStateTheGameWasStartedWith) {
  struct Case {
    const char* what;
    std::vector<int> ignored;
    bool everythingBlocked;
  };
  const std::vector<Case> cases = {
      {"a shell's defaults", {}, false},
      {"nohup", {SIGHUP}, false},
      {"a writer into a pipe that ignores SIGPIPE", {SIGPIPE}, false},
      {"a parent that blocks every signal", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The shell blocks every signal while it waits for a command: what it passes on is read.
    std::ofstream(dir.file("signals")) << "#!/bin/sh\nexec grep '^Sig\\(Blk\\|Ign\\):' /proc/self/status > \"$0.seen\"\n";
    std::filesystem::permissions(dir.file("signals"), std::filesystem::perms::owner_all);
    // The helper is the game: started with the case's state, which an ignore passes on to it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, mask;
    sigfillset(&defaults);
    for (int signal : c.ignored) sigdelset(&defaults, signal);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    if (c.everythingBlocked) sigfillset(&mask);
    else sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<struct sigaction> kept(c.ignored.size());
    for (size_t i = 0; i < c.ignored.size(); ++i) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigaction(c.ignored[i], &ignore, &kept[i]);
    }
    std::string exe = TVN_STANDIN_HELPER_EXE, mode = "open", folder = dir.path(), program = dir.file("signals");
    char* argv[] = {exe.data(), mode.data(), folder.data(), program.data(), nullptr};
    pid_t pid = -1;
    const int started = posix_spawn(&pid, exe.c_str(), nullptr, &attributes, argv, environ);
    for (size_t i = 0; i < c.ignored.size(); ++i) sigaction(c.ignored[i], &kept[i], nullptr);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(started, 0);
    ASSERT_EQ(finishProcess(pid), 0);
    const std::string inherited = dir.read("inherited");
    ASSERT_NE(inherited.find("SigBlk:"), std::string::npos) << inherited;
    EXPECT_EQ(dir.read("signals.seen"), inherited);
    // Meanwhile the game itself has the signals it acts on unblocked.
    std::istringstream entered(dir.read("entered"));
    std::string name, bits;
    ASSERT_TRUE(entered >> name >> bits);
    const unsigned long long blocked = std::stoull(bits, nullptr, 16);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGBUS})
      EXPECT_EQ(blocked & (1ull << (signal - 1)), 0u) << strsignal(signal);
  }
}

TEST(ShellExecute, RefusesWhatItCannotStartAsAProgram) {
  TempDir dir;
  dir.write("data.txt", "not a program");
  writeFakeProgram(dir.file("game"));
  struct Case {
    const char* what;
    std::function<void(SHELLEXECUTEINFO&)> change;
    DWORD error;
  };
  std::wstring missing = dir.folder() + L"missing.exe", text = dir.folder() + L"data.txt";
  std::vector<Case> cases = {
      {"a missing program", [&](SHELLEXECUTEINFO& i) { i.lpFile = missing.c_str(); }, ERROR_FILE_NOT_FOUND},
      {"a folder", [&](SHELLEXECUTEINFO& i) { i.lpFile = L"/"; }, ERROR_FILE_NOT_FOUND},
      {"a file that is not executable", [&](SHELLEXECUTEINFO& i) { i.lpFile = text.c_str(); }, ERROR_ACCESS_DENIED},
      {"parameters", [](SHELLEXECUTEINFO& i) { i.lpParameters = L"--x"; }, ERROR_INVALID_PARAMETER},
      {"a working folder", [](SHELLEXECUTEINFO& i) { i.lpDirectory = L"/tmp"; }, ERROR_INVALID_PARAMETER},
      {"another verb", [](SHELLEXECUTEINFO& i) { i.lpVerb = L"print"; }, ERROR_INVALID_PARAMETER},
      {"a wrong size", [](SHELLEXECUTEINFO& i) { i.cbSize = 60; }, ERROR_INVALID_PARAMETER},
  };
  std::wstring game = dir.folder() + L"game.exe";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SHELLEXECUTEINFO info = openInfo(game);
    c.change(info);
    SetLastError(0);
    EXPECT_FALSE(ShellExecuteEx(&info));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(info.hProcess, nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("game.started")));
}

TEST(ShellExecute, AWebPageGoesWholeToTheDesktopsOpener) {
  standin::reset();
  // Headless, the request is only recorded: the address whole, as one argument would carry it.
  const std::wstring page = L"https://tarvenn.example.org/forum/?a=1;touch pwned";
  SHELLEXECUTEINFO info = openInfo(page);
  ASSERT_TRUE(ShellExecuteEx(&info));
  EXPECT_GT(reinterpret_cast<intptr_t>(info.hInstApp), 32);
  EXPECT_EQ(info.hProcess, nullptr);
  EXPECT_EQ(standin::callLog(), std::vector<std::string>{"open page https://tarvenn.example.org/forum/?a=1;touch pwned"});
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  // Other schemes are no pages: they are looked for as programs.
  const std::wstring local = L"file:///etc/passwd";
  SHELLEXECUTEINFO file = openInfo(local);
  EXPECT_FALSE(ShellExecuteEx(&file));
  EXPECT_EQ(standin::callLog().size(), 1u);
}

// The state of a process from /proc: 'Z' while it is a zombie, 0 once it is gone (reaped).
char processState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line) || line.rfind(')') == std::string::npos) return 0;
  return line[line.rfind(')') + 2];
}

// The game closes the handle of what it starts at once, while the program still runs. Before,
// CloseHandle reaped only a child that had ended already, and every opening whose program ended
// later stayed a zombie until the game ended.
TEST(ShellExecute, EveryProgramStartedIsReapedWhenItEnds) {
  TempDir dir;
  std::ofstream(dir.file("opener")) << "#!/bin/sh\n"
                                       "echo $$ > \"$0.writing\" && mv \"$0.writing\" \"$0.pid\"\n"
                                       "i=0; while [ ! -e \"$0.release\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n";
  std::filesystem::permissions(dir.file("opener"), std::filesystem::perms::owner_all);
  const std::wstring program = dir.folder() + L"opener";
  std::vector<pid_t> children;
  for (int opening = 0; opening < 2; ++opening) {
    std::filesystem::remove(dir.file("opener.pid"));
    SHELLEXECUTEINFO info = openInfo(program);
    ASSERT_TRUE(ShellExecuteEx(&info));
    ASSERT_TRUE(CloseHandle(info.hProcess));
    ASSERT_TRUE(waitForFile(dir.file("opener.pid")));
    children.push_back(std::stoi(dir.read("opener.pid")));
  }
  dir.write("opener.release", "");
  for (pid_t child : children) {
    // It ends (a zombie at first, or reaped already); then it is reaped, with nothing else going on.
    const auto ended = std::chrono::steady_clock::now() + kHangGuard;
    while (processState(child) != 'Z' && processState(child) != 0 && std::chrono::steady_clock::now() < ended)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto reaped = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (processState(child) == 'Z' && std::chrono::steady_clock::now() < reaped)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(processState(child), 0) << "process " << child << " is left a zombie";
  }
}

// "On the web" hands the page to the desktop's opener, looked up in the absolute folders of PATH
// only: an empty or relative entry names the current folder, which is the program folder on the
// desktop, and an opener planted there never runs. The opener gets the same folders.
TEST(ShellExecute, TheOpenerIsLookedUpOnlyInAbsoluteFoldersOfThePath) {
  TempDir current, system;
  // Shell built-ins only: the PATH of the case may find no program.
  const std::string opener = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$PATH\" > \"$0.seen\"\n: > \"$0.done\"\n";
  for (const std::string& at : {current.file("xdg-open"), current.file("bin/xdg-open"), system.file("xdg-open")}) {
    std::filesystem::create_directories(std::filesystem::path(at).parent_path());
    std::ofstream(at) << opener;
    std::filesystem::permissions(at, std::filesystem::perms::owner_all);
  }
  current.enter();
  struct Case {
    std::string path;
    bool opens;  // with the system folder's opener, which gets the absolute folders alone
  };
  const std::string absolute = system.path();
  const std::vector<Case> cases = {
      {"", false},
      {":", false},
      {".", false},
      {"bin", false},
      {"bin:.::", false},
      {".:bin:" + absolute + ":", true},
      {":" + absolute + "/missing:" + absolute, true},
  };
  const std::wstring page = L"https://tarvenn.example.org/a b?c=1;d";
  standin::selectBackend(standin::Backend::Sdl);  // headless, a page is only recorded
  static std::vector<std::string> notices;
  standin::setNoticeHook([](const char* line) { notices.push_back(line); });
  for (const Case& c : cases) {
    SCOPED_TRACE("PATH=" + c.path);
    ScopedEnv path("PATH", c.path);
    SHELLEXECUTEINFO info = openInfo(page);
    SetLastError(0);
    notices.clear();
    const BOOL opened = ShellExecuteEx(&info);
    if (c.opens) {
      ASSERT_TRUE(opened);
      CloseHandle(info.hProcess);
      ASSERT_TRUE(waitForFile(system.file("xdg-open.done")));
      const std::string folders = c.path.rfind(':', 0) == 0 ? absolute + "/missing:" + absolute : absolute;
      EXPECT_EQ(system.read("xdg-open.seen"), "1\n" + standin::toUtf8(page) + "\n" + folders + "\n");
      std::filesystem::remove(system.file("xdg-open.done"));
    } else {
      EXPECT_FALSE(opened);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
      EXPECT_EQ(notices, std::vector<std::string>{std::string(program_invocation_short_name) +
                                                  ": no xdg-open in the absolute folders of PATH: " +
                                                  standin::toUtf8(page) + " is not opened\n"});
    }
    while (waitpid(-1, nullptr, 0) > 0) {
    }
    EXPECT_FALSE(std::filesystem::exists(current.file("xdg-open.done"))) << "the current folder's opener ran";
    EXPECT_FALSE(std::filesystem::exists(current.file("bin/xdg-open.done"))) << "a relative folder's opener ran";
  }
  standin::setNoticeHook(nullptr);
}

TEST(PlatformType, TheAnswerComesFromTheEnvironment) {
  WCHAR reply[64];
  {
    ScopedEnv type("TVN_PLATFORM_TYPE", std::string("Smartphone"));
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof reply, reply, 0));
    EXPECT_STREQ(reply, L"Smartphone");
    // Too small for the text and its terminator: nothing is written.
    reply[0] = L'?';
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 10 * sizeof(WCHAR), reply, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(reply[0], L'?');
  }
  for (std::optional<std::string> unset : {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedEnv type("TVN_PLATFORM_TYPE", unset);
    reply[0] = 0;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof reply, reply, 0));
    EXPECT_EQ(reply[0], 0);
  }
}

}  // namespace
