#include "orv/core/shell/event_pump.hpp"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "orv/base/log.hpp"
#include "orv/base/panic.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/core/gesture/recognizers.hpp"
#include "orv/core/image/thread_images.hpp"
#include "orv/core/list/visible_rows.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/nav/system_back.hpp"
#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/reactive/reactive.hpp"
#include "orv/spec/monotonic_clock.hpp"

namespace orv_core::shell {
namespace {

namespace kind = event_kind;
using gesture::GestureKind;
using gesture::GestureOutput;
using gesture::GestureOutputs;

constexpr std::string_view kQueueInUse = "orv: the backend event queue is already in use";

std::optional<BackendEvent> pop_event(CoreState& state) {
  auto events = state.events.borrow_mut(kQueueInUse);
  if (events->empty()) return std::nullopt;
  BackendEvent event = std::move(events->front());
  events->pop_front();
  return event;
}

bool queue_empty(CoreState& state) { return state.events.borrow(kQueueInUse)->empty(); }

void collect_source_events(CoreState& state) {
  if (!state.event_source) return;
  std::vector<BackendEvent> events = (*state.event_source)();
  if (events.empty()) return;
  queue_backend_events(std::move(events));
  state.events_pending = true;
}

bool has_target(std::uint64_t word) { return word != tree::kNoNodeWord; }
NodeId node_of(std::uint64_t word) { return NodeId::from_word(word); }

template <class T>
T payload_or(const NativeEvent& event, T fallback) {
  const T* value = event.payload_as<T>();
  return value ? *value : fallback;
}

// Kinds that a disabled target never receives. A release (17 with byte 0)
// passes, so a press that began before the node was disabled still ends;
// hover 26 passes when it reports leaving (2).
bool disabled_filter_drops(const NativeEvent& event) {
  switch (event.kind) {
    case 0: case 12: case 13: case 15: case 16: case 18: case 21:
    case 22: case 23: case 24: case 25: case 35:
      return true;
    case kind::press: {
      const PressEvent* press = event.payload_as<PressEvent>();
      return press && press->pressed;
    }
    case kind::hover: return payload_or<HoverEvent>(event, {}).phase != 2;
    default: return false;
  }
}

// The gesture kind an event of this tag carries, for the ten gesture tags.
std::optional<std::uint8_t> gesture_kind_of_tag(std::uint8_t tag) {
  switch (tag) {
    case kind::tap: return 0;
    case kind::long_press: return 1;
    case kind::double_tap: return 2;
    case kind::press: return 3;
    case kind::touches: return 4;
    case kind::drag: return 5;
    case kind::hover: return 6;
    case kind::pinch: return 7;
    case kind::rotate: return 8;
    case kind::pan: return 9;
    default: return std::nullopt;
  }
}

// The gesture kind a node must listen for to receive the event through the
// recogniser step.
std::optional<std::uint8_t> listen_kind(const NativeEvent& event) {
  switch (event.kind) {
    case kind::tap:
    case kind::press:
    case kind::drag:
    case kind::pan: return gesture_kind_of_tag(event.kind);
    case kind::gesture_report:
      return payload_or<GestureReport>(event, {}).gesture_kind;
    default: return std::nullopt;
  }
}

// The node listening for `listen` on behalf of `node`: itself or the one
// the tree redirects to.
std::uint64_t resolve_target(std::uint64_t node, std::uint8_t listen) {
  if (!has_target(node)) return node;
  std::optional<NodeId> target =
      backend_call([&](tree::NodeOps& t) { return t.event_target(node_of(node), listen); });
  return target ? target->to_word() : node;
}

// A node removed after the native side reported input for it: recognising
// that input would make it a gesture record that nothing removes any more.
bool node_gone(std::uint64_t node) {
  return has_target(node) && !backend_call([&](tree::NodeOps& t) { return t.contains(node_of(node)); });
}

NativeEvent to_event(const GestureOutput& out) {
  switch (out.kind) {
    case GestureOutput::Kind::press:
      return {kind::press, tree::AnyValue::of(PressEvent{out.position, out.pressed})};
    case GestureOutput::Kind::tap: return {kind::tap, tree::AnyValue::of(out.position)};
    case GestureOutput::Kind::long_press:
      return {kind::long_press, tree::AnyValue::of(out.position)};
    case GestureOutput::Kind::double_tap:
      return {kind::double_tap, tree::AnyValue::of(out.position)};
    case GestureOutput::Kind::touches:
      return {kind::touches,
              tree::AnyValue::of(TouchesEvent{TouchRecord{.position = out.position, .phase = out.phase}})};
    case GestureOutput::Kind::pan:
      return {kind::drag, tree::AnyValue::of(DragEvent{out.position, out.translation, out.phase})};
    default: return {};
  }
}

void fire_gesture_timer(std::uint64_t node, gesture::TimerKind timer, std::uint64_t id);

// Turns recogniser output into deliveries; markers become gesture timers.
void deliver_outputs(std::uint64_t node, const GestureOutputs& outputs) {
  for (const GestureOutput& out : outputs) {
    if (!out.is_timer()) {
      deliver_event(node, to_event(out));
      continue;
    }
    if (core_state().tasks.shut_down) continue;
    const bool long_press = out.kind == GestureOutput::Kind::long_press_timer;
    const auto timer = long_press ? gesture::TimerKind::long_press : gesture::TimerKind::tap_window;
    app_post_delayed(long_press ? gesture::kLongPressDelayMs : gesture::kTapWindowDelayMs,
                     [node, timer, id = out.timer_id] { fire_gesture_timer(node, timer, id); });
  }
}

void fire_gesture_timer(std::uint64_t node, gesture::TimerKind timer, std::uint64_t id) {
  GestureOutputs out;
  {
    auto gestures = core_state().gestures.borrow_mut();
    if (!gestures->has_gesture_state(node)) return;  // the node is gone
    gesture::on_gesture_timer(gestures->entry(node), timer, id, out);
  }
  deliver_outputs(node, out);
}

template <class Recognise>
GestureOutputs recognise(std::uint64_t node, Recognise&& step) {
  GestureOutputs out;
  auto gestures = core_state().gestures.borrow_mut();
  step(*gestures, gestures->entry(node), out);
  return out;
}

// Whether the node's own listeners take what the recogniser made of the
// input: the kinds an ancestor would be chosen for (the tree's
// ancestor_listener uses the same families).
bool listens_for(std::uint64_t node, GestureKind kind) {
  auto gestures = core_state().gestures.borrow_mut();
  if (!gestures->has_gesture_state(node)) return false;
  const gesture::GestureRecord& r = gestures->entry(node);
  if (kind == GestureKind::Tap)
    return r.tap_listened || r.long_press || r.double_tap_listened || r.press_reports;
  return r.long_press || r.press_reports || r.touch_reports || r.drag_enabled;
}

// Output recognised on a node that does not listen for the gesture goes to
// the nearest ancestor that does: the input is recognised again on the
// ancestor's record, at the position shifted into the ancestor's space.
// With no such ancestor the node keeps its output.
template <class RecogniseAt>
void route_gesture_output(std::uint64_t node, GestureKind kind, const GestureOutputs& outputs,
                          RecogniseAt&& recognise_at) {
  if (!listens_for(node, kind)) {
    const ListenerOffset to = tree_listener_offset(node, static_cast<std::uint8_t>(kind));
    if (to.listener) {
      const std::uint64_t listener = to.listener->to_word();
      deliver_outputs(listener, recognise_at(listener, Point{to.dx, to.dy}));
      return;
    }
  }
  deliver_outputs(node, outputs);
}

Point shifted(Point p, Point by) { return {p.x + by.x, p.y + by.y}; }

// The shell makes the long press of a hold it follows from the press
// reports (armed, or fired already); a long press the native side reports
// for that hold is the same gesture and would make a second one.
bool shell_follows_long_press(std::uint64_t node) {
  auto gestures = core_state().gestures.borrow_mut();
  if (!gestures->has_gesture_state(node)) return false;
  const gesture::GestureRecord& r = gestures->entry(node);
  return r.long_press && r.down && (r.long_press_id != 0 || r.long_press_fired);
}

// The flag tells touch (false) from the pointers that point precisely, a
// mouse or a pen (true), for the backend's answer and the events alike.
bool points_precisely(std::uint8_t pointer_kind) { return pointer_kind != 0; }

void set_primary_pointer(CoreState& state, std::uint8_t pointer_kind) {
  if (!state.primary_pointer_signal) {
    bool initial = true;
    if (auto answer = try_backend_call([](tree::NodeOps& t) { return t.primary_pointer(); }))
      initial = points_precisely(*answer);
    state.primary_pointer_signal = orv_reactive::with_scope(
        orv_reactive::Scope::root(), [&] { return orv_reactive::Signal<bool>::create(initial); });
  }
  state.primary_pointer_signal->set(points_precisely(pointer_kind));
}

void node_event(std::uint64_t target, NativeEvent event) {
  CoreState& state = core_state();
  if (has_target(target)) {
    // A list's native events name display entries; its handlers see rows.
    std::optional<NativeEvent> rows = list::list_event_to_rows(node_of(target), std::move(event));
    if (!rows) return;
    event = std::move(*rows);
  }

  if (event.kind == kind::focus && payload_or<std::uint8_t>(event, 0) == 0) {
    // A focus move reported as "A lost, B gained" reaches handlers as B
    // gained first, so nobody sees a moment with no focus.
    if (std::optional<BackendEvent> gained = take_matching_event(target, kind::focus, 1)) {
      if (has_target(gained->node_word))
        backend_call([&](tree::NodeOps& t) { t.set_interaction_state(node_of(gained->node_word), 1); });
      deliver_event(gained->node_word, NativeEvent{kind::focus, std::move(gained->payload)});
    }
  }
  if (event.kind == kind::focus && has_target(target)) {
    const std::uint8_t focused = payload_or<std::uint8_t>(event, 0);
    backend_call([&](tree::NodeOps& t) { t.set_interaction_state(node_of(target), focused); });
  }
  if (event.kind == kind::gesture_report) {
    const GestureReport report = payload_or<GestureReport>(event, {});
    const std::uint64_t node = resolve_target(target, report.gesture_kind);
    if (node_gone(node)) return;
    core_state().gestures.borrow_mut()->set_gesture_velocity_report(
        node, static_cast<GestureKind>(report.gesture_kind), report.value);
    return;
  }
  if (event.kind == kind::primary_pointer) {
    set_primary_pointer(state, payload_or<std::uint8_t>(event, 1));
    return;
  }
  if (has_target(target) && disabled_filter_drops(event) &&
      backend_call([&](tree::NodeOps& t) { return t.is_disabled(node_of(target)); }))
    return;

  const std::optional<std::uint8_t> listen = listen_kind(event);
  if (!listen) {
    if (event.kind == kind::long_press && shell_follows_long_press(resolve_target(target, 1))) return;
    deliver_event(target, event);
    return;
  }
  const std::uint64_t node = resolve_target(target, *listen);
  if (node_gone(node)) return;  // its handlers went with it
  const double now = orv_spec::monotonic_seconds();
  switch (event.kind) {
    case kind::tap: {
      const Point at = payload_or<Point>(event, {});
      if (!core_state().gestures.borrow()->has_gesture_state(node)) {
        deliver_event(node, event);
        return;
      }
      auto tap_at = [&](std::uint64_t on, Point shift) {
        return recognise(on, [&](auto&, auto& record, auto& out) {
          gesture::recognize_tap(record, shifted(at, shift), now, out);
        });
      };
      route_gesture_output(node, GestureKind::Tap, tap_at(node, {}), tap_at);
      return;
    }
    case kind::press: {
      const PressEvent press = payload_or<PressEvent>(event, {});
      deliver_outputs(node, recognise(node, [&](auto&, auto& record, auto& out) {
                        gesture::recognize_press(record, press.pressed, press.position, now, out);
                      }));
      return;
    }
    case kind::drag: {
      const DragEvent drag = payload_or<DragEvent>(event, {});
      core_state().gestures.borrow_mut()->track_drag(drag.phase, now, drag.translation, node);
      auto pan_at = [&](std::uint64_t on, Point shift) {
        return recognise(on, [&](auto&, auto& record, auto& out) {
          gesture::recognize_pan(record, drag.phase, shifted(drag.position, shift),
                                 drag.translation, now, out);
        });
      };
      route_gesture_output(node, GestureKind::Drag, pan_at(node, {}), pan_at);
      return;
    }
    default: {  // pan
      const PanEvent pan = payload_or<PanEvent>(event, {});
      core_state().gestures.borrow_mut()->track_pan(pan.phase, pan.increment, now, node);
      deliver_event(node, event);
      return;
    }
  }
}

bool consumed_by_shell(const BackendEvent& event) {
  switch (event.kind) {
    case kind::presentation_response: case kind::image_decoded: case kind::image_exported:
    case kind::bitmap_rendered: case kind::pdf_rendered: case kind::menu_action:
    case kind::toolbar_event: case kind::lifecycle:
      return true;
    default: return false;
  }
}

void dispatch(BackendEvent event) {
  if (event.kind == kind::system_back && !has_target(event.node_word)) {
    nav::system_back();
    return;
  }
  if (consumed_by_shell(event)) {
    std::shared_ptr<const EventConsumer> consumer;
    if (auto it = core_state().consumers.find(event.kind); it != core_state().consumers.end())
      consumer = it->second;
    if (consumer) (*consumer)(event);
    return;
  }
  node_event(event.node_word, NativeEvent{event.kind, std::move(event.payload)});
}

// One faulting handler must not cost the events behind it: a presentation
// answer or an image result lost here would leave its waiter hanging.
void contained(const std::function<void()>& f) {
  contain_fault("orv_core::tree", "a native event handler", f);
}

}  // namespace

void pump_events() {
  CoreState& state = core_state();
  if (state.pumping) return;
  // Cleared however the pump ends.
  orv::Restore<bool> pumping(state.pumping, true);
  do {
    // Images dropped inside a tree operation are freed now that it is free.
    contained(image::drain_thread_image_releases);
    ++state.pump_count;
    // The route observer hears what handlers and effects changed.
    contained(nav::refresh_current_path);
    collect_source_events(state);
    while (std::optional<BackendEvent> event = pop_event(state))
      contained([&] { dispatch(std::move(*event)); });
    contained([] { orv_reactive::Runtime::current().drain(); });
    contained(nav::refresh_current_path);
    contained(nav::sync_system_back);
    collect_source_events(state);
  } while (!queue_empty(state));
}

void mark_events_pending() { core_state().events_pending = true; }

void after_backend_call() {
  CoreState& state = core_state();
  collect_source_events(state);
  if (std::exchange(state.events_pending, false)) pump_events();
  run_deferred_calls();
}

bool tree_installed() {
  CoreState* state = core_state_ptr();
  return state && (state->tree.is_borrowed_mut() || state->tree.borrow()->tree);
}

void send_node_event(std::uint64_t node, NativeEvent event) {
  CoreState& state = core_state();
  if (std::shared_ptr<const ActionObserver> observer = *state.action_observer.borrow())
    (*observer)(node, event);
  BackendEvent queued;
  queued.kind = event.kind;
  queued.node_word = node;
  queued.payload = std::move(event.payload);
  queue_backend_event(std::move(queued));
  if (state.tree.is_borrowed())
    state.events_pending = true;  // the wrapper that holds the tree pumps
  else
    pump_events();
}

void queue_backend_event(BackendEvent event) {
  core_state().events.borrow_mut(kQueueInUse)->push_back(std::move(event));
}

void queue_backend_events(std::vector<BackendEvent> events) {
  auto queue = core_state().events.borrow_mut(kQueueInUse);
  for (BackendEvent& event : events) queue->push_back(std::move(event));
}

std::optional<BackendEvent> take_matching_event(std::uint64_t not_target, std::uint8_t kind,
                                                std::uint8_t byte) {
  auto queue = core_state().events.borrow_mut(kQueueInUse);
  for (auto it = queue->begin(); it != queue->end(); ++it) {
    const std::uint8_t* value = it->payload.get_if<std::uint8_t>();
    if (it->kind != kind || it->node_word == not_target || !value || *value != byte) continue;
    BackendEvent taken = std::move(*it);
    queue->erase(it);
    return taken;
  }
  return std::nullopt;
}

std::size_t queued_events() { return core_state().events.borrow(kQueueInUse)->size(); }

void set_event_consumer(std::uint8_t kind, EventConsumer consumer) {
  core_state().consumers[kind] = std::make_shared<const EventConsumer>(std::move(consumer));
}

void set_action_observer(ActionObserver observer) {
  std::shared_ptr<const ActionObserver> replaced;
  auto slot = core_state().action_observer.borrow_mut();
  replaced = std::exchange(
      *slot, observer ? std::make_shared<const ActionObserver>(std::move(observer)) : nullptr);
}

void set_backend_event_source(std::function<std::vector<BackendEvent>()> source) {
  core_state().event_source =
      source ? std::make_shared<const std::function<std::vector<BackendEvent>()>>(std::move(source))
             : nullptr;
}

void deliver_event(std::uint64_t node, const NativeEvent& event) {
  NodeId target = has_target(node)
                      ? node_of(node)
                      : backend_call([](tree::NodeOps& t) { return t.main_root(); });
  // Every gesture goes to the node listening for its kind.
  if (std::optional<std::uint8_t> listen = gesture_kind_of_tag(event.kind)) {
    if (std::optional<NodeId> resolved =
            backend_call([&](tree::NodeOps& t) { return t.event_target(target, *listen); }))
      target = *resolved;
  }
  struct Owned {
    NodeId node;
    tree::SharedHandler handler;
  };
  std::vector<Owned> handlers;
  backend_call([&](tree::NodeOps& t) {
    auto collect = [&](NodeId node) {
      for (tree::SharedHandler& handler : t.handlers(node)) handlers.push_back({node, std::move(handler)});
    };
    collect(target);
    // Wrapper nodes see their inner node's keys and focus, after it.
    if (event.kind == kind::key || event.kind == kind::focus)
      for (NodeId wrapper : t.wrapper_chain(target)) collect(wrapper);
  });
  if (handlers.empty()) return;
  orv_reactive::batch([&] {
    for (const Owned& owned : handlers) {
      // An earlier handler may have removed the node (a row deleted by its
      // own key press): what the node's piece left behind must not run.
      if (!try_with_tree([&](tree::NodeOps& t) { return t.contains(owned.node); }).value_or(false))
        continue;
      owned.handler->handle(event);
    }
  });
}

namespace {

class TapHandler final : public tree::NodeHandler {
 public:
  TapHandler(orv_reactive::Scope scope, std::function<void()> callback)
      : scope_(scope), callback_(std::move(callback)) {}
  void handle(const NativeEvent& event) override {
    if (!scope_.is_alive()) return;
    orv_reactive::with_scope(scope_, [&] {
      if (event.kind == kind::tap) callback_();
    });
  }

 private:
  orv_reactive::Scope scope_;
  std::function<void()> callback_;
};

}  // namespace

void add_tap_callback(NodeId node, std::function<void()> callback) {
  auto handler = std::make_shared<TapHandler>(orv_reactive::Scope::current(), std::move(callback));
  with_tree([&](tree::NodeOps& t) { t.add_handler(node, std::move(handler)); });
  after_backend_call();
}

std::optional<bool> primary_pointer_is_mouse() {
  CoreState& state = core_state();
  if (!state.primary_pointer_signal) return std::nullopt;
  return state.primary_pointer_signal->get();
}

}  // namespace orv_core::shell
