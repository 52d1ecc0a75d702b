#include "orv/base/quotient.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "orv/testing/non_finite.hpp"

namespace {

using orv::number::quotient;

using orv::testing::kInf;
using orv::testing::kNaN;

TEST(Quotient, GivesTheIeeeResultForEveryDivisor) {
  struct Case {
    double a, b, expected;
  };
  const Case cases[] = {
      {6, 3, 2},          {1, 0, kInf},      {-1, 0, -kInf},    {1, -0.0, -kInf},  {-1, -0.0, kInf},
      {kInf, 0, kInf},    {-kInf, -0.0, kInf}, {0, 0, kNaN},     {-0.0, 0, kNaN},   {kNaN, 0, kNaN},
      {1, kNaN, kNaN},    {1, kInf, 0},      {-1, kInf, -0.0},  {1e308, 1e-308, kInf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    const double q = quotient(c.a, c.b);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(q)) << q;
    } else {
      EXPECT_EQ(q, c.expected);
      EXPECT_EQ(std::signbit(q), std::signbit(c.expected)) << "the sign of a zero or an infinity";
    }
  }
}

}  // namespace
