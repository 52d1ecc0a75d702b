// Input reaching a window: events routed through the tree, the pointer
// (hover, presses, drags and captures), keys and typed text.

#include "orv/ui/window.hpp"

#include <algorithm>
#include <utility>

#include "orv/base/utf8.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/hit_test.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/painter.hpp"
#include "orv/ui/scroll_viewer.hpp"
#include "orv/ui/text_layout.hpp"
#include "calendar.hpp"
#include "control_input.hpp"
#include "damage.hpp"
#include "drop_down_list.hpp"
#include "pointer_gestures.hpp"
#include "tab_navigation.hpp"
#include "window_elements.hpp"
#include "z_order.hpp"

namespace orv_ui {
namespace {

Element* nearest_button(Element* e) {
  for (; e; e = e->parent())
    if (e->kind() == Kind::button || toggles_on_click(*e)) return e;
  return nullptr;
}

}  // namespace

// --- Routing ------------------------------------------------------------------

void Window::raise_direct(Element& element, Event event, EventPayload payload) {
  EventArgs args{event, &element, false, std::move(payload)};
  element.invoke_handlers(args);
}

void Window::route(Element* source, EventArgs& args) {
  if (!source) return;
  args.original_source = source;
  std::vector<Ref<Element>> path;  // source first
  for (Element* e = source; e; e = e->parent()) path.push_back(Ref<Element>(e));
  switch (routing_of(args.event)) {
    case Routing::direct: source->invoke_handlers(args); break;
    case Routing::bubble:
      for (auto& e : path) e->invoke_handlers(args);
      break;
    case Routing::tunnel:
      for (auto it = path.rbegin(); it != path.rend(); ++it) (*it)->invoke_handlers(args);
      break;
  }
}


void Window::dispatch(const InputEvent& input) {
  if (Window* modal = blocking_modal()) {
    const auto* pointer = std::get_if<PointerInput>(&input);
    if (pointer && pointer->phase == PointerPhase::down) modal->raise();
    return;
  }
  std::visit(
      [&](const auto& event) {
        using T = std::decay_t<decltype(event)>;
        if constexpr (std::is_same_v<T, PointerInput>) dispatch_pointer(event);
        if constexpr (std::is_same_v<T, KeyInput>) dispatch_key(event);
        if constexpr (std::is_same_v<T, TextInput>) dispatch_text(event);
        if constexpr (std::is_same_v<T, OutsideDropInput>) {
          const std::weak_ptr<int> life = life_;
          update_layout();
          if (!life.expired() && on_outside_drop) on_outside_drop(event);
        }
      },
      input);
}

void Window::update_hover(Element* target, const PointerData& data) {
  const std::weak_ptr<int> life = life_;
  // Held: a handler may take an element off the path and drop it.
  std::vector<Ref<Element>> path;
  for (Element* e = target; e; e = e->parent()) path.push_back(Ref<Element>(e));
  std::reverse(path.begin(), path.end());
  std::vector<Ref<Element>> old;
  for (auto& w : hovered_)
    if (auto e = w.lock()) old.push_back(e);
  for (auto it = old.rbegin(); it != old.rend(); ++it)
    if (std::find(path.begin(), path.end(), *it) == path.end()) {
      raise_direct(**it, Event::pointer_exited, data);
      if (life.expired()) return;
    }
  std::vector<Weak<Element>> now;
  for (const Ref<Element>& e : path) {
    now.push_back(Weak<Element>(e));
    bool was = std::find(old.begin(), old.end(), e) != old.end();
    if (was) continue;
    raise_direct(*e, Event::pointer_entered, data);
    if (life.expired()) return;
  }
  hovered_ = std::move(now);
  // Only the looks of those the pointer entered or left change.
  for (const Ref<Element>& e : old)
    if (shows_pointer_state(*e) && !is_pointer_over(*e)) invalidate_own_looks(*e);
  for (const Ref<Element>& e : path)
    if (shows_pointer_state(*e) && std::find(old.begin(), old.end(), e) == old.end()) invalidate_own_looks(*e);
}

void Window::set_pressed(Element* button) {
  Ref<Element> before = pressed_.lock();
  if (before.get() == button) return;
  pressed_ = Weak<Element>(button);
  for (Element* e : {before.get(), button})
    if (e) invalidate_own_looks(*e);
}

bool Window::is_pointer_over(const Element& element) const {
  for (const auto& w : hovered_)
    if (w.lock().get() == &element) return true;
  return false;
}

void Window::dispatch_pointer(const PointerInput& input) {
  const PointerData& data = input.data;
  last_pointers_[data.pointer_id] = data;  // what a lost capture says of the pointer
  // Past every handler: a handler may have closed this window.
  const std::weak_ptr<int> life = life_;
  auto closed = [&] { return life.expired(); };
  update_layout();
  if (closed()) return;
  Ref<Element> captured(pointer_capture(data.pointer_id));
  Ref<Element> hit(hit_test(*this, data.position));
  Ref<Element> target = captured ? captured : hit;
  if (input.phase != PointerPhase::wheel) update_hover(hit.get(), data);
  if (closed()) return;

  auto raise = [&](Event event) {
    EventArgs args{event, target.get(), false, data};
    route(target.get(), args);
    return args.handled;
  };
  switch (input.phase) {
    case PointerPhase::down: {
      // A press starts afresh: one taken before whose release never came
      // (it went to a window a handler opened) takes nothing of this one.
      std::erase(dismissing_presses_, data.pointer_id);
      // Open drop-down lists and calendars lie over everything: a press on
      // one chooses in it, and one that closes them is taken, release and
      // all, by the layer that light-dismisses them.
      {
        bool taken = press_list_row(*this, data.position) || press_calendar_flyout(*this, data.position);
        if (closed()) return;
        if (!taken) {
          taken = close_lists_outside(*this, hit.get());
          if (closed()) return;
          taken = close_calendars_outside(*this, hit.get()) || taken;
          if (closed()) return;
        }
        if (taken) {
          dismissing_presses_.push_back(data.pointer_id);
          return;
        }
      }
      press_list_owner(*this, hit.get());
      if (closed()) return;
      press_calendar_owner(*this, data.position, hit.get());
      if (closed()) return;
      press_origin_ = data.position;
      press_target_ = Weak<Element>(hit.get());
      // A press outside a light-dismiss popup closes it. Held: a Closed
      // handler may close, drop or open popups; one it opened is not closed
      // by this press.
      std::vector<Ref<Element>> popups;
      for (Element* popup : open_popups()) popups.emplace_back(popup);
      bool dismissed_flyout = false;
      for (const Ref<Element>& popup : popups)
        if (popup->get_bool(Prop::is_light_dismiss_enabled) && !within_menu(hit.get(), *popup)) {
          dismissed_flyout = dismissed_flyout || !is_menu_flyout(*popup);
          popup->set(Prop::is_open, false);
        }
      if (closed()) return;
      // The layer that light-dismisses a flyout takes the press, and its
      // release: nothing under it hears of either. A menu lets the press
      // through, so that one on another menu's owner opens that menu.
      if (dismissed_flyout) {
        press_target_ = Weak<Element>();
        dismissing_presses_.push_back(data.pointer_id);
        return;
      }
      bool handled = raise(Event::pointer_pressed);
      if (closed()) return;
      // The right button opens a context menu over what is there: it moves
      // no thumb and keeps the selection the menu may act on.
      const bool secondary = secondary_press(data);
      Element* button = nearest_button(hit.get());
      if (button && button->kind() == Kind::expander && !in_expander_header(*button, data.position)) button = nullptr;
      if (!handled && !secondary && hit && hit->kind() == Kind::text_block &&
          hit->get_bool(Prop::is_text_selection_enabled)) {
        selection_anchor_ = text_offset_at(*hit, data.position);
        selecting_ = Weak<Element>(hit.get());
        hit->select_text(selection_anchor_, selection_anchor_);
        if (closed()) return;
        capture_pointer(*hit, data.pointer_id);
      }
      if (!handled && !secondary && hit && hit->kind() == Kind::slider && hit->is_enabled_in_tree()) {
        // The thumb follows the pointer until the capture ends.
        sliding_ = Weak<Element>(hit.get());
        capture_pointer(*hit, data.pointer_id);
        focus(*hit, FocusState::pointer);
        if (closed()) return;
        slide_to(*hit, data.position);
        if (closed()) return;
      }
      // A press places the caret where it lands in the text, and with Shift
      // extends the selection there; a right press keeps the selection its
      // menu acts on, placing the caret only in a box it focuses.
      if (!handled && hit && takes_typing(*hit) && hit->is_enabled_in_tree()) {
        const bool focusing = focused() != hit.get() || focus_state_ != FocusState::pointer;
        if (!secondary && focus(*hit, FocusState::pointer))
          place_caret(*hit, caret_offset_at(*hit, data.position), loop_.driver().held_modifiers() & kModShift);
        else if (secondary && focusing && focus(*hit, FocusState::pointer))
          caret_to_end(*hit);
        if (closed()) return;
      }
      if (!handled && !secondary && button && button->is_enabled_in_tree()) {
        set_pressed(button);
        capture_pointer(*button, data.pointer_id);
        focus(*button, FocusState::pointer);
        if (closed()) return;
      }
      gestures_->pressed(hit.get(), data);
      break;
    }
    case PointerPhase::move:
      // A drag session takes the pointer until it ends.
      if (gestures_->drags(data.pointer_id)) {
        gestures_->moved(hit.get(), data);
        break;
      }
      raise(Event::pointer_moved);
      if (closed()) return;
      gestures_->moved(hit.get(), data);
      if (closed()) return;
      // A press that became a drag lets go of what it held: no click, no
      // thumb or selection following the pointer.
      if (gestures_->drags(data.pointer_id)) {
        set_pressed(nullptr);
        selecting_ = Weak<Element>();
        sliding_ = Weak<Element>();
        release_pointer_capture(data.pointer_id);
        break;
      }
      if (Ref<Element> text = selecting_.lock(); text && captured == text)
        text->select_text(selection_anchor_, text_offset_at(*text, data.position));
      if (Ref<Element> slider = sliding_.lock(); slider && captured == slider) slide_to(*slider, data.position);
      break;
    case PointerPhase::up: {
      if (const auto taken = std::ranges::find(dismissing_presses_, data.pointer_id);
          taken != dismissing_presses_.end()) {
        dismissing_presses_.erase(taken);
        forget_pointer(data.pointer_id);
        break;
      }
      raise(Event::pointer_released);
      if (closed()) return;
      selecting_ = Weak<Element>();
      sliding_ = Weak<Element>();
      Ref<Element> button = pressed_.lock();
      set_pressed(nullptr);
      // A press ends with the capture it took: a button that lost the
      // pointer meanwhile is not clicked by its release.
      if (button && captured == button && within(hit.get(), button.get())) {
        if (toggles_on_click(*button)) flip(*button);
        if (closed()) return;
        raise_direct(*button, Event::click);
        if (closed()) return;
      }
      release_pointer_capture(data.pointer_id);
      if (closed()) return;
      forget_pointer(data.pointer_id);
      const bool tapped = gestures_->released(hit.get(), data);
      if (closed()) return;
      if (tapped) activate(*hit, data.position);
      if (closed()) return;
      press_target_ = Weak<Element>();
      break;
    }
    case PointerPhase::cancel:
      std::erase(dismissing_presses_, data.pointer_id);
      raise(Event::pointer_canceled);
      if (closed()) return;
      set_pressed(nullptr);
      release_pointer_capture(data.pointer_id);
      if (closed()) return;
      forget_pointer(data.pointer_id);
      gestures_->canceled(data);
      break;
    case PointerPhase::wheel: {
      // An open list draws over everything: the wheel over it is its own.
      if (wheel_list_rows(*this, data)) break;
      if (raise(Event::pointer_wheel_changed) || closed()) break;
      // Unhandled wheel input scrolls the nearest scroll viewer that can move
      // that way, or with Control held zooms the nearest that zooms.
      if (target && wheel_turn_zooms(*target)) wheel_zoom(target.get(), data);
      else if (Element* viewer = wheel_viewer(target.get(), data)) wheel_scroll(*viewer, data);
      break;
    }
  }
}

namespace {

// A window point in a text element's layout coordinates.
Point in_layout(const Element& text, const TextLayout& layout, double width, Point position) {
  Point local = text.transform_to_window().inverse().apply(position);
  Thickness p = text.get_thickness(Prop::padding);
  return {local.x - p.left - layout.aligned_x(width), local.y - p.top};
}

double text_width(const Element& text) {
  return std::max(0.0, text.actual_size().width - text.get_thickness(Prop::padding).horizontal());
}

}  // namespace

std::size_t Window::text_offset_at(Element& text, Point position) const {
  double width = text_width(text);
  const TextLayout& layout = text.text_layout(width);
  return layout.hit_test(in_layout(text, layout, width, position));
}

void Window::activate(Element& hit, Point position) {
  if (hit.kind() == Kind::text_block) {
    double width = text_width(hit);
    const TextLayout& layout = hit.text_layout(width);
    Point in_text = in_layout(hit, layout, width, position);
    Size size = layout.size();
    bool inside = in_text.x >= 0 && in_text.y >= 0 && in_text.x < size.width && in_text.y < size.height;
    const TextRun* run = inside ? layout.run_at(layout.hit_test(in_text)) : nullptr;
    if (run && run->link >= 0) {
      raise_direct(hit, Event::hyperlink_click, LinkData{run->link});
      return;
    }
    // Plain text selects the list item it sits in, like the rest of the item.
  }
  for (Element* e = &hit; e && e->parent(); e = e->parent()) {
    // A control inside an item (its close button, say) takes the tap itself.
    if (e->kind() != Kind::list_view_item && e->has(kControl)) return;
    if (e->kind() != Kind::list_view_item) continue;
    Element& list = *e->parent();
    if (list.kind() != Kind::list_view || !e->is_enabled_in_tree()) return;
    auto items = list.children();
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].get() == e) list.set(Prop::selected_index, static_cast<std::int64_t>(i));
    return;
  }
}

