#include "shadow.hpp"

#include <algorithm>
#include <cmath>

#include "path_builder.hpp"

namespace orv_ui {
namespace {

// The largest side of an image surface.
constexpr double kMaxMaskSide = 32767;

void blur_line(std::uint8_t* base, int count, int step, int radius, std::vector<int>& scratch) {
  scratch.assign(static_cast<std::size_t>(count), 0);
  for (int i = 0; i < count; ++i) scratch[static_cast<std::size_t>(i)] = base[i * step];
  int window = 2 * radius + 1;
  int sum = 0;
  for (int i = -radius; i <= radius; ++i)
    if (i >= 0 && i < count) sum += scratch[static_cast<std::size_t>(i)];
  for (int i = 0; i < count; ++i) {
    base[i * step] = static_cast<std::uint8_t>((sum + window / 2) / window);
    int leaving = i - radius, entering = i + radius + 1;
    if (leaving >= 0) sum -= scratch[static_cast<std::size_t>(leaving)];
    if (entering < count) sum += scratch[static_cast<std::size_t>(entering)];
  }
}

}  // namespace

void box_blur(std::uint8_t* pixels, int width, int height, int stride, int radius) {
  if (radius <= 0) return;
  std::vector<int> scratch;
  for (int y = 0; y < height; ++y) blur_line(pixels + y * stride, width, 1, radius, scratch);
  for (int x = 0; x < width; ++x) blur_line(pixels + x, height, stride, radius, scratch);
}

int blur_box_radius(double sigma) {
  // Three passes of width w give variance 3 (w^2 - 1) / 12 = sigma^2.
  return sigma > 0 ? static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)) : 0;
}

int gaussian_blur(std::uint8_t* pixels, int width, int height, int stride, double sigma) {
  const int radius = blur_box_radius(sigma);
  for (int pass = 0; pass < 3; ++pass) box_blur(pixels, width, height, stride, radius);
  return radius;
}

void paint_shadow(cairo_t* cr, Rect box, CornerRadius radii, const Shadow& shadow) {
  if (shadow.color.a == 0 || box.width <= 0 || box.height <= 0) return;
  double ux = 1, uy = 0;
  cairo_user_to_device_distance(cr, &ux, &uy);
  double scale = std::max(0.01, std::hypot(ux, uy));
  double sigma = std::max(0.0, shadow.blur_radius) / 2 * scale;
  // The mask's size is worked out in double: a huge box or blur would wrap
  // an int. Past the largest image surface (or not a number) there is no
  // mask to blur, and the shadow is left out.
  if (!(sigma <= kMaxMaskSide)) return;
  int radius = blur_box_radius(sigma);
  int pad = 3 * radius + 2;
  const double mask_width = std::ceil(box.width * scale) + 2.0 * pad;
  const double mask_height = std::ceil(box.height * scale) + 2.0 * pad;
  if (!(mask_width <= kMaxMaskSide) || !(mask_height <= kMaxMaskSide)) return;
  // Only the part of the mask that can show is made: a shadow of a box far
  // larger than the window (a long list scrolled) costs what the window
  // shows of it. The blur's three passes carry a pixel `3 * radius` far, and
  // sampling the mask one more: the mask's pixels past that reach of the
  // clip change nothing in it, and those kept stay on the same grid.
  const double origin_x = box.x + shadow.offset_x - pad / scale, origin_y = box.y + shadow.offset_y - pad / scale;
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  const double reach = 3.0 * radius + 2;
  const double left = std::max(0.0, std::floor((x1 - origin_x) * scale - reach));
  const double top = std::max(0.0, std::floor((y1 - origin_y) * scale - reach));
  const double right = std::min(mask_width, std::ceil((x2 - origin_x) * scale + reach));
  const double bottom = std::min(mask_height, std::ceil((y2 - origin_y) * scale + reach));
  if (!(right > left && bottom > top)) return;
  int width = static_cast<int>(right - left);
  int height = static_cast<int>(bottom - top);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return;
  }
  cairo_t* m = cairo_create(mask);
  cairo_translate(m, -left, -top);
  cairo_scale(m, scale, scale);
  rounded_rect_path(m, {pad / scale, pad / scale, box.width, box.height}, radii);
  cairo_fill(m);
  cairo_destroy(m);
  cairo_surface_flush(mask);
  std::uint8_t* data = cairo_image_surface_get_data(mask);
  int stride = cairo_image_surface_get_stride(mask);
  gaussian_blur(data, width, height, stride, sigma);
  cairo_surface_mark_dirty(mask);
  cairo_surface_set_device_scale(mask, scale, scale);

  cairo_save(cr);
  const Color& c = shadow.color;
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
  cairo_mask_surface(cr, mask, origin_x + left / scale, origin_y + top / scale);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
}

}  // namespace orv_ui
