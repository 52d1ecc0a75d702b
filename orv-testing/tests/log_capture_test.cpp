/*
 * Checks that a LogCapture records lines of trace as well as error level while it lives, with
 * their arguments formatted in, and that its end puts the earlier logger back.
 */
#include "orv/testing/log_capture.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LogCapture, KeepsEveryLevelAndRestoresThePreviousLogger) {
  auto before = orv::log::current_logger();
  {
    orv::testing::LogCapture capture;
    ORV_LOG(orv::log::trace, "orv_test::a", "value {}", 7);
    ORV_LOG(orv::log::error, "orv_test::b", "broken");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0],
              (orv::testing::CapturedLine{orv::log::trace, "orv_test::a", "value 7"}));
    EXPECT_EQ(capture.messages("orv_test::b"), std::vector<std::string>{"broken"});
    EXPECT_TRUE(capture.contains("broken"));
  }
  EXPECT_EQ(orv::log::current_logger(), before);
}

}  // namespace
