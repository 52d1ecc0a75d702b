#include "orv/ui/painter.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "box_cache.hpp"
#include "brush_source.hpp"
#include "calendar.hpp"
#include "layout_kinds.hpp"
#include "nesting.hpp"
#include "orv/ui/resources.hpp"
#include "orv/ui/window.hpp"
#include "own_looks.hpp"
#include "path_builder.hpp"
#include "shadow.hpp"
#include "drop_down_list.hpp"
#include "focus_visual.hpp"
#include "damage.hpp"
#include "z_order.hpp"

namespace orv_ui {
namespace {

// A closed combo box shows only its selected item; a search box's
// suggestions wait for their list.
bool shows_child(const Element& e, const Element& child) {
  if (e.kind() == Kind::auto_suggest_box) return false;
  if (e.kind() != Kind::combo_box) return true;
  if (e.get_bool(Prop::is_editable)) return false;
  auto children = e.children();
  std::int64_t selected = e.get_int(Prop::selected_index);
  return selected >= 0 && std::size_t(selected) < children.size() && children[std::size_t(selected)].get() == &child;
}

// Whether a cut at a region's edge shows in `e`'s own drawing, turned or
// not: cairo draws slanted edges and glyphs with a rounding of its own
// where a clip cuts them (a check box's tick among them), and samples a
// stretched picture from where the clip starts.
bool cut_shows(const Element& e) {
  switch (e.kind()) {
    case Kind::check_box:
    case Kind::path:
    case Kind::path_icon:
    case Kind::font_icon:
    case Kind::image:
    case Kind::bitmap_icon:
    case Kind::text_block:
    case Kind::expander:
    case Kind::text_box:
    case Kind::password_box:
    case Kind::auto_suggest_box:
    case Kind::combo_box:
    case Kind::calendar_view:
    case Kind::calendar_date_picker: return true;
    default: return false;
  }
}

// The radius of `e`'s roundest corner, 0 when it draws its box square: a
// background and ring, a rounded rectangle, or the outline it clips its
// children to. A square rectangle's stroke joined otherwise than by a mitre
// cuts its corners off, at a slant or a curve within its width of them.
double corner_rounding(const Element& e) {
  if (e.kind() == Kind::rectangle) {
    const double rx = e.get_double(Prop::radius_x), ry = e.get_double(Prop::radius_y);
    if (std::min(rx, ry) > 0) return std::max(rx, ry);
    const bool unmitred =
        e.get_brush(Prop::stroke) && e.get_enum<PenLineJoin>(Prop::stroke_line_join) != PenLineJoin::miter;
    return unmitred ? std::max(0.0, e.get_double(Prop::stroke_thickness)) : 0;
  }
  const CornerRadius r = e.get_corner_radius(Prop::corner_radius);
  return std::max({r.top_left, r.top_right, r.bottom_right, r.bottom_left, 0.0});
}

thread_local int paint_depth = 0;

void paint_element(cairo_t* cr, const Element& e, const Window* window, RegionPass* pass, DrawnBounds& drawn) {
  const NestingLevel level(paint_depth);
  if (!level.entered() || is_collapsed(e)) return;
  double opacity = std::clamp(e.get_double(Prop::opacity), 0.0, 1.0);
  if (opacity <= 0) return;
  // The transform is undone by hand, as saving the whole state costs more
  // than the work left for an element out of the damaged region's reach.
  cairo_matrix_t parent;
  cairo_get_matrix(cr, &parent);
  // Scaled to nothing, it and its subtree show nowhere.
  Matrix m = local_transform(e);
  if (!m.is_identity() && !apply_transform(cr, m)) return;
  const bool turned = m.xy != 0 || m.yx != 0;
  // A repaint of a damaged region skips what cannot reach it, and the
  // children of an element that clips them when it cannot.
  const bool outside = window && window->painting_region() && !reaches_clip(cr, e);
  // What draws nothing in the region is not cut by it: a text block's or a
  // box's own drawing. A box copied from the box cache has the same pixels
  // whatever clips it, so the region cuts it exactly; one drawn is taken
  // in below. A shadow reaches past glyphs and pictures.
  auto shadowed = [&e] { return std::holds_alternative<Shadow>(e.get(Prop::shadow)); };
  double radius = 0;
  if (pass && !turned && e.kind() == Kind::text_block && !shadowed()) {
    if (!outside) pass->take_in_text_if_cut(e, drawn.of(e), window->scale());
  } else if (const std::optional<Rect> pixels =
                 pass && !turned && e.kind() == Kind::image && !shadowed() ? picture_pixels(cr, e) : std::nullopt) {
    // A picture draws within its pixels alone, so it reaches no neighbour
    // that only meets it, also where window coordinates worked out from its
    // pixels' edges at a fractional scale round a hair past them: a region
    // that reaches less far than half the slack into it keeps its pixels
    // out of the clip too.
    const double s = window->scale(), hair = kPixelEdgeSlack / (2 * s);
    pass->take_in_if_cut({pixels->x / s + hair, pixels->y / s + hair, std::max(0.0, pixels->width / s - 2 * hair),
                          std::max(0.0, pixels->height / s - 2 * hair)},
                         true);
  } else if (pass && (turned || cut_shows(e))) {
    pass->take_in_if_cut(drawn.of(e), !turned);
  } else if (pass && !outside) {
    radius = corner_rounding(e);
  }
  if (outside && (clips_children(e) || e.children().empty())) {
    cairo_set_matrix(cr, &parent);
    return;
  }
  Value clip = e.get(Prop::clip_geometry);
  auto* clip_path = std::get_if<GeometryRef>(&clip);
  const bool clipped = clip_path && *clip_path, group = opacity < 1;
  // Out of reach, the element draws nothing itself: its children need the
  // state saved only for its clip or its group.
  // A closed combo box cuts its selected item at the chevron's room.
  const bool combo = e.kind() == Kind::combo_box && !e.children().empty();
  const bool saved = !outside || clipped || group || combo;
  if (saved) cairo_save(cr);
  if (group) {
    // A group is as large as the clip. Bounded by where the element draws,
    // and taken in whole by a region that cuts it, it starts at the same
    // pixel in a partial repaint as in a full one, so what it resamples,
    // turned or stretched, rounds alike.
    const Rect bounds = drawn.of(e);
    if (window) clip_to_window_area(cr, bounds, window->scale());
    if (pass) pass->take_in_if_cut(bounds, true);
    cairo_push_group(cr);
  }
  Size size = e.actual_size();
  if (!outside) {
    Value shadow = e.get(Prop::shadow);
    if (auto* s = std::get_if<Shadow>(&shadow))
      paint_shadow(cr, {0, 0, size.width, size.height}, e.get_corner_radius(Prop::corner_radius), *s);
  }
  if (clipped) {
    build_path(cr, **clip_path);
    cairo_clip(cr);
  }
  if (clips_children(e)) {
    if (pass) pass->take_in_clip_if_cut(e, window->scale());
    rounded_rect_path(cr, {0, 0, size.width, size.height}, e.get_corner_radius(Prop::corner_radius));
    cairo_clip(cr);
  }
  const bool copied = !outside && paint_own_looks(cr, e, window);
  if (radius > 0 && !(copied && !shadowed()))
    pass->take_in_box_if_cut(e, radius);
  if (combo) {
    const Rect content = combo_content_box(e, size);
    cairo_rectangle(cr, content.x, content.y, content.width, content.height);
    cairo_clip(cr);
  }
  // Children a child transform scales to nothing show nowhere.
  const Matrix& c = e.layout().child_transform;
  if (!e.children().empty() && (c.is_identity() || apply_transform(cr, c))) {
    const std::optional<Rect> shown = pass ? pass->shown : std::nullopt;
    if (pass && clips_children(e)) pass->clip_to(e);
    // Popups are drawn after the whole tree, over everything.
    // A repaint of a region passes by the subtrees that draw nowhere near it.
    const bool culling = window && window->painting_region();
    for (Element* child : in_z_order(e))
      if (child->kind() != Kind::popup && shows_child(e, *child) && (!culling || subtree_reaches_clip(cr, *child)))
        paint_element(cr, *child, window, pass, drawn);
    if (pass) pass->shown = shown;
  }
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
  }
  if (saved) cairo_restore(cr);
  cairo_set_matrix(cr, &parent);
}

}  // namespace

