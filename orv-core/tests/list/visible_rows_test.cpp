// Which rows a list without a display layout reports as visible: display
// indices are rows, cut to the row count.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "orv/core/list/visible_rows.hpp"

namespace orv_core::list {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(VisibleRows, DisplayIndicesOfAListWithoutLayoutAreRowsCutToTheCount) {
  struct Case {
    bool range;
    std::uint64_t first, last;
    std::uint64_t want_first, want_end;
  };
  const Case cases[] = {
      {false, 2, 2, 2, 3},
      {false, 9, 9, 5, 5},
      {false, kMax, kMax, 5, 5},  // the last index must not wrap the end to 0
      {true, 1, 3, 1, 4},
      {true, 3, 100, 3, 5},
      {true, 0, kMax, 0, 5},
  };
  for (const Case& c : cases) {
    auto state = std::make_shared<tree::ListState>();
    state->config.row_count = [] { return std::uint64_t{5}; };
    VisibleRows rows{tree::NodeId::null(), state, nullptr, std::nullopt};
    auto report = next_visible_rows(rows, c.first, c.range, c.last, std::nullopt);
    ASSERT_TRUE(report) << c.first << ".." << c.last;
    EXPECT_EQ(report->first, c.want_first) << c.first << ".." << c.last;
    EXPECT_EQ(report->end, c.want_end) << c.first << ".." << c.last;
  }
}

}  // namespace
}  // namespace orv_core::list
