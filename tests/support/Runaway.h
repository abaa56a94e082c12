// A test fails, it never takes the machine. What the test kits record (boxes shown, orders given,
// units told of) and how long they loop is bounded far above any test's need; a test past a
// bound has met a broken rule that loops, so it fails with what ran away and its process ends
// there and then: the loop would not end, and the game is in whatever state the rule left.
// The watchdog of every test program (TestMain.cpp) bounds the rest: a test's time and memory.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

// Far above what any test records or counts (a few hundred frames, a dozen boxes), far below
// what takes a machine's memory or more than a second.
constexpr size_t kRecordBound = 100000;

// Fails the running test with `what` (said in one line on stderr too) and ends the process.
[[noreturn]] void endRunawayTest(const std::string& what);

// Before one more entry of a record or count of a test kit that holds `sofar`: past the bound
// the test ends as a runaway.
inline void checkBound(size_t sofar, const char* what) {
  if (sofar >= kRecordBound) endRunawayTest(std::string(what) + ": more than " + std::to_string(kRecordBound) + ", a rule loops");
}

template <class List, class Item>
void recordBounded(List& list, Item&& item, const char* what) {
  checkBound(list.size(), what);
  list.push_back(std::forward<Item>(item));
}
