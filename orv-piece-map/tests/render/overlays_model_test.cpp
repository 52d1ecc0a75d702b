// The app's overlays under random edits and camera moves, against the
// drawing's own arithmetic written out plainly: what is drawn for each
// shape and marker, in order, and where its points land on the screen.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "orv/piece_map/geo/geography.hpp"
#include "orv/piece_map/render/overlays.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_piece_map::render {
namespace {

using orv_spec::DrawItem;
using orv_spec::Shape;

// Screen position of a world point: offset from the centre, scaled, then
// turned about the view's centre by minus the bearing.
orv_spec::Point screen_of(WorldPoint w, const camera::Camera& c) {
  const WorldPoint o = lonlat_to_world(c.lon, c.lat);
  const double k = std::exp2(c.zoom);
  const double dx = (w.x - o.x) * k, dy = (w.y - o.y) * k;
  if (c.bearing == 0) return {dx + c.width / 2, dy + c.height / 2};
  const double a = -c.bearing * std::numbers::pi / 180;
  return {std::cos(a) * dx - std::sin(a) * dy + c.width / 2, std::sin(a) * dx + std::cos(a) * dy + c.height / 2};
}
orv_spec::Point screen_of(double lon, double lat, const camera::Camera& c) {
  return screen_of(lonlat_to_world(lon, lat), c);
}

std::vector<orv_spec::Point> points_of(const Shape& shape) {
  if (const auto* polygon = std::get_if<Shape::Polygon>(&shape.value)) return polygon->points;
  std::vector<orv_spec::Point> out;
  if (const auto* path = std::get_if<Shape::Path>(&shape.value))
    for (const orv_spec::PathElement& e : path->elements) out.push_back(e.points[0]);
  return out;
}

void expect_points(const std::vector<orv_spec::Point>& actual, const std::vector<orv_spec::Point>& expected,
                   const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6) << what << " point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6) << what << " point " << i;
  }
}

