#include "pointer_gestures.hpp"

#include <chrono>
#include <cmath>
#include <utility>

#include "orv/ui/hit_test.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/scroll_viewer.hpp"
#include "orv/ui/settings.hpp"
#include "orv/ui/window.hpp"
#include "control_input.hpp"

namespace orv_ui {
namespace {

// How long a touch or pen rests before it holds.
constexpr std::chrono::milliseconds kHolding{500};

bool beyond(Point a, Point b) {
  double slop = system_settings().drag_threshold;
  return std::abs(a.x - b.x) > slop || std::abs(a.y - b.y) > slop;
}

template <class Test>
Element* nearest(Element* from, Test test) {
  for (Element* e = from; e; e = e->parent())
    if (test(*e)) return e;
  return nullptr;
}

bool all_allow(Element* from, Prop prop) { return !nearest(from, [&](Element& e) { return !e.get_bool(prop); }); }

std::int64_t manipulation_mode(const Element& e) { return e.get_int(Prop::manipulation_mode); }

Point centroid(const std::map<std::uint32_t, Point>& pointers) {
  Point c{0, 0};
  for (const auto& [id, p] : pointers) c = {c.x + p.x, c.y + p.y};
  double n = double(std::max<std::size_t>(1, pointers.size()));
  return {c.x / n, c.y / n};
}

// Distance and angle (degrees) between the first two pointers.
std::pair<double, double> span(const std::map<std::uint32_t, Point>& pointers) {
  if (pointers.size() < 2) return {0, 0};
  Point a = pointers.begin()->second, b = std::next(pointers.begin())->second;
  return {std::hypot(b.x - a.x, b.y - a.y), std::atan2(b.y - a.y, b.x - a.x) * 180 / M_PI};
}

void raise_direct(Element& element, Event event, EventPayload payload) {
  EventArgs args{event, &element, false, std::move(payload)};
  element.invoke_handlers(args);
}

}  // namespace

struct PointerGestures::DragSession {
  std::uint32_t pointer_id = 0;  // the pointer that drags; others go on as usual
  Weak<Element> source;
  std::shared_ptr<DataPackage> package;
  std::uint32_t allowed = kOperationNone;
  bool ready = false;
  std::optional<PointerData> last, released;
  Weak<Element> target;
  bool target_heard_over = false;  // more than the drag_enter that met it
  std::uint32_t accepted = kOperationNone;

