// The runner before any UI thread exists (this program installs no main
// poster): the start-up answer is retried until the step's deadline.

#include "orv/script/step_runner.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;

TEST(StepRunner, BeforeTheUiThreadAnswersStillStartingAtTheDeadline) {
  const auto started = std::chrono::steady_clock::now();
  const auto answer = StepRunner::run({.token = "t", .step = steps::WaitFor{.id = "a", .timeout_secs = 0.3}});
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, kAppStarting);
  EXPECT_TRUE(answer.retryable) << "a time-out of a retryable condition stays retryable";
  EXPECT_FALSE(answer.main_thread_stalled);
  EXPECT_FALSE(answer.fast_animations) << "the runner's own answers carry no motion flag";
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_LT(waited, std::chrono::seconds(3));
}

}  // namespace
}  // namespace orv_script
