// The map piece under change, kept in step with a plain model: the
// application adds, moves, removes and relabels markers, replaces shapes,
// jumps the camera (now and then to values out of range), zooms, asks for
// flights and fits, toggles gestures and reloads a changed style (layers
// shown or hidden, filters, a source gone), the window resizes the canvas,
// and the user pans, flings, pinches, rotates and taps while the network
// answers in its own time. After every turn the camera in the signals is
// normalised and, once no motion can be running, is the one the model
// expects; the pins drawn are the model's visible markers at their
// projected points, in order, with their labels; every shape wholly in view
// is stroked; a confirmed tap names the model's topmost pin under it, or
// the layers whose feature it hit. Disposing the piece mid-flight ends all.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/piece_map/geo/geography.hpp"
#include "orv/piece_map/render/item_text.hpp"
#include "orv/piece_map_canvas/view/loading.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/piece_scene.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::LonLat;
using orv_piece_map::MapMarker;
using orv_piece_map::MapShape;
using orv_piece_map::MarkerList;
using orv_piece_map::camera::Camera;
using orv_pieces::testing::on_fresh_thread;
using testing::PieceScene;
using Item = orv_spec::DrawItem;

struct Cam {
  double lon = 0, lat = 0, zoom = 0, bearing = 0;
};

Cam of(const Camera& c) { return {c.lon, c.lat, c.zoom, c.bearing}; }
std::vector<LonLat> shape_points(const MapShape& shape) {
  if (const auto* line = std::get_if<orv_piece_map::MapPolyline>(&shape)) return line->points;
  if (const auto* area = std::get_if<orv_piece_map::MapPolygon>(&shape)) return area->points;
  const auto& circle = std::get<orv_piece_map::MapCircle>(shape);
  return {{circle.lon, circle.lat}};
}

bool drawable(const MapShape& shape) {
  if (const auto* line = std::get_if<orv_piece_map::MapPolyline>(&shape)) return line->points.size() >= 2;
  if (const auto* area = std::get_if<orv_piece_map::MapPolygon>(&shape)) return area->points.size() >= 3;
  return !std::isnan(std::get<orv_piece_map::MapCircle>(shape).radius_m);
}

// The test map's style with its water layer shown or hidden and filtered
// for its own kind or against it, and its roads layer and source there or
// not.
struct StyleVariant {
  bool water_shown = true, water_matches = true, roads_layer = true, roads_source = true;

  std::string text() const {
    const std::string base(testing::kBase);
    std::string sources = R"("base": {"type": "vector", "url": "pmtiles://)" + base + R"(world-a.pmtiles"})";
    if (roads_source) sources += R"(, "roads": {"type": "vector", "url": ")" + base + R"(roads-a.json"})";
    std::string layers = R"({"id": "bg", "type": "background"}, {"id": "water", "type": "fill", "source": "base",
        "source-layer": "water-a", "filter": [")" + std::string(water_matches ? "==" : "!=") +
                         R"(", ["get", "kind"], "a"], "layout": {"visibility": ")" +
                         (water_shown ? "visible" : "none") + R"("}})";
    if (roads_layer && roads_source)
      layers += R"(, {"id": "roads", "type": "line", "source": "roads", "source-layer": "roads-a"})";
    return R"({"version": 8, "name": "test map", "sprite": ")" + base + R"(sprite", "sources": {)" + sources +
           R"(}, "layers": [)" + layers + "]}";
  }
};

class MapModel {
 public:
  explicit MapModel(std::uint64_t seed) : random_(seed) {}

  std::string run(int turns) {
    std::string failure;
    on_fresh_thread([&] {
      PieceScene scene(orv_piece_map::MapState::create(10, 20, 3));
      s_ = &scene;
      expected_ = Cam{10, 20, 3, 0};
      if (!scene.settle_painted()) failure = "the map never painted";
      for (int turn = 0; turn < turns && failure.empty(); ++turn) {
        const std::string action = act();
        s_->run_posted();
        failure = check();
        trail_ += action + "; ";
        if (trail_.size() > 900) trail_.erase(0, trail_.size() - 900);
        if (!failure.empty()) failure = fmt::format("turn {} ({}): {}\n{}", turn, action, failure, trail_);
      }
      if (failure.empty()) failure = dispose_in_flight();
      s_ = nullptr;
    });
    return failure;
  }

