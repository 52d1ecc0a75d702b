/*
 * Checks how a NumberValueSpec turns its signal into text and typed text back into its signal.
 * stepper_value_text clamps the value for display and leaves the signal alone, while commit_text
 * parses, clamps and writes, and returns whether it wrote. A custom Format replaces both the
 * formatting and the parsing, but the clamping before display and the refusal of NaN still hold.
 */
#include "orv/pieces/inputs/number_value.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "orv/base/panic.hpp"

namespace orv_pieces::inputs {
namespace {

using orv_reactive::Signal;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each call creates a signal of its own, so a commit in one case cannot affect the next.
NumberValueSpec spec(double value, double minimum, double maximum, std::uint32_t decimals = 0) {
  return {Signal<double>::create(value), minimum, maximum, std::nullopt, decimals};
}

TEST(NumberValueSpec, DisplaysTheClampedValueAndKeepsTheSignal) {
  struct Case {
    double value, minimum, maximum;
    std::uint32_t decimals;
    std::string_view text;
  };
  const Case cases[] = {
      {3, 0, 10, 2, "3.00"},
      {7, 0, 10, 0, "7"},
      {42, 1, 9, 0, "9"},
      {-3, 1, 9, 1, "1.0"},
      {2, 5, 5, 0, "5"},  // a range of one number is a range
  };
  for (const Case& c : cases) {
    const NumberValueSpec s = spec(c.value, c.minimum, c.maximum, c.decimals);
    EXPECT_EQ(stepper_value_text(s), c.text) << c.value;
    EXPECT_EQ(s.value.get_untracked(), c.value);
  }
  // The formatter receives the clamped number: 12 in a range of 0 to 10 prints as "10 km".
  NumberValueSpec custom = spec(12, 0, 10);
  custom.format = NumberValueSpec::Format{[](double v) { return std::to_string(int(v)) + " km"; },
                                          [](std::string_view) { return std::nullopt; }};
  EXPECT_EQ(stepper_value_text(custom), "10 km");
  // A minimum above the maximum, or a NaN bound, panics instead of choosing a value, whereas equal
  // bounds, as in the last row above, are accepted.
  EXPECT_THROW(stepper_value_text(spec(1, 9, 1)), orv::Panic);
  EXPECT_THROW(stepper_value_text(spec(1, kNaN, 1)), orv::Panic);
}

TEST(NumberValueSpec, CommitsFiniteNumbersClampedAndDropsEverythingElse) {
  const std::pair<std::string_view, std::optional<double>> cases[] = {
      {" 4 ", 4},
      {"42", 9},
      {"-3", 1},
      {"+2.5", 2.5},
      {"\u30007\u3000", 7},    // ideographic space
      {"\u00A05\n", 5},        // no-break space
      {"1e400", std::nullopt},  // out of range
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"1,5", std::nullopt},
      {"3 4", std::nullopt},
  };
  for (const auto& [text, written] : cases) {
    // Starts at 0.5, outside the range 1 to 9, so a dropped text that still clamped and wrote the
    // old value would show up as 1. For "42" the commit succeeds and writes 9.
    const NumberValueSpec s = spec(0.5, 1, 9);
    EXPECT_EQ(s.commit_text(text), written.has_value()) << text;
    EXPECT_EQ(s.value.get_untracked(), written.value_or(0.5)) << text;
  }
}

TEST(NumberValueSpec, ACustomParserReadsTheTextAsItIs) {
  NumberValueSpec s = spec(0, 0, 100);
  std::string seen;
  // Returns 50 only when the surrounding spaces are still there, so trimming the text first, as
  // the built-in parsing does with " 4 ", would make the commit fail.
  s.format = NumberValueSpec::Format{
      [](double) { return std::string(); },
      [&](std::string_view text) -> std::optional<double> {
        seen = text;
        return text == " half " ? std::optional(50.0) : std::optional(kNaN);
      }};
  s.commit_text(" half ");
  EXPECT_EQ(seen, " half ");
  EXPECT_EQ(s.value.get_untracked(), 50);
  EXPECT_FALSE(s.commit_text("x"));
  EXPECT_EQ(s.value.get_untracked(), 50) << "a NaN from the parser writes nothing";
}

}  // namespace
}  // namespace orv_pieces::inputs
