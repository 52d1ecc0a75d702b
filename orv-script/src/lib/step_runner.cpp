/*
 * Drives one step to its final answer: it posts the step to the UI thread as a job, waits for the
 * reply, and repeats while the answer is retryable and time remains. It must be called off the UI
 * thread, which could not run the job while blocked here. Two limits apply: the step's timeout
 * bounds the retrying, and the UI wait bounds each single attempt.
 */
#include "orv/script/step_runner.hpp"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "orv/base/env_text.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/script/outcome.hpp"
#include "orv/script/step_job.hpp"

namespace orv_script {
namespace {

using Clock = std::chrono::steady_clock;
using orv_script_protocol::Response;
namespace steps = orv_script_protocol::steps;

std::atomic<std::uint32_t> g_sequence{0};

std::chrono::duration<double> seconds(double secs) { return std::chrono::duration<double>(secs); }

Response stalled(double ui_wait) {
  Response answer = failure_outcome(
      fmt::format("main thread did not respond within {:.0f}s — raise ORV_SCRIPT_MAIN_TIMEOUT_SECS if "
                  "this machine is just slow",
                  ui_wait),
      false);
  answer.main_thread_stalled = true;
  return answer;
}

// One attempt: an answer from the UI thread, or none when it did not come
// within the wait (the job is then cancelled).
std::optional<Response> attempt(const orv_script_protocol::Step& step, std::uint32_t sequence, double ui_wait) {
  // The promise moves into the job while the step is copied, so a later attempt still has it
  // whole. The cancel flag is shared because the job may outlive this call.
  std::promise<Response> reply;
  std::future<Response> answer = reply.get_future();
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  post_step_job(StepJob{std::move(reply), step, cancelled, sequence});
  if (answer.wait_for(seconds(ui_wait)) == std::future_status::ready) {
    try {
      return answer.get();
    } catch (const std::future_error&) {
      // Dropped unrun by the poster: no answer, as for a time-out.
    }
  }
  // The job reads the flag only before it starts. One that is already running finishes, and its
  // answer is discarded.
  cancelled->store(true);
  return std::nullopt;
}

}  // namespace

std::uint32_t next_step_sequence() { return g_sequence.fetch_add(1); }

// An absent, zero or negative timeout gives the default, and a larger one is cut to kMaxWaitSecs.
double step_timeout_secs(const orv_script_protocol::Step& step) {
  const std::optional<double> own = std::visit(
      [](const auto& kind) -> std::optional<double> {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, steps::WaitFor> || std::is_same_v<Kind, steps::WebEval> ||
                      std::is_same_v<Kind, steps::AssertText> || std::is_same_v<Kind, steps::Screenshot> ||
                      std::is_same_v<Kind, steps::RunTests>)
          return kind.timeout_secs;
        return std::nullopt;
      },
      step);
  if (own && *own > 0) return std::min(*own, kMaxWaitSecs);  // NaN fails the test above
  return kDefaultStepTimeoutSecs;
}

// The whole text must be a positive finite number: "+30" gives 30, while "30s", "", "0" and "inf"
// give the default.
double ui_wait_base_secs(std::optional<std::string_view> text) {
  if (!text) return kDefaultUiWaitSecs;
  std::string_view digits = *text;
  // from_chars does not accept a leading plus.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value) ||
      value <= 0)
    return kDefaultUiWaitSecs;
  return std::min(value, kMaxWaitSecs);
}

Response StepRunner::run(const orv_script_protocol::Request& request) {
  // Taken once for all attempts, so a case that counts its misses by sequence number sees the
  // retries as one step.
  const std::uint32_t sequence = next_step_sequence();
  const double timeout = step_timeout_secs(request.step);
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(seconds(timeout));
  // The larger one wins: a timeout of 60 with a base of 30 waits up to 60 seconds for each
  // attempt.
  const double ui_wait = std::max(timeout, ui_wait_base_secs(orv::env_text("ORV_SCRIPT_MAIN_TIMEOUT_SECS")));
  while (true) {
    Response answer;
    if (!orv_reactive::main_poster_installed()) {
      answer = failure_outcome(std::string(kAppStarting), true);
    } else {
      std::optional<Response> got = attempt(request.step, sequence, ui_wait);
      // A missing answer ends the step at once, even with time left before the deadline.
      if (!got) return stalled(ui_wait);
      answer = std::move(*got);
    }
    // Tested after the attempt, so a step runs at least once, and an attempt begun just before the
    // deadline may end after it.
    if (answer.ok || !answer.retryable || Clock::now() > deadline) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(answer.retry_soon ? 16 : 100));
  }
}

}  // namespace orv_script
