/*
 * Checks how a window size is read from text and how widths and heights fall into size classes,
 * using tables of inputs and expected results.
 */
#include "orv/core/shell/window_size.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orv_core::shell {
namespace {

TEST(WindowSize, ParsesTwoPositiveSidesSplitAtTheFirstLowerCaseX) {
  struct Case {
    std::string_view text;
    std::optional<WindowSize> size;
  };
  // Outer and inner white space is ignored, including the non-ASCII spaces. A side that is too
  // large is cut to kMaxWindowSide, but 1e400 does not fit a double and is refused. "800x600x2"
  // fails because its second side reads "600x2".
  const Case cases[] = {
      {"800x600", WindowSize{800, 600}},
      {" 800 x\t600 ", WindowSize{800, 600}},
      {"\u3000800x600\u00a0", WindowSize{800, 600}},
      {"800.5x+600", WindowSize{800.5, 600}},
      {"100000x600", WindowSize{kMaxWindowSide, 600}},
      {"800X600", std::nullopt},
      {"800", std::nullopt},
      {"0x600", std::nullopt},
      {"800x-1", std::nullopt},
      {"wx600", std::nullopt},
      {"800x600x2", std::nullopt},
      {"infx600", std::nullopt},
      {"nanx600", std::nullopt},
      {"1e400x600", std::nullopt},
      {"\xff" "800x600", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_window_size(c.text), c.size) << c.text;
}

TEST(WindowSize, SizeClassesChangeAtTheirThresholds) {
  // Each threshold belongs to the class above it: 599.9 gives 0 and 600 gives 1. NaN falls into
  // class 0.
  const std::pair<double, int> widths[] = {{599.9, 0}, {600, 1},     {839.9, 1}, {840, 2},
                                           {1199, 2},  {1200, 3},    {1600, 4},  {std::nan(""), 0}};
  for (auto [w, c] : widths) EXPECT_EQ(width_size_class(w), c) << w;
  const std::pair<double, int> heights[] = {{479, 0}, {480, 1}, {899, 1}, {900, 2}};
  for (auto [h, c] : heights) EXPECT_EQ(height_size_class(h), c) << h;
}

}  // namespace
}  // namespace orv_core::shell
