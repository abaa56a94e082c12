// tvn-start: which build it picks for a platform answer, in process and as the built program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>

#include "standin.h"
#include "support/HostileFiles.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "tools/launcher/Launcher.h"

namespace fs = std::filesystem;

namespace {

TEST(LauncherTarget, TheBuildBesideTheLauncher) {
  struct Case {
    std::wstring module;
    bool smartphone;
    std::wstring target;
  };
  const std::wstring deep = L"/" + std::wstring(250, L'd') + L"/" + std::wstring(3000, L'e');
  std::vector<Case> cases = {
      {L"\\Program Files\\Game\\tvn-start.exe", true, L"\\Program Files\\Game\\tvn-wm5sp.exe"},
      {L"\\Program Files\\Game\\tvn-start.exe", false, L"\\Program Files\\Game\\tvn-ppc.exe"},
      {L"/opt/tvn/tvn-start", false, L"/opt/tvn/tvn-ppc.exe"},
      {L"C:\\games/tvn\\tvn-start.exe", true, L"C:\\games/tvn\\tvn-wm5sp.exe"},
      {L"\\tvn-start.exe", false, L"\\tvn-ppc.exe"},
      {L"tvn-start.exe", false, L""},  // no folder to start from
      {L"", true, L""},
      {deep + L"/tvn-start", false, deep + L"/tvn-ppc.exe"},  // no limit of 260 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(standin::toUtf8(c.module));
    EXPECT_EQ(launcherTarget(c.module, c.smartphone), c.target);
  }
}

// A launcher folder with stand-ins for both builds.
struct LauncherFolder {
  TempDir dir;
  LauncherFolder() {
    writeFakeProgram(dir.file("tvn-wm5sp"));
    writeFakeProgram(dir.file("tvn-ppc"));
  }
  std::string started(const std::string& build) const { return dir.file(build + ".started"); }
};

TEST(Launcher, StartsTheBuildThatFitsThePlatformAnswer) {
  struct Answer {
    std::optional<std::string> platformType;
    std::string build;
  };
  std::vector<Answer> answers = {
      {"Smartphone", "tvn-wm5sp"}, {"SMARTPHONE", "tvn-wm5sp"}, {"smartPhone", "tvn-wm5sp"},
      {"PocketPC", "tvn-ppc"},     {"Smartphone2", "tvn-ppc"},  {"", "tvn-ppc"},
      {std::nullopt, "tvn-ppc"},  // the query fails
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.platformType.value_or("(unset)"));
    LauncherFolder folder;
    ScopedEnv platform("TVN_PLATFORM_TYPE", a.platformType);
    standin::setModulePath(standin::fromUtf8(folder.dir.file("tvn-start")));
    EXPECT_EQ(WinMain(nullptr, nullptr, const_cast<LPWSTR>(L""), SW_SHOW), 0);
    ASSERT_TRUE(waitForFile(folder.started(a.build)));
    EXPECT_EQ(folder.dir.read(a.build + ".started"), "0\n");  // no arguments
    std::string other = a.build == "tvn-ppc" ? "tvn-wm5sp" : "tvn-ppc";
    while (waitpid(-1, nullptr, 0) > 0) {
    }
    EXPECT_FALSE(fs::exists(folder.started(other)));
  }
}

TEST(Launcher, FailsWhenTheBuildIsMissingOrItsPathHasNoFolder) {
  TempDir dir;
  ScopedEnv platform("TVN_PLATFORM_TYPE", std::string("Smartphone"));
  standin::setModulePath(standin::fromUtf8(dir.file("tvn-start")));
  EXPECT_EQ(WinMain(nullptr, nullptr, const_cast<LPWSTR>(L""), SW_SHOW), 1);

  LauncherFolder folder;
  folder.dir.enter();
  standin::setModulePath(L"tvn-start");  // no folder: the builds of the current folder are not started
  EXPECT_EQ(WinMain(nullptr, nullptr, const_cast<LPWSTR>(L""), SW_SHOW), 1);
  EXPECT_FALSE(waitForFile(folder.started("tvn-ppc"), std::chrono::seconds(1)));
}

