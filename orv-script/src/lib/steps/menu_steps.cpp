// Choosing a command of the menu bar or of an element's context menu
// without showing any menu: the item is found as a script names it and its
// action runs through the action registry, as a click on it would.

#include <fmt/format.h>

#include "lib/localized_step_text.hpp"
#include "lib/steps/input_cases.hpp"
#include "lib/steps/input_support.hpp"
#include "lib/steps/menu_search.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/script/tree_access.hpp"

namespace orv_script::cases {
namespace {

using input::MenuMatch;
using input::MenuSelector;

// The id is a parameter because the two steps name that field differently. Without one, a written
// item supplies the title ahead of the key's localized text, but the key is still kept: item
// "Copy" with key "orv_copy" fits a command by either. Path segments are stored both as written
// and as localized, and path_fits accepts either form.
template <class Step>
MenuSelector selector_of(const Step& step, const std::optional<std::string>& item_id) {
  MenuSelector selector;
  selector.item_id = item_id;
  if (!item_id) selector.title = step.item ? *step.item : step.key ? localized_step_text(*step.key, {}) : "";
  selector.command_key = step.key;
  if (step.path)
    for (const std::string& segment : *step.path)
      selector.path.push_back({segment, localized_step_text(segment, {})});
  return selector;
}

// Messages name what was searched by, so a step that gave only a key is reported by its localized
// title.
std::string label_of(const MenuSelector& selector) {
  return selector.item_id ? "id " + string_literal(*selector.item_id) : string_literal(selector.title);
}

// Callers rule out action 0 first. The drain comes before success is reported, so the next step
// starts after it.
StepOutcome run_action(std::uint64_t action) {
  orv_core::menu::dispatch_menu_action(action);
  drain();
  return success_outcome();
}

// The window commands a key reaches even when no menu shows them.
std::uint64_t window_command(std::string_view key) {
  if (key == "orv_about") return orv_core::menu::about_handler();
  if (key == "orv_new_window") return orv_core::menu::new_window_handler();
  if (key == "orv_preferences") return orv_core::menu::preferences_handler();
  if (key == "orv_check_for_updates") return orv_core::menu::update_check_handler();
  return 0;
}

// Only the builder is fetched inside backend_call. No menu is reported both when the call yields
// no builder and when the builder it yields is empty.
std::optional<orv_core::menu::MenuItems> context_menu_items(NodeId node) {
  const std::optional<orv_core::tree::MenuBuilder> builder = orv_core::shell::backend_call(
      [&](orv_core::tree::NodeOps& tree) { return tree.context_menu_for(node); });
  // The builder runs outside the tree's borrow: it may read the tree.
  if (!builder || !*builder) return std::nullopt;
  return (**builder)();
}

}  // namespace

StepOutcome run(const steps::Menu& step, std::uint32_t) {
  if (!step.id && !step.item && !step.key) return failure_outcome("menu: needs `id:`, `item:` or `key:`", false);
  const MenuSelector selector = selector_of(step, step.id);
  const orv_core::menu::MenuItems items = orv_core::menu::app_menu_items();
  const std::vector<MenuMatch> matches = input::find_menu_items(items, selector);
  // An item in the menu comes before the window command of the same key. A handler of 0 counts as
  // none and falls through to the "no item" failure.
  if (matches.empty() && step.key)
    if (const std::uint64_t action = window_command(*step.key)) return run_action(action);

  const std::string label = label_of(selector);
  if (matches.empty()) return failure_outcome(fmt::format("menu: no item {}", label), true);
  // Ambiguity is settled before state, so two matches fail even if just one is enabled. It is
  // final, as the step itself must change, whereas a missing item may appear by a later attempt.
  if (matches.size() > 1)
    return failure_outcome(fmt::format("menu: {} is ambiguous \u2014 disambiguate with path: {}", label,
                                       quoted_list(input::format_menu_paths(matches))),
                           false);
  const MenuMatch& match = matches.front();
  // Tested before `enabled`, so a disabled command without an action gets the final failure, not a
  // retryable one.
  if (match.action == 0)
    return failure_outcome(
        fmt::format("menu: {} runs a native selector (no orv action) \u2014 not invokable from orvscript", label),
        false);
  if (!match.enabled) return failure_outcome(fmt::format("menu: {} is disabled", label), true);
  return run_action(match.action);
}

StepOutcome run(const steps::ContextMenu& step, std::uint32_t) {
  // An absent element ends the step here as a success when `if_present` is set; otherwise
  // resolve_element below reports it as a failure.
  if (std::optional<StepOutcome> skipped = input::skip_if_absent(step.if_present, step.id)) return *skipped;
  const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(step.id);
  if (!node) return node.error();
  const std::string element = string_literal(step.id);
  const std::optional<orv_core::menu::MenuItems> items = context_menu_items(*node);
  if (!items) return failure_outcome(fmt::format("context_menu {}: the element has no menu", element), true);
  if (!step.item_id && !step.item && !step.key)
    return failure_outcome("context_menu: needs `item_id:`, `item:` or `key:`", false);

  const MenuSelector selector = selector_of(step, step.item_id);
  // Only this element's own menu is searched: unlike the menu step, a key has no window command to
  // fall back on.
  const std::vector<MenuMatch> matches = input::find_menu_items(*items, selector);
  const std::string label = label_of(selector);
  if (matches.empty()) return failure_outcome(fmt::format("context_menu {}: no item {}", element, label), true);
  if (matches.size() > 1)
    return failure_outcome(fmt::format("context_menu {}: {} is ambiguous; add a path", element, label), false);
  const MenuMatch& match = matches.front();
  if (match.action == 0)
    return failure_outcome(fmt::format("context_menu {}: {} runs a native command (no orv action)", element, label),
                           false);
  // Retryable, since the application may enable the command later; the menu is built anew on each
  // attempt, so the change would be seen.
  if (!match.enabled) return failure_outcome(fmt::format("context_menu {}: {} is disabled", element, label), true);
  return run_action(match.action);
}

}  // namespace orv_script::cases
