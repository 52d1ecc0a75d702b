#include "orv/pieces/nav/nav_context.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orv_pieces::nav {
namespace {

// A build that fails must not leave its context or condition behind: every
// later build on the thread would find a navigation or a page that is gone.
TEST(NavContextStacks, HoldWhatABuildPushedOnlyWhileItRuns) {
  const PiecesNavState& state = pieces_nav_state();
  const std::size_t contexts = state.contexts.size();
  const std::size_t conditions = state.enabled_conditions.size();
  const Condition condition = std::make_shared<const std::function<bool()>>([] { return true; });
  const auto fail = [] { throw std::runtime_error("build failed"); };

  with_nav_context(NavContext{.mode_byte = 7}, [&] {
    ASSERT_EQ(state.contexts.size(), contexts + 1);
    EXPECT_EQ(state.contexts.back().mode_byte, 7);
    EXPECT_THROW(with_nav_context(NavContext{}, fail), std::runtime_error);
    EXPECT_THROW(nav_with_condition(condition, fail), std::runtime_error);
    EXPECT_EQ(state.contexts.size(), contexts + 1);
    EXPECT_EQ(state.contexts.back().mode_byte, 7);
    nav_with_condition(condition, [&] { EXPECT_EQ(state.enabled_conditions.back(), condition); });
    EXPECT_EQ(state.enabled_conditions.size(), conditions);
  });
  EXPECT_EQ(state.contexts.size(), contexts);
}

}  // namespace
}  // namespace orv_pieces::nav
