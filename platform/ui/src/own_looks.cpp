#include "own_looks.hpp"

#include "orv/ui/painter.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "box_cache.hpp"
#include "brush_source.hpp"
#include "flow_direction.hpp"
#include "calendar.hpp"
#include "control_input.hpp"
#include "layout_kinds.hpp"
#include "orv/base/utf8.hpp"
#include "orv/ui/resources.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/ui/window.hpp"
#include "path_builder.hpp"
#include "scaled_pictures.hpp"
#include "text_input_view.hpp"

namespace orv_ui {
namespace {

bool fill_with(cairo_t* cr, const BrushRef& brush, Rect box) {
  if (!brush) return false;
  set_brush_source(cr, *brush, box);
  return true;
}

// Controls pick their state's brush from the theme ("ButtonBackgroundPressed",
// or "AccentButtonBackgroundPressed" under a style with that prefix). A local
// value shows at rest; the hover, pressed and disabled states still take the
// state's resource, as control templates do.
BrushRef state_brush(const Element& e, Prop prop, const char* part, const Window* window) {
  const char* suffix = "";
  if (window) {
    if (!e.is_enabled_in_tree()) suffix = "Disabled";
    else if (window->is_pressed(e)) suffix = "Pressed";
    else if (window->is_pointer_over(e)) suffix = "PointerOver";
  }
  if (!window || (*suffix == '\0' && e.has_local(prop))) return e.get_brush(prop);
  const Style* style = e.style();
  std::string key = (style && !style->resource_prefix.empty() ? style->resource_prefix : std::string("Button")) + part + suffix;
  // The element's own overrides win over the theme's.
  if (const ResourceDictionary* own = e.own_resources())
    if (const Value* v = own->own(key))
      if (auto* b = std::get_if<BrushRef>(v)) return *b;
  auto found = application_resources().lookup(key, theme_name(e.actual_theme()));
  if (found)
    if (auto* b = std::get_if<BrushRef>(&*found)) return *b;
  return e.get_brush(prop);
}

// How a rectangle lands on whole device pixels, unless turned or skewed
// (then it is drawn as it is). Each side of the device rectangle is `snap`
// of its two edges, which may run either way under a mirror.
template <class Snap>
Rect on_device_pixels(cairo_t* cr, Rect r, Snap snap) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx == 0 || m.yy == 0) return r;
  // Neither turned nor skewed: each axis is a scale and an offset, worked
  // here rather than through cairo's point conversions.
  double x0 = m.xx * r.x + m.x0, y0 = m.yy * r.y + m.y0;
  double x1 = m.xx * r.right() + m.x0, y1 = m.yy * r.bottom() + m.y0;
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  snap(x0, x1);
  snap(y0, y1);
  x0 = (x0 - m.x0) / m.xx, x1 = (x1 - m.x0) / m.xx;
  y0 = (y0 - m.y0) / m.yy, y1 = (y1 - m.y0) / m.yy;
  return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

// A box's edges go to the nearest device pixel edge, so neighbours that
// meet in layout meet on the screen: at 1.25, 1.5 or 1.75, or between
// pixels, their shared column would otherwise be partly covered by each,
// a seam of what lies below. A box of some size keeps at least a pixel:
// one thinner than a pixel takes the one its middle lies in.
Rect box_on_device_pixels(cairo_t* cr, Rect box) {
  if (!(box.width > 0 && box.height > 0)) return box;
  return on_device_pixels(cr, box, [](double& lo, double& hi) {
    const double near = std::round(lo), far = std::round(hi);
    if (far > near) {
      lo = near;
      hi = far;
    } else {
      lo = std::floor((lo + hi) / 2);
      hi = lo + 1;
    }
  });
}

// A thin bar (the caret) as wide as it is at this scale in whole pixels, at
// least one each way: one unit over two partly covered pixels reads as a
// faint smear, and a bar that moves keeps its width.
Rect bar_on_device_pixels(cairo_t* cr, Rect bar) {
  return on_device_pixels(cr, bar, [](double& lo, double& hi) {
    const double size = std::max(1.0, std::round(hi - lo));
    lo = std::round(lo);
    hi = lo + size;
  });
}

bool paint_box(cairo_t* cr, const Element& e, Rect box, BrushRef background, BrushRef border) {
  return paint_box_cached(cr, box_on_device_pixels(cr, box),
                   {e.get_corner_radius(Prop::corner_radius), e.get_thickness(Prop::border_thickness),
                    background.get(), border.get()});
}

// Where the picture `b` shows within `box`, on whole device pixels; its
// edge pixels are extended to there, so a picture drawn larger than its
// pixels (a plain one at 2, or stretched) keeps a sharp edge instead of
// fading out over its last half pixel, and two that meet leave no seam.
// Empty when it shows nowhere.
Rect picture_area(cairo_t* cr, const Element& e, const Bitmap& b, Rect box) {
  Size s = stretch_scale(e.get_enum<Stretch>(Prop::stretch), {double(b.width), double(b.height)}, box.size());
  double w = b.width * s.width, h = b.height * s.height;
  const double left = std::max(box.x, box.x + (box.width - w) / 2), top = std::max(box.y, box.y + (box.height - h) / 2);
  const double right = std::min(box.right(), box.x + (box.width + w) / 2);
  const double bottom = std::min(box.bottom(), box.y + (box.height + h) / 2);
  if (!(right > left && bottom > top)) return {};
  return box_on_device_pixels(cr, {left, top, right - left, bottom - top});
}

// The picture an element shows, held in `v`; null for none.
const BitmapRef* picture_of(const Element& e, Value& v) {
  v = e.get(Prop::source);
  auto* bitmap = std::get_if<BitmapRef>(&v);
  if (!bitmap || !*bitmap || (*bitmap)->width <= 0 || (*bitmap)->height <= 0) return nullptr;
  return bitmap;
}

void paint_image(cairo_t* cr, const Element& e, Rect box) {
  Value v;
  const BitmapRef* bitmap = picture_of(e, v);
  if (!bitmap) return;
  const Bitmap& b = **bitmap;
  Size s = stretch_scale(e.get_enum<Stretch>(Prop::stretch), {double(b.width), double(b.height)}, box.size());
  double w = b.width * s.width, h = b.height * s.height;
  const Rect shown = picture_area(cr, e, b, box);
  if (!(shown.width > 0 && shown.height > 0)) return;
  cairo_save(cr);
  // Clipped to where the picture shows.
  cairo_rectangle(cr, shown.x, shown.y, shown.width, shown.height);
  cairo_clip(cr);
  // Drawn smaller than its pixels, without rotation or skew: drawn from a
  // copy averaged to its device size.
  BitmapRef drawn = *bitmap;
  cairo_matrix_t device;
  cairo_get_matrix(cr, &device);
  double device_w = w, device_h = h;
  cairo_user_to_device_distance(cr, &device_w, &device_h);
  const double side_w = std::round(std::abs(device_w)), side_h = std::round(std::abs(device_h));
  if (device.xy == 0 && device.yx == 0 && side_w >= 1 && side_h >= 1 && side_w < b.width && side_h < b.height)
    drawn = scaled_picture(*bitmap, int(side_w), int(side_h));
  // Stretched to nothing, it shows nothing.
  if (!apply_transform(cr, {w / drawn->width, 0, 0, h / drawn->height, box.x + (box.width - w) / 2,
                            box.y + (box.height - h) / 2})) {
    cairo_restore(cr);
    return;
  }
  cairo_surface_t* surface = bitmap_surface(*drawn);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_surface_destroy(surface);
  cairo_restore(cr);
}

cairo_line_cap_t cap_of(PenLineCap cap) {
  switch (cap) {
    case PenLineCap::round: return CAIRO_LINE_CAP_ROUND;
    case PenLineCap::square: return CAIRO_LINE_CAP_SQUARE;
    default: return CAIRO_LINE_CAP_BUTT;
  }
}

cairo_line_join_t join_of(PenLineJoin join) {
  switch (join) {
    case PenLineJoin::round: return CAIRO_LINE_JOIN_ROUND;
    case PenLineJoin::bevel: return CAIRO_LINE_JOIN_BEVEL;
    default: return CAIRO_LINE_JOIN_MITER;
  }
}

// Font and path icons fill their geometry with the foreground; a font icon's
// geometry is drawn in a 24-unit box scaled to its font size.
void paint_vector_icon(cairo_t* cr, const Element& e, Rect box) {
  Value v = e.get(Prop::data);
  auto* g = std::get_if<GeometryRef>(&v);
  BrushRef fg = e.get_brush(Prop::foreground);
  if (!g || !*g || !fg) return;
  cairo_save(cr);
  // A font size of nothing shows nothing.
  const double size = e.get_double(Prop::font_size), k = size / 24;
  if (e.kind() == Kind::font_icon &&
      !apply_transform(cr, {k, 0, 0, k, (box.width - size) / 2, (box.height - size) / 2})) {
    cairo_restore(cr);
    return;
  }
  build_path(cr, **g);
  set_brush_source(cr, *fg, box);
  cairo_fill(cr);
  cairo_restore(cr);
}


// A monochrome bitmap icon shows its alpha in the foreground colour.
void paint_bitmap_icon(cairo_t* cr, const Element& e, Rect box) {
  if (!e.get_bool(Prop::show_as_monochrome)) return paint_image(cr, e, box);
  BrushRef fg = e.get_brush(Prop::foreground);
  if (!fg) return;
  cairo_push_group(cr);
  paint_image(cr, e, box);
  cairo_pattern_t* mask = cairo_pop_group(cr);
  set_brush_source(cr, *fg, box);
  cairo_mask(cr, mask);
  cairo_pattern_destroy(mask);
}

// The element's text in a box `width` wide from `origin`; highlighter
// backgrounds go under the text they mark.
void paint_text_at(cairo_t* cr, const Element& e, Point origin, double width) {
  const TextLayout& layout = e.text_layout(width);
  const double x = origin.x + layout.aligned_x(width);
  for (const TextHighlighter& h : e.highlighters()) {
    cairo_set_source_rgba(cr, h.background.r / 255.0, h.background.g / 255.0, h.background.b / 255.0,
                          h.background.a / 255.0);
    for (const Rect& r : layout.range_boxes(h.start, h.length))
      cairo_rectangle(cr, x + r.x, origin.y + r.y, r.width, r.height);
    cairo_fill(cr);
  }
  layout.paint(cr, origin, width);
}

// Text that runs past the box is cut at it, as a box too small for its
// content is; text that fits keeps the ink its glyphs reach past the lines.
void paint_text(cairo_t* cr, const Element& e, Size size) {
  Thickness p = e.get_thickness(Prop::padding);
  const double width = text_block_width(size, p);
  const bool runs_past = text_runs_past(e.text_layout(width), size, p);
  if (runs_past) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_clip(cr);
  }
  paint_text_at(cr, e, {p.left, p.top}, width);
  if (runs_past) cairo_restore(cr);
}

}  // namespace

