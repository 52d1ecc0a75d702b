// The `tests` and `run_tests` steps. A run is a task on the UI thread's
// executor; the step only starts it and later collects its report, so the
// step runner's retries are what waits for it.

#include <exception>

#include "orv/core/conformance/conformance.hpp"
#include "orv/script/conformance/listing.hpp"
#include "orv/script/conformance/run.hpp"
#include "orv/script_protocol/records.hpp"
#include "lib/step_cases.hpp"

namespace orv_script::conformance {
namespace {

// The run going on, or finished and not reported yet.
SharedRun& current_run_slot() {
  thread_local SharedRun slot;
  return slot;
}

StepOutcome report_of(ConformanceRun&& run) {
  orv_script_protocol::ConformanceReport report{std::move(run.tests), std::move(run.shots), std::move(run.caps)};
  run = ConformanceRun{.done = true};
  try {
    return data_outcome(orv_script_protocol::report_to_json(report));
  } catch (const std::exception& error) {
    return failure_outcome(std::string("test report: ") + error.what(), false);
  }
}

}  // namespace

StepOutcome tests_step() {
  auto listing = list_conformance_tests();
  if (!listing) return failure_outcome(std::move(listing.error()), false);
  return data_outcome(std::move(*listing));
}

StepOutcome run_tests_step(std::span<const std::string> filter, orv_script_protocol::ScreenshotPolicy shots,
                           std::optional<double> case_timeout_secs) {
  if (auto duplicate = orv_core::conformance::check_duplicate_test_names())
    return failure_outcome(std::move(*duplicate), false);
  SharedRun& slot = current_run_slot();
  if (slot) {
    if (!slot->borrow()->done) return failure_outcome("tests running", true);
    const SharedRun run = std::exchange(slot, nullptr);
    return report_of(std::move(*run->borrow_mut()));
  }
  const auto run = std::make_shared<orv::BorrowCell<ConformanceRun>>();
  run->borrow_mut()->caps = capability_map();
  slot = run;
  orv_core::conformance::set_conformance_mode(true);
  const std::uint64_t task = orv_core::shell::spawn_boxed_task(
      run_conformance_tests({filter.begin(), filter.end()}, shots, case_timeout_secs, run));
  if (task == 0) {
    // A run whose task never starts would answer "tests running" for ever
    // and leave URLs and announcements captured.
    slot.reset();
    orv_core::conformance::set_conformance_mode(false);
    return failure_outcome("test run cannot start: task executor is shut down", false);
  }
  return failure_outcome("tests running", true);
}

}  // namespace orv_script::conformance

namespace orv_script::cases {

StepOutcome run(const steps::Tests&, std::uint32_t) { return conformance::tests_step(); }
StepOutcome run(const steps::RunTests& step, std::uint32_t) {
  return conformance::run_tests_step(step.filter, step.shots, step.case_timeout_secs);
}

}  // namespace orv_script::cases
