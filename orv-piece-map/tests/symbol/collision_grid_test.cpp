// The label collision grid: strict overlap, boxes across cells and at
// negative coordinates, answers equal to testing every box, for boxes of
// any size, however wide, infinite or not a number, and a bounded cost for
// each query beside a pile of boxes.

#include "orv/piece_map/symbol/collision_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "orv/testing/non_finite.hpp"

namespace orv_piece_map::symbol {
namespace {

using orv::testing::kInf;
using orv::testing::kNaN;

TEST(CollisionGrid, OverlapIsStrictAndFoundFromAnyCell) {
  CollisionGrid grid({0, 0, 512, 512});
  grid.insert({10, 10, 20, 20});
  grid.insert({100, 60, 200, 10});  // spans cells 1..4 of row 0 and 1
  grid.insert({-300, -200, 20, 20});
  struct Case {
    ScreenRect query;
    bool collides;
  };
  const Case cases[] = {
      {{30, 10, 5, 5}, false},        // shares the right edge
      {{10, 30, 5, 5}, false},        // shares the bottom edge
      {{30, 30, 5, 5}, false},        // touches a corner
      {{29.999, 29.999, 5, 5}, true}, // overlaps by a hair
      {{290, 65, 2, 2}, true},        // the far end of the wide box
      {{150, 50, 2, 20}, true},
      {{-290, -190, 1, 1}, true},     // negative cells
      {{1000, 1000, 5, 5}, false},
      {{0, 0, 0, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(grid.collides(c.query), c.collides) << c.query.x << "," << c.query.y;
}

ScreenRect random_box(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> position(-600, 600), size(0, 120);
  std::uniform_int_distribution<int> kind(0, 19);
  ScreenRect box{position(rng), position(rng), size(rng), size(rng)};
  switch (kind(rng)) {
    case 0: box.width = 1e300; break;
    case 1: box.x = -kInf, box.width = kInf; break;
    case 2: box = {-1e12, -1e12, 3e12, 3e12}; break;
    case 3: box.y = kNaN; break;
    case 4: box.width = -50; break;
    case 5: box.x = 4e9, box.y = -4e9; break;
    default: break;
  }
  return box;
}

TEST(CollisionGrid, AnswersAsTestingEveryBox) {
  std::mt19937_64 rng(55);
  CollisionGrid grid({0, 0, 512, 512});
  std::vector<ScreenRect> placed;
  for (int i = 0; i < 10000; ++i) {
    const ScreenRect box = random_box(rng);
    const bool expected = std::ranges::any_of(placed, [&](const ScreenRect& b) { return rects_overlap(box, b); });
    ASSERT_EQ(grid.collides(box), expected) << i << ": " << box.x << " " << box.y << " " << box.width << " "
                                            << box.height;
    // Every third box is kept, as a label placement keeps what fits.
    if (i % 3 == 0) {
      grid.insert(box);
      placed.push_back(box);
    }
  }
}

TEST(CollisionGrid, ACrowdedCellNeverMissesAnOverlap) {
  // Thousands of small boxes, some endless, in a few cells, the first ones
  // in one corner so that the later ones go past what the cells list: a
  // query may then count as colliding beside them, never the reverse.
  std::mt19937_64 rng(56);
  std::uniform_real_distribution<double> corner(0, 10), position(-20, 140), size(0, 12);
  std::uniform_int_distribution<int> kind(0, 9);
  CollisionGrid grid({0, 0, 512, 512});
  std::vector<ScreenRect> placed;
  for (int i = 0; i < 6000; ++i) {
    auto& at = i < 1000 ? corner : position;
    ScreenRect box{at(rng), at(rng), size(rng), size(rng)};
    if (const int k = kind(rng); k == 0) box.width = kInf;
    else if (k == 1) box.x = -kInf;
    else if (k == 2) box.y = -1e6, box.height = 2e6;
    if (std::ranges::any_of(placed, [&](const ScreenRect& b) { return rects_overlap(box, b); })) {
      ASSERT_TRUE(grid.collides(box)) << i << ": " << box.x << " " << box.y << " " << box.width << " " << box.height;
    }
    if (i % 2 == 0) {
      grid.insert(box);
      placed.push_back(box);
    }
  }
}

// Labels allowed to overlap pile up where a hostile tile puts them; a
// later query beside the pile must not test every box of it, or placement
// grows with the square of the labels. A pile of equal boxes keeps exact
// answers.
TEST(CollisionGrid, APileOfBoxesCostsALaterQueryABoundedNumberOfTests) {
  constexpr int kPile = 20000;
  struct Case {
    const char* name;
    ScreenRect (*pile)(int i);
    ScreenRect beside;  // in the pile's cells, overlapping none of it
  };
  const Case cases[] = {
      {"equal boxes in one cell", [](int) { return ScreenRect{2, 2, 20, 10}; }, {40, 40, 10, 10}},
      {"boxes spread in one cell", [](int i) { return ScreenRect{1 + (i % 100) * 0.1, 1 + (i / 100) * 0.01, 8, 8}; },
       {40, 40, 10, 10}},
      {"strips too long to list in each cell",
       [](int i) { return ScreenRect{i % 10 * 0.5, -40000, 4, 100000}; }, {40, 100, 10, 10}},
  };
  for (const Case& c : cases) {
    CollisionGrid grid({0, 0, 512, 512});
    for (int i = 0; i < kPile; ++i) grid.insert(c.pile(i));
    const std::uint64_t before = grid.box_tests();
    for (int i = 0; i < kPile; ++i) ASSERT_FALSE(grid.collides(c.beside)) << c.name;
    EXPECT_TRUE(grid.collides({0, 0, 4, 4})) << c.name;
    EXPECT_LT(grid.box_tests() - before, std::uint64_t{kPile} * 1000) << c.name;
  }
}

}  // namespace
}  // namespace orv_piece_map::symbol
