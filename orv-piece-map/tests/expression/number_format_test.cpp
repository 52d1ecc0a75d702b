/*
 * Checks the text that format_number makes from a number, an optional currency or unit, and
 * optional limits on fraction digits. Most of the expectations sit in one table that a single loop
 * passes through the function, and a second test covers digit counts far too large to honour. The
 * tests share no state, so rows can be added in any order.
 */
#include "orv/piece_map/expression/number_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include "orv/testing/non_finite.hpp"

namespace {

using orv_piece_map::expression::format_number;
using orv::testing::kInf;

struct FormatCase {
  double number;
  std::optional<std::string_view> currency, unit;
  // These are fraction digit counts held as doubles, so a row can pass negative, NaN or infinite
  // ones. When they conflict the minimum wins: 1.23456 with min 4 and max 2 gives "1.2346".
  std::optional<double> min, max;
  std::string_view text;
};

constexpr auto none = std::nullopt;

const FormatCase kCases[] = {
    {1234.5678, none, none, none, none, "1,234.568"},
    {1234.5, "USD", none, none, none, "$1,234.50"},
    {-1234.5, "USD", none, none, none, "-$1,234.50"},
    {1234.5, "JPY", none, none, none, "¥1,235"},
    {0.5, none, none, none, 0, "1"},
    {2.5, none, none, none, 0, "3"},
    {999.9996, none, none, none, none, "1,000"},
    {1.5, none, none, 3, none, "1.500"},
    {1.23456, none, none, 4, 2, "1.2346"},
    {1.5, "USD", none, none, 1, "$1.5"},
    {12, none, "kilometer-per-hour", none, none, "12 km/h"},
    {21.5, none, "celsius", none, none, "21.5°C"},
    {0.25, none, "percent", none, none, "0.25%"},
    {1, none, "day", none, none, "1 days"},
    {5, none, "furlong", none, none, "5 furlong"},
    {5, "XYZ", none, none, none, "XYZ\u00A05.00"},
    {5, "CHF", none, none, none, "CHF\u00A05.00"},
    {-0.0001, none, none, none, none, "-0"},
    {-0.0, none, none, none, none, "0"},
    {1e21, none, none, none, none, "1,000,000,000,000,000,000,000"},
    {1.5e-7, none, none, none, none, "0"},
    // Rounded from the exact binary value, which lies just below 1.5e-7.
    {1.5e-7, none, none, none, 7, "0.0000001"},
    {std::nan(""), "EUR", none, none, none, "€NaN"},
    {-kInf, none, "meter", none, none, "-Infinity m"},
    {2.675, none, none, none, 2, "2.68"},
    {0.125, none, none, none, 2, "0.13"},
    {123456, none, none, none, none, "123,456"},
    {9.99, none, none, none, 1, "10"},
    {1, none, none, -3, std::nan(""), "1"},
};

TEST(NumberFormatTest, Table) {
  for (const auto& c : kCases)
    EXPECT_EQ(format_number(c.number, c.currency, c.unit, c.min, c.max), c.text) << c.number;
}

TEST(NumberFormatTest, DigitCountsFromDocumentsAreBounded) {
  // Without the bound these would allocate terabytes.
  EXPECT_EQ(format_number(1, none, none, 1e12, none).size(), 102u);
  // The length 102 is one integer digit, the point and 100 fraction digits, so a minimum of 1e300
  // is cut to 100.
  EXPECT_EQ(format_number(1e-300, none, none, 1e300, none).size(), 102u);
  EXPECT_EQ(format_number(1, none, none, kInf, kInf).size(), 102u);
}

}  // namespace
