/*
 * Checks crt::rand against the known runtime sequence for seed 1, and randomBelow and randomRange
 * built on it: the full-range and one-value cases, rejection of draws above the last whole block,
 * and ranges that stay inside their bounds and reach every value.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "crt.h"
#include "engine/Random.h"

TEST(Random, GeneratorMatchesTheRuntimeSequence) {
  crt::srand(1);
  std::vector<int> first;
  for (int i = 0; i < 5; ++i) first.push_back(crt::rand());
  EXPECT_EQ(first, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

TEST(Random, FullRangeIsTheDrawItselfAndOneIsAlwaysZero) {
  crt::srand(1);
  EXPECT_EQ(randomBelow(32768), 41);
  EXPECT_EQ(randomBelow(32768), 18467);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(randomBelow(1), 0);
  EXPECT_EQ(randomRange(5, 5), 5);
}

TEST(Random, RejectsDrawsAboveTheLastFullBlock) {
  // Find a draw of 32766 or 32767 in the sequence of seed 1: for n = 3 it must be thrown away.
  crt::srand(1);
  std::vector<int> seq;
  size_t rejected = 0;
  for (;;) {
    seq.push_back(crt::rand());
    // For n = 3 each block is 10922 wide, so draws 0 to 32765 fill three blocks and 32766 or 32767
    // must be rejected.
    if (seq.back() > 32765) {
      rejected = seq.size() - 1;
      break;
    }
  }
  int after = crt::rand();
  int afterThat = crt::rand();
  crt::srand(1);
  for (size_t i = 0; i < rejected; ++i) crt::rand();
  EXPECT_EQ(randomBelow(3), after / 10922);
  EXPECT_EQ(crt::rand(), afterThat);  // exactly two draws were used
}

TEST(Random, RangesStayInsideAndReachEveryValue) {
  crt::srand(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = randomRange(30, 33);
    ASSERT_GE(v, 30);
    ASSERT_LE(v, 33);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 4u);
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 30000; ++i) ++counts[randomBelow(3)];
  // Each of the three values should come up about 10000 times in 30000 draws; the margin of 400
  // allows for chance.
  for (int c : counts) EXPECT_NEAR(c, 10000, 400);
}
