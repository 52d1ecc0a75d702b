#pragma once
// One request to one response, on the server's thread: each attempt goes to
// the UI thread as a job, waits a bounded time, and retryable failures are
// tried again (every 100 ms, or 16 ms when a frame is awaited) until the
// step's deadline. This is how scripts wait for the interface.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "orv/script_protocol/request.hpp"
#include "orv/script_protocol/response.hpp"

namespace orv_script {

inline constexpr double kDefaultStepTimeoutSecs = 5.0;
inline constexpr double kDefaultUiWaitSecs = 30.0;
// Longer waits are clamped here, far below what a clock could overflow at.
inline constexpr double kMaxWaitSecs = 1e7;
inline constexpr std::string_view kAppStarting =
    "the app is still starting (its UI thread is not running yet)";

// The process-wide step number: each call takes the next (from 0).
std::uint32_t next_step_sequence();
// The step's own time-out (wait_for, web_eval, assert_text, screenshot and
// run_tests may carry one above 0), else 5 s; clamped.
double step_timeout_secs(const orv_script_protocol::Step& step);
// ORV_SCRIPT_MAIN_TIMEOUT_SECS as read: an optional "+" and a decimal
// number, finite and above 0, else 30 s; clamped.
double ui_wait_base_secs(std::optional<std::string_view> text);

class StepRunner {
 public:
  static orv_script_protocol::Response run(const orv_script_protocol::Request& request);
};

}  // namespace orv_script
