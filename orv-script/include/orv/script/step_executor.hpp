#pragma once
// Running one step on the UI thread: dispatch over the step kinds, then the
// element-identifier evidence and the reduced-motion flag that every answer
// carries. Called by the UI-thread bridge (and by in-process test runners).

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "orv/script/outcome.hpp"
#include "orv/script_protocol/records.hpp"
#include "orv/script_protocol/step.hpp"

namespace orv_script {

using orv_script_protocol::Step;

// UI thread, tree installed.
orv_script_protocol::Response run_step_on_ui_thread(Step step, std::uint32_t sequence);

class StepExecutor {
 public:
  // One case per kind; kinds not built yet answer "<op>: not supported yet".
  static StepOutcome execute(Step step, std::uint32_t sequence);
};

// The element-identifier declarations, built once per process from the
// link-time registry, or the text of the conflict that stopped the build.
using Catalogue = std::expected<std::vector<orv_script_protocol::IdDeclaration>, std::string>;
const Catalogue& declaration_catalogue();

}  // namespace orv_script
