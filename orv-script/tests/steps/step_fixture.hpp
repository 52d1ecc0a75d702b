#pragma once
// An installed FakeBackend tree for step cases, with nodes made from
// built-in props and a way to reach their native views.

#include <cstdint>
#include <string>
#include <utility>

#include "installed_tree.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/json/writer.hpp"
#include "orv/script/step_executor.hpp"

namespace orv_script::testing {

struct StepFixture : InstalledTree {
  orv::testing::NativeHandle view_of(NodeId node) {
    return *orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) { return t.native_view(node); });
  }
  // The native control's description, reported as read.
  orv_core::AccessibilityDescription& described(NodeId node) {
    orv_core::AccessibilityDescription& answer = fake->accessibility_answers[view_of(node)];
    answer.described = true;
    return answer;
  }
};

// "ok", or "failed <error>", then " (retryable)" and " data <json>" as they apply.
inline std::string shown(const orv_script_protocol::Response& answer) {
  std::string text = answer.ok ? "ok" : "failed";
  if (answer.error) text += " " + *answer.error;
  if (answer.retryable) text += " (retryable)";
  if (answer.data) text += " data " + orv_json::to_json(*answer.data).value_or("?");
  return text;
}

// The shown answer to `step`, run on the UI thread as request `sequence`.
inline std::string run_shown(orv_script_protocol::Step step, std::uint32_t sequence = 1) {
  return shown(run_step_on_ui_thread(std::move(step), sequence));
}

}  // namespace orv_script::testing
