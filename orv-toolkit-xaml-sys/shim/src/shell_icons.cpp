/*
 * Renders square icons with cairo. Each icon builder passes a painting callback to draw_icon,
 * which owns the surface, runs the callback at once and copies the pixels into a shared image. The
 * callbacks can therefore capture locals by reference. A null result stands for a bad size or
 * unusable input.
 */
#include "shell_icons.hpp"

#include <cairo.h>

#include <cmath>
#include <variant>

#include "glyph_icons.hpp"
#include "image_views.hpp"
#include "orv/base/private_file.hpp"
#include "orv/ui/settings.hpp"
#include "pixel_codecs.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using platform_os::IconImage;
using platform_os::IconRef;

// Draws with `paint` on a cleared size x size surface and keeps its pixels.
template <class Paint>
IconRef draw_icon(int size, Paint&& paint) {
  // The upper bound caps the pixel buffer at 4 MiB.
  if (size <= 0 || size > 1024) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // Cairo reports failure through an error surface rather than null, and that object is released
    // like any other.
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  paint(cr);
  cairo_destroy(cr);
  // Pending drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(surface);
  auto icon = std::make_shared<IconImage>();
  icon->size = size;
  icon->pixels.resize(std::size_t(size) * std::size_t(size));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // Rows are addressed by stride, which may exceed size * 4, and are packed tightly in the copy.
  // At size 16 with stride 64, pixel (2, 1) is read at byte 72 and stored at index 18.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      icon->pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)] =
          *reinterpret_cast<const uint32_t*>(data + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4);
  cairo_surface_destroy(surface);
  return icon;
}

// Red sits in the low byte: 0x1C2BC4 gives red 0xC4, green 0x2B, blue 0x1C.
void set_shell_colour(cairo_t* cr, uint32_t colour) {
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0);
}

// Only builds the path and sets the fill rule; the caller fills. The geometry's own transform is
// applied to the points here, before cairo's current scale.
void trace(cairo_t* cr, const orv_ui::PathGeometry& geometry) {
  for (const orv_ui::PathFigure& figure : geometry.figures) {
    orv_ui::Point p = geometry.transform.apply(figure.start);
    cairo_move_to(cr, p.x, p.y);
    for (const orv_ui::PathSegment& segment : figure.segments) {
      if (const auto* line = std::get_if<orv_ui::LineSegment>(&segment)) {
        orv_ui::Point to = geometry.transform.apply(line->to);
        cairo_line_to(cr, to.x, to.y);
      } else {
        const auto& curve = std::get<orv_ui::BezierSegment>(segment);
        orv_ui::Point a = geometry.transform.apply(curve.control1), b = geometry.transform.apply(curve.control2),
                      to = geometry.transform.apply(curve.to);
        cairo_curve_to(cr, a.x, a.y, b.x, b.y, to.x, to.y);
      }
    }
    if (figure.closed) cairo_close_path(cr);
  }
  cairo_set_fill_rule(cr, geometry.fill_rule == orv_ui::FillRule::even_odd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                         : CAIRO_FILL_RULE_WINDING);
}

}  // namespace

int small_icon_size() { return 16; }

IconRef glyph_icon(uint16_t code, uint32_t colour, int size) {
  orv_ui::GeometryRef geometry = glyph_geometry(code);
  if (!geometry) return nullptr;
  return draw_icon(size, [&](cairo_t* cr) {
    // The symbols are drawn in a 24-unit box.
    cairo_scale(cr, size / 24.0, size / 24.0);
    // At size 16 the scale puts the box's centre (12, 12) at (8, 8).
    trace(cr, *geometry);
    set_shell_colour(cr, colour);
    cairo_fill(cr);
  });
}

IconRef image_file_icon(const std::string& path, bool template_image, uint32_t colour, int size) {
  auto bytes = orv::file::read_regular(path, kMaxImageFileBytes);
  if (!bytes || bytes->empty()) return nullptr;
  DecodedImage image;
  try {
    image = decode_image_pixels({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, 0, 0);
  } catch (...) {
    return nullptr;
  }
  // Also guards the divisions by width and height below.
  if (image.width <= 0 || image.height <= 0) return nullptr;
  return draw_icon(size, [&](cairo_t* cr) {
    // The surface borrows the decoded pixels without copying, so `image` must outlive it; it does,
    // as the callback finishes before this function returns.
    cairo_surface_t* source = cairo_image_surface_create_for_data(image.pixels.data(), CAIRO_FORMAT_ARGB32,
                                                                  image.width, image.height, image.stride);
    // The axes scale independently: a 32 x 16 image at size 16 is scaled by 0.5 and 1, filling the
    // square without keeping its proportions.
    cairo_scale(cr, double(size) / image.width, double(size) / image.height);
    cairo_set_source_surface(cr, source, 0, 0);
    // The filter belongs to the source pattern, so it has to be set after the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    if (template_image) {
      // The colour everywhere the image has coverage, its alpha kept.
      cairo_pattern_t* mask = cairo_pattern_reference(cairo_get_source(cr));
      set_shell_colour(cr, colour);
      cairo_mask(cr, mask);
      cairo_pattern_destroy(mask);
    } else {
      cairo_paint(cr);
    }
    cairo_surface_destroy(source);
  });
}

IconRef badge_icon(int32_t kind, uint32_t count) {
  const int size = small_icon_size();
  return draw_icon(size, [&](cairo_t* cr) {
    // The disc touches all four edges: centre 8, radius 8 at size 16.
    cairo_arc(cr, size / 2.0, size / 2.0, size / 2.0, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0xC4 / 255.0, 0x2B / 255.0, 0x1C / 255.0);
    cairo_fill(cr);
    if (kind != 1) return;
    std::string text = count < 100 ? std::to_string(count) : "99+";
    // Longer text gets a smaller font: at size 16, "7" is set at 11.2, "42" at 8.8 and "99+" at
    // 7.2.
    const double factor = text.size() == 1 ? 0.7 : text.size() == 2 ? 0.55 : 0.45;
    cairo_select_font_face(cr, "Segoe UI", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size * factor);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Centres the inked box, not the text origin. With width 6 and bearing 1 the origin is at 4,
    // so the ink spans 5 to 11.
    cairo_move_to(cr, (size - extents.width) / 2 - extents.x_bearing, (size - extents.height) / 2 - extents.y_bearing);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_show_text(cr, text.c_str());
  });
}

uint32_t taskbar_glyph_colour() { return orv_ui::system_settings().dark ? 0xFFFFFF : 0x000000; }

}  // namespace orv_toolkit_xaml_sys::shim