 private:
  Camera camera_of(const Cam& c) const { return Camera::make(c.lon, c.lat, c.zoom, c.bearing, width_, height_); }

  // The screen point of a place under a camera: its world offset from the
  // centre, scaled, then turned by minus the bearing about the view's centre.
  std::pair<double, double> screen_of(const Cam& c, double lon, double lat) const {
    const auto w = orv_piece_map::lonlat_to_world(lon, lat), m = orv_piece_map::lonlat_to_world(c.lon, c.lat);
    const double s = std::exp2(c.zoom), dx = (w.x - m.x) * s, dy = (w.y - m.y) * s;
    const double a = -c.bearing * std::numbers::pi / 180;
    return {width_ / 2 + std::cos(a) * dx - std::sin(a) * dy, height_ / 2 + std::sin(a) * dx + std::cos(a) * dy};
  }

  bool visible(const Cam& c, const MapMarker& m) const {
    const auto [x, y] = screen_of(c, m.lon, m.lat);
    return x >= -40 && x <= width_ + 40 && y >= -40 && y <= height_ + 40;
  }

  // The last marker whose head (18 px above its point, radius 15) or stem
  // (9 px either side) holds the point.
  std::optional<orv_piece_map::MarkerId> pin_at(const Cam& c, const MarkerList& markers, double x, double y) const {
    for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
      const auto [px, py] = screen_of(c, it->second.lon, it->second.lat);
      const double head = py - 18, stem = head + std::clamp((y - head) / 18, 0.0, 1.0) * 18;
      if (std::hypot(x - px, y - head) <= 15 || (std::abs(x - px) <= 9 && std::abs(y - stem) <= 9)) return it->first;
    }
    return std::nullopt;
  }

  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  const orv_piece_map::MapState& map() const { return s_->map; }
  MapView& view() const { return *s_->view(); }

  // A place within the view of the current camera, or a little beyond it.
  LonLat place_near() {
    const Cam c = of(view().camera());
    const auto w = camera_of(c).screen_to_world({uniform(-60, width_ + 60), uniform(-60, height_ + 60)});
    const auto p = orv_piece_map::world_to_lonlat(w.x, w.y);
    return orv_piece_map::normalize_lonlat(p.lon, p.lat);
  }

  MapMarker marker() {
    const LonLat p = place_near();
    static const char* const kTitles[] = {"", "Harbour", "Old town"};
    return {.title = kTitles[pick(3)], .subtitle = pick(3) == 0 ? "sub" : "", .tag = std::to_string(pick(99)),
            .lon = p.lon, .lat = p.lat, .color = {uniform(0, 1), 0.3, 0.6, 1}};
  }

  MapShape shape() {
    std::vector<LonLat> points;
    const int n = pick(5);
    for (int i = 0; i < n; ++i) points.push_back(place_near());
    const orv_piece_map::MapRgba ink{0.8, 0.1, 0.1, 1};
    switch (pick(3)) {
      case 0: return orv_piece_map::MapPolyline{ink, 2, points};
      case 1: return orv_piece_map::MapPolygon{{0.1, 0.5, 0.1, 0.4}, ink, 2, points};
      default: {
        const LonLat c = place_near();
        return orv_piece_map::MapCircle{pick(4) == 0 ? NAN : uniform(0, 2e5), 2, c.lon, c.lat, {0, 0, 1, 0.3}, ink};
      }
    }
  }

  // Frames until every motion that may run has ended: the longest flight
  // takes 1 s, a fling at most 4 s.
  void settle_motion() {
    for (int i = 0; i < 600 && motion_running(); ++i) s_->frames(1);
    s_->frames(2);
    if (!expected_) expected_ = of(view().camera());
  }

  // Which motion slots are held, for a failure's message.
  std::string motion_text() const {
    const auto in = view().inner.borrow();
    const auto& m = in->motion;
    return fmt::format("pending {} commit {} flight {} inertia {} momentum {} tap {} drag {} pinch {} rot {}/{}", m.pending.has_value(), m.commit.has_value(),
                       m.flight.has_value(), m.inertia.has_value(), m.momentum.has_value(), m.tap_confirm.has_value(),
                       m.drag_zoom.active, m.pinch.active, m.rotation.tracking, m.rotation.rotating);
  }

  bool motion_running() const {
    const auto in = view().inner.borrow();
    const auto& m = in->motion;
    // A commit with no camera pending writes nothing more.
    return m.flight || m.inertia || m.momentum || m.tap_confirm || m.pending;
  }

  // Applies one random action; answers its name.
  std::string act() {
    const auto gestures = map().gestures.get_untracked();
    switch (pick(19)) {
      case 0: {
        const auto id = map().add_marker(marker());
        return fmt::format("add marker {}", id);
      }
      case 1: {
        auto list = map().markers.get_untracked();
        if (list.empty()) return "move no marker";
        const auto id = list[pick(static_cast<int>(list.size()))].first;
        map().update_marker(id, marker());
        return fmt::format("move marker {}", id);
      }
      case 2: {
        auto list = map().markers.get_untracked();
        if (list.empty()) return "remove no marker";
        const int at = pick(static_cast<int>(list.size()));
        const auto id = list[at].first;
        list.erase(list.begin() + at);
        map().markers.set(std::move(list));
        return fmt::format("remove marker {}", id);
      }
      case 3: {
        std::vector<MapShape> shapes;
        for (int n = pick(4); n > 0; --n) shapes.push_back(shape());
        map().shapes.set(std::move(shapes));
        return "replace shapes";
      }
      case 4: {
        // The application jumps; a flight under way still lands on its target.
        // Now and then with values the view must normalise when it reads them.
        Cam c{uniform(-180, 180), uniform(-70, 70), uniform(0, 12), pick(2) ? 0.0 : uniform(-180, 180)};
        if (pick(8) == 0) {
          static const Cam kOdd[] = {{190, 95, 30, 540}, {NAN, NAN, NAN, NAN}, {-540, -90, -3, -190},
                                     {INFINITY, -INFINITY, INFINITY, INFINITY}, {1e300, 1e300, 1e300, 1e300}};
          c = kOdd[pick(5)];
        }
        app_wrote_ = c;
        map().center.set({c.lon, c.lat});
        map().zoom.set(c.zoom);
        map().bearing.set(c.bearing);
        if (!flying_ && !view().inner.borrow()->motion.flight) expected_ = of(camera_of(c));
        // A gesture's camera waiting for this frame's commit is written over the jump.
        const bool staged = view().inner.borrow()->motion.pending && !view().inner.borrow()->motion.flight;
        if (gesture_motion() || staged) expected_.reset();
        s_->frames(1);
        return fmt::format("jump to {:.3f} {:.3f} z{:.2f} b{:.1f}", c.lon, c.lat, c.zoom, c.bearing);
      }
      case 5: {
        const double delta = pick(2) ? 1 : -1;
        settle_motion();
        // From the zoom as stored, which the application may have written out of range.
        const double stored = map().zoom.get_untracked();
        map().zoom_by(delta);
        if (expected_) expected_->zoom = orv_piece_map::clamp_zoom(stored + delta);
        s_->frames(1);
        return fmt::format("zoom by {}", delta);
      }
      case 6: {
        static const double kDurations[] = {0, 0.25, 0.6, 1.0, -1, NAN, INFINITY};
        const double duration = kDurations[pick(7)];
        // Now and then a value that is no place: the request jumps to where it normalises.
        const auto odd = [&](double value) {
          static const double kOdd[] = {NAN, INFINITY, -INFINITY, 1e308, -1e9};
          return pick(12) == 0 ? kOdd[pick(5)] : value;
        };
        const orv_piece_map::FlyTo target{odd(uniform(-180, 180)), odd(uniform(-80, 80)), odd(uniform(0, 14)),
                                          pick(2) ? std::optional(odd(uniform(-170, 170))) : std::nullopt};
        const auto previous = map().camera_request.get_untracked();
        const Cam now = of(view().camera());
        map().camera_request.set(orv_piece_map::CameraRequest{target, duration, previous ? previous->seq + 1 : 1});
        expected_ = of(Camera::make(target.lon, target.lat, target.zoom, target.bearing.value_or(now.bearing), width_, height_));
        flying_ = true;
        s_->run_posted();
        s_->frames(pick(30));
        return fmt::format("fly to {:.3f} {:.3f} z{:.2f} in {}", target.lon, target.lat, target.zoom, duration);
      }
      case 7: {
        const LonLat a = place_near(), b = pick(8) ? place_near() : a;
        static const double kPaddings[] = {0, 20, 40, 300, -5, NAN, INFINITY};
        const double padding = kPaddings[pick(7)];
        map().fit_bounds(a.lon, a.lat, b.lon, b.lat, padding);
        const auto corner1 = orv_piece_map::normalize_lonlat(a.lon, a.lat);
        const auto corner2 = orv_piece_map::normalize_lonlat(b.lon, b.lat);
        const double kept = std::isfinite(padding) && padding > 0 ? padding : 0;
        expected_ = of(Camera::fit(corner1.lon, corner1.lat, corner2.lon, corner2.lat, width_, height_, kept));
        flying_ = true;
        s_->run_posted();
        s_->frames(pick(60));
        return "fit bounds";
      }
      case 8: {
        // A pan without release velocity; began stops any motion.
        const int steps = 1 + pick(4);
        double tx = 0, ty = 0;
        const bool from_known = expected_.has_value() && !flying_ && !gesture_motion();
        Camera c = camera_of(expected_.value_or(Cam{}));
        const auto [x0, y0] = pan_start();
        view().on_pan({x0, y0, 0, 0, 0});
        for (int i = 0; i < steps; ++i) {
          const double nx = tx + uniform(-80, 80), ny = ty + uniform(-80, 80);
          view().on_pan({x0 + nx, y0 + ny, nx, ny, static_cast<std::uint8_t>(i + 1 == steps ? 2 : 1)});
          if (nx != tx || ny != ty) c = c.panned_by(nx - tx, ny - ty);
          tx = nx;
          ty = ny;
          if (pick(2)) s_->frames(1);
        }
        if (!gestures.pan) {
        } else if (from_known) {
          expected_ = of(c);
        } else {
          expected_.reset();
        }
        if (gestures.pan) flying_ = false;
        s_->frames(1);
        return fmt::format("pan by {:.1f} {:.1f}", tx, ty);
      }
      case 9: {
        // A fling: where it glides to is its own affair.
        const auto [x0, y0] = pan_start();
        view().on_pan({x0, y0, 0, 0, 0});
        view().on_pan({x0 + 60, y0 + 10, 60, 10, 2, uniform(-3000, 3000), uniform(-3000, 3000)});
        if (gestures.pan) {
          expected_.reset();
          flying_ = false;
        }
        s_->frames(pick(20));
        return "fling";
      }
      case 10: {
        const double scale = std::exp2(uniform(-1.5, 1.5));
        const double x = uniform(0, width_), y = uniform(0, height_);
        view().on_pinch(1, x, y, 0);
        s_->frames(1 + pick(3));
        view().on_pinch(scale, x, y, 1);
        s_->frames(1 + pick(3));
        view().on_pinch(scale, x, y, 2);
        if (gestures.zoom) {
          expected_.reset();
          flying_ = false;
        }
        s_->frames(pick(20));
        return fmt::format("pinch {:.3f}", scale);
      }
      case 11: {
        // A rotation; it snaps north when it ends within 5 degrees of it.
        settle_motion();
        const double degrees = uniform(-40, 40), x = uniform(0, width_), y = uniform(0, height_);
        const double radians = degrees * std::numbers::pi / 180;
        view().on_rotate(0, 0, x, y);
        view().on_rotate(1, radians, x, y);
        s_->frames(1);
        view().on_rotate(2, radians, x, y);
        if (gestures.rotate && expected_) {
          const double f = degrees >= 0 ? degrees - 4 : degrees + 4;
          const double bearing = std::abs(degrees) >= 4 ? expected_->bearing - f : expected_->bearing;
          Camera turned = camera_of(*expected_).rotated_about(bearing, {x, y});
          if (std::abs(turned.bearing) < 5) {
            turned.bearing = 0;
            flying_ = true;
          }
          expected_ = of(turned);
        }
        s_->frames(1);
        return fmt::format("rotate {:.1f}", degrees);
      }
      case 12: {
        // A single tap, confirmed after 0.3 s of frames; then the
        // double-tap-drag window passes.
        settle_motion();
        const auto markers = map().markers.get_untracked();
        double x = uniform(0, width_), y = uniform(0, height_);
        const int aim = pick(3);
        if (aim == 1) {
          // Near the corner square of the tile under the view's centre.
          const Camera c = view().camera();
          const int z = std::min(static_cast<int>(std::floor(c.zoom + 0.001)), 2);
          const double side = 512.0 / (1 << z);
          const auto m = c.screen_to_world({width_ / 2, height_ / 2});
          const auto p = c.world_to_screen({std::floor(m.x / side) * side + uniform(-10, 110) / 4096 * side,
                                            std::floor(m.y / side) * side + uniform(-10, 110) / 4096 * side});
          x = p.x;
          y = p.y;
        } else if (aim == 2 && !markers.empty()) {
          const auto& m = markers[pick(static_cast<int>(markers.size()))].second;
          const auto [px, py] = screen_of(of(view().camera()), m.lon, m.lat);
          x = px + uniform(-12, 12);
          y = py - 18 + uniform(-12, 30);
        }
        const bool loaded = pick(3) != 0 && s_->settle([&] {
          return map().status.get_untracked() == orv_piece_map::MapStatus::ready() &&
                 view().options.pending_tiles.get_untracked() == 0;
        });
        settle_motion();
        map().tapped.set(std::nullopt);
        view().on_tap(x, y);
        s_->frames(40);
        tap_ = Tap{x, y, pin_at(of(view().camera()), markers, x, y)};
        if (loaded && !tap_->marker) tap_->features = features_at(of(view().camera()), x, y);
        last_tap_ = {x, y};
        return fmt::format("tap {:.1f} {:.1f}", x, y);
      }
      case 13: {
        const orv_piece_map::GestureOptions g{pick(4) != 0, pick(4) != 0, pick(4) != 0};
        map().gestures.set(g);
        return fmt::format("gestures {} {} {}", g.pan, g.zoom, g.rotate);
      }
      case 14: {
        // A style reload, as a change of label language makes one, of a
        // style changed meanwhile.
        style_ = {pick(3) != 0, pick(3) != 0, pick(3) != 0, pick(4) != 0};
        s_->net.write("style.json", style_.text());
        language_ = !language_;
        view().options.set_language(language_ ? std::optional<std::string>("de") : std::nullopt);
        s_->run_posted();
        return "reload";
      }
      case 16: {
        // Gesture values that are no numbers or far out of range.
        static const double kOdd[] = {NAN, INFINITY, -INFINITY, 1e300, -1e300};
        const double v = kOdd[pick(5)], w = kOdd[pick(5)];
        switch (pick(4)) {
          case 0:
            view().on_pan({v, w, 0, 0, 0});
            view().on_pan({v, w, v, w, 1});
            view().on_pan({v, w, w, v, 2, v, w});
            break;
          case 1:
            view().on_pinch(1, v, w, 0);
            view().on_pinch(v, w, v, 1);
            view().on_pinch(w, v, w, 2);
            break;
          case 2:
            view().on_rotate(0, 0, v, w);
            view().on_rotate(1, v, w, v);
            view().on_rotate(2, w, v, w);
            break;
          default:
            map().tapped.set(std::nullopt);
            view().on_tap(v, w);
            s_->frames(40);
            break;
        }
        expected_.reset();
        s_->frames(1 + pick(10));
        return fmt::format("odd gesture {} {}", v, w);
      }
      case 17: {
        // The window resizes the canvas; a flight under way keeps its course.
        static const std::pair<double, double> kSizes[] = {{512, 384}, {300, 520}, {900, 200}, {640, 480}};
        const auto [w, h] = kSizes[pick(4)];
        s_->resize(w, h);
        width_ = w;
        height_ = h;
        return fmt::format("resize to {} {}", w, h);
      }
      case 15:
        s_->net.clock->advance(std::chrono::milliseconds(pick(80)));
        s_->run_posted();
        return "network";
      default:
        settle_motion();
        flying_ = false;
        return "settle";
    }
  }

  // Where a pan starts: never near the last tap, whose double-tap-drag
  // window the frame clock's own time decides.
  std::pair<double, double> pan_start() {
    while (true) {
      const double x = uniform(0, width_), y = uniform(0, height_);
      if (std::hypot(x - last_tap_.first, y - last_tap_.second) > 40) return {x, y};
    }
  }

  // The layers whose feature lies under a tap on the loaded map, or none
  // when the point lies too near an edge or a tolerance to tell. Each tile
  // of zooms 0..2 holds a square of 100 units of 4096 in its north-west
  // corner: filled as water, stroked as a road hit within 6 px of its
  // outline.
  std::optional<std::vector<std::string>> features_at(const Cam& c, double x, double y) {
    // Only what the last frame placed can be hit: nothing off the view.
    if (!(x > 1 && x < width_ - 1 && y > 1 && y < height_ - 1)) return std::nullopt;
    const auto w = camera_of(c).screen_to_world({x, y});
    if (!(w.y > 0 && w.y < 512)) return std::vector<std::string>{};
    const int z = std::min(static_cast<int>(std::floor(c.zoom + 0.001)), 2);
    const double side = 512.0 / (1 << z), px = side * std::exp2(c.zoom) / 4096;
    const double fx = (w.x / side - std::floor(w.x / side)) * 4096, fy = (w.y / side - std::floor(w.y / side)) * 4096;
    if (std::min({fx, fy, 4096 - fx, 4096 - fy}) * px < 2) return std::nullopt;
    const bool inside = fx < 100 && fy < 100;
    const double dx = std::max(fx - 100, 0.0), dy = std::max(fy - 100, 0.0);
    const double outline = (inside ? std::min({fx, fy, 100 - fx, 100 - fy}) : std::hypot(dx, dy)) * px;
    if (outline < 2 || std::abs(outline - 6) < 2) return std::nullopt;
    std::vector<std::string> hit;
    if (style_.roads_layer && style_.roads_source && outline <= 6) hit.push_back("roads");
    if (style_.water_shown && style_.water_matches && inside) hit.push_back("water");
    return hit;
  }

  bool gesture_motion() const {
    const auto in = view().inner.borrow();
    return in->motion.inertia || in->motion.momentum;
  }

  std::string check() {
    const auto centre = map().center.get_untracked();
    const Cam raw{centre.lon, centre.lat, map().zoom.get_untracked(), map().bearing.get_untracked()};
    // What the application wrote stays as written; the view shows it
    // normalised and writes only normalised values.
    const auto written = [&](double value, double Cam::*field) {
      return app_wrote_ && std::memcmp(&value, &(*app_wrote_.*field), sizeof value) == 0;
    };
    const bool lon_ok = written(raw.lon, &Cam::lon) || (raw.lon >= -180 && raw.lon < 180);
    const bool lat_ok = written(raw.lat, &Cam::lat) || std::abs(raw.lat) <= orv_piece_map::kMaxLatitude;
    const bool zoom_ok = written(raw.zoom, &Cam::zoom) || (raw.zoom >= 0 && raw.zoom <= 22);
    const bool bearing_ok = written(raw.bearing, &Cam::bearing) || (raw.bearing >= -180 && raw.bearing < 180);
    if (!lon_ok || !lat_ok || !zoom_ok || !bearing_ok)
      return fmt::format("camera {} {} z{} b{} is not normalised", raw.lon, raw.lat, raw.zoom, raw.bearing);
    const Cam now = of(camera_of(raw));
    if (!motion_running()) {
      flying_ = false;
      if (expected_) {
        const Cam& e = *expected_;
        double dlon = std::abs(e.lon - now.lon);
        dlon = std::min(dlon, 360 - dlon);
        if (dlon > 1e-6 || std::abs(e.lat - now.lat) > 1e-6 || std::abs(e.zoom - now.zoom) > 1e-9 ||
            std::abs(e.bearing - now.bearing) > 1e-6)
          return fmt::format("camera {} {} z{} b{}, expected {} {} z{} b{} [{}]", now.lon, now.lat, now.zoom, now.bearing,
                             e.lon, e.lat, e.zoom, e.bearing, motion_text());
      } else {
        expected_ = now;
      }
    }
    if (std::string f = check_drawing(now); !f.empty()) return f;
    if (tap_) {
      const Tap tap = *tap_;
      tap_.reset();
      const auto got = map().tapped.get_untracked();
      if (!got) return "no tap was reported";
      if (got->marker != tap.marker)
        return fmt::format("tap names marker {}, expected {}", got->marker.value_or(0), tap.marker.value_or(0));
      if (got->screen_x != tap.x || got->screen_y != tap.y) return "the tap is at another point";
      if (got->marker && !view().options.tapped_features.get_untracked().empty())
        return "a marker tap left tapped features";
      if (tap.features) {
        std::vector<std::string> layers;
        for (const auto& f : view().options.tapped_features.get_untracked()) layers.push_back(f.layer);
        if (layers != *tap.features)
          return fmt::format("tap found [{}], expected [{}] in {}", fmt::join(layers, " "),
                             fmt::join(*tap.features, " "), style_.text());
      }
    }
    return {};
  }

  // The frame's pins, labels and shape strokes against the model's.
  std::string check_drawing(const Cam& now) {
    const auto& items = s_->items();
    {
      const auto in = view().inner.borrow();
      if (in->viewport_width != width_ || in->viewport_height != height_)
        return fmt::format("the view keeps a viewport of {} by {}", in->viewport_width, in->viewport_height);
    }
    for (const Item& item : items) {
      Item numbers = item;  // a label's own text may spell "nan"
      if (auto* text = std::get_if<Item::Text>(&numbers.value)) text->text.clear();
      if (const auto* t = std::get_if<Item::Transform>(&item.value)) {
        const orv_geometry::Transform& m = t->matrix;
        for (const double v : {m.a, m.b, m.c, m.d, m.e, m.f})
          if (std::isnan(v)) return "a transform holds a NaN";
      } else if (std::string line = orv_piece_map::render::item_text(numbers); line.find("nan") != std::string::npos) {
        return "an item holds a NaN: " + line;
      }
    }
    const bool styled = view().inner.borrow()->style != nullptr;
    if (!styled) return items.size() == 1 ? "" : fmt::format("{} items without a style", items.size());
    std::vector<std::pair<double, double>> heads;
    std::size_t labels = 0, strokes = 0;
    for (const Item& item : items) {
      if (const auto* fill = std::get_if<Item::Fill>(&item.value)) {
        if (const auto* e = std::get_if<orv_spec::Shape::Ellipse>(&fill->shape.value); e && e->width == 21)
          heads.emplace_back(e->x + 10.5, e->y + 10.5);
      } else if (const auto* text = std::get_if<Item::Text>(&item.value)) {
        labels += text->text != "Loading";
      } else if (const auto* stroke = std::get_if<Item::Stroke>(&item.value)) {
        strokes += stroke->style.width != 3.0;
      }
    }
    const auto markers = map().markers.get_untracked();
    std::vector<std::pair<double, double>> want;
    std::size_t want_labels = 0;
    for (const auto& [id, m] : markers) {
      if (!visible(now, m)) continue;
      const auto [x, y] = screen_of(now, m.lon, m.lat);
      want.emplace_back(x, y - 18);
      want_labels += (m.title.empty() && m.subtitle.empty()) ? 0 : 5;
    }
    if (heads.size() != want.size()) return fmt::format("{} pins drawn, {} visible", heads.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
      if (std::hypot(heads[i].first - want[i].first, heads[i].second - want[i].second) > 1e-6)
        return fmt::format("pin {} drawn at {} {}, expected {} {}", i, heads[i].first, heads[i].second,
                           want[i].first, want[i].second);
    if (labels != want_labels) return fmt::format("{} label texts, expected {}", labels, want_labels);
    std::size_t in_view = 0, can_draw = 0;
    for (const MapShape& shape : map().shapes.get_untracked()) {
      if (!drawable(shape)) continue;
      ++can_draw;
      bool inside = true;
      for (const LonLat& p : shape_points(shape)) {
        const auto [x, y] = screen_of(now, p.lon, p.lat);
        inside = inside && x >= 0 && x <= width_ && y >= 0 && y <= height_;
      }
      in_view += inside;
    }
    if (strokes < in_view || strokes > can_draw)
      return fmt::format("{} shapes stroked, {} in view of {} drawable", strokes, in_view, can_draw);
    return {};
  }

  // Disposing the piece with a flight, a tap waiting for confirmation, tile
  // loads and painting under way ends every motion at once: frames move
  // and report nothing any more.
  std::string dispose_in_flight() {
    const auto previous = map().camera_request.get_untracked();
    map().camera_request.set(
        orv_piece_map::CameraRequest{orv_piece_map::FlyTo{uniform(-180, 180), 10, 6, {}}, 1.0, previous ? previous->seq + 1 : 1});
    view().options.set_language(std::optional<std::string>("fr"));
    s_->run_posted();
    s_->frames(5);
    map().tapped.set(std::nullopt);
    view().on_tap(width_ / 2, height_ / 2);
    s_->scope.dispose();
    const auto centre = map().center.get_untracked();
    const double zoom = map().zoom.get_untracked();
    s_->frames(90);
    if (map().center.get_untracked() != centre || map().zoom.get_untracked() != zoom)
      return "the camera moved after disposal";
    if (map().tapped.get_untracked()) return "a tap was confirmed after disposal";
    return {};
  }

  struct Tap {
    double x = 0, y = 0;
    std::optional<orv_piece_map::MarkerId> marker;
    std::optional<std::vector<std::string>> features;  // the layers hit, topmost first
  };

  std::mt19937_64 random_;
  PieceScene* s_ = nullptr;
  std::optional<Cam> expected_;  // none while a gesture's own motion decides
  bool flying_ = false;          // a flight may be under way
  std::optional<Tap> tap_;
  std::optional<Cam> app_wrote_;  // the camera the application wrote last
  double width_ = PieceScene::kWidth, height_ = PieceScene::kHeight;  // the canvas size
  std::pair<double, double> last_tap_{-1000, -1000};
  std::string trail_;
  StyleVariant style_;
  bool language_ = false;
};

TEST(MapModel, StateDrawingAndTapsFollowTheModelUnderChange) {
  orv::testing::for_each_model_seed(1, 24, [&](std::uint64_t seed) {
    const std::string failure = MapModel(seed).run(200);
    EXPECT_EQ(failure, "") << "seed " << seed;
  });
}

}  // namespace
}  // namespace orv_piece_map_canvas::view
