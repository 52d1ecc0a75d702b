// Running a script inside a web view and checking its result. The engine
// answers later, so the step polls: the first attempt sends the script and
// fails retryably, later attempts find the answer and check it.

#include <fmt/format.h>

#include "lib/steps/input_cases.hpp"
#include "lib/steps/web_eval_table.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tables/lookup_tables.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/json/parse.hpp"
#include "orv/script/step_runner.hpp"
#include "orv/script/tree_access.hpp"

namespace orv_script {
namespace input {

void EvalTable::forget_expired(Clock::time_point now) {
  std::erase_if(entries_, [&](const auto& entry) { return entry.second.expires <= now; });
}

EvalTable::Entry* EvalTable::find(const Key& key) {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

void EvalTable::insert(Key key, EvalSlot slot, Clock::time_point expires) {
  entries_.insert_or_assign(std::move(key), Entry{std::move(slot), 0, expires});
}

void EvalTable::erase(const Key& key) { entries_.erase(key); }

EvalTable& eval_table() {
  thread_local EvalTable table;
  return table;
}

}  // namespace input

namespace cases {
namespace {

using orv_core::tables::WebEvalAnswer;

// A result that is one JSON string is compared by its content; anything
// else as it came.
std::string checked_text(const std::string& result) {
  if (auto value = orv_json::parse(result); value && value->is_string()) return std::string(value->as_string()->view());
  return result;
}

StepOutcome check_answer(const steps::WebEval& step, const WebEvalAnswer& answer) {
  const auto failed = [&](std::string_view why) {
    return failure_outcome(fmt::format("web_eval {}: {}", string_literal(step.id), why), true);
  };
  if (answer.failed) return failed(answer.text);
  const std::string text = checked_text(answer.text);
  if (step.contains && text.find(*step.contains) == std::string::npos)
    return failed(fmt::format("result {} does not contain {}", string_literal(text), string_literal(*step.contains)));
  if (step.text && text != *step.text)
    return failed(fmt::format("result {}, expected {}", string_literal(text), string_literal(*step.text)));
  return success_outcome();
}

}  // namespace

StepOutcome run(const steps::WebEval& step, std::uint32_t) {
  const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(step.id);
  if (!node) return node.error();
  const StepOutcome awaiting =
      failure_outcome(fmt::format("web_eval {}: awaiting the engine", string_literal(step.id)), true);

  input::EvalTable& table = input::eval_table();
  const auto now = input::Clock::now();
  table.forget_expired(now);
  input::EvalTable::Key key{step.id, step.script};
  if (input::EvalTable::Entry* entry = table.find(key)) {
    if (std::optional<WebEvalAnswer> answer = std::exchange(*entry->slot, std::nullopt)) {
      table.erase(key);
      return check_answer(step, *answer);
    }
    if (++entry->polls >= input::EvalTable::kPollsBeforeResend) table.erase(key);
    return awaiting;
  }

  auto slot = std::make_shared<std::optional<WebEvalAnswer>>();
  orv_core::tables::WebEvalCall call{step.script, [slot](WebEvalAnswer answer) { *slot = std::move(answer); }};
  const std::optional<std::string> kind = orv_core::shell::backend_call(
      [&](orv_core::tree::NodeOps& tree) { return tree.kind(*node); });
  if (!kind || !orv_core::tables::run_piece_op(*kind, orv_core::tables::kWebEvalOp, *node,
                                              orv_core::tree::AnyValue::of(std::move(call))))
    return failure_outcome(
        fmt::format("web_eval {}: not a web view (or no webview piece registered an evaluator)",
                    string_literal(step.id)),
        false);
  // An answer given during the call is already in the slot for the next attempt.
  const std::chrono::duration<double> timeout(step_timeout_secs(orv_script_protocol::Step(step)));
  table.insert(std::move(key), std::move(slot),
               now + std::chrono::duration_cast<input::Clock::duration>(timeout) +
                   input::EvalTable::kKeptAfterDeadline);
  return awaiting;
}

}  // namespace cases
}  // namespace orv_script
