// The runner before any UI thread exists. The main poster is filled once per
// process and other tests of this program fill it, so the runner is asked in
// a fresh process of its own: the start-up answer is retried until the
// step's deadline.

#include "orv/script/step_runner.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "orv/reactive/poster.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;

// What differs from the answer expected, one line per check; empty when all hold.
std::string startup_answer_faults() {
  std::string faults;
  const auto check = [&](bool holds, const char* what) {
    if (!holds) faults += std::string(what) + "\n";
  };
  check(!orv_reactive::main_poster_installed(), "a fresh process has a main poster");
  const auto started = std::chrono::steady_clock::now();
  const auto answer = StepRunner::run({.token = "t", .step = steps::WaitFor{.id = "a", .timeout_secs = 0.3}});
  const auto waited = std::chrono::steady_clock::now() - started;
  check(!answer.ok, "the answer is ok");
  check(answer.error == kAppStarting, ("the error is \"" + answer.error.value_or("(none)") + "\"").c_str());
  check(answer.retryable, "a time-out of a retryable condition is no longer retryable");
  check(!answer.main_thread_stalled, "the answer claims a stalled main thread");
  check(!answer.fast_animations, "the runner's own answer carries a motion flag");
  check(waited >= std::chrono::milliseconds(300), "answered before the step's deadline");
  check(waited < std::chrono::seconds(3), "answered long after the step's deadline");
  return faults;
}

TEST(StepRunner, BeforeTheUiThreadAnswersStillStartingAtTheDeadline) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-runs this program for the one test
  EXPECT_EXIT(
      {
        const std::string faults = startup_answer_faults();
        std::fputs(faults.c_str(), stderr);
        std::exit(faults.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orv_script
