#include "scroll_views.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "control_names.hpp"
#include "elements.hpp"
#include "orv/ui/scroll_viewer.hpp"
#include "orv/ui/window.hpp"
#include "records.hpp"
#include "side_table.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::ScrollBarVisibility;
using orv_ui::ScrollMode;

enum Report : int32_t { kOffsets = 0, kPhase = 1, kZoom = 2 };
enum Phase : uint32_t { kIdle = 0, kUserMoving = 1, kSettling = 2 };

struct OrvScrollState {
  uint64_t ctx = 0;
  OrvXamlScrollCallback on_scroll = nullptr;
  int32_t paging = 0;  // 0 none, 1 a viewport, else page_size
  double page_size = 0;
  bool horizontal = false;
  bool report_offsets = false, report_phases = false, report_zoom = false;
  uint32_t phase = kIdle;
  double last_zoom = 1.0;
  double start_offset = 0;
  // A snap runs toward `snap_target`; a final view elsewhere means another
  // change overtook it, and the view has still to come to a page.
  bool snapping = false;
  double snap_target = 0;
  // A change of view has not reached its final view change yet: one the
  // shim asked for, or a movement seen travelling.
  bool change_in_flight = false;
  // The change in flight is a zoom the program asked for. The offsets move
  // with it to keep the centre, so a reveal that needs no move leaves it be.
  bool zooming = false;
  bool pending = false;
  double pending_horizontal = 0, pending_vertical = 0, pending_zoom = 1.0;

  void report(int32_t kind, double a, double b = 0) const {
    if (on_scroll) on_scroll(ctx, kind, a, b);
  }
  void enter(uint32_t next) {
    if (!report_phases || phase == next) return;
    phase = next;
    report(kPhase, next);
  }
  double offset(const Element& v) const {
    return horizontal ? v.scroll().horizontal_offset : v.scroll().vertical_offset;
  }
  bool moving() const { return (change_in_flight || pending || snapping) && !zooming; }
};

SideTable<std::shared_ptr<OrvScrollState>> scroll_registry;

bool is_scroll_viewer(const Element* e) { return e && e->kind() == orv_ui::Kind::scroll_viewer; }

bool scrolls_horizontally_only(const Element& v) {
  return v.get_enum<ScrollMode>(Prop::horizontal_scroll_mode) == ScrollMode::enabled &&
         v.get_enum<ScrollMode>(Prop::vertical_scroll_mode) == ScrollMode::disabled;
}

void set_bar(Element& v, Prop bar, ScrollBarVisibility visibility) { v.set(bar, orv_ui::enum_value(visibility)); }

bool change(Element& v, std::optional<double> h, std::optional<double> vert, std::optional<double> zoom, bool animated) {
  return orv_ui::change_view(v, h, vert, zoom, !animated);
}

// A move the program asks for. At rest, one to where the view already is
// changes nothing; while the view travels it still goes, so the view ends
// at the latest request rather than an older target. Paging then snaps
// within a page of the target rather than of where the last movement began.
void move_to(Element& v, std::optional<double> h, std::optional<double> vert, bool animated) {
  auto* found = scroll_registry.find(&v);
  OrvScrollState* s = found ? found->get() : nullptr;
  const orv_ui::ScrollState& at = v.scroll();
  bool stays = h.value_or(at.horizontal_offset) == at.horizontal_offset &&
               vert.value_or(at.vertical_offset) == at.vertical_offset;
  if (stays && !(s && s->moving())) return;
  if (s) {
    if (std::optional<double> target = s->horizontal ? h : vert) s->start_offset = *target;
    s->change_in_flight = true;
    s->zooming = false;
  }
  if (!change(v, h, vert, std::nullopt, animated) && s) s->change_in_flight = false;
}

