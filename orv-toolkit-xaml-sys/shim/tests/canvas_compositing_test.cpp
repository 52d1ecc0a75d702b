// Blend modes, erasing and gradients of the drawing-command replay against
// a per-pixel model written from the compositing and gradient formulas,
// on small canvases drawn over a page.

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_record_literals.hpp"
#include "canvas_replay.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using testing::fill_rect;
using testing::Rec;

// Premultiplied components in 0..1.
struct Pixel {
  double r, g, b, a;
};

Pixel premultiplied(std::uint32_t argb) {
  const double a = (argb >> 24) / 255.0;
  return {(argb >> 16 & 0xFF) / 255.0 * a, (argb >> 8 & 0xFF) / 255.0 * a, (argb & 0xFF) / 255.0 * a, a};
}

// Separable blend functions of straight colour components, backdrop b, source s.
double blend(int mode, double b, double s) {
  auto multiply = [](double b, double s) { return b * s; };
  auto screen = [](double b, double s) { return b + s - b * s; };
  switch (mode) {
    case 1: return multiply(b, s);
    case 2: return screen(b, s);
    case 3: return b <= 0.5 ? multiply(s, 2 * b) : screen(s, 2 * b - 1);  // overlay: hard light, swapped
    case 4: return std::min(b, s);
    case 5: return std::max(b, s);
    default: return s;
  }
}

// `source` composed onto `backdrop` in `mode`: 0 source-over, 1 to 5 the
// blend of the source over the backdrop, 6 plus (clamped), 7 destination-out.
Pixel compose(int mode, Pixel s, Pixel b) {
  if (mode == 6)
    return {std::min(1.0, s.r + b.r), std::min(1.0, s.g + b.g), std::min(1.0, s.b + b.b), std::min(1.0, s.a + b.a)};
  if (mode == 7) return {b.r * (1 - s.a), b.g * (1 - s.a), b.b * (1 - s.a), b.a * (1 - s.a)};
  auto channel = [&](double cs_p, double cb_p) {
    const double cs = s.a > 0 ? cs_p / s.a : 0, cb = b.a > 0 ? cb_p / b.a : 0;
    // The source as mixed with the backdrop where the backdrop is there.
    const double mixed = (1 - b.a) * cs + b.a * blend(mode, cb, cs);
    return s.a * mixed + (1 - s.a) * cb_p;
  };
  return {channel(s.r, b.r), channel(s.g, b.g), channel(s.b, b.b), s.a + b.a * (1 - s.a)};
}

constexpr int kSize = 8;

// Premultiplied pixels of the list drawn by `paint_canvas` over a page of
// one colour.
std::vector<Pixel> render_over(std::uint32_t page, const std::vector<Rec>& records, const char* texts = nullptr) {
  std::vector<double> flat;
  for (const Rec& r : records) flat.insert(flat.end(), r.begin(), r.end());
  CanvasDisplayList list;
  set_display_list(list, flat.data(), std::int32_t(flat.size()), texts);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  const Pixel p = premultiplied(page);
  cairo_set_source_rgba(cr, p.a ? p.r / p.a : 0, p.a ? p.g / p.a : 0, p.a ? p.b / p.a : 0, p.a);
  cairo_paint(cr);
  paint_canvas(cr, list, kSize, kSize, 1);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<Pixel> pixels;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const unsigned char* q = data + y * stride + x * 4;  // B, G, R, A
      pixels.push_back({q[2] / 255.0, q[1] / 255.0, q[0] / 255.0, q[3] / 255.0});
    }
  cairo_surface_destroy(surface);
  return pixels;
}

// Within two 8-bit steps in every channel.
::testing::AssertionResult near(const Pixel& got, const Pixel& want) {
  const double most = std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b),
                                std::abs(got.a - want.a)});
  if (most * 255 <= 2) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got.r * 255 << "," << got.g * 255 << "," << got.b * 255 << ","
                                       << got.a * 255 << ", want " << want.r * 255 << "," << want.g * 255 << ","
                                       << want.b * 255 << "," << want.a * 255 << " (premultiplied)";
}

