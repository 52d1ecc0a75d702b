#include "orv/ui/window.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "orv/base/saturating_cast.hpp"
#include "orv/base/utf8.hpp"

#include "orv/ui/failure.hpp"
#include "orv/ui/hit_test.hpp"
#include "orv/ui/layout.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/painter.hpp"
#include "orv/ui/settings.hpp"
#include "orv/ui/text_layout.hpp"
#include "control_input.hpp"
#include "orv/ui/scroll_viewer.hpp"
#include "pointer_gestures.hpp"
#include "calendar.hpp"
#include "damage.hpp"
#include "drop_down_list.hpp"
#include "tab_navigation.hpp"
#include "text_input_view.hpp"
#include "tree_walk.hpp"
#include "window_registry.hpp"
#include "z_order.hpp"

namespace orv_ui {
namespace {

// Layout passes per update: handlers of SizeChanged or Loaded may change
// the tree again, and a few rounds let it settle without looping forever.
constexpr int kMaxLayoutRounds = 8;
// Paints of a region grown by the slanted elements it cut, before one of
// the whole window.
constexpr int kMaxRegionRounds = 4;

bool shown(const Element& e) {
  for (const Element* a = &e; a; a = a->parent())
    if (is_collapsed(*a)) return false;
  return true;
}

// A closed popup's child is drawn nowhere and takes no pointer.
bool in_closed_popup(const Element& e) {
  for (const Element* a = &e; a; a = a->parent())
    if (a->kind() == Kind::popup && !a->get_bool(Prop::is_open)) return true;
  return false;
}

// Closes the list or calendar flyout each owner has open, unchanged, as
// Escape does. Callers hold what they close: a Closed handler may change
// the tree.
void close_flyouts(const std::vector<Ref<Element>>& owners) {
  for (const Ref<Element>& owner : owners) {
    close_drop_down_list(*owner);
    close_calendar_flyout(*owner);
  }
}

// Controls whose list or calendar drops over the window.
bool opens_flyout(const Element& e) {
  return e.kind() == Kind::combo_box || e.kind() == Kind::auto_suggest_box || e.kind() == Kind::calendar_date_picker;
}

// Light-dismiss flyouts close when the focus leaves their owner: those of
// `from` and its ancestors that do not hold `to` (all of them for none).
void close_flyouts_left(Element& from, const Element* to) {
  std::vector<Ref<Element>> left;
  for (Element* owner = &from; owner && !within(to, owner); owner = owner->parent()) left.push_back(Ref<Element>(owner));
  close_flyouts(left);
}

Element* nearest_button(Element* e) {
  for (; e; e = e->parent())
    if (e->kind() == Kind::button || toggles_on_click(*e)) return e;
  return nullptr;
}

}  // namespace

std::vector<Window*>& open_windows() {
  static std::vector<Window*> windows;
  return windows;
}

Window::Window(Loop& loop, WindowOptions options)
    : loop_(loop), options_(std::move(options)), gestures_(std::make_unique<PointerGestures>(*this)) {
  // Held as the platform's UTF-16 title holds it, like every string it takes.
  orv::utf8::make_valid(options_.title);
}

std::expected<std::unique_ptr<Window>, UiError> Window::open(Loop& loop, WindowOptions options) {
  if (should_fail("Window.new")) return std::unexpected(UiError{kFailure, "Window.new failed"});
  if (!(options.size.width > 0 && options.size.height > 0 && options.scale > 0))
    return std::unexpected(UiError{kInvalidArgument, "a window needs a positive size and scale"});
  std::unique_ptr<Window> window(new Window(loop, std::move(options)));
  if (auto opened = loop.driver().open_window(*window); !opened) return std::unexpected(opened.error());
  loop.add_window(*window);
  open_windows().push_back(window.get());
  return window;
}

Window::~Window() {
  std::erase(open_windows(), this);
  for (Window* w : open_windows())
    if (w->owner_ == this) w->owner_ = nullptr;
  loop_.remove_window(*this);
  loop_.driver().close_window(*this);
  if (content_) {
    content_->set_window(nullptr);
    content_ = nullptr;
  }
  if (surface_) cairo_surface_destroy(surface_);
}

namespace {

// The size the desktop lets a window have within its frame's limits (0: no
// limit); a minimum above the maximum wins, as it does on the desktop.
Size within_limits(Size size, const WindowFrame& frame) {
  auto limit = [](double value) { return value > 0 && std::isfinite(value); };
  if (limit(frame.max_size.width)) size.width = std::min(size.width, frame.max_size.width);
  if (limit(frame.max_size.height)) size.height = std::min(size.height, frame.max_size.height);
  if (limit(frame.min_size.width)) size.width = std::max(size.width, frame.min_size.width);
  if (limit(frame.min_size.height)) size.height = std::max(size.height, frame.min_size.height);
  return size;
}

}  // namespace

void Window::resize(Size size) {
  if (!(size.width > 0 && size.height > 0)) return;
  size = within_limits(size, frame_);
  if (size == options_.size) return;
  options_.size = size;
  invalidate_layout();
}

void Window::set_title(std::string title) {
  orv::utf8::make_valid(title);
  if (title == options_.title) return;
  options_.title = std::move(title);
  loop_.driver().update_window(*this);
}

void Window::set_scale(double scale) {
  if (!(scale > 0) || scale == options_.scale) return;
  options_.scale = scale;
  invalidate_layout();
}

void Window::set_frame(const WindowFrame& frame) {
  if (frame == frame_) return;
  // A window that shows is painted.
  if (frame.visible && !frame_.visible) invalidate_render();
  frame_ = frame;
  loop_.driver().update_window(*this);
  // New limits hold for the size the window has now.
  resize(options_.size);
}

void Window::raise() {
  if (frame_.show == ShowState::minimised) frame_.show = ShowState::normal;
  frame_.visible = true;
  loop_.driver().raise_window(*this);
}

void Window::request_attention(bool until_active) {
  ++attention_requests_;
  loop_.driver().request_attention(*this, until_active);
}

void Window::set_cursor(Cursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  loop_.driver().show_cursor(*this, cursor);
}

void Window::set_content(Ref<Element> content) {
  if (content == content_) return;
  if (content && (content->parent() || content->window())) return;
  if (content_) disconnect(*content_);
  content_ = std::move(content);
  if (content_) connect(*content_);
  invalidate_layout();
}

void Window::connect(Element& element) {
  element.set_window(this);
  walk(element, [&](Element& e) {
    popup_count_ += e.kind() == Kind::popup;
    if (e.get_bool(Prop::is_modal)) modal_elements_.push_back(&e);
  });
  // Taken out and put back before anyone could see it gone (a container
  // placing a child at an index can only append): the focus stays where it
  // was, caret and selection with it, and nobody hears of a change.
  if (Ref<Element> held = refocus_element_.lock(); held && !focused() && within(held.get(), &element)) {
    focused_ = Weak<Element>(held.get());
    focus_state_ = refocus_state_;
    refocus_within_ = Weak<Element>();
    refocus_element_ = Weak<Element>();
  }
  // A pointer capture stays too, with the drag, press or thumb it carries,
  // unless the pointer was captured elsewhere meanwhile.
  std::erase_if(held_captures_, [&](const auto& held) {
    Ref<Element> e = held.second.lock();
    if (!e || !within(e.get(), &element)) return false;
    captures_[held.first] = held.second;
    std::erase(pending_capture_lost_, std::pair{e, held.first});
    return true;
  });
  invalidate_layout();
}

void Window::disconnect(Element& element, Element* parent) {
  std::vector<Ref<Element>> owners;  // their flyouts close as they leave: put back, they show closed
  walk(element, [&](Element& e) {
    popup_count_ -= e.kind() == Kind::popup;
    std::erase(modal_elements_, &e);
    if (opens_flyout(e)) owners.push_back(Ref<Element>(&e));
    if (e.layout_.loaded) {
      e.layout_.loaded = false;
      pending_unloaded_.push_back(Ref<Element>(&e));
    }
  });
  if (Element* f = focused(); f && within(f, &element)) {
    refocus_within_ = Weak<Element>(parent);
    refocus_element_ = Weak<Element>(f);
    refocus_state_ = focus_state_;
    focused_ = Weak<Element>();
    focus_state_ = FocusState::unfocused;
  }
  // A capture ends with its element's place in the tree; the element hears
  // of it with the other news of the next layout pass, unless it is back by
  // then.
  std::erase_if(captures_, [&](const auto& entry) {
    Ref<Element> e = entry.second.lock();
    if (e && within(e.get(), &element)) {
      pending_capture_lost_.push_back({e, entry.first});
      held_captures_[entry.first] = entry.second;
    }
    return !e || within(e.get(), &element);
  });
  element.set_window(nullptr);
  invalidate_layout();
  close_flyouts(owners);
}

void Window::update_layout() {
  // A layout asked for by elements that stay in place repaints only where
  // boxes change, not the whole window.
  std::optional<std::vector<PlacedBox>> before;
  if (layout_dirty_ && !full_damage_) before = placed_boxes();
  // A handler of what layout reports may close the window: the rest of the
  // news goes with it.
  const std::weak_ptr<int> life = life_;
  auto raise = [&](Element& e, Event event, EventPayload payload = {}) {
    raise_direct(e, event, std::move(payload));
    return !life.expired();
  };
  for (int round = 0; round < kMaxLayoutRounds; ++round) {
    // What left the tree and is back by now never really left: it stays
    // loaded and hears neither Unloaded nor Loaded.
    std::erase_if(pending_unloaded_, [&](const Ref<Element>& e) {
      if (e->window() != this) return false;
      e->layout_.loaded = true;
      return true;
    });
    // Sizes change and elements arrive only with a pass of layout: without
    // one there is nothing to report.
    const bool laid_out = layout_dirty_ && content_;
    if (laid_out) {
      measure(*content_, options_.size);
      arrange(*content_, {0, 0, options_.size.width, options_.size.height});
    }
    layout_dirty_ = false;
    std::vector<std::pair<Ref<Element>, SizeData>> resized;
    std::vector<Ref<Element>> loaded;
    if (laid_out)
      walk(*content_, [&](Element& e) {
        LayoutState& s = e.layout_;
        Size now = s.slot.size();
        if (!s.size_reported_once || now != s.size_reported) {
          resized.push_back({Ref<Element>(&e), SizeData{s.size_reported, now}});
          s.size_reported = now;
          s.size_reported_once = true;
        }
        if (!s.loaded) {
          s.loaded = true;
          loaded.push_back(Ref<Element>(&e));
        }
      });
    std::vector<Ref<Element>> unloaded = std::move(pending_unloaded_);
    pending_unloaded_.clear();
    auto capture_lost = std::move(pending_capture_lost_);
    pending_capture_lost_.clear();
    held_captures_.clear();
    for (auto& [e, data] : resized)
      if (!raise(*e, Event::size_changed, data)) return;
    for (auto& [e, pointer_id] : capture_lost)
      if (!raise(*e, Event::pointer_capture_lost, lost_pointer(pointer_id))) return;
    for (auto& e : unloaded)
      if (!raise(*e, Event::unloaded)) return;
    for (auto& e : loaded)
      if (!raise(*e, Event::loaded)) return;
    if (!layout_dirty_) break;
  }
  if (before && !full_damage_) damage_changed_boxes(*before);
  restore_focus();
}

void Window::drop_focus() {
  Ref<Element> held(focused());
  if (!held) return;
  invalidate_focus_ring(*held);
  focused_ = Weak<Element>();
  focus_state_ = FocusState::unfocused;
  EventArgs lost{Event::lost_focus, held.get(), false, {}};
  const std::weak_ptr<int> life = life_;
  route(held.get(), lost);
  if (!life.expired()) close_flyouts_left(*held, nullptr);
}

void Window::note_modal(Element& element) {
  std::erase(modal_elements_, &element);
  if (element.get_bool(Prop::is_modal)) modal_elements_.push_back(&element);
}

namespace {

// Whether `a` comes before `b` in tree order (an ancestor before what lies
// below it).
bool precedes(const Element* a, const Element* b) {
  std::vector<const Element*> up_a, up_b;
  for (; a; a = a->parent()) up_a.push_back(a);
  for (; b; b = b->parent()) up_b.push_back(b);
  auto at_a = up_a.rbegin(), at_b = up_b.rbegin();
  while (at_a != up_a.rend() && at_b != up_b.rend() && *at_a == *at_b) ++at_a, ++at_b;
  if (at_a == up_a.rend() || at_b == up_b.rend()) return at_a == up_a.rend();
  if (at_a == up_a.rbegin()) return false;  // in trees of their own
  for (const auto& child : (*at_a)->parent()->children()) {
    if (child.get() == *at_a) return true;
    if (child.get() == *at_b) return false;
  }
  return false;
}

}  // namespace

Element* Window::modal_layer() const {
  Element* top = nullptr;
  for (Element* e : modal_elements_)
    if (shown(*e) && !in_closed_popup(*e) && (!top || precedes(top, e))) top = e;
  return top;
}

namespace {

bool in_open_popup(const Element& e) {
  for (const Element* a = &e; a; a = a->parent())
    if (a->kind() == Kind::popup) return a->get_bool(Prop::is_open);
  return false;
}

// Whether `e` lies behind the modal `layer`: outside it and outside every
// open popup, which shows over it.
bool lies_behind(const Element& e, const Element& layer) { return !within(&e, &layer) && !in_open_popup(e); }

}  // namespace

bool Window::behind_modal_layer(const Element& e) const {
  const Element* layer = modal_layer();
  return layer && lies_behind(e, *layer);
}

void Window::give_focus_back(Element& to, FocusState state, const Element& closing, bool held) {
  for (ModalFocus& m : modal_layers_)
    if (Ref<Element> was = m.focused.lock(); was && within(was.get(), &closing)) {
      m.focused = Weak<Element>(&to);
      if (held) m.state = state;
    }
  if (held && !behind_modal_layer(to)) (void)focus(to, state);
}

Element* Window::key_source() const {
  Element* f = focused();
  if (Element* layer = modal_layer(); layer && (!f || lies_behind(*f, *layer))) return layer;
  return f ? f : content_.get();
}

void Window::follow_modal_layers() {
  if (modal_layers_.empty() && modal_elements_.empty()) return;
  Element* const top = modal_layer();
  // Takes layer `i` off the list. The focus it took goes to the layer above
  // it when that one took its focus from inside the one leaving; that of the
  // top one is returned, to go back once the layers left settle.
  auto take_off = [&](std::size_t i, const Element* layer) -> std::optional<ModalFocus> {
    ModalFocus gone = modal_layers_[i];
    modal_layers_.erase(modal_layers_.begin() + std::ptrdiff_t(i));
    if (i == modal_layers_.size()) return gone;
    Ref<Element> above = modal_layers_[i].focused.lock();
    if (!above || within(above.get(), layer)) {
      modal_layers_[i].focused = gone.focused;
      modal_layers_[i].state = gone.state;
    }
    return std::nullopt;
  };
  // Layers no longer shown leave the list.
  std::optional<ModalFocus> back;
  for (std::size_t i = 0; i < modal_layers_.size();) {
    Ref<Element> layer = modal_layers_[i].layer.lock();
    if (layer && layer->window() == this && shown(*layer) && !in_closed_popup(*layer) &&
        layer->get_bool(Prop::is_modal)) {
      ++i;
      continue;
    }
    if (auto last = take_off(i, layer.get())) back = last;
  }
  // A layer brought back over others comes up anew: it takes the focus
  // from the one that had it, and gives it back there.
  if (top && !modal_layers_.empty() && modal_layers_.back().layer.lock().get() != top)
    for (std::size_t i = 0; i < modal_layers_.size(); ++i)
      if (modal_layers_[i].layer.lock().get() == top) {
        (void)take_off(i, top);
        break;
      }
  Ref<Element> held(focused());
  const bool inside = held && top && !lies_behind(*held, *top);
  if (top && (modal_layers_.empty() || modal_layers_.back().layer.lock().get() != top)) {
    // A layer came up: it takes the focus, or none keeps it.
    modal_layers_.push_back({Weak<Element>(top), back ? back->focused : Weak<Element>(held.get()),
                             back ? back->state : focus_state_});
    if (inside) return;
    if (Element* first = first_tab_stop(*top)) focus(*first, FocusState::programmatic);
    else drop_focus();
    return;
  }
  if (!back) return;
  // The top layer went. A focus put meanwhile outside it stays; else the
  // focus goes back where it was, if it can take it there, else to the
  // first stop of what now holds the keyboard.
  if (Ref<Element> gone = back->layer.lock(); held && held->window() == this && shown(*held) &&
                                             !in_closed_popup(*held) && !(gone && within(held.get(), gone.get())) &&
                                             (!top || inside))
    return;
  // A focus handler may close the window.
  const std::weak_ptr<int> life = life_;
  if (Ref<Element> was = back->focused.lock(); was && was->window() == this && (!top || within(was.get(), top)) &&
                                               (focus(*was, back->state) || life.expired()))
    return;
  if (Element* first = top ? first_tab_stop(*top) : next_tab_stop(*this, nullptr, false))
    focus(*first, FocusState::programmatic);
  else if (held && top && !inside) drop_focus();
}

void Window::restore_focus() {
  {
    const std::weak_ptr<int> life = life_;  // focus handlers may close the window
    follow_modal_layers();
    if (life.expired()) return;
  }
  if (Ref<Element> held(focused());
      held && (!shown(*held) || in_closed_popup(*held) || !held->is_enabled_in_tree())) {
    // A focused control hidden (its popup closed too) or disabled passes the
    // focus on, as Tab would; with none to take it, the focus is given up,
    // so that no key or typing reaches a control the user cannot use.
    if (Element* next = next_tab_stop(*this, held.get(), false); next && next != held.get()) {
      focus(*next, focus_state_);
      return;
    }
    drop_focus();
    return;
  }
  Ref<Element> place = refocus_within_.lock();
  refocus_within_ = Weak<Element>();
  refocus_element_ = Weak<Element>();
  if (!place || focused()) return;
  // A page swapped in the same turn is in place by now; the nearest ancestor
  // still here with a tab stop takes the focus, as native focus managers do.
  // Behind a modal layer, the layer stands for all that lies outside it.
  Element* const layer = modal_layer();
  for (Element* at = place.get(); at && at->window() == this; at = at->parent()) {
    const bool behind = layer && lies_behind(*at, *layer);
    if (Element* stop = first_tab_stop(behind ? *layer : *at)) {
      focus(*stop, refocus_state_);
      return;
    }
    if (behind) return;
  }
}

namespace {

// Device pixels for a length in layout pixels: a part pixel counts, but a
// product that is whole up to the floating-point error stays whole
// (480 × 100/96 is a hair above 500). A size beyond the int range, which a
// program may ask for, saturates; the surface then fails as any too large.
int device_pixels(double length, double scale) {
  const double exact = length * scale;
  const double nearest = std::round(exact);
  return orv::number::saturating_cast<int>(std::abs(exact - nearest) <= 1e-9 * std::max(1.0, nearest) ? nearest
                                                                                                   : std::ceil(exact));
}

}  // namespace

void Window::ensure_surface() {
  int w = device_pixels(options_.size.width, options_.scale);
  int h = device_pixels(options_.size.height, options_.scale);
  if (surface_ && cairo_image_surface_get_width(surface_) == w && cairo_image_surface_get_height(surface_) == h) return;
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  full_damage_ = true;
}

void Window::paint() {
  // A paint nobody asked for repaints everything.
  if (!render_dirty_) full_damage_ = true;
  const std::weak_ptr<int> life = life_;  // layout's handlers may close the window
  update_layout();
  if (life.expired()) return;
  if (!shown_ && frame_.visible && frame_.show != ShowState::minimised) {
    // The first time the window shows, focus starts at its first stop, as a
    // program's would (no ring until the keyboard is used); later it stays
    // where the user or the program puts it.
    shown_ = true;
    if (Element* first = focused() ? nullptr : next_tab_stop(*this, nullptr, false)) {
      focus(*first, FocusState::programmatic);
      if (life.expired()) return;
      update_layout();
      if (life.expired()) return;
    }
  }
  // The focused box's text scrolls to keep its caret in view, which
  // repaints the box.
  if (Element* f = focused(); f && takes_typing(*f) && keep_caret_in_view(*f)) invalidate_own_looks(*f);
  ensure_surface();
  painting_region_ = !full_damage_;
  // A region that cuts turned or skewed elements takes them in and is
  // painted again; a few rounds, then everything.
  for (int round = 1;; ++round) {
    RegionPass pass{damage_, {}};
    cairo_t* cr = cairo_create(surface_);
    // A full frame clips to the surface too: painting can then tell a clip
    // of whole pixels from an antialiased one, which no clip does not say.
    if (painting_region_) clip_to_device_pixels(cr, damage_, options_.scale);
    else {
      cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(surface_), cairo_image_surface_get_height(surface_));
      cairo_clip(cr);
    }
    cairo_scale(cr, options_.scale, options_.scale);
    paint_window(*this, cr, painting_region_ ? &pass : nullptr);
    cairo_destroy(cr);
    if (!painting_region_ || !pass.crossed()) break;
    invalidate_region(pass.cut);
    painting_region_ = !full_damage_ && round < kMaxRegionRounds;
  }
  cairo_surface_flush(surface_);
  render_dirty_ = false;
  full_damage_ = false;
  painting_region_ = false;
}

