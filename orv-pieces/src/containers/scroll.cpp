// The scroll piece's build, its handlers (offsets, phases and their 150 ms
// emulation, zoom reports) and its request and zoom effects.

#include "orv/pieces/containers/scroll.hpp"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "orv/base/panic.hpp"
#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/present/sleep.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/runtime_access.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces::containers {
namespace {

namespace shell = orv_core::shell;
using orv_core::tree::AnyValue;
using orv_core::tree::ScrollProps;

template <class T>
T read_tracked(const Binding<T>& binding, T fallback) {
  // Called directly in an effect's body, outside untrack, so that a change of the binding runs the
  // effect again. The fallback stands in when there is no bound value or it has no reader.
  const sources::SharedBoundValue<T> bound = binding.get();
  return bound && bound->read ? bound->read() : fallback;
}

// The scrolling flag as the handler last set it, and what follows a change.
struct Phase {
  std::uint8_t current = 0;
  std::optional<Binding<bool>> scrolling;
  bool dismissal_emulated = false;

  void set(std::uint8_t phase) {
    // Stores the new phase and stops if it is the old one. Emulation calls set(1) for a whole
    // stream of offsets, so without this test focus would be cleared again at every one of them.
    if (std::exchange(current, phase) == phase) return;
    if (phase == 1 && dismissal_emulated) {
      if (auto focused = core_tree_state_get().focused_node)
        shell::tree_clear_focus(NodeId::from_word(*focused));
    }
    // Only phase 1 counts as scrolling; any other value writes false.
    if (scrolling) sources::set_if_changed(*scrolling, phase == 1);
  }
};

// Feeds the offset binding and the phase. With native phases an offset event touches only the
// binding; without them it also starts phase 1 and puts off the timer that ends it.
struct ScrollHandler {
  std::optional<Binding<ScrollOffsetXY>> offset;
  std::shared_ptr<Phase> phase;
  bool needs_phases = false;
  bool phases_native = false;
  // Held through a pointer because the call operator is const and copies of the handler must
  // cancel the same task. Zero means that no task has been spawned yet.
  std::shared_ptr<std::uint64_t> phase_end_task = std::make_shared<std::uint64_t>(0);

  void operator()(const NativeEvent& event) const {
    if (event.kind == event_kind::scroll_phase) {
      if (!phases_native) return;
      if (const auto* p = event.payload_as<std::uint8_t>()) phase->set(*p);
    } else if (event.kind == event_kind::scrolled) {
      const auto* point = event.payload_as<orv_geometry::Point>();
      if (!point) return;
      if (offset) sources::set_if_changed(*offset, ScrollOffsetXY{point->x, point->y});
      if (!needs_phases || phases_native) return;
      // Without native phases a scroll ends when offsets stop coming.
      phase->set(1);
      // Each new offset restarts the wait: with a 150 ms delay, offsets at 0, 100 and 200 ms end
      // the scroll at 350 ms. Left running, the first timer would clear the flag in mid-scroll.
      if (*phase_end_task != 0) shell::cancel_task(*phase_end_task);
      // The task outlives the handler's scope by up to its delay; a piece
      // gone by then has no scrolling flag left to clear.
      *phase_end_task = shell::spawn_task(
          [sleep = orv_core::present::sleep_ms(kScrollPhaseEndMs), phase = phase,
           scope = orv_reactive::Scope::current()](const orv_async::Waker& waker) mutable
          -> shell::TaskPoll {
            if (sleep.poll(waker).is_pending()) return orv_async::pending;
            if (scope.is_alive()) phase->set(0);
            return shell::done;
          });
    }
  }
};

// The zoom the view reported last, until the zoom effect has seen it.
struct ZoomReport {
  bool reported = false;
  double value = 0;
};

void check_zoom_range(const ZoomRange& range) {
  // Written as a negation so that a NaN bound panics too, since a comparison with NaN is false.
  if (!(range.minimum <= range.maximum))
    orv::panic(fmt::format("min > max, or either was NaN. min = {}, max = {}", range.minimum,
                           range.maximum));
}

// Turns a target written to the binding into a scroll, then empties the binding so that the same
// target can be asked for again. That write may run the effect once more, which then finds no
// target and returns.
void bind_request(NodeId node, Binding<std::optional<ScrollTarget>> request) {
  auto first = std::make_shared<bool>(true);
  orv_reactive::Effect::create(
      [node, request, first] {
        // Read before the early return, so that the first run subscribes to the binding even
        // though it does nothing else. A target already present at build is therefore not scrolled
        // to.
        const std::optional<ScrollTarget> target =
            read_tracked(request, std::optional<ScrollTarget>());
        if (std::exchange(*first, false) || !target) return;
        orv_reactive::untrack([&] {
          // The scroll is posted, not made here, so it runs after the effect; the target is
          // captured by value because the binding is emptied in the meantime.
          orv_reactive::post_to_main([node, target = *target] {
            shell::tree_scroll_to(node, target);
            shell::after_backend_call();
          });
          if (auto bound = request.get_untracked(); bound && bound->write) bound->write(std::nullopt);
        });
      },
      EffectOrder::late);
}

// Links the zoom binding and the view in both directions. The report shared by the handler and the
// effect keeps a zoom that came from the view from being sent back to it.
void bind_zoom(NodeId node, Binding<double> zoom, std::optional<ZoomRange> range) {
  auto report = std::make_shared<ZoomReport>();
  bind_node_handler(node, [report, zoom](const NativeEvent& event) {
    if (event.kind != event_kind::zoomed) return;
    const auto* z = event.payload_as<double>();
    if (!z) return;
    *report = {true, *z};
    // The report has to be stored before this write, because the write can run the effect that
    // looks for it.
    sources::set_if_changed(zoom, *z);
  });
  auto first = std::make_shared<bool>(true);
  orv_reactive::Effect::create(
      [node, zoom, range, report, first] {
        // The first run only subscribes; props are updated from the second run on.
        double wanted = read_tracked(zoom, 1.0);
        if (std::exchange(*first, false)) return;
        orv_reactive::untrack([&] {
          // Taking the report empties it, so it can excuse one run only. If the view reports 1.5
          // and the binding becomes 1.5, the effect stops here; a later 2.0 from the application
          // finds no report and goes to the view.
          const ZoomReport seen = std::exchange(*report, ZoomReport{});
          if (seen.reported && std::fabs(seen.value - wanted) <= 1e-9) return;  // the view's own
          if (range) {
            check_zoom_range(*range);
            // With a range of 1 to 4, a wanted zoom of 6 is sent as 4, while the binding itself
            // keeps 6. A NaN becomes the minimum.
            wanted = std::fmin(std::fmax(wanted, range->minimum), range->maximum);
          }
          shell::node_update_props(node, AnyValue::of(orv_core::tree::ScrollUpdate{wanted, 1}),
                                   false);
        });
      },
      EffectOrder::late);
}

}  // namespace

