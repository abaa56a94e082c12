/*
 * Checks NodeList, a doubly linked list of Node objects: insertion at the front, middle and end,
 * lookup by index, wrapping with nextOrFirst, unlinking, deletion through each element's own
 * destructor, and iteration with each<Item> while the current element is deleted. Item writes its
 * value into a shared vector when destroyed, so the tests can see which elements were deleted and
 * in what order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/NodeList.h"

namespace {

// When given a vector, the destructor appends the value to it, which records each deletion and its
// order; without one it records nothing.
struct Item : Node {
  explicit Item(int v, std::vector<int>* deaths = nullptr) : value(v), deaths(deaths) {}
  ~Item() override {
    if (deaths) deaths->push_back(value);
  }
  int value;
  std::vector<int>* deaths;
};

std::vector<int> values(const NodeList& list) {
  std::vector<int> out;
  for (Item* i : each<Item>(list)) out.push_back(i->value);
  return out;
}

std::vector<int> valuesBackwards(const NodeList& list) {
  std::vector<int> out;
  // Walking from last() through prev() checks the backward links as well as the forward ones.
  for (Node* n = list.last(); n; n = n->prev()) out.push_back(static_cast<Item*>(n)->value);
  return out;
}

// -1 stands for null, since every value stored in these tests is positive.
int valueOf(Node* n) { return n ? static_cast<Item*>(n)->value : -1; }

}  // namespace

TEST(NodeList, EmptyListGivesNullEverywhere) {
  NodeList list;
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.last(), nullptr);
  EXPECT_EQ(list.removeFirst(), nullptr);
  EXPECT_EQ(list.removeLast(), nullptr);
  EXPECT_EQ(list.nextOrFirst(nullptr), nullptr);
  EXPECT_EQ(list.at(0), nullptr);
  EXPECT_EQ(list.count(), 0);
}

TEST(NodeList, InsertionOrderAndIndexing) {
  NodeList list;
  auto* b = new Item(2);
  list.append(b);
  list.insertAfter(new Item(1), nullptr);  // null: at the front
  auto* c = new Item(3);
  list.insertAfter(c, b);                  // after the last: same as append
  // Inserting after b places 25 between b and c, so the list reads 1, 2, 25, 3.
  list.insertAfter(new Item(25), b);
  EXPECT_EQ(values(list), (std::vector<int>{1, 2, 25, 3}));
  EXPECT_EQ(valuesBackwards(list), (std::vector<int>{3, 25, 2, 1}));
  EXPECT_EQ(list.count(), 4);
  EXPECT_EQ(list.at(0), list.first());
  EXPECT_EQ(valueOf(list.at(2)), 25);
  EXPECT_EQ(list.at(4), nullptr);
  EXPECT_EQ(list.nextOrFirst(c), list.first());  // wraps after the last
  EXPECT_EQ(valueOf(list.nextOrFirst(b)), 25);
}

TEST(NodeList, NextOrFirstOnSingleElementIsItself) {
  NodeList list;
  auto* only = new Item(7);
  list.append(only);
  EXPECT_EQ(list.nextOrFirst(only), only);
  EXPECT_EQ(only->next(), nullptr);
  EXPECT_EQ(only->prev(), nullptr);
}

TEST(NodeList, UnlinkKeepsListConsistentAndNodeKeepsNeighbours) {
  NodeList list;
  auto* a = new Item(1);
  auto* b = new Item(2);
  auto* c = new Item(3);
  list.append(a);
  list.append(b);
  list.append(c);
  b->unlink();
  EXPECT_EQ(values(list), (std::vector<int>{1, 3}));
  EXPECT_EQ(valuesBackwards(list), (std::vector<int>{3, 1}));
  EXPECT_EQ(b->next(), c);  // the unlinked node still points at its old neighbours
  EXPECT_EQ(b->prev(), a);
  // After unlink, removeLast and removeFirst, the test deletes each node itself.
  delete b;
  EXPECT_EQ(valueOf(list.removeLast()), 3);
  delete c;
  EXPECT_EQ(valueOf(list.removeFirst()), 1);
  delete a;
  EXPECT_TRUE(list.empty());
}

TEST(NodeList, DeletesEveryElementOnceThroughItsOwnDestructor) {
  std::vector<int> deaths;
  {
    NodeList list;
    for (int i = 1; i <= 3; ++i) list.append(new Item(i, &deaths));
    // deleteAll destroys the elements in list order (1, 2, 3) and leaves the list usable; the 9
    // appended afterwards is deleted when the list goes out of scope.
    list.deleteAll();
    EXPECT_EQ(deaths, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.count(), 0);
    list.append(new Item(9, &deaths));
  }
  EXPECT_EQ(deaths, (std::vector<int>{1, 2, 3, 9}));
}

TEST(NodeList, IterationSurvivesDeletingTheCurrentElement) {
  std::vector<int> deaths;
  NodeList list;
  for (int i = 1; i <= 4; ++i) list.append(new Item(i, &deaths));
  // Even elements are unlinked and deleted inside the loop, yet the walk still reaches 3 and 4,
  // leaving 1 and 3.
  for (Item* i : each<Item>(list)) {
    if (i->value % 2 == 0) {
      i->unlink();
      delete i;
    }
  }
  EXPECT_EQ(values(list), (std::vector<int>{1, 3}));
}