void view_changed(OrvScrollState& s, Element& v, bool intermediate) {
  if (s.report_offsets) s.report(kOffsets, v.scroll().horizontal_offset, v.scroll().vertical_offset);
  if (s.pending) {
    if (intermediate) return;
    s.pending = false;
    s.change_in_flight = true;
    if (change(v, s.pending_horizontal, s.pending_vertical, s.pending_zoom, false)) return;
    s.change_in_flight = false;
  }
  s.change_in_flight = intermediate;
  if (!intermediate) s.zooming = false;
  if (s.report_zoom) {
    double z = v.scroll().zoom;
    if (std::abs(z - s.last_zoom) > 0.000001 || !intermediate) {
      s.last_zoom = z;
      s.report(kZoom, z);
    }
  }
  if (intermediate) return;
  const bool snapped = s.snapping && std::abs(s.offset(v) - s.snap_target) <= 0.5;
  if (s.paging != 0 && !snapped) {
    double f = s.offset(v);
    double length = s.horizontal ? v.scroll().viewport.width : v.scroll().viewport.height;
    double page = s.paging == 1 ? length : s.page_size;
    double extent = s.horizontal ? orv_ui::scrollable_width(v) : orv_ui::scrollable_height(v);
    if (page > 0) {
      double t = std::round(f / page) * page;
      // A fling turns at most one page from where the movement began, and
      // onto a page: one begun between pages (caught mid-coast, or at the
      // far end) ends on the nearest page within a page of its start.
      if (s.paging == 1) {
        const double slack = 0.5 / page;
        const double lo = std::ceil((s.start_offset - length) / page - slack) * page;
        const double hi = std::floor((s.start_offset + length) / page + slack) * page;
        t = std::clamp(t, lo, std::max(lo, hi));
      }
      t = std::clamp(t, 0.0, std::max(0.0, extent));
      if (std::abs(t - f) > 0.5) {
        s.snapping = true;
        s.snap_target = t;
        s.enter(kSettling);
        if (s.horizontal) change(v, t, std::nullopt, std::nullopt, true);
        else change(v, std::nullopt, t, std::nullopt, true);
        return;
      }
    }
  }
  s.snapping = false;
  s.start_offset = s.offset(v);
  s.enter(kIdle);
}

template <class Body>
void on(Element& v, Event event, std::weak_ptr<OrvScrollState> weak, Body body, bool handled_too = false) {
  v.add_handler(
      event,
      [weak, body](Element& self, EventArgs& args) {
        if (auto s = weak.lock()) body(*s, self, args);
      },
      handled_too);
}

void attach(Element& v, const std::shared_ptr<OrvScrollState>& state) {
  std::weak_ptr<OrvScrollState> weak = state;
  on(v, Event::direct_manipulation_started, weak, [](OrvScrollState& s, Element& self, EventArgs&) {
    s.snapping = false;
    s.start_offset = s.offset(self);
    s.enter(kUserMoving);
  });
  on(
      v, Event::pointer_wheel_changed, weak,
      [](OrvScrollState& s, Element& self, EventArgs& args) {
        // Only the view the turn moves starts moving: one the turn passes
        // over, or whose content took it, would never hear it end.
        if (s.phase != kIdle || args.handled || orv_ui::wheel_viewer(args.original_source, args.pointer()) != &self)
          return;
        s.start_offset = s.offset(self);
        s.enter(kUserMoving);
      },
      true);
  on(v, Event::view_changing, weak, [](OrvScrollState& s, Element&, EventArgs& args) {
    if (std::get<orv_ui::ViewChangeData>(args.payload).inertial && s.phase == kUserMoving) s.enter(kSettling);
  });
  on(v, Event::direct_manipulation_completed, weak, [](OrvScrollState& s, Element&, EventArgs&) {
    if (!s.snapping) s.enter(kIdle);
  });
  on(v, Event::view_changed, weak, [](OrvScrollState& s, Element& self, EventArgs& args) {
    view_changed(s, self, std::get<orv_ui::ViewChangeData>(args.payload).intermediate);
  });
}

}  // namespace

