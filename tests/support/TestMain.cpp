// Every test runs on the headless stand-in, from a clean state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "standin.h"

namespace {
class FreshStandIn : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    standin::selectBackend(standin::Backend::Headless);
    standin::reset();
  }
};
}  // namespace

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
  return RUN_ALL_TESTS();
}