  std::shared_ptr<DragEvent> event_at(Point position) const {
    auto e = std::make_shared<DragEvent>();
    e->position = position;
    e->data = package;
    e->allowed_operations = allowed;
    return e;
  }
};

std::int64_t PointerGestures::now_ns() const { return window_.loop().clock().now_ns(); }

// --- Presses, taps and holding ----------------------------------------------

void PointerGestures::pressed(Element* hit, const PointerData& data) {
  Press& press = presses_[data.pointer_id];
  press = {Weak<Element>(hit), data.position, now_ns(), data.device, false, false, ++generation_,
           secondary_press(data)};
  if (data.device != PointerDevice::mouse && hit && all_allow(hit, Prop::is_holding_enabled))
    window_.loop().post_delayed(kHolding,
                                [this, life = std::weak_ptr<int>(life_), id = data.pointer_id, g = press.generation] {
                                  if (!life.expired()) raise_holding(id, g);
                                });
  start_manipulation(hit, data);
}

void PointerGestures::raise_holding(std::uint32_t pointer_id, std::uint64_t generation) {
  auto found = presses_.find(pointer_id);
  if (found == presses_.end() || found->second.generation != generation || found->second.beyond_slop) return;
  Ref<Element> target = found->second.target.lock();
  if (!target || !target->window()) return;
  found->second.held = true;
  EventArgs args{Event::holding, target.get(), false, HoldingData{found->second.origin, HoldingState::started, found->second.device}};
  window_.route(target.get(), args);
}

bool PointerGestures::drags(std::uint32_t pointer_id) const { return drag_ && drag_->pointer_id == pointer_id; }

// Past every handler: a handler may close the window, and this with it.
void PointerGestures::moved(Element*, const PointerData& data) {
  const std::weak_ptr<int> life = life_;
  if (drags(data.pointer_id)) {
    auto session = drag_;  // a handler may cancel the drag
    drag_moved(data, *session);
    return;
  }
  auto found = presses_.find(data.pointer_id);
  if (found != presses_.end() && !found->second.beyond_slop && beyond(found->second.origin, data.position)) {
    Press& press = found->second;
    press.beyond_slop = true;
    if (Ref<Element> target = press.target.lock()) {
      if (press.held) {
        press.held = false;
        EventArgs args{Event::holding, target.get(), false, HoldingData{data.position, HoldingState::canceled, press.device}};
        window_.route(target.get(), args);
        if (life.expired()) return;
      }
      // One drag at a time: a second would orphan the first.
      Element* source = press.device == PointerDevice::touch || drag_
                            ? nullptr
                            : nearest(target.get(), [](Element& e) { return e.get_bool(Prop::can_drag); });
      if (source) {
        start_drag(*source, data);
        return;
      }
    }
  }
  move_manipulation(data);
}

bool PointerGestures::released(Element* hit, const PointerData& data) {
  if (drags(data.pointer_id)) {
    presses_.erase(data.pointer_id);
    drag_released(data);
    return false;
  }
  end_manipulation(data.pointer_id);
  auto found = presses_.find(data.pointer_id);
  if (found == presses_.end()) return false;
  Press press = found->second;
  presses_.erase(found);
  Ref<Element> target = press.target.lock();
  if (press.held) {
    if (target) {
      EventArgs args{Event::holding, target.get(), false, HoldingData{data.position, HoldingState::completed, press.device}};
      window_.route(target.get(), args);
    }
    return false;  // a hold ends without a tap
  }
  if (!target || target.get() != hit || press.secondary || press.beyond_slop || beyond(press.origin, data.position))
    return false;
  std::int64_t now = now_ns();
  bool second = last_tap_.target.lock() == target && !beyond(last_tap_.at, data.position) &&
                double(now - last_tap_.time_ns) / 1e6 <= system_settings().double_click_ms &&
                all_allow(hit, Prop::is_double_tap_enabled);
  // A third tap starts over.
  last_tap_ = second ? Tap{} : Tap{Weak<Element>(hit), data.position, now};
  EventArgs args{second ? Event::double_tapped : Event::tapped, hit, false, data};
  const std::weak_ptr<int> life = life_;  // the handler may close the window, and this with it
  window_.route(hit, args);
  if (life.expired()) return true;
  // A double click nobody handled selects the word in the box it focused.
  if (second && !args.handled && takes_typing(*hit) && window_.focused() == hit)
    select_word_at(*hit, caret_offset_at(*hit, data.position));
  return true;
}

void PointerGestures::canceled(const PointerData& data) {
  presses_.erase(data.pointer_id);
  if (drags(data.pointer_id)) return cancel_drag();
  end_manipulation(data.pointer_id);
}

void PointerGestures::cancel_drag() {
  auto session = std::exchange(drag_, nullptr);
  if (!session) return;
  const Point at = session->last ? session->last->position : Point{};
  if (Ref<Element> target = session->target.lock()) raise_direct(*target, Event::drag_leave, session->event_at(at));
  if (Ref<Element> source = session->source.lock(); source && session->ready)
    raise_direct(*source, Event::drop_completed, session->event_at(at));
}

// --- Manipulations ---------------------------------------------------------

void PointerGestures::start_manipulation(Element* hit, const PointerData& data) {
  if (secondary_press(data)) return;
  if (manipulation_) {
    Ref<Element> element = manipulation_->element.lock();
    if (!manipulation_->completed && element && nearest(hit, [&](Element& e) { return &e == element.get(); })) {
      manipulation_->pointers[data.pointer_id] = data.position;
      rebase(*manipulation_);
    }
    return;
  }
  Element* element = nearest(hit, [](Element& e) {
    std::int64_t mode = manipulation_mode(e);
    return mode != 0 && mode != kManipulationSystem;
  });
  bool pans = false;
  if (!element && data.device != PointerDevice::mouse) {
    element = nearest(hit, [](Element& e) { return e.kind() == Kind::scroll_viewer; });
    pans = element != nullptr;
  }
  if (!element) return;
  Manipulation m;
  m.element = Weak<Element>(element);
  m.pans_viewer = pans;
  m.pointers[data.pointer_id] = data.position;
  m.start = m.last_centroid = m.base_centroid = data.position;
  m.last_ns = now_ns();
  manipulation_ = std::move(m);
}

// A pointer joined or left: what was collected so far stays, and the
// current set measures from here.
void PointerGestures::rebase(Manipulation& m) {
  ManipulationData now = state_of(m);
  m.translation_before = now.translation;
  m.scale_before = now.scale;
  m.rotation_before = now.rotation;
  m.base_centroid = centroid(m.pointers);
  std::tie(m.base_distance, m.base_angle) = span(m.pointers);
}

ManipulationData PointerGestures::state_of(const Manipulation& m) const {
  ManipulationData d;
  Point c = centroid(m.pointers);
  d.position = c;
  d.translation = {m.translation_before.x + c.x - m.base_centroid.x, m.translation_before.y + c.y - m.base_centroid.y};
  auto [distance, angle] = span(m.pointers);
  d.scale = m.scale_before * (m.base_distance > 0 && distance > 0 ? distance / m.base_distance : 1.0);
  d.rotation = m.rotation_before + (m.base_distance > 0 ? angle - m.base_angle : 0.0);
  d.velocity = m.velocity;
  // With the system's handling in the mode it decides per movement, so
  // every axis is reported.
  if (Ref<Element> e = m.element.lock(); e && !m.pans_viewer && !(manipulation_mode(*e) & kManipulationSystem)) {
    std::int64_t mode = manipulation_mode(*e);
    if (!(mode & 1)) d.translation.x = 0;
    if (!(mode & 2)) d.translation.y = 0;
    if (!(mode & 32)) d.scale = 1;
    if (!(mode & 16)) d.rotation = 0;
  }
  return d;
}

void PointerGestures::move_manipulation(const PointerData& data) {
  const std::weak_ptr<int> life = life_;  // a handler may close the window, and this with it
  if (!manipulation_ || manipulation_->completed || !manipulation_->pointers.contains(data.pointer_id)) return;
  Manipulation& m = *manipulation_;
  Ref<Element> element = m.element.lock();
  if (!element) {
    manipulation_.reset();
    return;
  }
  m.pointers[data.pointer_id] = data.position;
  Point c = centroid(m.pointers);
  std::int64_t now = now_ns();
  if (now > m.last_ns) {
    double ms = double(now - m.last_ns) / 1e6;
    m.velocity = {(c.x - m.last_centroid.x) / ms, (c.y - m.last_centroid.y) / ms};
  }
  Point step{c.x - m.last_centroid.x, c.y - m.last_centroid.y};
  m.last_centroid = c;
  m.last_ns = now;
  if (!m.started) {
    if (!beyond(m.start, c) && std::abs(span(m.pointers).first - m.base_distance) <= system_settings().drag_threshold) return;
    m.started = true;
    // An element that takes only sideways moves with the system's handling
    // leaves a mostly vertical touch to the scroll viewer around it.
    if (std::int64_t mode = manipulation_mode(*element); !m.pans_viewer && data.device != PointerDevice::mouse &&
        (mode & kManipulationSystem) && !(mode & 2) && std::abs(c.y - m.start.y) > std::abs(c.x - m.start.x)) {
      if (Element* viewer = nearest(element->parent(), [](Element& e) { return e.kind() == Kind::scroll_viewer; })) {
        element = Ref<Element>(viewer);
        m.element = Weak<Element>(viewer);
        m.pans_viewer = true;
      }
    }
    // A viewer that cannot move along the stroke, because it does not
    // scroll that way or is at its end, leaves it to the nearest one around
    // it that can: a sideways strip in a page lets the page scroll up and
    // down, and a list at its end lets the page go on.
    if (m.pans_viewer) {
      m.sideways = std::abs(c.y - m.start.y) <= std::abs(c.x - m.start.x);
      const double along = m.sideways ? m.start.x - c.x : m.start.y - c.y;
      if (Element* viewer = viewer_with_room(element.get(), along, m.sideways)) {
        element = Ref<Element>(viewer);
        m.element = Weak<Element>(viewer);
      }
    }
    if (m.pans_viewer) pan_started(*element);
    else {
      ManipulationData begun;
      begun.position = m.start;
      raise_direct(*element, Event::manipulation_started, begun);
    }
    if (life.expired()) return;
  }
  if (m.pans_viewer) {
    // Fingers that spread or close zoom a viewer that zooms.
    const double scale = state_of(m).scale;
    if (scale != m.last_scale && element->get_bool(Prop::zoom_mode)) pan_zoomed(*element, scale / m.last_scale, c);
    m.last_scale = scale;
    // A one-finger pan that takes a viewer to its end goes on in the one
    // around it with room that way, as the platform chains scrolling.
    if (m.pointers.size() == 1)
      if (Element* outer = viewer_with_room(element.get(), m.sideways ? -step.x : -step.y, m.sideways);
          outer && outer != element.get()) {
        Ref<Element> next(outer);
        pan_released(*element, {0, 0});
        // The release's handlers may have ended the manipulation, or closed the window.
        if (life.expired() || !manipulation_) return;
        element = std::move(next);
        m.element = Weak<Element>(element.get());
        pan_started(*element);
      }
    pan_moved(*element, step);
    return;
  }
  ManipulationData d = state_of(m);
  raise_direct(*element, Event::manipulation_delta, d);
  if (life.expired()) return;
  if (*d.complete_requested) {
    m.completed = true;
    raise_direct(*element, Event::manipulation_completed, state_of(m));
  }
}

void PointerGestures::end_manipulation(std::uint32_t pointer_id) {
  if (!manipulation_ || !manipulation_->pointers.contains(pointer_id)) return;
  Manipulation& m = *manipulation_;
  if (m.pointers.size() > 1) {
    m.pointers.erase(pointer_id);
    rebase(m);
    m.last_centroid = centroid(m.pointers);
    return;
  }
  Manipulation ended = std::move(m);
  manipulation_.reset();
  Ref<Element> element = ended.element.lock();
  if (!element || !ended.started || ended.completed) return;
  // A pointer that rested before lifting carries no speed.
  if (now_ns() - ended.last_ns > 100'000'000) ended.velocity = {0, 0};
  if (ended.pans_viewer) pan_released(*element, ended.velocity);
  else raise_direct(*element, Event::manipulation_completed, state_of(ended));
}

// --- Drag sessions -----------------------------------------------------------


void PointerGestures::start_drag(Element& source, const PointerData& data) {
  manipulation_.reset();
  auto session = std::make_shared<DragSession>();
  session->pointer_id = data.pointer_id;
  session->source = Weak<Element>(&source);
  session->last = data;
  drag_ = session;
  auto start = std::make_shared<DragEvent>();
  start->position = data.position;
  start->data = std::make_shared<DataPackage>();
  raise_direct(source, Event::drag_starting, start);
  start->when_released([this, life = std::weak_ptr<int>(life_), session, start] {
    if (life.expired() || drag_ != session) return;
    if (start->cancel) {
      drag_ = nullptr;
      return;
    }
    session->package = start->data;
    session->allowed = start->allowed_operations;
    session->ready = true;
    if (session->last) drag_moved(*session->last, *session);
    // A handler of those moves may have cancelled the drag, or closed the window.
    if (session->released && !life.expired() && drag_ == session) drag_released(*session->released);
  });
}

void PointerGestures::drag_moved(const PointerData& data, DragSession& session) {
  session.last = data;
  if (!session.ready) return;
  Element* target = drop_target_at(data.position);
  Ref<Element> current = session.target.lock();
  if (current.get() != target) {
    if (current) {
      const std::weak_ptr<int> life = life_;
      raise_direct(*current, Event::drag_leave, session.event_at(data.position));
      if (life.expired()) return;  // a handler closed the window, `target` with it
    }
    session.target = Weak<Element>(target);
    session.target_heard_over = false;
    session.accepted = kOperationNone;
    if (!target) return;
  }
  if (!target) return;
  auto e = session.event_at(data.position);
  const bool over = current.get() == target;
  raise_direct(*target, over ? Event::drag_over : Event::drag_enter, e);
  session.target_heard_over |= over;
  session.accepted = e->accepted_operation & session.allowed;
}

Element* PointerGestures::drop_target_at(Point position) const {
  return nearest(hit_test(window_, position), [](Element& e) { return e.get_bool(Prop::allow_drop); });
}

void PointerGestures::drag_released(const PointerData& data) {
  auto session = drag_;
  if (!session->ready) {
    session->released = data;
    return;
  }
  // The release ends the pointer's part: a drop that defers holds only the
  // completion, not the pointer.
  drag_ = nullptr;
  const std::weak_ptr<int> life = life_;  // the moves' handlers may close the window
  // Under a pointer at rest the layout may have changed; and a target that
  // so far heard only drag_enter is asked with drag_over, as the platform
  // asks while the pointer rests, before the release decides.
  if (!session->last || session->last->position != data.position ||
      drop_target_at(data.position) != session->target.lock().get())
    drag_moved(data, *session);
  if (life.expired()) return;
  if (Ref<Element> target = session->target.lock(); target && !session->target_heard_over)
    drag_moved(data, *session);
  if (life.expired()) return;
  auto complete = [life, session, at = data.position](std::uint32_t result) {
    if (life.expired()) return;
    if (Ref<Element> source = session->source.lock()) {
      auto e = session->event_at(at);
      e->accepted_operation = result;
      raise_direct(*source, Event::drop_completed, e);
    }
  };
  Ref<Element> target = session->target.lock();
  if (!target) return complete(kOperationNone);
  if (session->accepted == kOperationNone) {
    raise_direct(*target, Event::drag_leave, session->event_at(data.position));
    return complete(kOperationNone);
  }
  auto drop = session->event_at(data.position);
  raise_direct(*target, Event::drop, drop);
  drop->when_released([drop, complete] { complete(drop->accepted_operation); });
}

}  // namespace orv_ui