ElementHandle* scroll_new(ElementHandle** out_content, int32_t horizontal) {
  orv_ui::Ref<Element> view = create_element(orv_ui::Kind::scroll_viewer);
  if (horizontal) {
    set_bar(*view, Prop::horizontal_scroll_bar_visibility, ScrollBarVisibility::automatic);
    set_bar(*view, Prop::vertical_scroll_bar_visibility, ScrollBarVisibility::disabled);
    view->set(Prop::horizontal_scroll_mode, orv_ui::enum_value(ScrollMode::enabled));
    view->set(Prop::vertical_scroll_mode, orv_ui::enum_value(ScrollMode::disabled));
  } else {
    set_bar(*view, Prop::horizontal_scroll_bar_visibility, ScrollBarVisibility::disabled);
    set_bar(*view, Prop::vertical_scroll_bar_visibility, ScrollBarVisibility::automatic);
  }
  view->set(Prop::vertical_content_alignment, orv_ui::enum_value(orv_ui::VerticalAlignment::top));
  orv_ui::Ref<Element> content = create_element(orv_ui::Kind::canvas);
  content->set(Prop::vertical_alignment, orv_ui::enum_value(orv_ui::VerticalAlignment::top));
  // Empty parts of the content take pointer input too.
  content->set(Prop::background, orv_ui::solid({0, 0, 0, 0}));
  (void)view->set_child(content);
  if (out_content) *out_content = new_handle(content);
  return new_handle(view);
}

void scroll_configure(ElementHandle* view, uint64_t ctx, int32_t hide_bars, int32_t paging, double page_size,
                      double min_zoom, double max_zoom, int32_t report_offsets, int32_t report_phases,
                      OrvXamlScrollCallback on_scroll) {
  Element* v = element_of(view);
  if (!is_scroll_viewer(v)) return;
  auto state = std::make_shared<OrvScrollState>();
  state->ctx = ctx;
  state->on_scroll = on_scroll;
  state->paging = paging;
  state->page_size = page_size;
  // Zooming opens both axes: a view configured again keeps the axis it had.
  auto* previous = scroll_registry.find(v);
  state->horizontal = previous && *previous ? (*previous)->horizontal : scrolls_horizontally_only(*v);
  state->report_offsets = report_offsets != 0;
  state->report_phases = report_phases != 0;
  state->report_zoom = max_zoom > 0;
  // Whatever fails below, the state stands.
  scroll_registry[v] = state;
  try {
    if (max_zoom > 0) {
      v->set(Prop::zoom_mode, true);
      // A zoom of nothing would collapse the content, and the next zoom,
      // which keeps the centre, would divide by it; an endless minimum would
      // zoom without end, to endless offsets. A minimum that is no positive
      // finite number once held as a float leaves the view's default; an
      // endless maximum is no limit and stays.
      if (double minimum = double(float(min_zoom)); minimum > 0 && std::isfinite(minimum))
        v->set(Prop::min_zoom_factor, minimum);
      else v->clear(Prop::min_zoom_factor);
      v->set(Prop::max_zoom_factor, double(float(max_zoom)));
      v->set(Prop::horizontal_scroll_mode, orv_ui::enum_value(ScrollMode::enabled));
      v->set(Prop::vertical_scroll_mode, orv_ui::enum_value(ScrollMode::enabled));
      auto bars = hide_bars ? ScrollBarVisibility::hidden : ScrollBarVisibility::automatic;
      set_bar(*v, Prop::horizontal_scroll_bar_visibility, bars);
      set_bar(*v, Prop::vertical_scroll_bar_visibility, bars);
    } else if (hide_bars) {
      set_bar(*v, state->horizontal ? Prop::horizontal_scroll_bar_visibility : Prop::vertical_scroll_bar_visibility,
              ScrollBarVisibility::hidden);
    }
    // Even a view that reports nothing follows its view changes, so that
    // a request knows whether one is under way.
    attach(*v, state);
  } catch (...) {
  }
}

void scroll_set_content_size(ElementHandle* content, int32_t width, int32_t height) {
  Element* e = element_of(content);
  if (!e) return;
  e->set(Prop::width, double(width));
  e->set(Prop::height, double(height));
}

