#include "canvas.hpp"

#include <cairo.h>

#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "canvas_bitmap_cache.hpp"
#include "canvas_replay.hpp"
#include "image_registry.hpp"
#include "orv/ui/error.hpp"
#include "orv/xaml_sys/entry_guard.hpp"
#include "pixel_codecs.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr std::int32_t kMaxRenderSide = 16384;

[[noreturn]] void render_failed(std::int32_t code, std::string message) {
  throw entry_guard::PlatformError(static_cast<std::uint32_t>(code), std::move(message));
}

}  // namespace

std::int32_t render_canvas_bitmap(std::uint64_t key, const double* commands, std::int32_t count, const char* texts,
                                  std::int32_t width, std::int32_t height, double scale) {
  // Refused before any pixel memory is taken.
  if (width < 1 || height < 1 || width > kMaxRenderSide || height > kMaxRenderSide)
    render_failed(orv_ui::kInvalidArgument, fmt::format("cannot render {}x{} pixels", width, height));
  CanvasDisplayList list;
  set_display_list(list, commands, count, texts);

  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
  paint_canvas(cr.get(), list, float(width), float(height), static_cast<float>(scale));
  cairo_surface_flush(surface.get());
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
    render_failed(orv_ui::kFailure, cairo_status_to_string(cairo_status(cr.get())));

  DecodedImage image = DecodedImage::blank(width, height);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y)
    std::memcpy(image.pixel(0, y), data + std::size_t(y) * stride, std::size_t(width) * 4);
  orv_xaml_image_registry().insert_or_assign(key, encode_png_bytes(image));
  forget_canvas_bitmap(key);
  return 0;
}

}  // namespace orv_toolkit_xaml_sys::shim
