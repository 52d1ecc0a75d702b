// Pointer input: taps, presses, hovers and the pointer kind delivered to an
// element's node as the backend delivers native input, and scrolling
// through the tree's own scroll operations.

#include <fmt/format.h>

#include "lib/steps/input_cases.hpp"
#include "lib/steps/input_support.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/script/tree_access.hpp"

namespace orv_script::cases {
namespace {

namespace kind = orv_core::tree::event_kind;
using input::deliver;
using input::native_event;
using input::point_in_element;
using orv_core::tree::NodeOps;
using orv_core::tree::ScrollEdge;
using orv_core::tree::ScrollTarget;

// Turns pointer and scroll steps into native events or tree scroll operations, then drains so that
// their effects have run before the step reports success. Press, long press, double tap and hover
// share one helper that resolves the element and delivers a single event. A tap goes through a
// longer series of checks and moves focus first, a scroll asks the backend directly, and a pointer
// kind goes to the window instead of an element.
std::optional<ScrollEdge> scroll_edge(std::string_view text) {
  if (text == "top") return ScrollEdge::Top;
  if (text == "bottom") return ScrollEdge::Bottom;
  if (text == "leading") return ScrollEdge::Leading;
  if (text == "trailing") return ScrollEdge::Trailing;
  return std::nullopt;
}

// Resolves the element and delivers one event at its point.
template <class MakeEvent>
StepOutcome point_event(std::string_view id, const std::optional<orv_script_protocol::Point>& at,
                        MakeEvent make_event) {
  // Only resolution can fail here: unlike a tap, these steps do no settling, visibility or enabled
  // check of their own.
  const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(id);
  if (!node) return node.error();
  deliver(*node, make_event(point_in_element(*node, at)));
  drain();
  return success_outcome();
}

}  // namespace

StepOutcome run(const steps::ScrollTo& step, std::uint32_t) {
  const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(step.id);
  if (!node) return node.error();
  std::optional<ScrollTarget> target;
  // An edge takes precedence over x and y. With none of the three the target stays empty, and the
  // element itself is revealed in its enclosing scroll.
  if (step.edge) {
    const std::optional<ScrollEdge> edge = scroll_edge(*step.edge);
    if (!edge)
      return failure_outcome(
          fmt::format("scroll_to: unknown edge {} (top|bottom|leading|trailing)", string_literal(*step.edge)), false);
    target = *edge;
  } else if (step.x || step.y) {
    // A missing axis becomes 0, not the current position: a step with only y 300 scrolls to (0,
    // 300).
    target = orv_core::tree::ScrollOffset{step.x.value_or(0), step.y.value_or(0)};
  }
  if (target) {
    if (!orv_core::shell::backend_call([&](NodeOps& tree) { return tree.scroll_to(*node, *target, false); }))
      return failure_outcome(fmt::format("scroll_to: {} does not support this scroll target", string_literal(step.id)),
                             true);
  } else if (!orv_core::shell::backend_call([&](NodeOps& tree) { return tree.scroll_reveal(*node, false); })) {
    return failure_outcome(fmt::format("scroll_to: {} has no enclosing scroll", string_literal(step.id)), true);
  }
  drain();
  return success_outcome();
}

StepOutcome run(const steps::Tap& step, std::uint32_t) {
  // Checked before anything else, so an oversized request never waits.
  if (step.repeat && *step.repeat > input::kRepeatLimit)
    return failure_outcome(fmt::format("tap: repeat above {}", input::kRepeatLimit), false);
  // Settling comes before the if_present test, so an element is not judged absent while the
  // interface is still changing.
  if (std::optional<StepOutcome> unsettled = input::settle_check()) return *unsettled;
  if (step.if_present && !tree_access::find_by_element_id(step.id)) return success_outcome();
  const std::expected<NodeId, StepOutcome> visible = tree_access::visible_frame_check(step.id);
  if (!visible) return visible.error();
  const auto state = input::read_element_state(step.id);
  if (!state) return state.error();
  if (state->enabled == 0) return failure_outcome(string_literal(step.id) + " is disabled", true);
  const std::expected<NodeId, StepOutcome> found = tree_access::resolve_element(step.id);
  if (!found) return found.error();
  // The point is computed on the resolved node before focus moves, while the events go to the node
  // that the focus move returns.
  const Point at = point_in_element(*found, step.at);
  const std::expected<NodeId, StepOutcome> node =
      input::move_focus_to(*found, step.id, input::FocusFrom::another_element);
  if (!node) return node.error();

  // The scope object must live until the function returns, so that it covers each delivery and the
  // drain after them.
  const input::StepModifierScope modifiers(step.modifiers);
  // A repeat of 0 counts as 1, the same as no repeat.
  const std::uint32_t count = step.repeat && *step.repeat > 0 ? *step.repeat : 1;
  // Each round sends a click, which carries no position, and then a tap with the point. The drain
  // follows the last round, so a repeat of 3 delivers six events before it.
  for (std::uint32_t i = 0; i < count; ++i) {
    deliver(*node, native_event(kind::click));
    deliver(*node, native_event(kind::tap, at));
  }
  drain();
  return success_outcome();
}

StepOutcome run(const steps::Press& step, std::uint32_t) {
  return point_event(step.id, step.at, [&](Point at) {
    // The second field is true for a press and false when the step asks for a release.
    return native_event(kind::press, orv_core::tree::PressEvent{at, !step.release});
  });
}

StepOutcome run(const steps::LongPress& step, std::uint32_t) {
  return point_event(step.id, step.at, [](Point at) { return native_event(kind::long_press, at); });
}

StepOutcome run(const steps::DoubleTap& step, std::uint32_t) {
  return point_event(step.id, step.at, [](Point at) { return native_event(kind::double_tap, at); });
}

// A hover enters at the point, or leaves from it; it never moves.
StepOutcome run(const steps::Hover& step, std::uint32_t) {
  const auto phase = static_cast<std::uint8_t>(step.leave ? 2 : 0);
  return point_event(step.id, step.at,
                     [&](Point at) { return native_event(kind::hover, orv_core::tree::HoverEvent{at, phase}); });
}

StepOutcome run(const steps::Pointer& step, std::uint32_t) {
  // Stays empty unless the name matches exactly, so an unknown kind fails before anything is
  // delivered.
  std::optional<std::uint8_t> pointer_kind;
  if (step.kind == "touch") pointer_kind = 0;
  else if (step.kind == "mouse") pointer_kind = 1;
  else if (step.kind == "stylus") pointer_kind = 2;
  if (!pointer_kind)
    return failure_outcome(fmt::format("unknown pointer kind {} (touch, mouse or stylus)", string_literal(step.kind)),
                           false);
  input::deliver_to_window(native_event(kind::pointer_kind_changed, *pointer_kind));
  drain();
  return success_outcome();
}

}  // namespace orv_script::cases
