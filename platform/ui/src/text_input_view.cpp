#include "text_input_view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>
#include <unicode/uchar.h>

#include "orv/base/utf8.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/ui/utf16_offsets.hpp"
#include "flow_direction.hpp"

namespace orv_ui {
namespace {

bool masked(const Element& box) { return box.kind() == Kind::password_box; }

std::size_t code_points_before(const std::string& text, std::size_t units) {
  return orv::utf8::count_code_points(std::string_view(text).substr(0, utf16_to_byte_offset(text, units)));
}

// The leading edge of the caret place before dot `n`: in the gap between
// the dots, the first at the padding.
double dot_gap(std::size_t n) { return n == 0 ? 0 : static_cast<double>(n) * kDotPitch - 2; }

const TextLayout& layout_of(const Element& box) { return box.text_layout(text_viewport(box).width); }

// What the text covers, unscrolled, in viewport coordinates.
struct Extent {
  double x0 = 0, x1 = 0, height = 0;
  bool multi_line = false;
};

Extent extent_of(const Element& box) {
  const Rect view = text_viewport(box);
  const std::string text = box.get_string(Prop::text);
  if (masked(box) && !text.empty()) {
    const double dots = static_cast<double>(orv::utf8::count_code_points(text)) * kDotPitch;
    return is_right_to_left(box) ? Extent{view.width - dots, view.width, 0, false} : Extent{0, dots, 0, false};
  }
  const TextLayout& layout = layout_of(box);
  const double x = layout.aligned_x(view.width);
  return {x, x + layout.size().width, layout.size().height, layout.line_count() > 1};
}

// Whether the code point before the UTF-16 offset `at` is a letter of the
// other direction than the text reads in: Latin typed after Arabic, or
// Arabic after Latin. Answers where that code point starts, in UTF-16 units.
std::optional<std::size_t> other_direction_before(const std::string& text, std::size_t at, bool rtl) {
  const std::size_t byte = utf16_to_byte_offset(text, at);
  if (byte == 0) return std::nullopt;
  const char* start = text.c_str();
  const char* before = g_utf8_find_prev_char(start, start + byte);
  if (!before) return std::nullopt;
  const UCharDirection type = u_charDirection(static_cast<UChar32>(g_utf8_get_char(before)));
  const bool other = rtl ? type == U_LEFT_TO_RIGHT : type == U_RIGHT_TO_LEFT || type == U_RIGHT_TO_LEFT_ARABIC;
  if (!other) return std::nullopt;
  return byte_to_utf16_offset(text, static_cast<std::size_t>(before - start));
}

// The caret, unscrolled, in viewport coordinates.
Rect unscrolled_caret(const Element& box) {
  const Rect view = text_viewport(box);
  const std::string text = box.get_string(Prop::text);
  const bool rtl = is_right_to_left(box);
  const std::size_t active = selection_ends(box, text).active;
  if (masked(box) && !text.empty()) {
    const double lead = dot_gap(code_points_before(text, active));
    const double y = std::max(0.0, view.height / 2 - 8);
    return {rtl ? view.width - lead - 1 : lead, y, 1, std::min(view.height, 16.0)};
  }
  const TextLayout& layout = layout_of(box);
  Rect at = layout.caret(text.empty() ? 0 : active);
  // After a letter of the other direction the caret stands beside it, where
  // the next one typed goes, rather than where the text's own script would
  // carry on: what is typed stays by the caret, and scrolled into view.
  const bool reads_rtl = layout.reading_direction() == FlowDirection::right_to_left;
  if (const std::optional<std::size_t> letter = other_direction_before(text, active, reads_rtl)) {
    const std::vector<Rect> boxes = layout.range_boxes(*letter, active - *letter);
    if (boxes.size() == 1 && boxes.front().y < at.bottom() && at.y < boxes.front().bottom())
      at.x = reads_rtl ? boxes.front().right() : boxes.front().x;
  }
  // A caret at the right edge of the text, where right-to-left text starts,
  // stands just inside it rather than scroll the text for one pixel.
  const double right = std::max(view.width, layout.aligned_x(view.width) + layout.size().width);
  double x = std::min(layout.aligned_x(view.width) + at.x, right - 1);
  if (text.empty()) {
    // The placeholder shows where nothing is typed yet: the caret stands at
    // the edge the text would start from.
    const auto align = box.get_enum<TextAlignment>(Prop::text_alignment);
    const bool trailing_start = align == TextAlignment::justify ? rtl : (align == TextAlignment::right) != rtl;
    x = align == TextAlignment::center ? view.width / 2 : trailing_start ? view.width - 1 : 0;
  }
  return {std::floor(x), at.y, 1, at.height};
}

// The scroll clamped to what the text reaches: a caret at the end keeps
// its pixel in view.
Point clamped(const Element& box, Point scroll) {
  const Rect view = text_viewport(box);
  const Extent e = extent_of(box);
  const double lo = std::min(0.0, e.x0), hi = std::max(0.0, e.x1 + 1 - view.width);
  const double bottom = e.multi_line ? std::max(0.0, e.height - view.height) : 0;
  return {std::clamp(scroll.x, lo, std::max(lo, hi)), std::clamp(scroll.y, 0.0, bottom)};
}

}  // namespace

SelectionEnds selection_ends(const Element& box, const std::string& text) {
  auto at = [&](Prop prop) {
    const auto units = static_cast<std::size_t>(std::max<std::int64_t>(0, box.get_int(prop)));
    return byte_to_utf16_offset(text, utf16_to_byte_offset(text, units));
  };
  return {at(Prop::selection_start), at(Prop::selection_end)};
}

Rect text_viewport(const Element& box) {
  const Thickness p = box.get_thickness(Prop::padding);
  const Size size = box.actual_size();
  return {p.left, p.top, std::max(0.0, size.width - p.horizontal()), std::max(0.0, size.height - p.vertical())};
}

Rect text_clip(const Element& box) {
  const Rect view = text_viewport(box);
  const Thickness border = box.get_thickness(Prop::border_thickness);
  const Size size = box.actual_size();
  const Extent e = extent_of(box);
  const bool wide = e.x0 < 0 || e.x1 > view.width, tall = e.multi_line && e.height > view.height;
  const double x0 = wide ? view.x : border.left, x1 = wide ? view.right() : size.width - border.right;
  const double y0 = tall ? view.y : border.top, y1 = tall ? view.bottom() : size.height - border.bottom;
  return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

Point text_scroll(const Element& box) {
  const ScrollState& s = box.scroll();
  return clamped(box, {s.horizontal_offset, s.vertical_offset});
}

Point text_origin(const Element& box) {
  const Rect view = text_viewport(box);
  const Point scroll = text_scroll(box);
  return {view.x + layout_of(box).aligned_x(view.width) - scroll.x, view.y - scroll.y};
}

Rect caret_box(const Element& box) {
  const Rect view = text_viewport(box);
  const Point scroll = text_scroll(box);
  Rect c = unscrolled_caret(box);
  c.x += view.x - scroll.x;
  c.y += view.y - scroll.y;
  return c;
}

std::vector<Rect> selection_boxes(const Element& box) {
  const std::string text = box.get_string(Prop::text);
  const SelectionEnds ends = selection_ends(box, text);
  const std::size_t lo = std::min(ends.anchor, ends.active), hi = std::max(ends.anchor, ends.active);
  if (lo == hi) return {};
  const Rect view = text_viewport(box);
  const Point scroll = text_scroll(box);
  if (masked(box)) {
    const double from = dot_gap(code_points_before(text, lo)), to = dot_gap(code_points_before(text, hi));
    const double x = is_right_to_left(box) ? view.width - to : from;
    return {{view.x + x - scroll.x, view.y, to - from, view.height}};
  }
  const Point origin = text_origin(box);
  std::vector<Rect> boxes = layout_of(box).range_boxes(lo, hi - lo);
  for (Rect& r : boxes) {
    r.x += origin.x;
    r.y += origin.y;
  }
  return boxes;
}

bool keep_caret_in_view(Element& box) {
  const Rect view = text_viewport(box);
  const Rect caret = unscrolled_caret(box);
  ScrollState& s = box.scroll();
  const Point before = clamped(box, {s.horizontal_offset, s.vertical_offset});
  Point scroll = before;
  if (caret.x < scroll.x) scroll.x = caret.x;
  if (caret.right() > scroll.x + view.width) scroll.x = caret.right() - view.width;
  if (caret.y < scroll.y) scroll.y = caret.y;
  if (caret.bottom() > scroll.y + view.height) scroll.y = caret.bottom() - view.height;
  scroll = clamped(box, scroll);
  const bool moved = scroll.x != before.x || scroll.y != before.y;
  s.horizontal_offset = scroll.x;
  s.vertical_offset = scroll.y;
  return moved;
}

}  // namespace orv_ui
