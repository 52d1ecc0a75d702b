// SVG path data as geometry: the grammar, the arcs and the built-in icons
// drawn against an independent renderer.

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "glyph_icons.hpp"
#include "orv/spec/icons.hpp"
#include "orv/ui/geometry_ops.hpp"
#include "orv/ui/png.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

std::string number(double v) {
  char out[32];
  std::snprintf(out, sizeof out, "%g", std::round(v * 1000) / 1000 + 0.0);
  return out;
}

std::string point(orv_ui::Point p) { return number(p.x) + "," + number(p.y); }

// "M x,y L x,y C x,y x,y x,y Z", figures separated by " | "; "none" for null.
std::string outline(const orv_ui::GeometryRef& g) {
  if (!g) return "none";
  std::string out;
  for (const orv_ui::PathFigure& figure : g->figures) {
    if (!out.empty()) out += " | ";
    out += "M" + point(figure.start);
    for (const orv_ui::PathSegment& segment : figure.segments) {
      if (const auto* line = std::get_if<orv_ui::LineSegment>(&segment)) {
        out += " L" + point(line->to);
      } else {
        const auto& curve = std::get<orv_ui::BezierSegment>(segment);
        out += " C" + point(curve.control1) + " " + point(curve.control2) + " " + point(curve.to);
      }
    }
    if (figure.closed) out += " Z";
  }
  return out;
}