TEST(OverlaysModel, RandomEditsAndCameraMovesDrawWhatThePlainArithmeticGives) {
  orv::testing::for_each_model_seed(1, 200, [&](std::uint64_t seed) {
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Zooms up to 10 keep every point within the painter's reach, where shapes are drawn uncut.
    camera::Camera camera{uniform(-30, 30), uniform(-50, 50), 600, 400, uniform(0, 10), 0};
    std::vector<MapShape> shapes;
    MarkerList markers;
    MarkerId next_id = 1;
    const char* const texts[] = {"", "Kyoto", "<b>&amp;</b>", "two\nlines"};
    const auto place = [&] {
      const double spread = 300 / std::exp2(camera.zoom);
      return LonLat{camera.lon + uniform(-spread, spread), std::clamp(camera.lat + uniform(-spread, spread), -80.0, 80.0)};
    };
    const double widths[] = {-2, 0, 1.5, NAN, 8};
    for (int turn = 0; turn < 40; ++turn) {
      switch (pick(7)) {
        case 0: {  // a marker added
          const LonLat at = place();
          markers.push_back({next_id++, MapMarker{texts[pick(4)], texts[pick(4)], "", at.lon, at.lat, {0, 0, 1, 1}}});
          break;
        }
        case 1:  // a marker moved or retitled
          if (!markers.empty()) {
            MapMarker& m = markers[pick(static_cast<int>(markers.size()))].second;
            const LonLat at = place();
            m.lon = at.lon, m.lat = at.lat, m.title = texts[pick(4)];
          }
          break;
        case 2:  // a marker removed
          if (!markers.empty()) markers.erase(markers.begin() + pick(static_cast<int>(markers.size())));
          break;
        case 3: {  // a shape added
          std::vector<LonLat> points;
          for (int i = 0, n = pick(6); i < n; ++i) points.push_back(place());
          const LonLat at = place();
          const double width = widths[pick(5)];
          if (pick(3) == 0) shapes.push_back(MapPolyline{{1, 0, 0, 1}, width, points});
          else if (pick(2) == 0) shapes.push_back(MapPolygon{{0, 1, 0, 0.5}, {0, 0, 0, 1}, width, points});
          else shapes.push_back(MapCircle{uniform(-100, 3e7), width, at.lon, at.lat, {0, 1, 0, 0.5}, {0, 0, 0, 1}});
          break;
        }
        case 4:  // a shape removed
          if (!shapes.empty()) shapes.erase(shapes.begin() + pick(static_cast<int>(shapes.size())));
          break;
        default: {  // the camera moved, zoomed or turned
          camera.lon += uniform(-1, 1) * 200 / std::exp2(camera.zoom);
          camera.zoom = std::clamp(camera.zoom + uniform(-1, 1), 0.0, 10.0);
          const double bearings[] = {0, 90, uniform(-180, 180)};
          camera.bearing = bearings[pick(3)];
        }
      }
      const std::string at = "seed " + std::to_string(seed) + " turn " + std::to_string(turn);

      orv_spec::DrawList drawn;
      draw_shapes(drawn, camera, shapes);
      std::size_t item = 0;
      const auto& items = drawn.items();
      for (const MapShape& shape : shapes) {
        std::vector<orv_spec::Point> expected;
        double width = 0;
        bool filled = true;
        if (const auto* line = std::get_if<MapPolyline>(&shape)) {
          if (line->points.size() < 2) continue;
          for (const LonLat& p : line->points) expected.push_back(screen_of(p.lon, p.lat, camera));
          width = line->stroke_width, filled = false;
        } else if (const auto* area = std::get_if<MapPolygon>(&shape)) {
          if (area->points.size() < 3) continue;
          for (const LonLat& p : area->points) expected.push_back(screen_of(p.lon, p.lat, camera));
          width = area->stroke_width;
        } else {
          const auto& circle = std::get<MapCircle>(shape);
          // About the centre in this world; a vertex past the antimeridian is not wrapped back.
          const LonLat centre = normalize_lonlat(circle.lon, circle.lat);
          const double rad = std::numbers::pi / 180, f1 = centre.lat * rad, l1 = centre.lon * rad;
          const double d = std::min(std::max(circle.radius_m, 0.0), 2e7) / 6371008.8;
          for (int i = 0; i < 96; ++i) {
            const double t = i * 2 * std::numbers::pi / 96;
            const double f2 = std::asin(std::sin(f1) * std::cos(d) + std::cos(f1) * std::sin(d) * std::cos(t));
            const double l2 = l1 + std::atan2(std::sin(t) * std::sin(d) * std::cos(f1), std::cos(d) - std::sin(f1) * std::sin(f2));
            expected.push_back(screen_of({(l2 / rad + 180) / 360 * 512, lonlat_to_world(0, f2 / rad).y}, camera));
          }
          width = circle.stroke_width;
        }
        if (filled) {
          ASSERT_LT(item, items.size()) << at;
          const auto* fill = std::get_if<DrawItem::Fill>(&items[item++].value);
          ASSERT_NE(fill, nullptr) << at;
          expect_points(points_of(fill->shape), expected, at + " fill");
        }
        ASSERT_LT(item, items.size()) << at;
        const auto* stroke = std::get_if<DrawItem::Stroke>(&items[item++].value);
        ASSERT_NE(stroke, nullptr) << at;
        expect_points(points_of(stroke->shape), expected, at + " stroke");
        EXPECT_EQ(stroke->style.width, width > 0 ? width : 0) << at;
      }
      EXPECT_EQ(item, items.size()) << at << ": nothing more is drawn";

      orv_spec::DrawList pins;
      draw_markers(pins, camera, markers);
      item = 0;
      for (const auto& [id, m] : markers) {
        const orv_spec::Point a = screen_of(m.lon, m.lat, camera);
        if (a.x < -40 || a.x > camera.width + 40 || a.y < -40 || a.y > camera.height + 40) continue;
        ASSERT_LE(item + 6, pins.items().size()) << at;
        const auto& head = std::get<Shape::Ellipse>(std::get<DrawItem::Fill>(pins.items()[item + 3].value).shape.value);
        EXPECT_NEAR(head.x, a.x - 10.5, 1e-6) << at;
        EXPECT_NEAR(head.y, a.y - 18 - 10.5, 1e-6) << at;
        expect_points(points_of(std::get<DrawItem::Fill>(pins.items()[item].value).shape),
                      {{a.x - 6.3, a.y - 18 + 18 * 0.3}, {a.x + 6.3, a.y - 18 + 18 * 0.3}, a}, at + " tail");
        item += 6;
        const std::string text = m.subtitle.empty() ? m.title : m.title + "\n" + m.subtitle;
        if (text.empty()) continue;
        ASSERT_LE(item + 5, pins.items().size()) << at;
        const auto& label = std::get<DrawItem::Text>(pins.items()[item + 4].value);
        EXPECT_EQ(label.text, text) << at;
        EXPECT_NEAR(label.x, a.x + 15, 1e-6) << at;
        EXPECT_NEAR(label.y, a.y - 18, 1e-6) << at;
        item += 5;
      }
      EXPECT_EQ(item, pins.items().size()) << at << ": nothing more is drawn";
    }
  });
}

}  // namespace
}  // namespace orv_piece_map::render