void Window::dispatch_key(const KeyInput& input) {
  // Escape belongs to a drag in progress before anything else hears it.
  if (input.data.key == kKeyEscape && gestures_->dragging()) {
    if (input.down) gestures_->cancel_drag();
    return;
  }
  // Past every handler: a handler may have closed this window.
  const std::weak_ptr<int> life = life_;
  if ((key_preview && key_preview(input)) || life.expired()) return;
  update_layout();
  if (life.expired()) return;
  Ref<Element> source(key_source());
  if (!source) return;
  EventArgs args{input.down ? Event::preview_key_down : Event::preview_key_up, source.get(), false, input.data};
  route(source.get(), args);
  if (life.expired()) return;
  // The bubbling event follows with the preview's handled state, so
  // handled-too handlers still see it.
  args.event = input.down ? Event::key_down : Event::key_up;
  route(source.get(), args);
  if (args.handled || life.expired()) return;
  std::uint32_t key = input.data.key;
  if (input.down && key == kKeyTab) {
    if (Ref<Element> next(next_tab_stop(*this, focused(), input.data.modifiers & kModShift)); next) {
      const bool stays = next.get() == focused();
      // The only stop keeps the focus; its ring shows, and so must it.
      if (focus(*next, FocusState::keyboard) && stays) bring_into_view(*next);
    }
    return;
  }
  // A control a handler took out of the window gives the key no answer of
  // its own; the window's keys still see it.
  if (source->window() == this && control_key(*source, input)) return;
  if (unhandled_key) unhandled_key(input);
}

