#pragma once
// Vector icon descriptions (the text of ".xamlgeom" files): a viewport line
// "V w h" and path lines "P fill even-odd stroke width [cap [join]]", a TAB,
// then outline data of absolute M, L, C and Z commands. Shown as paths in a
// viewbox, or united into one filled geometry for single-geometry icons.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/ui/element.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

struct VectorPath {
  std::string data;
  uint32_t fill = 0;  // packed ARGB, 0 none
  bool even_odd = false;
  uint32_t stroke = 0;
  double width = 0;
  std::string cap, join;
};

struct VectorIcon {
  double width = 0, height = 0;
  std::vector<VectorPath> paths;
};

VectorIcon parse_vector_icon(const char* text);
// The outline data as geometry; none when it is invalid.
orv_ui::GeometryRef build_path_geometry(const VectorPath& path, bool even_odd);
// A viewbox holding a canvas of the viewport's size with one path per
// valid described path; null when nothing can be shown. `mode`: 0 own
// colours, 2 the theme's text colour, anything else tinted with `color`.
orv_ui::Ref<orv_ui::Element> vector_icon_element(const char* description, int32_t stretch, uint32_t color,
                                                 int32_t mode);
// The filled area of the whole icon: fills united, strokes widened; none
// when a drawn path is invalid or nothing is drawn.
std::optional<orv_ui::PathGeometry> combine_icon_geometry(const VectorIcon& icon);
void apply_path_theme_style(orv_ui::Element& path, bool fill_from_theme, bool stroke_from_theme);

ElementHandle* vector_icon_new(const char* description, int32_t stretch, uint32_t color, int32_t mode);
void image_view_set_vector(ElementHandle* image, const char* description);

}  // namespace orv_toolkit_xaml_sys::shim
