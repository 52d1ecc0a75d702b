// Gradient stops against the colour a gradient has at each point: stops in
// any order, beyond 0..1 or at one position, blended in premultiplied space.

#include "orv/ui/gradient_stops.hpp"

#include <cairo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace orv_ui {
namespace {

constexpr int kWidth = 64;

// Premultiplied 0..1 components of the gradient at t, from the stops'
// definition: sorted by position (ties in order), the first stop's colour
// up to it, the last one's beyond it, in between the premultiplied blend
// of the two neighbours, the first at or beyond t being the second.
std::array<double, 4> expected_at(std::vector<GradientStop> stops, double t) {
  std::erase_if(stops, [](auto& s) { return std::isnan(s.offset); });
  std::stable_sort(stops.begin(), stops.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
  auto pre = [](Color c) {
    const double a = c.a / 255.0;
    return std::array<double, 4>{c.r / 255.0 * a, c.g / 255.0 * a, c.b / 255.0 * a, a};
  };
  if (stops.empty()) return {0, 0, 0, 0};
  if (t <= stops.front().offset) return pre(stops.front().color);
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t > stops[i].offset) continue;
    const auto p = pre(stops[i - 1].color), q = pre(stops[i].color);
    const double p0 = stops[i - 1].offset, p1 = stops[i].offset;
    // An infinite neighbour is reached only in the limit: the other one holds.
    const double f = std::isinf(p1) ? 0 : std::isinf(p0) ? 1 : p1 > p0 ? (t - p0) / (p1 - p0) : 1;
    return {p[0] + (q[0] - p[0]) * f, p[1] + (q[1] - p[1]) * f, p[2] + (q[2] - p[2]) * f, p[3] + (q[3] - p[3]) * f};
  }
  return pre(stops.back().color);
}

// Premultiplied B, G, R, A bytes of a row painted with the stops from
// x = 0 (t = 0) to x = kWidth (t = 1).
std::vector<std::uint8_t> paint_row(const std::vector<GradientStop>& stops) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, kWidth, 0);
  add_gradient_stops(pattern, stops);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_pattern_destroy(pattern);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const std::uint8_t* data = cairo_image_surface_get_data(surface);
  std::vector<std::uint8_t> row(data, data + kWidth * 4);
  cairo_surface_destroy(surface);
  return row;
}

// Every pixel of a painted row within two levels of its place on the
// gradient.
void expect_painted_as_placed(const std::vector<GradientStop>& stops, const char* name) {
  const std::vector<std::uint8_t> row = paint_row(stops);
  for (int x = 0; x < kWidth; ++x) {
    const auto want = expected_at(stops, (x + 0.5) / kWidth);
    // Cairo's bytes are B, G, R, A.
    const int got[4] = {row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]};
    for (int k = 0; k < 4; ++k)
      ASSERT_NEAR(got[k], want[k] * 255, 2) << name << " at x " << x << ", channel " << "RGBA"[k];
  }
}

TEST(GradientStops, EveryPixelHasTheColourOfItsPlaceOnTheGradient) {
  const Color red = Color::argb(0xFFFF0000), blue = Color::argb(0xFF0000FF), clear_blue = Color::argb(0x000000FF);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<GradientStop> stops;
  };
  const Case cases[] = {
      {"opaque", {{0, red}, {1, blue}}},
      {"fading out keeps its hue", {{0, red}, {1, clear_blue}}},
      {"fading in keeps its hue", {{0, Color::argb(0x00FF0000)}, {0.5, Color::argb(0x8000FF00)}, {1, blue}}},
      {"two alphas, two hues", {{0, Color::argb(0x20FF0000)}, {1, Color::argb(0xF00000FF)}}},
      {"out of order", {{1, blue}, {0, red}}},
      {"inside 0..1 only", {{0.25, red}, {0.75, blue}}},
      {"reaching beyond both ends", {{-1, red}, {2, Color::argb(0x400000FF)}}},
      {"a hard step", {{0, red}, {0.5, red}, {0.5, blue}, {1, blue}}},
      {"a hard step into transparency",
       {{0, red}, {0.5, Color::argb(0x00FF0000)}, {0.5, Color::argb(0x000000FF)}, {1, blue}}},
      {"all beyond 1", {{2, red}, {3, blue}}},
      {"all below 0", {{-2, red}, {-1, blue}}},
      {"one stop", {{0.3, Color::argb(0x80FF0000)}}},
      {"a position that is no number", {{0, red}, {nan, Color::argb(0xFF00FF00)}, {1, blue}}},
      {"an infinite position", {{0, red}, {inf, blue}}},
      {"from minus infinity", {{-inf, red}, {1, blue}}},
  };
  for (const Case& c : cases) {
    expect_painted_as_placed(c.stops, c.name);
  }
}

