// Every test runs on the headless stand-in, from a clean state, under a watchdog: a test that runs
// or grows far past any test's need has met a broken rule that loops, and fails (support/Runaway.h).
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "standin.h"
#include "support/Runaway.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Far above every test's need, on any machine: the longest takes ten seconds (a start that waits
// that long for a display on purpose), the longest of the rest six. Under the sanitizers, which
// slow a test by up to fifteen times, ctest's limit bounds each instead. TVN_TEST_TIME_LIMIT
// (seconds, 0 for none) sets another, as for a run under a debugger.
constexpr unsigned kTimeLimitSeconds = 120;
// The largest test holds under 100 MB, under 400 with the sanitizers' shadow and quarantine.
// TVN_TEST_MEMORY_LIMIT (MB, 0 for none) sets another.
constexpr unsigned kMemoryLimitMb = 2048;

unsigned limitFromEnvironment(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  return *end ? fallback : static_cast<unsigned>(value);
}

// The running test as the watchdog reads it: its name, written before `startedMs` is set, and the
// steady clock's milliseconds at its start (0 between tests).
char runningName[512];
std::atomic<int64_t> startedMs{0};

int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The most the process has held at once. Read without a file or an allocation: the tests lower
// the process's limits while they start a program, which takes any open file along.
size_t peakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<size_t>(usage.ru_maxrss) / 1024;
}

void watch(unsigned timeLimit, unsigned memoryLimit) {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int64_t started = startedMs.load(std::memory_order_acquire);
    if (started == 0) continue;
    if (timeLimit && steadyMs() - started > int64_t{timeLimit} * 1000)
      endRunawayTest("still running after " + std::to_string(timeLimit) + " s");
    if (memoryLimit && peakMb() > memoryLimit)
      endRunawayTest("has held more than " + std::to_string(memoryLimit) + " MB");
  }
}

// Started with every signal blocked, so that a signal sent to the process reaches the test's own
// thread, as without a watchdog.
void startWatchdog() {
  const unsigned timeLimit = limitFromEnvironment("TVN_TEST_TIME_LIMIT", kSanitized ? 0 : kTimeLimitSeconds);
  const unsigned memoryLimit = limitFromEnvironment("TVN_TEST_MEMORY_LIMIT", kMemoryLimitMb);
  if (!timeLimit && !memoryLimit) return;
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread(watch, timeLimit, memoryLimit).detach();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

class FreshStandIn : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& test) override {
    standin::selectBackend(standin::Backend::Headless);
    standin::reset();
    std::snprintf(runningName, sizeof runningName, "%s.%s", test.test_suite_name(), test.name());
    startedMs.store(steadyMs(), std::memory_order_release);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { startedMs.store(0, std::memory_order_release); }
};
}  // namespace

void endRunawayTest(const std::string& what) {
  ADD_FAILURE() << what;
  std::fprintf(stderr, "%s: %s; it ends here\n", runningName, what.c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(1);
}

int main(int argc, char** argv) {
  standin::enterProgram(argc, argv);
  // Test processes run side by side: each finds only its own windows and those of its children,
  // whatever scope the shell set for copies of the game (a test that shares one sets it itself).
  setenv("TVN_INSTANCE_SCOPE", ("test-" + std::to_string(getpid())).c_str(), 1);
  // Mesa's software renderer starts a thread for every core, in each test and in each game a test
  // starts, while ctest runs many side by side: one thread of its own each is plenty.
  setenv("LP_NUM_THREADS", "1", 0);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStandIn);
  startWatchdog();
  return RUN_ALL_TESTS();
}
