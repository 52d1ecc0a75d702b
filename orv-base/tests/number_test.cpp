#include "orv/base/number.hpp"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using orv::number::DoubleSyntax;
using orv::number::format_shortest;
using orv::number::parse_double;

struct ParseCase {
  std::string_view text;
  DoubleSyntax syntax;
  std::optional<double> expected;
};

// Past a double's range with the exponent's sign pointing the other way.
const std::string kTinyFraction = "0." + std::string(400, '0') + "1e5";
const std::string kHugeInteger = "1" + std::string(400, '0') + "e-5";

const ParseCase kParseCases[] = {
    {"1", {}, 1.0},
    {"-2.5", {}, -2.5},
    {"1e-3", {}, 0.001},
    {".5", {}, 0.5},
    {"5.", {}, 5.0},
    {"1e400", {}, std::numeric_limits<double>::infinity()},
    {"1e-400", {}, 0.0},
    {kTinyFraction, {}, 0.0},
    {kHugeInteger, {}, std::numeric_limits<double>::infinity()},
    {"0.0001e-99999999999999999999", {}, 0.0},
    {"+1", {}, std::nullopt},
    {"+1", {.allow_plus = true}, 1.0},
    {"inf", {}, std::nullopt},
    {"-Infinity", {.allow_inf_nan = true}, -std::numeric_limits<double>::infinity()},
    {"0x10", {}, std::nullopt},
    {"", {}, std::nullopt},
    {"-", {}, std::nullopt},
    {".", {}, std::nullopt},
    {"1,5", {}, std::nullopt},
    {" 1", {}, std::nullopt},
    {" 1 ", {.allow_whitespace = true}, 1.0},
    {"1e", {}, std::nullopt},
    {"--1", {}, std::nullopt},
};

TEST(ParseDouble, AcceptsOnlyTheDecimalGrammar) {
  for (const auto& c : kParseCases) EXPECT_EQ(parse_double(c.text, c.syntax), c.expected) << c.text;
}

TEST(ParseDouble, NanIsAcceptedOnlyWhenAllowed) {
  EXPECT_TRUE(std::isnan(*parse_double("NaN", {.allow_inf_nan = true})));
  EXPECT_FALSE(parse_double("nan").has_value());
}

TEST(ParseDouble, IgnoresTheProcessLocale) {
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(parse_double("1.5"), 1.5);
  EXPECT_EQ(format_shortest(1.5), "1.5");
  if (german) std::setlocale(LC_NUMERIC, "C");
}

TEST(ParseInt, RejectsOverflowAndTrailingText) {
  EXPECT_EQ(orv::number::parse_int<int>("42"), 42);
  EXPECT_EQ(orv::number::parse_int<int>("+42", true), 42);
  EXPECT_EQ(orv::number::parse_int<int>("+42"), std::nullopt);
  EXPECT_EQ(orv::number::parse_int<int>("+-4", true), std::nullopt);
  EXPECT_EQ(orv::number::parse_int<std::uint8_t>("256"), std::nullopt);
  EXPECT_EQ(orv::number::parse_int<int>("4x"), std::nullopt);
}

TEST(FormatShortest, GivesTheShortestText) {
  EXPECT_EQ(format_shortest(0.1), "0.1");
  EXPECT_EQ(format_shortest(1.0), "1");
  EXPECT_EQ(format_shortest(-0.0), "-0");
  EXPECT_EQ(format_shortest(1e21), "1e+21");
  EXPECT_EQ(format_shortest(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(format_shortest(0.1f), "0.1");
}

RC_GTEST_PROP(FormatShortest, RoundTripsEveryFiniteDouble, (std::uint64_t bits)) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  RC_PRE(std::isfinite(value));
  auto text = format_shortest(value);
  auto back = parse_double(text);
  RC_ASSERT(back.has_value());
  RC_ASSERT(std::memcmp(&*back, &value, sizeof value) == 0);
}

}  // namespace
