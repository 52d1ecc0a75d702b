#include "orv/script/step_job.hpp"

#include <exception>

#include "orv/core/conformance/conformance.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/script/outcome.hpp"
#include "orv/script/step_executor.hpp"

namespace orv_script {

void StepJob::run() && {
  // The runner gave up on this attempt: the step must not happen late.
  if (cancelled->load()) return;
  if (!orv_core::shell::tree_installed()) {
    reply.set_value(failure_outcome(std::string(kStillStarting), true));
    return;
  }
  orv_script_protocol::Response answer;
  try {
    answer = run_step_on_ui_thread(std::move(step), sequence);
  } catch (...) {
    // Unanswered, the runner would take the fault for a stalled UI thread.
    // The fault goes on to the poster's guard, which logs it and tidies the
    // reactive runtime; a step that faulted part-way is not tried again.
    reply.set_value(failure_outcome(
        "the step panicked: " + orv_core::conformance::panic_message(std::current_exception()), false));
    throw;
  }
  // A runner that stopped waiting has dropped its future; the answer goes nowhere.
  reply.set_value(std::move(answer));
}

void post_step_job(StepJob job) {
  orv_reactive::post_to_main([job = std::move(job)]() mutable { std::move(job).run(); });
}

}  // namespace orv_script
