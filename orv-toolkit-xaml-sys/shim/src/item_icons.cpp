/*
 * Turns the textual descriptions of an icon into elements, trying a font glyph, then a vector
 * description, then an image name, and returning null when none of them gives one. Vector
 * descriptions are parsed and merged into a single geometry that is scaled to the icon size. The
 * symbol font is chosen once by asking fontconfig what is installed.
 */
#include "item_icons.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "control_names.hpp"
#include "elements.hpp"
#include "glyph_icons.hpp"
#include "image_views.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/font_config.hpp"
#include "records.hpp"
#include "utilities.hpp"
#include "vector_icons.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr double kIconSize = 16;

bool family_installed(const char* family) {
  orv_ui::load_font_config();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  // Listing returns just the fonts that carry the family, whereas a fontconfig match would offer a
  // substitute and make every family look installed.
  FcFontSet* set = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
  bool found = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  if (objects) FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// The one UTF-16 unit as UTF-8 (a lone surrogate in its three-byte form).
std::string glyph_text(uint16_t unit) {
  std::string out;
  if (unit < 0x80) {
    out += char(unit);
  } else if (unit < 0x800) {
    out += char(0xC0 | unit >> 6);
    out += char(0x80 | (unit & 0x3F));
  } else {
    // Three bytes cover the rest of the 16-bit range: 0xE700 becomes EE 9C 80.
    out += char(0xE0 | unit >> 12);
    out += char(0x80 | (unit >> 6 & 0x3F));
    out += char(0x80 | (unit & 0x3F));
  }
  return out;
}

}  // namespace

const std::string& icon_font_family() {
  // Looked up on the first call and kept, so a font installed while the process runs is not
  // noticed.
  static const std::string family = family_installed("Segoe Fluent Icons") ? "Segoe Fluent Icons" : "Segoe MDL2 Assets";
  return family;
}

Ref<Element> icon_from_spec(const char* glyph, const char* image, const char* description) {
  if (glyph && *glyph) {
    auto code = static_cast<uint16_t>(std::strtoul(glyph, nullptr, 16) & 0xFFFF);
    // Text that is not hexadecimal parses as 0 and falls through to the other two forms.
    if (code != 0) {
      Ref<Element> icon = create_element(Kind::font_icon);
      icon->set(Prop::font_family, icon_font_family());
      icon->set(Prop::glyph, glyph_text(code));
      icon->set(Prop::font_size, kIconSize);
      if (orv_ui::GeometryRef outline = glyph_geometry(code)) icon->set(Prop::data, outline);
      return icon;
    }
  }
  if (description && *description) {
    std::string text(description);
    std::replace(text.begin(), text.end(), '\x1F', '\n');
    std::replace(text.begin(), text.end(), '\x1E', '\t');
    if (ElementHandle* handle = path_icon_from_description(text.c_str(), 0, 0, kIconSize)) {
      // The reference is taken before the handle is destroyed, so the element outlives its
      // temporary handle.
      Ref<Element> icon = handle->element;
      destroy_element(handle);
      return icon;
    }
  }
  if (image && *image) {
    Ref<Element> icon = create_element(Kind::bitmap_icon);
    icon->set(Prop::uri_source, std::string("ms-appx:///images/") + image);
    if (orv_ui::BitmapRef bitmap = load_application_image(image)) icon->set(Prop::source, bitmap);
    icon->set(Prop::show_as_monochrome, true);
    return icon;
  }
  return nullptr;
}

ElementHandle* path_icon_from_description(const char* description, uint32_t color, int32_t use_color, double size) {
  VectorIcon parsed = parse_vector_icon(description);
  // Written as a negated comparison so that a NaN size is refused along with zero and negative
  // ones; the division below relies on it.
  if (parsed.paths.empty() || !(parsed.width > 0) || !(parsed.height > 0)) return nullptr;
  std::optional<orv_ui::PathGeometry> geometry = combine_icon_geometry(parsed);
  if (!geometry) return nullptr;
  // The longer side decides: a 48 x 24 drawing at size 16 is scaled by 1/3 to 16 x 8.
  double scale = size / std::max(parsed.width, parsed.height);
  geometry->transform = orv_ui::Matrix::scaling(scale, scale);
  Ref<Element> icon = create_element(Kind::path_icon);
  icon->set(Prop::data, std::make_shared<const orv_ui::PathGeometry>(std::move(*geometry)));
  if (use_color) icon->set(Prop::foreground, brush_from_argb(color));
  return new_handle(std::move(icon));
}

}  // namespace orv_toolkit_xaml_sys::shim