void scroll_to(ElementHandle* view, double x, double y, double width, double height, int32_t animated) {
  Element* v = element_of(view);
  if (!is_scroll_viewer(v)) return;
  // The layout below reports to the program, which may destroy the view's
  // handle: the view is held until the move is made.
  const orv_ui::Ref<Element> held(v);
  const orv_ui::ScrollState& s = v->scroll();
  bool beyond = x + width > s.extent.width * s.zoom || y + height > s.extent.height * s.zoom;
  if ((s.viewport.width <= 0 || s.viewport.height <= 0 || beyond) && v->window()) v->window()->update_layout();
  // The least move that shows [at, at + length) within the viewport.
  auto target = [](double at, double length, double offset, double viewport) {
    if (length <= 0 || viewport <= 0) return offset;
    if (at < offset) return at;
    if (at + length > offset + viewport) return at + length - viewport;
    return offset;
  };
  double h = target(x, width, s.horizontal_offset, s.viewport.width);
  double vert = target(y, height, s.vertical_offset, s.viewport.height);
  move_to(*v, h, vert, animated != 0);
}

void scroll_to_zoom(ElementHandle* view, double zoom, int32_t animated) {
  Element* v = element_of(view);
  if (!is_scroll_viewer(v) || !v->get_bool(Prop::zoom_mode)) return;
  const orv_ui::ZoomLimits limits = orv_ui::zoom_limits(*v);
  if (limits.empty()) return;
  const orv_ui::ScrollState& s = v->scroll();
  double z = std::clamp(zoom, limits.low, limits.high);
  double z0 = s.zoom;
  // The viewport's centre stays where it is.
  auto keep_centre = [&](double viewport, double offset) { return std::max(0.0, (viewport / 2 + offset) / z0 * z - viewport / 2); };
  double h = keep_centre(s.viewport.width, s.horizontal_offset);
  double vert = keep_centre(s.viewport.height, s.vertical_offset);
  auto* found = scroll_registry.find(v);
  OrvScrollState* state = found ? found->get() : nullptr;
  bool was_in_flight = state && state->change_in_flight;
  if (state) {
    state->pending = false;
    state->change_in_flight = true;
  }
  if (change(*v, h, vert, z, animated != 0)) {
    if (state) state->zooming = true;
    return;
  }
  if (!state) return;
  state->change_in_flight = false;
  if (!was_in_flight) return;
  // A change under way refused this one: nudge the zoom so a final view
  // change follows, and issue this request again from there.
  state->pending_horizontal = h;
  state->pending_vertical = vert;
  state->pending_zoom = z;
  state->change_in_flight = state->pending = true;
  double nudge = z + 0.001 > limits.high ? z - 0.001 : z + 0.001;
  if (change(*v, std::nullopt, std::nullopt, nudge, false)) state->zooming = true;
  else state->change_in_flight = state->pending = false;
}

void scroll_to_fraction(ElementHandle* view, double fraction, int32_t animated) {
  Element* v = element_of(view);
  if (!is_scroll_viewer(v) || std::isnan(fraction)) return;
  // The extent must count a content size set since the last layout, whose
  // reports may lead the program to destroy the view's handle.
  const orv_ui::Ref<Element> held(v);
  if (v->window()) v->window()->update_layout();
  // A configured view keeps the axis it was configured with, even once
  // zooming opened the other one.
  auto* state = scroll_registry.find(v);
  bool horizontal = state ? (*state)->horizontal : scrolls_horizontally_only(*v);
  double target = std::clamp(fraction, 0.0, 1.0) * (horizontal ? orv_ui::scrollable_width(*v) : orv_ui::scrollable_height(*v));
  if (horizontal) move_to(*v, target, std::nullopt, animated != 0);
  else move_to(*v, std::nullopt, target, animated != 0);
}

void reset_scroll_registry() { scroll_registry.clear(); }

}  // namespace orv_toolkit_xaml_sys::shim
