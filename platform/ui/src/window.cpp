// A window's life and desktop state, the tree it holds, and its layout and
// painting. Its focus and its input live in window_focus.cpp and
// window_input.cpp.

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
#include "orv/ui/layout.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/painter.hpp"
#include "control_input.hpp"
#include "pointer_gestures.hpp"
#include "damage.hpp"
#include "layout_pass.hpp"
#include "tab_navigation.hpp"
#include "text_input_view.hpp"
#include "tree_walk.hpp"
#include "window_elements.hpp"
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

bool holds_flyouts(Kind kind) {
  return kind == Kind::combo_box || kind == Kind::auto_suggest_box || kind == Kind::calendar_date_picker;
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
    // Laid out in another place before, if at all: where it drew there is
    // repainted as it leaves, and here it has drawn nothing yet.
    e.layout_.measure_due = e.layout_.arrange_due = true;
    e.layout_.arranged = false;
    if (e.kind() == Kind::popup) popups_.insert(&e);
    if (holds_flyouts(e.kind())) flyout_owners_.insert(&e);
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
  // Its parent, due to be measured, measures and arranges it; the next pass
  // tells it its size and that it is loaded.
  arrived_.emplace_back(&element);
  layout_dirty_ = true;
}

void Window::disconnect(Element& element, Element* parent) {
  std::vector<Ref<Element>> owners;  // their flyouts close as they leave: put back, they show closed
  walk(element, [&](Element& e) {
    popups_.erase(&e);
    flyout_owners_.erase(&e);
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
  close_flyouts(owners);
}

void Window::update_layout() {
  // A layout asked for by elements that stay in place repaints only where
  // boxes change, not the whole window.
  const bool damage_boxes = layout_dirty_ && !full_damage_;
  const FlyoutPlaces flyouts = damage_boxes ? open_flyout_places(*this) : FlyoutPlaces{};
  changed_boxes_.clear();
  changed_index_.clear();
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
    const bool whole = whole_layout_;
    std::vector<Element*> changed;
    if (laid_out) {
      LayoutPass pass;
      pass.whole = whole;
      pass.whole_passes = whole_passes_ += whole;
      if (!whole)
        pass.changing = [&](Element& e) {
          changed.push_back(&e);
          if (damage_boxes) note_changing(e);
        };
      const RunningLayoutPass running(pass);
      if (whole) {
        measure(*content_, options_.size);
        arrange(*content_, {0, 0, options_.size.width, options_.size.height});
      }
      lay_out_scheduled(*content_, options_.size, scheduled_, pass);
    }
    layout_dirty_ = whole_layout_ = false;
    scheduled_.clear();
    std::vector<std::pair<Ref<Element>, SizeData>> resized;
    std::vector<Ref<Element>> loaded;
    auto note_size = [&](Element& e) {
      LayoutState& s = e.layout_;
      Size now = s.slot.size();
      if (!s.size_reported_once || now != s.size_reported) {
        resized.push_back({Ref<Element>(&e), SizeData{s.size_reported, now}});
        s.size_reported = now;
        s.size_reported_once = true;
      }
    };
    auto note = [&](Element& e) {
      note_size(e);
      if (!e.layout_.loaded) {
        e.layout_.loaded = true;
        loaded.push_back(Ref<Element>(&e));
      }
    };
    if (laid_out && whole) walk(*content_, note);
    // Only what was laid out again can have changed size, and only what
    // arrived since the last pass is new: all of it, as a whole pass walks
    // it, also what lies hidden. News of several goes out in tree order, as
    // a walk of the tree meets them.
    if (laid_out && !whole) {
      for (const Weak<Element>& weak : arrived_)
        if (Ref<Element> e = weak.lock(); e && e->window() == this)
          walk(*e, [&](Element& d) { changed.push_back(&d); });
      if (changed.size() > 1) sort_in_walk_order(changed);
      for (Element* e : changed) note(*e);
    }
    if (laid_out) arrived_.clear();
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
  if (damage_boxes && !full_damage_) {
    damage_changed_boxes();
    invalidate_moved_flyouts(*this, flyouts);
  }
  changed_boxes_.clear();
  changed_index_.clear();
  restore_focus();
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
  // One left open inside a closed popup is hidden with it.
  for (Element* e : popups_)
    if (e->get_bool(Prop::is_open) && shows_anywhere(*e)) popups.push_back(e);
  if (popups.size() > 1) sort_in_walk_order(popups);
  return popups;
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

}  // namespace orv_ui
