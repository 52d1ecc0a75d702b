#pragma once
// A conformance run: the registered tests that the filter selects, one after
// another as one UI-thread task, each headless or on its test page, with its
// verdict, time, shots and unread notes written into the shared run record
// that the `run_tests` step reports once done.

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/script/outcome.hpp"
#include "orv/script_protocol/records.hpp"

namespace orv_script::conformance {

using CapabilityMap = std::map<std::string, std::string, std::less<>>;

struct ConformanceRun {
  std::vector<orv_script_protocol::TestRecord> tests;
  std::vector<orv_script_protocol::TestShot> shots;
  CapabilityMap caps;
  bool done = false;
};
using SharedRun = std::shared_ptr<orv::BorrowCell<ConformanceRun>>;

// Every capability's name with the backend's answer: "N", "E" or "-".
CapabilityMap capability_map();

// Tests without a limit of their own, and runs without case_timeout_secs.
inline constexpr double kDefaultTestLimitSecs = 30;

// Ends by switching conformance mode off and setting the run's done flag.
orv_core::shell::BoxedTask run_conformance_tests(std::vector<std::string> filter,
                                                 orv_script_protocol::ScreenshotPolicy shots,
                                                 std::optional<double> case_timeout_secs, SharedRun run);

// The `tests` step: the catalogue of registered tests.
StepOutcome tests_step();
// The `run_tests` step: starts a run and answers "tests running" (retryable)
// until it is done, then answers its report and forgets it.
StepOutcome run_tests_step(std::span<const std::string> filter, orv_script_protocol::ScreenshotPolicy shots,
                           std::optional<double> case_timeout_secs);

}  // namespace orv_script::conformance