// The focused control's own answer to a key no handler took: true when it
// used the key.
bool Window::control_key(Element& source, const KeyInput& input) {
  const std::uint32_t key = input.data.key;
  if (input.down && source.kind() == Kind::list_view_item && list_item_key(*this, source, key)) return true;
  if (input.down && (drop_down_key(source, input.data) || calendar_key(source, input.data))) return true;
  if (input.down && takes_typing(source) && edit_key(source, input.data)) return true;
  if (input.down && source.kind() == Kind::slider && source.is_enabled_in_tree() && slider_key(source, key)) return true;
  const bool button = source.kind() == Kind::button || toggles_on_click(source);
  if (!button || !source.is_enabled_in_tree() || (key != kKeyEnter && key != kKeySpace)) return false;
  // Space clicks on its release, and only the control it went down on.
  bool released_here = false;
  if (key == kKeySpace) {
    if (input.down) space_pressed_ = Weak<Element>(&source);
    else released_here = std::exchange(space_pressed_, Weak<Element>()).lock().get() == &source;
  }
  // Enter clicks as it goes down, and again as it repeats while held, but
  // only on the control it went down on: a dialog the press opened takes the
  // focus, and the held key must not answer it.
  bool entered_here = false;
  if (key == kKeyEnter && input.down) {
    if (!input.data.repeat) enter_pressed_ = Weak<Element>(&source);
    entered_here = enter_pressed_.lock().get() == &source;
  }
  if (entered_here || released_here) {
    if (toggles_on_click(source)) flip(source);
    raise_direct(source, Event::click);
  }
  return true;
}

