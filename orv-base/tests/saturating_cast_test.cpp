#include "orv/base/saturating_cast.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "orv/testing/non_finite.hpp"

namespace {

using orv::number::saturating_cast;

using orv::testing::kInf;
using orv::testing::kNaN;

TEST(SaturatingCast, TruncatesInRangeAndSaturatesBeyondIt) {
  struct Case {
    double value;
    std::int32_t i32;
    std::int64_t i64;
    std::uint32_t u32;
  };
  constexpr std::int32_t kI32Max = INT32_MAX, kI32Min = INT32_MIN;
  constexpr std::int64_t kI64Max = INT64_MAX, kI64Min = INT64_MIN;
  constexpr std::uint32_t kU32Max = UINT32_MAX;
  const Case cases[] = {
      {0, 0, 0, 0},
      {-0.0, 0, 0, 0},
      {2.9, 2, 2, 2},
      {-2.9, -2, -2, 0},
      {-0.5, 0, 0, 0},
      {2147483646.5, 2147483646, 2147483646, 2147483646u},
      {2147483647.0, kI32Max, 2147483647, 2147483647u},
      {-2147483648.0, kI32Min, -2147483648LL, 0},
      {-2147483648.5, kI32Min, -2147483648LL, 0},
      {4294967295.5, kI32Max, 4294967295LL, kU32Max},
      {9223372036854775808.0, kI32Max, kI64Max, kU32Max},
      {-9223372036854775808.0, kI32Min, kI64Min, 0},
      {1e300, kI32Max, kI64Max, kU32Max},
      {-1e300, kI32Min, kI64Min, 0},
      {kInf, kI32Max, kI64Max, kU32Max},
      {-kInf, kI32Min, kI64Min, 0},
      {kNaN, 0, 0, 0},
      {-kNaN, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value);
    EXPECT_EQ(saturating_cast<std::int32_t>(c.value), c.i32);
    EXPECT_EQ(saturating_cast<std::int64_t>(c.value), c.i64);
    EXPECT_EQ(saturating_cast<std::uint32_t>(c.value), c.u32);
  }
}

TEST(SaturatingCast, ReachesTheLargestSixtyFourBitValuesBelowTheTop) {
  // The largest double below 2^63 and 2^64 still converts exactly.
  EXPECT_EQ(saturating_cast<std::int64_t>(9223372036854774784.0), 9223372036854774784LL);
  EXPECT_EQ(saturating_cast<std::uint64_t>(18446744073709549568.0), 18446744073709549568ULL);
  EXPECT_EQ(saturating_cast<std::uint64_t>(18446744073709551616.0), UINT64_MAX);
  EXPECT_EQ(saturating_cast<std::uint8_t>(255.9), 255);
  EXPECT_EQ(saturating_cast<std::uint8_t>(256.0), 255);
}

}  // namespace