// The built program, copied into a folder of its own, as it lies beside the builds.
std::string installLauncher(const std::string& folder) {
  std::string exe = folder + "/tvn-start";
  fs::copy_file(TVN_LAUNCHER_EXE, exe);
  chmod(exe.c_str(), 0755);
  return exe;
}

TEST(LauncherProgram, StartsTheBuildAndEndsWithoutWaitingForIt) {
  LauncherFolder folder;
  std::string exe = installLauncher(folder.dir.path());
  folder.dir.write("tvn-wm5sp.hold", "");  // the game keeps running until released
  {
    ScopedEnv platform("TVN_PLATFORM_TYPE", std::string("Smartphone"));
    EXPECT_EQ(finishProcess(startProcess(exe)), 0);
  }
  EXPECT_TRUE(waitForFile(folder.started("tvn-wm5sp")));
  EXPECT_FALSE(fs::exists(folder.dir.file("tvn-wm5sp.ended")));  // still held after the launcher ended
  folder.dir.write("tvn-wm5sp.release", "");
  EXPECT_TRUE(waitForFile(folder.dir.file("tvn-wm5sp.ended")));

  ScopedEnv platform("TVN_PLATFORM_TYPE", std::string("PocketPC"));
  EXPECT_EQ(finishProcess(startProcess(exe)), 0);
  EXPECT_TRUE(waitForFile(folder.dir.file("tvn-ppc.ended")));
}

// It starts from every folder the games play in: before, a path of 250 characters or more (past
// the 260 of its buffer) started nothing, and said nothing.
TEST(LauncherProgram, StartsTheBuildFromEveryFolderTheGamesTake) {
  TempDir dir;
  ScopedEnv platform("TVN_PLATFORM_TYPE", std::nullopt);
  for (const PlayerFolder& folder : playerFolders(dir.path(), 3045 - std::strlen("/tvn-start"))) {
    SCOPED_TRACE(folder.what);
    fs::create_directories(folder.path);
    writeFakeProgram(folder.path + "/tvn-ppc");
    const std::string exe = installLauncher(folder.path);
    EXPECT_EQ(finishProcess(startProcess(exe, {}, dir.file("output.txt"))), 0);
    EXPECT_EQ(dir.read("output.txt"), "");
    // Started when the launcher ended: a minute is far more than a start takes.
    ASSERT_TRUE(waitForFile(folder.path + "/tvn-ppc.ended", std::chrono::seconds(60))) << "nothing started";
    std::ostringstream started;
    started << std::ifstream(folder.path + "/tvn-ppc.started").rdbuf();
    EXPECT_EQ(started.str(), "0\n");  // no arguments
  }
}

// A run that starts nothing says why, and ends with 1.
TEST(LauncherProgram, SaysWhyAndFailsWhenTheBuildCannotBeStarted) {
  struct Case {
    const char* what;
    void (*prepare)(const TempDir&);
    const char* why;
  };
  const Case cases[] = {
      {"no build", [](const TempDir&) {}, "not found"},
      {"a build that is no program", [](const TempDir& d) { d.write("tvn-ppc", "text"); }, "permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string exe = installLauncher(dir.path());
    c.prepare(dir);
    ScopedEnv platform("TVN_PLATFORM_TYPE", std::nullopt);
    EXPECT_EQ(finishProcess(startProcess(exe, {}, dir.file("output.txt"))), 1);
    EXPECT_EQ(dir.read("output.txt"), "tvn-start: cannot start " + dir.file("tvn-ppc") + ": " + c.why + "\n");
  }
}

// The line names the folder as the system writes it, whatever its names: a byte that is no UTF-8
// stays that byte (it came out as U+FFFD, which names no folder of the system).
TEST(LauncherProgram, SaysWhyWithTheFolderAsTheSystemWritesIt) {
  TempDir dir;
  ScopedEnv platform("TVN_PLATFORM_TYPE", std::nullopt);
  for (const PlayerFolder& folder : playerFolders(dir.path(), 300)) {
    SCOPED_TRACE(folder.what);
    fs::create_directories(folder.path);
    const std::string exe = installLauncher(folder.path);
    EXPECT_EQ(finishProcess(startProcess(exe, {}, dir.file("output.txt"))), 1);
    EXPECT_EQ(dir.read("output.txt"), "tvn-start: cannot start " + folder.path + "/tvn-ppc: not found\n");
  }
}

}  // namespace
