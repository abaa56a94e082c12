#include <gtest/gtest.h>

#include <queue>
#include <set>
#include <vector>

#include "game/Hex.h"
#include "game/Map.h"

namespace {
struct NeighbourCase {
  CellPos from;
  CellPos expected[6];  // N, NE, SE, S, SW, NW
};

TEST(Hex, NeighboursOnBothColumnParities) {
  const NeighbourCase cases[] = {
      {{4, 4}, {{4, 3}, {5, 3}, {5, 4}, {4, 5}, {3, 4}, {3, 3}}},
      {{5, 4}, {{5, 3}, {6, 4}, {6, 5}, {5, 5}, {4, 5}, {4, 4}}},
      // |x| decides the parity: column -1 behaves like an odd column.
      {{-1, 0}, {{-1, -1}, {0, 0}, {0, 1}, {-1, 1}, {-2, 1}, {-2, 0}}},
  };
  for (const NeighbourCase& c : cases)
    for (int d = 0; d < 6; ++d) {
      CellPos n = stepCell(c.from, d);
      EXPECT_EQ(n, c.expected[d]) << c.from.x << "," << c.from.y << " dir " << d;
    }
}

TEST(Hex, DistanceAnswers) {
  struct {
    int x1, y1, x2, y2, d;
  } cases[] = {{0, 0, 1, 0, 1}, {0, 0, 2, 0, 2}, {0, 0, 1, 1, 2}, {0, 0, 0, 3, 3}, {0, 0, 3, 1, 3},
               {5, 4, 6, 5, 1}, {4, 4, 5, 3, 1}, {4, 4, 4, 4, 0}, {1, 0, 0, 0, 1}, {2, 7, 9, 1, 9}};
  for (const auto& c : cases) {
    EXPECT_EQ(hexDistance(c.x1, c.y1, c.x2, c.y2), c.d) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    EXPECT_EQ(hexDistance(c.x2, c.y2, c.x1, c.y1), c.d);
  }
  EXPECT_FALSE(isAdjacent({3, 3}, {3, 3}));
  EXPECT_TRUE(isAdjacent({3, 3}, {4, 3}));
  EXPECT_FALSE(isAdjacent({3, 3}, {5, 3}));
}

// Over every pair of a 12 x 12 map: the distance is the number of neighbour steps (a breadth-first
// walk), every neighbour is at 1 and lies in the direction cellDirection names.
TEST(Hex, DistanceAndDirectionAgreeWithNeighbourSteps) {
  Map map;
  map.resize(12, 12);
  for (int sx = 0; sx < 12; ++sx)
    for (int sy = 0; sy < 12; ++sy) {
      CellPos start(sx, sy);
      std::vector<int> steps(144, -1);
      std::queue<CellPos> open;
      steps[map.index(start)] = 0;
      open.push(start);
      while (!open.empty()) {
        CellPos c = open.front();
        open.pop();
        for (int d = 0; d < 6; ++d) {
          CellPos n;
          if (map.neighbour(c, d, n) != 0 || steps[map.index(n)] >= 0) continue;
          steps[map.index(n)] = steps[map.index(c)] + 1;
          open.push(n);
        }
      }
      for (int i = 0; i < 144; ++i)
        ASSERT_EQ(cellDistance(start, CellPos(i % 12, i / 12)), steps[i]) << sx << "," << sy << " to " << i;
      for (int d = 0; d < 6; ++d) {
        CellPos n;
        if (map.neighbour(start, d, n) != 0) continue;  // distances are asked only on the map
        EXPECT_EQ(cellDistance(start, n), 1);
        EXPECT_EQ(cellDirection(start, n), d) << sx << "," << sy << " dir " << d;
      }
    }
}

TEST(Hex, RingWalkVisitsEachCellAtItsDistanceOnce) {
  Map map;
  map.resize(20, 20);
  for (int r = 0; r <= 4; ++r) {
    std::vector<CellPos> ring;
    map.forEachRingCell({9, 10}, r, [&](CellPos c) { ring.push_back(c); });
    EXPECT_EQ(ring.size(), static_cast<size_t>(6 * r));
    std::set<std::pair<int, int>> distinct;
    for (CellPos c : ring) {
      EXPECT_EQ(cellDistance({9, 10}, c), r);
      distinct.insert({c.x, c.y});
    }
    EXPECT_EQ(distinct.size(), ring.size());
  }
  // The walk goes south-east first from the cell r rows north; cells off the map are skipped.
  std::vector<CellPos> ring;
  map.forEachRingCell({0, 0}, 1, [&](CellPos c) { ring.push_back(c); });
  EXPECT_EQ(ring, (std::vector<CellPos>{{1, 0}, {0, 1}}));
}

TEST(Hex, NeighbourOutsideTheMapIsWrittenAndReported) {
  Map map;
  map.resize(5, 5);
  CellPos out;
  EXPECT_EQ(map.neighbour({0, 0}, DirNW, out), -1);
  EXPECT_EQ(out, CellPos(-1, -1));
  EXPECT_EQ(map.neighbour({2, 2}, DirSE, out), 0);
  EXPECT_EQ(out, CellPos(3, 2));
  // Directions outside 0..5 stay on the cell for neighbour, and are W and E for neighbourEx.
  EXPECT_EQ(map.neighbour({2, 2}, DirW, out), 0);
  EXPECT_EQ(out, CellPos(2, 2));
  EXPECT_EQ(map.neighbourEx({0, 3}, DirW, out), -1);
  EXPECT_EQ(static_cast<uint16_t>(out.x), 65535);
  EXPECT_EQ(map.neighbourEx({3, 3}, DirE, out), 0);
  EXPECT_EQ(out, CellPos(4, 3));
}
}  // namespace