// The canvas draws a backdrop over its left three quarters, then a source
// in a mode over its bottom three quarters: the overlap shows the blend,
// the rest each alone, all of it over the page below the canvas.
TEST(CanvasCompositing, EveryModeComposesAsItsFormulaOverWhatTheCanvasDrew) {
  const std::uint32_t pages[] = {0x00000000, 0xFF204060};
  const std::uint32_t backdrops[] = {0xFF336699, 0x80C04020, 0x40FFFFFF};
  const std::uint32_t sources[] = {0xFFFF8000, 0xA03090F0, 0x20000000};
  for (std::uint32_t page : pages)
    for (std::uint32_t backdrop : backdrops)
      for (std::uint32_t source : sources)
        for (int mode = 0; mode <= 7; ++mode) {
          const std::vector<Pixel> pixels =
              render_over(page, {fill_rect(0, 0, 6, 8, backdrop), {25, double(mode)}, fill_rect(0, 2, 8, 6, source)});
          const Pixel under = premultiplied(page), none{0, 0, 0, 0};
          struct Place {
            int x, y;
            Pixel canvas;  // what the canvas holds there
          };
          const Place places[] = {
              {1, 4, compose(mode, premultiplied(source), premultiplied(backdrop))},
              {1, 0, premultiplied(backdrop)},
              {7, 4, compose(mode, premultiplied(source), none)},
              {7, 0, none},
          };
          for (const Place& at : places)
            EXPECT_TRUE(near(pixels[at.y * kSize + at.x], compose(0, at.canvas, under)))
                << std::hex << "page " << page << ", backdrop " << backdrop << ", source " << source << std::dec
                << ", mode " << mode << " at " << at.x << "," << at.y;
        }
}

// The colour of a gradient at t: the stops sorted by position, the first
// stop's colour up to it, the last one's beyond it, in between the
// premultiplied blend of its neighbours.
Pixel gradient_at(std::vector<std::pair<double, std::uint32_t>> stops, double t) {
  std::stable_sort(stops.begin(), stops.end(), [](auto& a, auto& b) { return a.first < b.first; });
  if (t <= stops.front().first) return premultiplied(stops.front().second);
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t > stops[i].first) continue;
    const Pixel p = premultiplied(stops[i - 1].second), q = premultiplied(stops[i].second);
    const double f = (t - stops[i - 1].first) / (stops[i].first - stops[i - 1].first);
    return {p.r + (q.r - p.r) * f, p.g + (q.g - p.g) * f, p.b + (q.b - p.b) * f, p.a + (q.a - p.a) * f};
  }
  return premultiplied(stops.back().second);
}

// Linear and radial gradients over an 8 x 8 box: t runs along x, or out
// from the middle to the radius of half the box.
TEST(CanvasCompositing, LinearAndRadialGradientsBlendTheirStopsPremultipliedAcross0To1) {
  struct Case {
    const char* name;
    const char* stops_text;
    std::vector<std::pair<double, std::uint32_t>> stops;
  };
  const Case cases[] = {
      {"fading to a clear colour keeps the hue", "0 FFFF0000 1 000000FF", {{0, 0xFFFF0000}, {1, 0x000000FF}}},
      {"stops beyond both ends", "-1 FFFF0000 2 FF0000FF", {{-1, 0xFFFF0000}, {2, 0xFF0000FF}}},
      {"out of order, beyond 1, translucent", "1.5 800000FF 0.25 FF00FF00", {{0.25, 0xFF00FF00}, {1.5, 0x800000FF}}},
  };
  for (const Case& c : cases)
    for (int kind : {0, 1}) {
      const Rec gradient = kind == 0 ? Rec{14, 0, 0, 1, 0, 0, 0} : Rec{14, 0.5, 0.5, 0.5, 0, 0, 1};
      const std::vector<Pixel> pixels = render_over(0, {gradient, fill_rect(0, 0, 8, 8, 0xFF00FF00)}, c.stops_text);
      for (int x = 0; x < kSize; ++x) {
        const double t = kind == 0 ? (x + 0.5) / kSize : std::hypot(x + 0.5 - 4, 3.5 - 4) / 4;
        EXPECT_TRUE(near(pixels[3 * kSize + x], gradient_at(c.stops, t)))
            << c.name << (kind ? ", radial" : ", linear") << " at x " << x;
      }
    }
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