Bitmap Window::snapshot() {
  const std::weak_ptr<int> life = life_;
  paint();
  if (life.expired()) return {};
  int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  Bitmap out = Bitmap::blank(w, h);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  for (int y = 0; y < h; ++y)
    std::memcpy(out.pixels.data() + std::size_t(y) * out.stride, data + std::size_t(y) * stride, std::size_t(w) * 4);
  return out;
}

std::vector<Element*> Window::open_popups() const {
  std::vector<Element*> popups;
  if (content_ && popup_count_ > 0)
    walk(*content_, [&](Element& e) {
      // One left open inside a closed popup is hidden with it.
      if (e.kind() == Kind::popup && e.get_bool(Prop::is_open) && shown(e) && !in_closed_popup(e))
        popups.push_back(&e);
    });
  return popups;
}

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

void Window::set_owner(Window* owner, bool modal) {
  owner_ = owner == this ? nullptr : owner;
  modal_ = owner_ && modal;
  loop_.driver().set_owner(*this, owner_, modal_);
}

Window* Window::blocking_modal() const {
  for (Window* w : open_windows())
    if (w->owner_ == this && w->modal_ && w->frame().visible) return w;
  return nullptr;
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

void Window::handle_message(const WindowMessage& message) {
  switch (message.type) {
    case WindowMessage::Type::resized: resize(message.size); break;
    case WindowMessage::Type::settings_changed: invalidate_layout(); break;
    case WindowMessage::Type::scale_changed: set_scale(message.scale); break;
    case WindowMessage::Type::activated:
    case WindowMessage::Type::deactivated:
      // The focused text box shows its caret only while the window is active.
      if (const bool active = message.type == WindowMessage::Type::activated; active != active_) {
        active_ = active;
        if (Element* f = focused(); f && takes_typing(*f)) invalidate_own_looks(*f);
        // Its release may land in another window, where this one never sees it.
        if (!active) {
          const std::weak_ptr<int> life = life_;
          gestures_->cancel_drag();
          if (life.expired()) return;  // a drag_leave handler closed the window
        }
      }
      break;
    default: break;
  }
  if (on_message) {
    on_message(message);
  } else if (message.type == WindowMessage::Type::close_requested && loop_.main_window() == this) {
    loop_.post_quit();
  }
}

// --- Capture and focus ----------------------------------------------------------

bool Window::capture_pointer(Element& element, std::uint32_t pointer_id) {
  if (element.window() != this || !shown(element)) return false;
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

bool Window::focus(Element& element, FocusState state) {
  if (element.window() != this || !element.get_bool(Prop::is_tab_stop) || !element.is_enabled_in_tree() ||
      !shown(element) || in_closed_popup(element))
    return false;
  Ref<Element> previous(focused());
  refocus_within_ = Weak<Element>();
  refocus_element_ = Weak<Element>();
  // The ring follows the focus and its state: a click on the focused
  // control hides it.
  if (state != focus_state_ || previous.get() != &element) {
    if (previous) invalidate_focus_ring(*previous);
    invalidate_focus_ring(element);
  }
  focus_state_ = state;
  if (previous.get() == &element) return true;
  focused_ = Weak<Element>(&element);
  space_pressed_ = Weak<Element>();  // a Space held goes on pressing nothing
  enter_pressed_ = Weak<Element>();  // nor does an Enter held
  // A handler that closes the window ends the move: the element may have
  // gone with the window's tree.
  const std::weak_ptr<int> life = life_;
  if (previous) {
    EventArgs lost{Event::lost_focus, previous.get(), false, {}};
    route(previous.get(), lost);
    if (life.expired()) return false;
  }
  EventArgs got{Event::got_focus, &element, false, {}};
  route(&element, got);
  if (life.expired()) return false;
  if (previous) close_flyouts_left(*previous, &element);
  if (state == FocusState::keyboard) bring_into_view(element);
  return true;
}

}  // namespace orv_ui
