/*
 * Checks floor_quotient over all sign pairs, exact divisions and the lowest int64_t.
 */
#include "orv/base/floor_quotient.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using orv::number::floor_quotient;

TEST(FloorQuotient, RoundsDownForEverySignAndOnlyWhenThereIsARemainder) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::int64_t a, b, expected;
  };
  // -86401 / 86400 truncates to -1 with remainder -1, so the floor is -2; kMin + 1 is odd, so its
  // half rounds down to kMin / 2.
  const Case cases[] = {
      {7, 2, 3},   {-7, 2, -4}, {7, -2, -4}, {-7, -2, 3}, {6, 3, 2},    {-6, 3, -2}, {0, 5, 0},
      {-1, 86400, -1}, {-86400, 86400, -1}, {-86401, 86400, -2}, {kMin, 2, kMin / 2}, {kMin + 1, 2, kMin / 2},
  };
  for (const Case& c : cases) EXPECT_EQ(floor_quotient(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

}  // namespace
