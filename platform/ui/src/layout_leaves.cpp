// Elements without children: text, images, shapes and range controls.
#include <algorithm>
#include <cmath>

#include "calendar.hpp"
#include "layout_kinds.hpp"
#include "orv/base/utf8.hpp"
#include "orv/ui/text_layout.hpp"
#include "path_builder.hpp"
#include "text_input_view.hpp"

namespace orv_ui {

Size measure_leaf(Element& e, Size available) {
  switch (e.kind()) {
    case Kind::text_block: {
      Thickness p = e.get_thickness(Prop::padding);
      const TextLayout& layout = e.text_layout(available.width - p.horizontal());
      const Size s = layout.size();
      note_text_lines(e, layout);
      return {std::ceil(s.width) + p.horizontal(), std::ceil(s.height) + p.vertical()};
    }
    case Kind::image: {
      Value v = e.get(Prop::source);
      auto* bitmap = std::get_if<BitmapRef>(&v);
      if (!bitmap || !*bitmap) return {};
      Size natural{double((*bitmap)->width), double((*bitmap)->height)};
      Size s = stretch_scale(e.get_enum<Stretch>(Prop::stretch), natural, available);
      return {natural.width * s.width, natural.height * s.height};
    }
    case Kind::font_icon: {
      double size = e.get_double(Prop::font_size);
      return {size, size};
    }
    case Kind::bitmap_icon: {
      Value v = e.get(Prop::source);
      auto* bitmap = std::get_if<BitmapRef>(&v);
      if (!bitmap || !*bitmap) return {};
      return {double((*bitmap)->width), double((*bitmap)->height)};
    }
    case Kind::path_icon:
    case Kind::path: {
      Value v = e.get(Prop::data);
      auto* g = std::get_if<GeometryRef>(&v);
      if (!g || !*g) return {};
      Rect b = geometry_bounds(**g);
      return {std::max(0.0, b.right()), std::max(0.0, b.bottom())};
    }
    case Kind::slider: return {20, 32};  // its knob
    case Kind::progress_bar: return {0, 4};
    case Kind::check_box: return {20, 20};
    case Kind::toggle_switch: return {40, 20};
    case Kind::progress_ring: return {32, 32};
    case Kind::calendar_date_picker: return picker_size(e);
    case Kind::time_picker: return {kPickerMinWidth, kPickerHeight};
    case Kind::calendar_view: return calendar_view_size();
    case Kind::color_picker: return {300, 360};
    case Kind::text_box:
    case Kind::auto_suggest_box:
    case Kind::password_box: {
      // One line of the text (or its placeholder) inside the padding. A
      // password is as wide as the dots it shows, whatever its characters:
      // its width must tell nothing of them.
      Thickness p = e.get_thickness(Prop::padding);
      Size s = e.text_layout(std::max(0.0, available.width - p.horizontal())).size();
      if (e.kind() == Kind::password_box)
        if (const std::string text = e.get_string(Prop::text); !text.empty())
          s.width = static_cast<double>(orv::utf8::count_code_points(text)) * kDotPitch;
      return {std::ceil(s.width) + p.horizontal(), std::ceil(s.height) + p.vertical()};
    }
    default: return {};
  }
}

double text_block_width(Size size, const Thickness& padding) {
  return std::max(0.0, size.width - padding.horizontal());
}

bool text_runs_past(const TextLayout& layout, Size size, const Thickness& padding) {
  // A line wider than the box runs out at its end: right-to-left text past
  // the left edge, however little padding lies on that side.
  const double left = padding.left + layout.aligned_x(text_block_width(size, padding));
  return left < 0 || left + layout.size().width > size.width || padding.top + layout.size().height > size.height;
}

Rect text_block_ink(const Element& e, Size size) {
  const Thickness p = e.get_thickness(Prop::padding);
  const double width = text_block_width(size, p);
  const TextLayout& layout = e.text_layout(width);
  const Rect ink = layout.ink_bounds();
  if (!(ink.width > 0 && ink.height > 0)) return {};
  const Rect at{p.left + layout.aligned_x(width) + ink.x, p.top + ink.y, ink.width, ink.height};
  if (!text_runs_past(layout, size, p)) return at;
  const double x = std::max(at.x, 0.0), y = std::max(at.y, 0.0);
  return {x, y, std::max(0.0, std::min(at.right(), size.width) - x),
          std::max(0.0, std::min(at.bottom(), size.height) - y)};
}

void note_text_lines(Element& e, const TextLayout& layout) {
  // Laid out at another width, the lines of text that wraps or trims
  // may change, and their glyphs' ink with them.
  const Rect ink = layout.ink_bounds();
  const Size s = layout.size();
  e.layout().ink_within_lines = !layout.width_matters() && ink.x >= 0 && ink.y >= 0 && ink.right() <= s.width &&
                                ink.bottom() <= s.height;
}

// The element notes where its glyphs draw, for the repaints after a change
// to reach its ink where it was: large accents on squeezed lines, or an
// italic letter, reach past the box and its antialiasing. Glyphs within
// their lines keep within the box, which then bounds them without the
// text being looked at again.
void note_text_ink(Element& e, Size size) {
  e.layout().ink = e.layout().ink_within_lines ? Rect{} : text_block_ink(e, size);
}

}  // namespace orv_ui
