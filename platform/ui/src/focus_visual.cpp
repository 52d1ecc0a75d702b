#include "focus_visual.hpp"

#include <algorithm>

#include "orv/ui/resources.hpp"
#include "brush_source.hpp"
#include "path_builder.hpp"
#include "z_order.hpp"

namespace orv_ui {
namespace {

// Two strokes outside the element's box: a 2-pixel outer ring in the text
// colour and a 1-pixel inner ring in the page colour, so the ring shows on
// any background. A list item's ring lies inside it, where the list's
// scrolling does not cut it off.
constexpr double kOuterWidth = 2, kInnerWidth = 1, kGap = kFocusRingOutset;

bool painted(const Element& e) {
  for (const Element* a = &e; a; a = a->parent())
    if (is_collapsed(*a) || a->get_double(Prop::opacity) <= 0) return false;
  return true;
}

// False, changing nothing, for a matrix that scales to nothing: what it
// maps shows nowhere.
bool set_matrix(cairo_t* cr, const Matrix& m) {
  const cairo_matrix_t cm = to_cairo(m);
  if (!drawable(cm)) return false;
  cairo_set_matrix(cr, &cm);
  return true;
}

CornerRadius widened(CornerRadius r, double by) {
  auto grown = [by](double radius) { return std::max(0.0, radius + by); };
  return {grown(r.top_left), grown(r.top_right), grown(r.bottom_right), grown(r.bottom_left)};
}

Rect grown(Rect r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

void stroke_ring(cairo_t* cr, const Element& e, Rect box, CornerRadius radii, const char* key, double width) {
  auto value = application_resources().lookup(key, theme_name(e.actual_theme()));
  auto* brush = value ? std::get_if<BrushRef>(&*value) : nullptr;
  if (!brush || !*brush) return;
  rounded_rect_path(cr, box, radii);
  set_brush_source(cr, **brush, box);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

}  // namespace

void paint_focus_visual(const Window& window, cairo_t* cr) {
  const Element* e = window.focused();
  if (!e || window.focus_state() != FocusState::keyboard || !painted(*e)) return;
  const Size size = e->actual_size();
  if (size.width <= 0 || size.height <= 0) return;
  cairo_save(cr);
  cairo_matrix_t device;
  cairo_get_matrix(cr, &device);
  const Matrix scale{device.xx, device.yx, device.xy, device.yy, device.x0, device.y0};
  bool shows = true;
  for (const Element* a = e->parent(); a && shows; a = a->parent())
    if (clips_children(*a) && (shows = set_matrix(cr, scale.after(a->transform_to_window())))) {
      cairo_rectangle(cr, 0, 0, a->actual_size().width, a->actual_size().height);
      cairo_clip(cr);
    }
  if (!shows || !set_matrix(cr, scale.after(e->transform_to_window()))) {
    cairo_restore(cr);
    return;
  }
  const double gap = e->kind() == Kind::list_view_item ? 0 : kGap;
  stroke_focus_ring(cr, *e, grown({0, 0, size.width, size.height}, gap),
                    widened(e->get_corner_radius(Prop::corner_radius), gap));
  cairo_restore(cr);
}

void stroke_focus_ring(cairo_t* cr, const Element& e, Rect outer, CornerRadius radii) {
  const double a = -kOuterWidth / 2, b = -kOuterWidth - kInnerWidth / 2;
  stroke_ring(cr, e, grown(outer, a), widened(radii, a), "FocusStrokeColorOuterBrush", kOuterWidth);
  stroke_ring(cr, e, grown(outer, b), widened(radii, b), "FocusStrokeColorInnerBrush", kInnerWidth);
}

}  // namespace orv_ui