TEST(SvgPathData, ReadsTheGrammar) {
  struct Case {
    const char* data;
    const char* outline;
  } cases[] = {
      {"M1 2 3 4 5 6", "M1,2 L3,4 L5,6"},  // pairs after a move are lines
      {"m1 2 3 4", "M1,2 L4,6"},
      {"M1.5.5L-1-2", "M1.5,0.5 L-1,-2"},
      {"M1e-3 1E+2 .5-.5 1. 2", "M0.001,100 L0.5,-0.5 L1,2"},
      {"M+1 +2L+3e+0,4", "M1,2 L3,4"},
      {"M0 0H10V10h-5v-5", "M0,0 L10,0 L10,10 L5,10 L5,5"},
      {"M0,0\r\n\tL1,1\f", "M0,0 L1,1"},
      {"M10 10 L20 10 z m5 5 l1 0", "M10,10 L20,10 Z | M15,15 L16,15"},
      // A drawing command after a close starts a new figure at the closed one's start.
      {"M10 10 L20 10 Z l5 5", "M10,10 L20,10 Z | M10,10 L15,15"},
      {"M0 0 C1 1 2 1 3 0 S5 -1 6 0", "M0,0 C1,1 2,1 3,0 C4,-1 5,-1 6,0"},
      {"M0 0 L3 0 S5 -1 6 0", "M0,0 L3,0 C3,0 5,-1 6,0"},  // no curve before: no reflection
      // Quadratic curves as the cubics they equal; T mirrors only a quadratic
      // control, S only a cubic one.
      {"M0 0Q3 3 6 0T12 0", "M0,0 C2,2 4,2 6,0 C8,-2 10,-2 12,0"},
      {"m0 0q3 3 6 0 6 3 12 0", "M0,0 C2,2 4,2 6,0 C10,2 14,2 18,0"},
      {"M0 0 C1 1 2 1 3 0 T6 0", "M0,0 C1,1 2,1 3,0 C3,0 4,0 6,0"},
      {"M0 0 Q3 3 6 0 S9 3 12 0", "M0,0 C2,2 4,2 6,0 C6,0 9,3 12,0"},
      {"M0 0 Q3 3 6 0 L9 0 T12 0", "M0,0 C2,2 4,2 6,0 L9,0 C9,0 10,0 12,0"},
      {"M0 0 A0 5 0 0 1 10 0", "M0,0 L10,0"},             // a zero radius is a line
      {"M5 5 A1 1 0 0 0 5 5 L6 6", "M5,5 L6,6"},          // an arc to its own start is left out
      {"M0 0 A0 0 0 0 0 0 0", "M0,0"},
      {"M0 0 L1e-400 5 -1e-400 6", "M0,0 L0,5 L0,6"},     // too small for a double: zero
      // At most one comma between operands, none after a letter or before one.
      {"M0 0 L1 1 , 2 2,3 3", "M0,0 L1,1 L2,2 L3,3"},
      {"M0 0 L1,,1", "M0,0"},
      {"M0 0 L1,1, L5 5", "M0,0 L1,1"},
      {"M0 0,L1 1", "M0,0"},
      {"M0 0 L,1 1", "M0,0"},
      {"M,0 0", "none"},
      {",M0 0", "none"},
      // Rendered up to the command in error.
      {"M0 0 L10 0 L10 10 Z M5 5 L", "M0,0 L10,0 L10,10 Z | M5,5"},
      {"M0 0 L1 1 2", "M0,0 L1,1"},
      {"M0 0 L1 1 X 2 2", "M0,0 L1,1"},
      {"M0 0 Z 5 5", "M0,0 Z"},
      {"M0 0 Lnan 1 Linf 2", "M0,0"},
      {"L1 1", "none"},  // path data begins with a move
      {"M1e400 0", "none"},
      {"5 5", "none"},
      {"M1", "none"},
      {"", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(outline(svg_path_geometry(c.data)), c.outline) << c.data;
}

TEST(SvgPathData, ArcsFollowTheEndpointParameterisation) {
  constexpr double kPi = 3.141592653589793;
  // Circular segments of radius 10 over a chord of 10 (a sixth of the turn).
  const double minor = 50 * (kPi / 3 - std::sqrt(3) / 2), major = 100 * kPi - minor;
  struct Case {
    const char* data;
    double area;
  } cases[] = {
      {"M0 5A5 5 0 1 1 10 5A5 5 0 1 1 0 5z", 25 * kPi},
      {"M0 0a5 5 0 1010 0z", 12.5 * kPi},      // flags without separators
      {"M0 0A1 1 0 0 1 10 0z", 12.5 * kPi},    // radii too small are scaled up
      {"M0 0A2 1 90 0 1 10 0z", 25 * kPi},  // scaled up along the rotated axes
      {"M0 0A10 10 0 0 1 10 0z", minor},
      {"M0 0A10 10 0 1 0 10 0z", major},
      {"M0 0A-10 -10 0 1 1 10 0z", major},  // the sign of a radius is dropped
  };
  for (const Case& c : cases) {
    const orv_ui::GeometryRef g = svg_path_geometry(c.data);
    ASSERT_NE(g, nullptr) << c.data;
    EXPECT_NEAR(orv_ui::filled_area(*g, 0.001), c.area, 0.01 * c.area) << c.data;
  }
  // The sweep flag picks the side: with y down, a positive sweep from left
  // to right passes above the chord.
  auto top = [](const char* data) {
    const orv_ui::GeometryRef g = svg_path_geometry(data);
    const auto& curve = std::get<orv_ui::BezierSegment>(g->figures[0].segments[0]);
    return std::min(curve.control1.y, curve.control2.y);
  };
  EXPECT_LT(top("M0 0A10 10 0 0 1 10 0"), 0);
  EXPECT_GT(top("M0 0A10 10 0 0 0 10 0"), -1e-9);
}

// Radii whose squares leave the range of a double, and ends apart by less
// than a double halves, still draw finite arcs ending where the data says.
TEST(SvgPathData, ArcsBeyondTheSquaresOfTheirRadiiStayFinite) {
  constexpr double kPi = 3.141592653589793;
  const std::string apart_by_nothing = "M0 0A1 1 0 0 0 0." + std::string(320, '0') + "5 0";
  struct Case {
    std::string data;
    double end_x, area;
  } cases[] = {
      {"M0 0A1e-301 1e-301 0 0 1 10 0z", 10, 12.5 * kPi},  // scaled up as any radii too small
      {"M0 0A1e200 1e200 0 0 1 10 0z", 10, 0},             // as good as the chord
      {"M0 0A1e200 1e-200 30 1 1 10 0z", 10, 0},
      {apart_by_nothing, 5e-321, 0},
  };
  for (const Case& c : cases) {
    const orv_ui::GeometryRef g = svg_path_geometry(c.data);
    ASSERT_NE(g, nullptr) << c.data;
    auto finite = [](orv_ui::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    orv_ui::Point end;
    for (const orv_ui::PathSegment& segment : g->figures.at(0).segments) {
      if (const auto* line = std::get_if<orv_ui::LineSegment>(&segment)) {
        EXPECT_TRUE(finite(line->to)) << c.data;
        end = line->to;
      } else {
        const auto& curve = std::get<orv_ui::BezierSegment>(segment);
        EXPECT_TRUE(finite(curve.control1) && finite(curve.control2) && finite(curve.to)) << c.data;
        end = curve.to;
      }
    }
    EXPECT_EQ(end.x, c.end_x) << c.data;
    EXPECT_EQ(end.y, 0) << c.data;
    EXPECT_NEAR(orv_ui::filled_area(*g, 0.001), c.area, 0.01 * c.area + 1e-3) << c.data;
  }
}

// Every built-in icon, drawn from its geometry, against the icon's SVG
// document drawn by an independent renderer.
TEST(SvgPathData, BuiltInIconsMatchTheirSvgReference) {
  if (std::system("command -v rsvg-convert >/dev/null") != 0) GTEST_SKIP() << "rsvg-convert is not installed";
  constexpr int kSize = 48;
  const std::filesystem::path dir =
      std::filesystem::current_path() / ("glyph-icons-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (std::size_t i = 0; i < orv_spec::kIconCount; ++i) {
    const auto svg = orv_spec::icon_svg(static_cast<orv_spec::Icon>(i));
    if (!svg) continue;
    const std::filesystem::path svg_path = dir / "icon.svg", png_path = dir / "icon.png";
    std::ofstream(svg_path) << *svg;
    const std::string command = "rsvg-convert -w " + std::to_string(kSize) + " -h " + std::to_string(kSize) +
                                " -o " + png_path.string() + " " + svg_path.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << i;
    const auto reference = orv_ui::read_png_file(png_path.string());
    ASSERT_TRUE(reference) << i;

    const std::string data = svg->substr(svg->find(" d=\"") + 4, svg->rfind('"') - svg->find(" d=\"") - 4);
    const orv_ui::GeometryRef g = svg_path_geometry(data);
    ASSERT_NE(g, nullptr) << i;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kSize / 24.0, kSize / 24.0);
    for (const orv_ui::PathFigure& figure : g->figures) {
      cairo_move_to(cr, figure.start.x, figure.start.y);
      for (const orv_ui::PathSegment& segment : figure.segments) {
        if (const auto* line = std::get_if<orv_ui::LineSegment>(&segment)) {
          cairo_line_to(cr, line->to.x, line->to.y);
        } else {
          const auto& c = std::get<orv_ui::BezierSegment>(segment);
          cairo_curve_to(cr, c.control1.x, c.control1.y, c.control2.x, c.control2.y, c.to.x, c.to.y);
        }
      }
      if (figure.closed) cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Coverage is what both drew: cairo's alpha against the reference's.
    long long total = 0, covered = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const int ours = pixels[y * stride + x * 4 + 3];
        total += std::abs(ours - int(reference->pixel(x, y)[3]));
        covered += ours > 127;
      }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_LE(double(total) / (kSize * kSize), 2.0) << "icon " << i;
    EXPECT_GT(covered, 0) << "icon " << i;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
