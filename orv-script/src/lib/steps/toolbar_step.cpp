// Operating one item of the window's toolbar as a user would, through the
// same toolbar events the native bar delivers, so the application's
// handlers run unchanged; "orv::search" falls back to the navigation
// surface's search field.

#include <fmt/format.h>

#include "lib/localized_step_text.hpp"
#include "lib/step_cases.hpp"
#include "lib/steps/input_cases.hpp"
#include "lib/steps/input_support.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/tree_direct.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/windows/window_registry.hpp"

namespace orv_script::cases {
namespace {

namespace toolbar = orv_core::toolbar;
namespace kind = orv_core::tree::event_kind;

StepOutcome final_failure(std::string message) { return failure_outcome(std::move(message), false); }

StepOutcome search_field_step(const steps::Toolbar& step, const std::optional<std::string>& text, NodeId field) {
  if (!text)
    return final_failure("toolbar: orv::search rides the navigation surface here, which takes text (or key) only");
  // The field shows the text first, as typing would have left it, so the
  // query that follows finds it shown and is not sent back.
  orv_core::shell::set_node_text(field, *text);
  orv_core::shell::after_backend_call();
  input::deliver(field, input::native_event(kind::toolbar_search_changed, *text));
  if (step.submit) input::deliver(field, input::native_event(kind::toolbar_search_submitted, *text));
  drain();
  return success_outcome();
}

}  // namespace

StepOutcome run(const steps::Toolbar& step, std::uint32_t) {
  // The items' states follow the application's signals through effects:
  // writes made before this step reach the items only once those have run.
  drain();
  const std::optional<std::string> text = step.key ? localized_step_text(*step.key, step.args) : step.text;
  const toolbar::ToolbarItems items = toolbar::toolbar_all_items();
  const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == step.item; });
  const std::string name = string_literal(step.item);
  if (found == items.end()) {
    if (step.item == "orv::search")
      if (const std::optional<NodeId> field = orv_core::windows::key_window_search_field())
        return search_field_step(step, text, *field);
    return failure_outcome(fmt::format("toolbar: no item {}", name), true);
  }

  const toolbar::ToolbarItem& item = *found;
  if (!item.enabled) return final_failure(fmt::format("toolbar: {} is disabled", name));
  if (item.action == 0) return final_failure(fmt::format("toolbar: {} has no command", name));
  if (std::holds_alternative<toolbar::ToggleKind>(item.kind) && !step.on && !text)
    return final_failure(fmt::format("toolbar: {} is a toggle \u2014 say `on: true` or `on: false`", name));
  if (const auto* segmented = std::get_if<toolbar::SegmentedKind>(&item.kind)) {
    if (!step.index) return final_failure(fmt::format("toolbar: {} is segmented \u2014 say `index: <n>`", name));
    if (*step.index >= segmented->options.size())
      return final_failure(fmt::format("toolbar: {} has {} segments, asked for {}", name, segmented->options.size(),
                                       *step.index));
    toolbar::toolbar_event(item.action, toolbar::Selected{*step.index});
    drain();
    return success_outcome();
  }

  if (step.submit && !text) return final_failure(fmt::format("toolbar: submitting {} needs `text:` (or `key:`)", name));
  if (text) {
    // The whole text as one change, as the native field reports an edit.
    toolbar::toolbar_script_event(item.action, toolbar::TextChanged{*text});
    if (step.submit) {
      drain();
      toolbar::toolbar_event(item.action, toolbar::Submitted{*text});
    }
  } else if (step.on) {
    toolbar::toolbar_event(item.action, toolbar::Toggled{*step.on});
  } else {
    orv_core::menu::dispatch_menu_action(item.action);
  }
  drain();
  return success_outcome();
}

}  // namespace orv_script::cases
