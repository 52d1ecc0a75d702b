#pragma once
// One attempt of a step carried to the UI thread. The runner keeps the
// future and the cancelled flag; the job answers exactly once when it runs
// uncancelled, and never when it finds the flag set or is dropped unrun
// (the runner's future then reports the broken promise at once).

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>

#include "orv/script_protocol/response.hpp"
#include "orv/script_protocol/step.hpp"

namespace orv_script {

struct StepJob {
  std::promise<orv_script_protocol::Response> reply;
  orv_script_protocol::Step step;
  std::shared_ptr<std::atomic<bool>> cancelled;
  std::uint32_t sequence = 0;

  // UI thread. A step that faults answers the non-retryable "the step
  // panicked: <message>" and the fault is thrown on to the caller.
  void run() &&;
};

// The retryable answer of a job that finds no tree yet.
inline constexpr std::string_view kStillStarting = "the app is still starting";

// Any thread; faults when no main poster is installed.
void post_step_job(StepJob job);

}  // namespace orv_script
