// What needs processes of its own: a second start of the game, and the first lines of a run's log.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "standin.h"
#include "support/Process.h"
#include "support/TestSys.h"

namespace {

pid_t start(const std::string& mode, const std::string& folder, const std::string& title = "") {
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

TEST(LogOfARun, FirstLineReplacesTheOldFileThenLinesAppend) {
  TempDir dir;
  dir.write("tvn-log.txt", "previous run\n");
  pid_t run = start("log", dir.path());
  ASSERT_GT(run, 0);
  ASSERT_EQ(finishProcess(run), 0);
  // Written exactly as formatted: no prefix, and the "%" of the argument survives.
  EXPECT_EQ(dir.read("tvn-log.txt"), "Load texture: a%b\\c\nsecond 2\n");
}
