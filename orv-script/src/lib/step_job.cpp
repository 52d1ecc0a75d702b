#include "orv/script/step_job.hpp"

#include "orv/core/shell/tree_access.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/script/outcome.hpp"
#include "orv/script/step_executor.hpp"

namespace orv_script {

void StepJob::run() && {
  // The runner gave up on this attempt: the step must not happen late.
  if (cancelled->load()) return;
  orv_script_protocol::Response answer = orv_core::shell::tree_installed()
                                             ? run_step_on_ui_thread(std::move(step), sequence)
                                             : failure_outcome(std::string(kStillStarting), true);
  // A runner that stopped waiting has dropped its future; the answer goes nowhere.
  reply.set_value(std::move(answer));
}

void post_step_job(StepJob job) {
  orv_reactive::post_to_main([job = std::move(job)]() mutable { std::move(job).run(); });
}

}  // namespace orv_script