void Window::dispatch_text(const TextInput& input) {
  const std::weak_ptr<int> life = life_;  // a handler may close the window
  Ref<Element> source(key_source());
  if (!source) return;
  std::size_t pos = 0;
  while (pos < input.text.size()) {
    char32_t cp = orv::utf8::decode(input.text, pos);
    char16_t units[2];
    int count = 1;
    if (cp >= 0x10000) {
      units[0] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      units[1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      count = 2;
    } else {
      units[0] = static_cast<char16_t>(cp);
    }
    bool handled = false;
    for (int i = 0; i < count; ++i) {
      EventArgs args{Event::character_received, source.get(), false, CharacterData{units[i], input.repeat}};
      route(source.get(), args);
      if (life.expired()) return;
      handled = handled || args.handled;
    }
    if (!handled && takes_typing(*source)) type_code_point(*source, cp);
  }
}

// --- Pointer capture ----------------------------------------------------------

bool Window::capture_pointer(Element& element, std::uint32_t pointer_id) {
  if (element.window() != this || !element.is_shown_in_tree()) return false;
  Ref<Element> previous(pointer_capture(pointer_id));
  captures_[pointer_id] = Weak<Element>(&element);
  held_captures_.erase(pointer_id);
  if (previous && previous.get() != &element) raise_direct(*previous, Event::pointer_capture_lost, lost_pointer(pointer_id));
  return true;
}

// A pointer that went up is forgotten (touch ids never come back), unless a
// lost capture still has to tell of it.
void Window::forget_pointer(std::uint32_t pointer_id) {
  if (std::ranges::none_of(pending_capture_lost_, [&](const auto& lost) { return lost.second == pointer_id; }))
    last_pointers_.erase(pointer_id);
}

PointerData Window::lost_pointer(std::uint32_t pointer_id) const {
  auto found = last_pointers_.find(pointer_id);
  PointerData data = found != last_pointers_.end() ? found->second : PointerData{};
  data.pointer_id = pointer_id;
  return data;
}

void Window::release_pointer_capture(std::uint32_t pointer_id) {
  // Released while its element is out of the tree: it is not given back.
  held_captures_.erase(pointer_id);
  auto it = captures_.find(pointer_id);
  if (it == captures_.end()) return;
  Ref<Element> element = it->second.lock();
  captures_.erase(it);
  if (element) raise_direct(*element, Event::pointer_capture_lost, lost_pointer(pointer_id));
}

Element* Window::pointer_capture(std::uint32_t pointer_id) const {
  auto it = captures_.find(pointer_id);
  return it == captures_.end() ? nullptr : it->second.lock().get();
}


}  // namespace orv_ui