NodeId ScrollPiece::build(BuildCtx ctx) && {
  const bool phases_native = shell::backend_capability(orv_core::Cap::ScrollPhases) ==
                             orv_core::Support::Supported;
  // Clearing focus by hand is for the case where a dismiss mode is set and the backend answers
  // Noted; any other answer leaves dismissal_emulated false.
  const bool dismissal_emulated =
      dismiss_keyboard != 0 && shell::backend_capability(orv_core::Cap::ScrollKeyboardDismiss) ==
                                   orv_core::Support::Noted;
  const bool needs_phases = scrolling.has_value() || dismissal_emulated;
  const bool horizontal = axis == 1;

  // With a scroll state the layout also has the job of syncing it, so it is kept here to be
  // attached to the node and reached from the handler below. Otherwise the plain scroll layout is
  // enough.
  std::shared_ptr<ScrollStateLayout> state_layout;
  orv_core::layout::SharedLayout layout;
  if (state) {
    state_layout = std::make_shared<ScrollStateLayout>(*state, insets, horizontal);
    layout = state_layout;
  } else {
    layout = orv_core::layout::scroll_layout(insets, horizontal);
  }

  ScrollProps props;
  props.zoom_present = zoom_range ? 1 : 0;
  if (zoom_range) {
    props.min_zoom = zoom_range->minimum;
    props.max_zoom = zoom_range->maximum;
  }
  props.snap_mode = snap_mode;
  props.snap_interval = snap_interval;
  props.axis = axis;
  props.hide_indicators = hide_indicators;
  props.option_a = option_a;
  props.option_b = option_b;
  // Offsets are also needed when nobody binds them but phases must be emulated: a lone scrolling
  // flag on a backend without native phases still turns this on, because ScrollHandler infers the
  // phase from offsets.
  props.report_offsets = state || offset || (needs_phases && !phases_native);
  props.report_phases = needs_phases;
  props.dismiss_keyboard = dismiss_keyboard;
  orv_core::layout::LayoutTraits traits;
  traits.expand_width = 1;
  traits.expand_height = 1;
  const NodeId node = build_native_node_with_layout(ctx, "orv.scroll", AnyValue::of(props),
                                                    std::move(layout), traits, true);
  std::move(content).build({node});

  if (state_layout) {
    // The node exists only after the layout was passed to its build, so it is handed over here;
    // until then sync_after_layout has nothing to work on and returns.
    state_layout->attach(node);
    bind_node_handler(node, [weak = std::weak_ptr<ScrollStateLayout>(state_layout)](
                                const NativeEvent& event) {
      if (event.kind != event_kind::scrolled) return;
      const auto layout = weak.lock();
      const auto* point = event.payload_as<orv_geometry::Point>();
      // Offsets that arrive before the first sync are dropped, as there is no measured extent to
      // clamp them against.
      if (!layout || !point || !layout->extent().measured()) return;
      apply_offset(layout->state(), point->x, point->y, layout->extent(), true);
    });
  }
  if (request) bind_request(node, std::move(*request));
  if (offset || needs_phases) {
    // Shared because the delayed task that ends an emulated scroll sets the same phase as the
    // handler.
    auto phase = std::make_shared<Phase>(Phase{0, scrolling, dismissal_emulated});
    bind_node_handler(node, ScrollHandler{offset, std::move(phase), needs_phases, phases_native});
  }
  if (zoom) bind_zoom(node, std::move(*zoom), zoom_range);
  return node;
}

}  // namespace orv_pieces::containers
