// What needs processes of its own: a second start of the game, and the first lines of a run's log.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "standin.h"
#include "support/Process.h"
#include "support/TestSys.h"

namespace {

pid_t start(const std::string& mode, const std::string& folder, const std::string& title) {
  return startProcess(TVN_ENGINE_HELPER_EXE, {mode, folder, title});
}

}  // namespace

TEST(SecondStart, ActivatesTheRunningProcessAndEnds) {
  TempDir dir;
  writeCheckFile(dir);
  std::string title = "Tarvenn second start " + std::to_string(getpid());
  std::wstring wtitle = standin::fromUtf8(title);

  pid_t first = start("first", dir.path(), title);
  ASSERT_GT(first, 0);
  // Wait until the first process's window can be found from here, a third process.
  bool found = false;
  const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  while (!found && processRunning(first) && std::chrono::steady_clock::now() < deadline) {
    found = FindWindowW(L"TVNSECOND", wtitle.c_str()) != nullptr;
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!found) kill(first, SIGKILL);
  ASSERT_TRUE(found) << "the first process never opened its window";

  pid_t second = start("second", dir.path(), title);
  ASSERT_GT(second, 0);
  EXPECT_EQ(finishProcess(second), 3) << "the second start must find the first and end";
  EXPECT_EQ(finishProcess(first), 0) << "the first process must be activated";
}

// Copies started at the same moment: the look for a running copy and the taking of the name are
// one step, so exactly one plays and every other is a second start.
TEST(SecondStart, OfCopiesStartedAtOnceExactlyOnePlays) {
  TempDir dir;
  writeCheckFile(dir);
  const std::string title = "Tarvenn race " + std::to_string(getpid());
  const std::string go = dir.file("go"), stop = dir.file("stop");
  std::vector<pid_t> copies;
  for (int i = 0; i < 10; ++i) copies.push_back(startProcess(TVN_ENGINE_HELPER_EXE, {"race", dir.path(), title, go, stop}));
  const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  auto marks = [&](const std::string& prefix) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) n += e.path().filename().string().rfind(prefix, 0) == 0;
    return n;
  };
  // All at the start line, then off at once.
  while (marks("ready-") < copies.size() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  dir.write("go", "");
  // Every copy has either ended as a second start or begun to play.
  for (;;) {
    size_t settled = marks("first-");
    for (pid_t p : copies) settled += !processRunning(p);
    if (settled >= copies.size() || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  dir.write("stop", "");
  int playing = 0, second = 0;
  for (pid_t p : copies) {
    const int code = finishProcess(p);
    playing += code == 0;
    second += code == 3;
  }
  EXPECT_EQ(playing, 1);
  EXPECT_EQ(second, 9);
}

// The log lies in the program folder, wherever the program was started from; a file of its name
// where it was started stays as it was.
TEST(LogOfARun, FirstLineReplacesTheOldFileThenLinesAppend) {
  TempDir dir, elsewhere;
  dir.write("tvn-log.txt", "previous run\n");
  elsewhere.write("tvn-log.txt", "the caller's own file\n");
  pid_t run = startProcess(TVN_ENGINE_HELPER_EXE, {"log", dir.path(), elsewhere.path()});
  ASSERT_GT(run, 0);
  ASSERT_EQ(finishProcess(run), 0);
  // Written exactly as formatted: no prefix, and the "%" of the argument survives.
  EXPECT_EQ(dir.read("tvn-log.txt"), "Load texture: a%b\\c\nsecond 2\n");
  EXPECT_EQ(elsewhere.read("tvn-log.txt"), "the caller's own file\n");
}