void paint_window(Window& window, cairo_t* cr, RegionPass* pass) {
  Element* content = window.content();
  Theme theme = content ? content->actual_theme() : Theme::light;
  box_cache::begin_frame(static_cast<int>(theme), window.scale());
  auto page = application_resources().lookup("ApplicationPageBackgroundThemeBrush", theme_name(theme));
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (page && std::holds_alternative<BrushRef>(*page) && std::get<BrushRef>(*page))
    set_brush_source(cr, *std::get<BrushRef>(*page), {0, 0, window.client_size().width, window.client_size().height});
  else
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_paint(cr);
  cairo_restore(cr);
  DrawnBounds drawn;
  if (content) paint_element(cr, *content, &window, pass, drawn);
  for (Element* popup : window.open_popups()) {
    if (!popup->child() || is_collapsed(*popup)) continue;
    cairo_save(cr);
    // Its child's own transform is plain: the popup's turn shows only here.
    const Matrix m = popup->transform_to_window();
    if (pass && (m.xy != 0 || m.yx != 0)) pass->take_in_if_cut(drawn.of(*popup->child()), false);
    if (apply_transform(cr, m)) paint_element(cr, *popup->child(), &window, pass, drawn);
    cairo_restore(cr);
  }
  if (const Element* f = window.focused(); pass && f && window.focus_state() == FocusState::keyboard)
    pass->take_in_focus_ring_if_cut(*f);
  if (pass) pass->take_in_flyouts_if_cut(window);
  paint_focus_visual(window, cr);
  paint_drop_down_lists(window, cr);
  paint_calendar_flyouts(window, cr);
}

}  // namespace orv_ui