std::optional<Rect> picture_pixels(cairo_t* cr, const Element& e) {
  if (e.kind() != Kind::image || e.draw_handler()) return std::nullopt;
  Value v;
  const BitmapRef* bitmap = picture_of(e, v);
  if (!bitmap) return Rect{};
  const Size size = e.actual_size();
  const Rect shown = picture_area(cr, e, **bitmap, {0, 0, size.width, size.height});
  if (!(shown.width > 0 && shown.height > 0)) return Rect{};
  // Its corners on the device, whole pixels up to rounding error.
  double x1 = shown.x, y1 = shown.y, x2 = shown.right(), y2 = shown.bottom();
  cairo_user_to_device(cr, &x1, &y1);
  cairo_user_to_device(cr, &x2, &y2);
  x1 = std::round(x1), y1 = std::round(y1), x2 = std::round(x2), y2 = std::round(y2);
  return Rect{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
}

std::optional<Rect> text_ink_box(const Element& e) {
  if (e.draw_handler() || !e.highlighters().empty() ||
      std::ranges::any_of(e.runs(), [](const TextRun& run) { return run.background.has_value(); }))
    return std::nullopt;
  return text_block_ink(e, e.actual_size());
}

namespace {

// The selected item of a list view shows the accent behind its content.
void paint_list_item(cairo_t* cr, const Element& e, Rect box, const Window* window) {
  const Element* list = e.parent();
  bool selected = false;
  if (list && list->kind() == Kind::list_view) {
    auto items = list->children();
    std::int64_t index = list->get_int(Prop::selected_index);
    selected = index >= 0 && index < std::int64_t(items.size()) && items[std::size_t(index)].get() == &e;
  }
  BrushRef bg = e.get_brush(Prop::background);
  if (selected) {
    auto v = application_resources().lookup("SubtleFillColorSecondaryBrush", theme_name(e.actual_theme()));
    if (v && std::holds_alternative<BrushRef>(*v)) bg = std::get<BrushRef>(*v);
  } else if (window && window->is_pointer_over(e) && e.is_enabled_in_tree()) {
    auto v = application_resources().lookup("SubtleFillColorTertiaryBrush", theme_name(e.actual_theme()));
    if (v && std::holds_alternative<BrushRef>(*v)) bg = std::get<BrushRef>(*v);
  }
  paint_box(cr, e, box, bg, nullptr);
}

void paint_shape(cairo_t* cr, const Element& e, Rect box) {
  BrushRef fill = e.get_brush(Prop::fill), stroke = e.get_brush(Prop::stroke);
  if (e.kind() == Kind::path) {
    Value v = e.get(Prop::data);
    auto* g = std::get_if<GeometryRef>(&v);
    if (!g || !*g) return;
    build_path(cr, **g);
  } else {
    double r = std::min(e.get_double(Prop::radius_x), e.get_double(Prop::radius_y));
    rounded_rect_path(cr, box, CornerRadius::uniform(r));
  }
  if (fill_with(cr, fill, box)) cairo_fill_preserve(cr);
  if (fill_with(cr, stroke, box)) {
    cairo_set_line_width(cr, e.get_double(Prop::stroke_thickness));
    cairo_set_line_cap(cr, cap_of(e.get_enum<PenLineCap>(Prop::stroke_line_cap)));
    cairo_set_line_join(cr, join_of(e.get_enum<PenLineJoin>(Prop::stroke_line_join)));
    cairo_stroke_preserve(cr);
  }
  cairo_new_path(cr);
}

// The left edge of a span of `width` that starts `x` from the element's
// leading edge: the right edge, right to left.
double from_leading(const Element& e, Rect box, double x, double width) {
  return is_right_to_left(e) ? box.x + box.width - x - width : box.x + x;
}

// The filled part runs from the minimum, which is on the right, right to left.
void paint_range(cairo_t* cr, const Element& e, Rect box) {
  double lo = e.get_double(Prop::minimum), hi = e.get_double(Prop::maximum);
  double fraction = hi > lo ? (e.get_double(Prop::range_value) - lo) / (hi - lo) : 0;
  double track = std::min(box.height, 4.0), y = box.y + (box.height - track) / 2;
  auto theme = theme_name(e.actual_theme());
  auto colour = [&](const char* key) {
    auto v = application_resources().lookup(key, theme);
    if (v)
      if (auto* b = std::get_if<BrushRef>(&*v); b && *b) set_brush_source(cr, **b, box);
  };
  colour("SliderTrackFill");
  rounded_rect_path(cr, {box.x, y, box.width, track}, CornerRadius::uniform(track / 2));
  cairo_fill(cr);
  colour("SystemControlHighlightAccentBrush");
  double filled = box.width * std::clamp(fraction, 0.0, 1.0);
  rounded_rect_path(cr, {from_leading(e, box, 0, filled), y, filled, track}, CornerRadius::uniform(track / 2));
  cairo_fill(cr);
}

// A theme brush by key in the element's theme, or null.
BrushRef theme_brush(const Element& e, const char* key) {
  auto v = application_resources().lookup(key, theme_name(e.actual_theme()));
  auto* b = v ? std::get_if<BrushRef>(&*v) : nullptr;
  return b ? *b : nullptr;
}

// The selection shows in the accent, faint enough for the text to read
// over it: a quarter strength on light, a third on dark.
void paint_selection(cairo_t* cr, const Element& e) {
  BrushRef accent = theme_brush(e, "SystemControlHighlightAccentBrush");
  auto* solid = accent ? std::get_if<SolidBrush>(accent.get()) : nullptr;
  if (!solid) return;
  const double strength = e.actual_theme() == Theme::dark ? 0.35 : 0.25;
  const Color c = solid->color;
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0 * strength);
  for (const Rect& r : selection_boxes(e)) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_fill(cr);
}

// Whether the caret shows: in the focused box of the active window, while
// nothing is selected.
bool shows_caret(const Element& e, const Window* window) {
  return window && window->focused() == &e && window->is_active() &&
         e.get_int(Prop::selection_start) == e.get_int(Prop::selection_end);
}

// What an input box shows inside its padding, scrolled to keep the caret in
// view: the selection behind the text (a dot per character when masked,
// from the leading edge) and the caret in the text's colour. Only the
// focused box shows its selection, as the platform's does.
void paint_input_text(cairo_t* cr, const Element& e, Rect box, const Window* window) {
  const Rect view = text_viewport(e), clip = text_clip(e);
  cairo_save(cr);
  cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
  cairo_clip(cr);
  const bool focused = window && window->focused() == &e;
  if (focused) paint_selection(cr, e);
  const std::string text = e.get_string(Prop::text);
  const Point scroll = text_scroll(e);
  if (e.kind() == Kind::password_box && !text.empty()) {
    if (fill_with(cr, e.get_brush(Prop::foreground), box)) {
      const bool rtl = is_right_to_left(e);
      const std::size_t n = orv::utf8::count_code_points(text);
      const double y = view.y + view.height / 2;
      // Only the dots in view are drawn: a long password costs no more.
      const double first = std::max(0.0, std::floor((rtl ? -scroll.x : scroll.x) / kDotPitch) - 1);
      for (auto i = static_cast<std::size_t>(first); i < n; ++i) {
        const double lead = static_cast<double>(i) * kDotPitch + kDotRadius;
        const double x = view.x + (rtl ? view.width - lead : lead) - scroll.x;
        if (rtl ? x < view.x - kDotRadius : x > view.right() + kDotRadius) break;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, kDotRadius, 0, 2 * M_PI);
      }
      cairo_fill(cr);
    }
  } else {  // the text, or the placeholder
    paint_text_at(cr, e, {view.x - scroll.x, view.y - scroll.y}, view.width);
  }
  if (shows_caret(e, window)) {
    const Rect caret = caret_box(e);
    BrushRef fg = e.get_brush(Prop::foreground);
    if (fg) set_brush_source(cr, *fg, box);
    else cairo_set_source_rgba(cr, 0, 0, 0, 1);
    const Rect bar = bar_on_device_pixels(cr, caret);
    cairo_rectangle(cr, bar.x, bar.y, bar.width, bar.height);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// A text or password box: its box, then its text; an accent line along its
// bottom while it has focus.
void paint_text_input(cairo_t* cr, const Element& e, Rect box, const Window* window) {
  paint_box(cr, e, box, e.get_brush(Prop::background), e.get_brush(Prop::border_brush));
  paint_input_text(cr, e, box, window);
  if (window && window->focused() == &e && fill_with(cr, theme_brush(e, "SystemControlHighlightAccentBrush"), box)) {
    cairo_rectangle(cr, 0, box.height - 2, box.width, 2);
    cairo_fill(cr);
  }
}

// A glyph as high as a line of text and `width` long at the box's leading
// edge, centred across it: a check box's mark, a radio button's circle, a
// toggle switch's track. It keeps its size in a smaller box.
Rect leading_glyph(const Element& e, Rect box, double width) {
  return {from_leading(e, box, 0, width), (box.height - 20) / 2, width, 20};
}

// The box sits at the leading edge; its tick is not mirrored.
void paint_check_box(cairo_t* cr, const Element& e, Rect box) {
  Value state = e.get(Prop::is_checked);
  auto* on = std::get_if<bool>(&state);
  Rect mark = leading_glyph(e, box, 20);
  rounded_rect_path(cr, mark, CornerRadius::uniform(4));
  if (on && !*on) {
    if (fill_with(cr, theme_brush(e, "TextFillColorSecondaryBrush"), box)) {
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
    return;
  }
  if (!fill_with(cr, theme_brush(e, "SystemControlHighlightAccentBrush"), box)) return;
  cairo_fill(cr);
  if (!fill_with(cr, theme_brush(e, "SystemControlHighlightAltChromeWhiteBrush"), box)) return;
  cairo_set_line_width(cr, 2);
  if (on) {  // a tick
    cairo_move_to(cr, mark.x + 5, mark.y + 10);
    cairo_line_to(cr, mark.x + 9, mark.y + 14);
    cairo_line_to(cr, mark.x + 15, mark.y + 6);
  } else {  // unset: a dash
    cairo_move_to(cr, mark.x + 6, mark.y + 10);
    cairo_line_to(cr, mark.x + 14, mark.y + 10);
  }
  cairo_stroke(cr);
}

// The circle sits at the leading edge, in the room the padding keeps.
void paint_radio_button(cairo_t* cr, const Element& e, Rect box) {
  const Rect ring = leading_glyph(e, box, 20);
  const double cx = ring.x + ring.width / 2, cy = ring.y + ring.height / 2;
  if (!fill_with(cr, theme_brush(e, e.get_bool(Prop::is_checked) ? "SystemControlHighlightAccentBrush"
                                                                   : "TextFillColorSecondaryBrush"), box))
    return;
  cairo_set_line_width(cr, e.get_bool(Prop::is_checked) ? 5 : 1);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, e.get_bool(Prop::is_checked) ? 7.5 : 9.5, 0, 2 * M_PI);
  cairo_stroke(cr);
}

// An expander's header row.
Rect expander_header(Rect box) { return {0, 0, box.width, std::min(box.height, kExpanderHeaderHeight)}; }

// The centre of the chevron at the header's trailing end, which keeps its
// place there in a header too narrow for it.
Point expander_chevron(const Element& e, Rect header) {
  return {from_leading(e, header, header.width - 24, 0), header.height / 2};
}

// The header row: a box with the header text and a chevron at its trailing
// end.
void paint_expander(cairo_t* cr, const Element& e, Rect box, const Window* window) {
  Rect header = expander_header(box);
  paint_box(cr, e, header, state_brush(e, Prop::background, "Background", window),
            state_brush(e, Prop::border_brush, "BorderBrush", window));
  paint_text(cr, e, header.size());
  if (!fill_with(cr, theme_brush(e, "TextFillColorPrimaryBrush"), box)) return;
  const auto [cx, cy] = expander_chevron(e, header);
  const double up = e.get_bool(Prop::is_expanded) ? -1 : 1;
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, cx - 5, cy - 2.5 * up);
  cairo_line_to(cr, cx, cy + 2.5 * up);
  cairo_line_to(cr, cx + 5, cy - 2.5 * up);
  cairo_stroke(cr);
}

// A box too small for its chevron, date or month cuts them at its edge, as
// it does text that runs past it.
void clip_to_box(cairo_t* cr, Rect box) {
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
}

// The centre of the glyph a closed combo box or date picker shows in the
// trailing space it keeps for it, with the glyph's brush and line set; none
// when there is no brush to draw it in.
std::optional<Point> trailing_glyph(cairo_t* cr, const Element& e, Rect box) {
  if (!fill_with(cr, theme_brush(e, "TextFillColorSecondaryBrush"), box)) return std::nullopt;
  cairo_set_line_width(cr, 1.5);
  return Point{from_leading(e, box, box.width - e.get_thickness(Prop::border_thickness).right - kComboChevron / 2, 0),
               box.height / 2};
}

void paint_combo_chevron(cairo_t* cr, const Element& e, Rect box) {
  const std::optional<Point> centre = trailing_glyph(cr, e, box);
  if (!centre) return;
  const auto [cx, cy] = *centre;
  cairo_move_to(cr, cx - 5, cy - 2.5);
  cairo_line_to(cr, cx, cy + 2.5);
  cairo_line_to(cr, cx + 5, cy - 2.5);
  cairo_stroke(cr);
}

// A closed date picker's calendar: a page with its header line and two rings.
void paint_calendar_glyph(cairo_t* cr, const Element& e, Rect box) {
  const std::optional<Point> centre = trailing_glyph(cr, e, box);
  if (!centre) return;
  const auto [cx, cy] = *centre;
  cairo_set_line_width(cr, 1);
  rounded_rect_path(cr, {cx - 6.5, cy - 5.5, 13, 12}, CornerRadius::uniform(1.5));
  cairo_move_to(cr, cx - 6.5, cy - 2);
  cairo_line_to(cr, cx + 6.5, cy - 2);
  for (double ring : {-3.0, 3.0}) {
    cairo_move_to(cr, cx + ring, cy - 7.5);
    cairo_line_to(cr, cx + ring, cy - 4);
  }
  cairo_stroke(cr);
}

// The track at the leading edge, the knob at its trailing end when on.
void paint_toggle_switch(cairo_t* cr, const Element& e, Rect box) {
  bool on = e.get_bool(Prop::is_checked);
  Rect track = leading_glyph(e, box, 40);
  rounded_rect_path(cr, track, CornerRadius::uniform(10));
  if (fill_with(cr, theme_brush(e, on ? "SystemControlHighlightAccentBrush" : "SubtleFillColorTertiaryBrush"), box))
    cairo_fill(cr);
  // On, the knob sits on the accent and takes the accent's text colour.
  if (fill_with(cr, theme_brush(e, on ? "AccentButtonForeground" : "TextFillColorSecondaryBrush"), box)) {
    cairo_new_path(cr);
    cairo_arc(cr, from_leading(e, box, on ? 30 : 10, 0), track.y + 10, 6, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

// An active ring: a quarter arc of the accent (its spin is left to a timer
// the layer does not run).
void paint_progress_ring(cairo_t* cr, const Element& e, Rect box) {
  if (!e.get_bool(Prop::is_active)) return;
  double r = std::min(box.width, box.height) / 2 - 2;
  if (r <= 0 || !fill_with(cr, theme_brush(e, "SystemControlHighlightAccentBrush"), box)) return;
  cairo_set_line_width(cr, 3);
  cairo_new_path(cr);
  cairo_arc(cr, box.width / 2, box.height / 2, r, -M_PI / 2, 0);
  cairo_stroke(cr);
}

// The slider's thumb, a circle at the value's place along the track: in a
// box shorter than it is wide it fits the height, in one narrower it keeps
// its size and reaches past the trailing side.
Rect slider_thumb(const Element& e, Rect box) {
  double lo = e.get_double(Prop::minimum), hi = e.get_double(Prop::maximum);
  double fraction = hi > lo ? std::clamp((e.get_double(Prop::range_value) - lo) / (hi - lo), 0.0, 1.0) : 0;
  double r = std::min(10.0, box.height / 2);
  double x = from_leading(e, box, r + fraction * std::max(0.0, box.width - 2 * r), 0);
  return {x - r, box.height / 2 - r, 2 * r, 2 * r};
}

void paint_slider_thumb(cairo_t* cr, const Element& e, Rect box) {
  const Rect thumb = slider_thumb(e, box);
  const double r = thumb.width / 2;
  cairo_new_path(cr);
  cairo_arc(cr, thumb.x + r, thumb.y + r, r, 0, 2 * M_PI);
  if (fill_with(cr, theme_brush(e, "CardBackgroundFillColorDefaultBrush"), box)) cairo_fill_preserve(cr);
  if (fill_with(cr, theme_brush(e, "SystemControlHighlightAccentBrush"), box)) {
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
}

}  // namespace

Rect control_glyph_box(const Element& e) {
  const Size size = e.actual_size();
  const Rect box{0, 0, size.width, size.height};
  switch (e.kind()) {
    case Kind::check_box:
    case Kind::radio_button: return leading_glyph(e, box, 20);
    case Kind::toggle_switch: return leading_glyph(e, box, 40);
    case Kind::slider: return slider_thumb(e, box);
    case Kind::expander: {
      const Point c = expander_chevron(e, expander_header(box));
      return {c.x - 5, c.y - 2.5, 10, 5};
    }
    default: return {};
  }
}

bool paint_own_looks(cairo_t* cr, const Element& e, const Window* window) {
  Size size = e.actual_size();
  Rect box{0, 0, size.width, size.height};
  bool copied = false;
  switch (e.kind()) {
    case Kind::canvas:
    case Kind::grid:
    case Kind::stack_panel:
    case Kind::list_view:
    case Kind::scroll_viewer:
      if (fill_with(cr, e.get_brush(Prop::background), box)) {
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_fill(cr);
      }
      break;
    case Kind::border:
    case Kind::content_control:
      copied = paint_box(cr, e, box, e.get_brush(Prop::background), e.get_brush(Prop::border_brush));
      break;
    case Kind::button:
    case Kind::toggle_button: {
      bool on = e.kind() == Kind::toggle_button && e.get_bool(Prop::is_checked);
      BrushRef bg = on ? e.get_brush(Prop::fill) : state_brush(e, Prop::background, "Background", window);
      if (on && !bg) {
        auto v = application_resources().lookup("SystemControlHighlightAccentBrush", theme_name(e.actual_theme()));
        if (v && std::holds_alternative<BrushRef>(*v)) bg = std::get<BrushRef>(*v);
      }
      paint_box(cr, e, box, bg, state_brush(e, Prop::border_brush, "BorderBrush", window));
      break;
    }
    case Kind::text_block: paint_text(cr, e, size); break;
    case Kind::list_view_item: paint_list_item(cr, e, box, window); break;
    case Kind::font_icon:
    case Kind::path_icon: paint_vector_icon(cr, e, box); break;
    case Kind::bitmap_icon: paint_bitmap_icon(cr, e, box); break;
    case Kind::image: paint_image(cr, e, box); break;
    case Kind::rectangle:
    case Kind::path: paint_shape(cr, e, box); break;
    case Kind::slider:
    case Kind::progress_bar:
      paint_range(cr, e, box);
      if (e.kind() == Kind::slider) paint_slider_thumb(cr, e, box);
      break;
    case Kind::text_box:
    case Kind::password_box:
    case Kind::auto_suggest_box: paint_text_input(cr, e, box, window); break;
    case Kind::color_picker:
    case Kind::calendar_date_picker:
    case Kind::calendar_view:
    case Kind::time_picker:
      paint_box(cr, e, box, theme_brush(e, "CardBackgroundFillColorDefaultBrush"), theme_brush(e, "ButtonBorderBrush"));
      cairo_save(cr);
      clip_to_box(cr, box);
      if (e.kind() == Kind::calendar_view) paint_calendar_view(cr, e);
      if (e.kind() == Kind::calendar_date_picker) {
        paint_picker_date(cr, e);
        paint_calendar_glyph(cr, e, box);
      }
      cairo_restore(cr);
      break;
    case Kind::check_box: paint_check_box(cr, e, box); break;
    case Kind::radio_button: paint_radio_button(cr, e, box); break;
    case Kind::combo_box:
      paint_box(cr, e, box, state_brush(e, Prop::background, "Background", window),
                state_brush(e, Prop::border_brush, "BorderBrush", window));
      // An editable box shows what was typed in place of the selected item.
      if (e.get_bool(Prop::is_editable)) paint_input_text(cr, e, box, window);
      cairo_save(cr);
      clip_to_box(cr, box);
      paint_combo_chevron(cr, e, box);
      cairo_restore(cr);
      break;
    case Kind::combo_box_item:
    case Kind::split_view: break;
    case Kind::expander: paint_expander(cr, e, box, window); break;
    case Kind::toggle_switch: paint_toggle_switch(cr, e, box); break;
    case Kind::progress_ring: paint_progress_ring(cr, e, box); break;
    case Kind::viewbox:
    case Kind::popup: break;
  }
  if (const Element::DrawHandler& draw = e.draw_handler()) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_clip(cr);
    draw(cr, size);
    cairo_restore(cr);
    return false;
  }
  return copied;
}

// The kinds whose painting asks the window for the pointer's state, through
// state_brush or as a list item does.
bool shows_pointer_state(const Element& e) {
  switch (e.kind()) {
    case Kind::button:
    case Kind::toggle_button:
    case Kind::combo_box:
    case Kind::expander:
    case Kind::list_view_item: return true;
    default: return false;
  }
}

}  // namespace orv_ui
