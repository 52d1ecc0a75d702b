/*
 * Runs one script step on the UI thread and completes its result into a response.
 * run_step_on_ui_thread reads what it needs from the step, hands the step to
 * StepExecutor::execute, then adds the declared family behind the first element id and the
 * reduce-motion setting. execute chooses a cases::run overload at compile time, so a kind without
 * one still builds and answers with a definite failure.
 */
#include "orv/script/step_executor.hpp"

#include <fmt/format.h>

#include "orv/core/element_id/declarations.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/script/tree_access.hpp"
#include "orv/script_protocol/ids.hpp"
#include "orv/spec/renderer_fallback.hpp"
#include "step_cases.hpp"
#include "steps/input_cases.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;

// Cases of a later family: a definite failure naming the kind.
template <class Kind>
StepOutcome not_built(const Kind&, std::uint32_t, const Step& step) {
  return failure_outcome(fmt::format("{}: not supported yet", orv_script_protocol::step_op_name(step)),
                         false);
}

// Holds when some cases::run overload takes the kind and returns exactly StepOutcome, so declaring
// an overload in a header included here is enough to have the kind dispatched.
template <class Kind>
concept HasCase = requires(const Kind& kind, std::uint32_t sequence) {
  { cases::run(kind, sequence) } -> std::same_as<StepOutcome>;
};

// A tap, select or context_menu told to skip an absent element gives no
// evidence when the element is absent.
bool skipped_as_absent(const Step& step, const std::string& first_id) {
  const bool if_present = std::visit(
      [](const auto& kind) {
        // Both returns must deduce the same type, so an if_present member has to be a plain bool
        // to compile here.
        if constexpr (requires { kind.if_present; }) return kind.if_present;
        return false;
      },
      step);
  return if_present && !tree_access::find_by_element_id(first_id);
}

}  // namespace

void cases::drain() { orv_reactive::Runtime::current().drain(); }

std::optional<StepOutcome> cases::pending_frame_check() {
  // A host with a frame pending answers false to its idle probe.
  if (orv_spec::all_hosts_idle()) return std::nullopt;
  return frame_wait_outcome("waiting for a host's pending frame");
}

const Catalogue& declaration_catalogue() {
  // Built on the first call and then kept, an error included: a failed build is not tried again.
  static const Catalogue catalogue = []() -> Catalogue {
    const orv_core::element_id::DeclarationCatalog& built = orv_core::element_id::element_id_declarations();
    if (!built) return std::unexpected(built.error());
    std::vector<orv_script_protocol::IdDeclaration> declarations;
    declarations.reserve(built->size());
    for (const auto& d : *built)
      declarations.push_back({d.family, d.keyed, d.package, d.version, d.locations});
    return declarations;
  }();
  return catalogue;
}

StepOutcome StepExecutor::execute(Step step, std::uint32_t sequence) {
  return std::visit(
      [&](const auto& kind) -> StepOutcome {
        if constexpr (HasCase<std::decay_t<decltype(kind)>>) return cases::run(kind, sequence);
        else return not_built(kind, sequence, step);
      },
      step);
}

orv_script_protocol::Response run_step_on_ui_thread(Step step, std::uint32_t sequence) {
  const std::optional<orv_script_protocol::EvidenceClass> evidence =
      orv_script_protocol::evidence_class(step);
  // The ids and the evidence class are read first because the step is moved into execute below.
  std::vector<std::string> ids = orv_script_protocol::step_element_ids(step);
  std::optional<std::string> first_id;
  if (!ids.empty()) first_id = std::move(ids.front());
  // Looked up before the step runs, since running it may itself add or remove the element.
  const bool absent = evidence && first_id && skipped_as_absent(step, *first_id);

  StepOutcome outcome = StepExecutor::execute(std::move(step), sequence);

  if (outcome.ok && evidence && first_id && !absent) {
    if (const Catalogue& catalogue = declaration_catalogue()) {
      // A key that does not parse leaves the evidence unset, and the step still succeeds.
      if (auto declaration = orv_script_protocol::parse_element_key(*catalogue, *first_id))
        outcome.id_evidence = {{(*declaration)->family, *evidence}};
    }
  }
  outcome.fast_animations = orv_core::settings::system_reduce_motion();
  return outcome;
}

}  // namespace orv_script