// A hard step right at an end: the far side of the step is what lies
// beyond that end, the near side fills 0..1.
TEST(GradientStops, AHardStepAtAnEndShowsItsFarSideBeyondIt) {
  const Color red = Color::argb(0xFFFF0000), blue = Color::argb(0xFF0000FF), green = Color::argb(0xFF00FF00);
  struct Case {
    const char* name;
    std::vector<GradientStop> stops;
    Color before, inside, after;
  };
  const Case cases[] = {
      {"two stops at 1", {{1, red}, {1, blue}}, red, red, blue},
      {"a stop before a step at 1", {{0, red}, {1, red}, {1, blue}}, red, red, blue},
      {"two stops at 0", {{0, red}, {0, blue}}, red, blue, blue},
      {"three stops at 0", {{0, red}, {0, green}, {0, blue}}, red, blue, blue},
      {"all beyond 1", {{2, red}, {3, blue}}, red, red, red},
  };
  for (const Case& c : cases) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, 1, 0);
    add_gradient_stops(pattern, c.stops);
    int count = 0;
    ASSERT_EQ(cairo_pattern_get_color_stop_count(pattern, &count), CAIRO_STATUS_SUCCESS);
    ASSERT_GT(count, 0) << c.name;
    auto colour = [&](int index) {
      double offset, r, g, b, a;
      cairo_pattern_get_color_stop_rgba(pattern, index, &offset, &r, &g, &b, &a);
      auto byte = [](double v) { return std::uint8_t(std::lround(v * 255)); };
      return Color{byte(a), byte(r), byte(g), byte(b)};
    };
    EXPECT_EQ(colour(0), c.before) << c.name;
    EXPECT_EQ(colour(count - 1), c.after) << c.name;
    EXPECT_EQ(gradient_end_color(c.stops), c.after) << c.name;
    cairo_pattern_destroy(pattern);
    const std::vector<std::uint8_t> row = paint_row(c.stops);
    const std::uint8_t* near_end = &row[(kWidth - 2) * 4];  // B, G, R, A
    EXPECT_EQ((Color{near_end[3], near_end[2], near_end[1], near_end[0]}), c.inside) << c.name;
  }
}

// Cairo sets up and paints a stop list in time that grows with its length
// for every shape, so a list of many thousands is handed over as a sample
// that still paints each pixel with the colour of its place.
TEST(GradientStops, ManyStopsArePaintedFromASampleOfThem) {
  const Color red = Color::argb(0xFFFF0000), blue = Color::argb(0xFF0000FF), green = Color::argb(0xFF00FF00);
  auto ramp = [](int n, double from, double to) {
    std::vector<GradientStop> stops;
    for (int i = 0; i <= n; ++i) {
      const double t = double(i) / n;
      const auto channel = [t](int a, int b) { return std::uint8_t(std::lround(a + (b - a) * t)); };
      stops.push_back({from + (to - from) * t, Color{channel(255, 0x40), channel(255, 0), 0, channel(0, 255)}});
    }
    return stops;
  };
  struct Case {
    const char* name;
    std::vector<GradientStop> stops;
    Color before, after;  // beyond each end
  };
  std::vector<GradientStop> hard_steps = ramp(3000, 0, 1);
  hard_steps.insert(hard_steps.begin(), {0, green});
  hard_steps.push_back({1, red});
  std::vector<GradientStop> one_place;
  for (int i = 0; i < 5000; ++i) one_place.push_back({0.5, i % 2 ? green : blue});
  one_place.front().color = red, one_place.back().color = blue;
  const Case cases[] = {
      {"a smooth ramp", ramp(20000, 0, 1), red, Color::argb(0x400000FF)},
      {"reaching beyond both ends", ramp(20000, -0.5, 1.5), Color{207, 191, 0, 64}, Color{112, 64, 0, 191}},
      {"hard steps at both ends", hard_steps, green, red},
      {"all at one place", one_place, red, blue},
  };
  for (const Case& c : cases) {
    const std::vector<FittedStop> fitted = fit_gradient_stops(c.stops);
    EXPECT_LE(fitted.size(), 1024u) << c.name;
    auto byte = [](double v) { return std::uint8_t(std::lround(v * 255)); };
    const FittedStop& start = fitted.front();
    EXPECT_EQ((Color{byte(start.a), byte(start.r), byte(start.g), byte(start.b)}), c.before) << c.name;
    EXPECT_EQ(gradient_end_color(fitted), c.after) << c.name;
    expect_painted_as_placed(c.stops, c.name);
  }
}

}  // namespace
}  // namespace orv_ui
