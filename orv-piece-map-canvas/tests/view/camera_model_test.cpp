// The map's camera under gestures, flights and frame ticks, kept in step
// with a plain model: the application asks for flights and fits of random
// length and writes the camera signals; the user drags, scrolls, flings,
// pinches, rotates, double taps and tap-drags; the window resizes the
// canvas; and frames arrive at odd times: the same time twice, a long gap,
// backwards, NaN and past any clock. The model keeps the view's gesture
// clock, so a pinch's samples come at odd times too. After every turn the
// signals hold finite, normalised values; a flight runs exactly while the
// model's does and every frame's camera is on the model's eased arc, with
// the signals at most one frame behind; a flight lands exactly on its
// target; a zoom keeps the world point under its anchor, and its momentum
// glides no faster than its cap; and once nothing moves the signals hold
// the camera the model expects.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/piece_map/geo/geography.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/piece_scene.hpp"

namespace orv_piece_map_canvas::view {
namespace {
// Named apart from the other model tests' helpers: batched builds compile them together.
namespace camera_model {

using orv_piece_map::camera::Camera;
using orv_piece_map::camera::ScreenPoint;
using orv_pieces::testing::on_fresh_thread;
using testing::PieceScene;

struct Cam {
  double lon = 0, lat = 0, zoom = 0, bearing = 0;
};

Cam of(const Camera& c) { return {c.lon, c.lat, c.zoom, c.bearing}; }

double bearing_rule(double b) {
  if (!std::isfinite(b)) return 0;
  double r = std::fmod(b, 360);
  if (r < 0) r += 360;
  return r >= 180 ? r - 360 : r;
}

// Within rounding: the centres apart by less than `pixels` on screen or
// half a millionth of a degree (the world's edge lies a little north of the
// latitude limit, and clamping at one or the other parts model and view by
// that much), the zooms and bearings by less than a millionth.
bool near(const Cam& a, const Cam& b, double pixels) {
  const auto p = orv_piece_map::lonlat_to_world(a.lon, a.lat), q = orv_piece_map::lonlat_to_world(b.lon, b.lat);
  const double apart = std::hypot(std::remainder(p.x - q.x, 512), p.y - q.y) * std::exp2(std::max(a.zoom, b.zoom));
  const double degrees = std::hypot(std::remainder(a.lon - b.lon, 360), a.lat - b.lat);
  const double turn = std::abs(std::remainder(a.bearing - b.bearing, 360));
  return (apart <= pixels || degrees <= 5e-7) && std::abs(a.zoom - b.zoom) <= 1e-6 && turn <= 1e-6;
}

// Model and view reach a camera by different sums; at zoom 20 their last
// bits part by hundredths of a pixel.
constexpr double kRounding = 0.05;
// Each frame of zoom momentum places the camera again about its anchor; at
// zoom 20 the last bits it drops add up to millionths of a pixel.
constexpr double kAnchorRounding = 1e-4;

std::string text(const Cam& c) { return fmt::format("{:.9f} {:.9f} z{:.9f} b{:.6f}", c.lon, c.lat, c.zoom, c.bearing); }

// A flight as the model flies it: the eased arc from its start to its target.
struct Flight {
  orv_piece_map::WorldPoint a, b;
  double z0 = 0, b0 = 0, arc = 0, turn = 0, seconds = 0;
  Cam target;
  std::optional<double> start, last;  // frame times its callback saw

  Flight(const Cam& from, const Cam& to, double seconds, double width, double height) : seconds(seconds), target(to) {
    a = orv_piece_map::lonlat_to_world(from.lon, from.lat);
    b = orv_piece_map::lonlat_to_world(to.lon, to.lat);
    if (std::abs(b.x - a.x) > 256) b.x += b.x > a.x ? -512 : 512;
    const double dist = std::hypot(b.x - a.x, b.y - a.y);
    if (dist > 0) arc = std::clamp(std::min(from.zoom, to.zoom) - std::log2(std::min(width, height) / dist), 0.0, 6.0);
    z0 = from.zoom;
    b0 = from.bearing;
    turn = bearing_rule(to.bearing - from.bearing);
  }

  // The camera at frame time `t`; none once it landed. The clock holds
  // each subscription's time from its last frame on, in nanoseconds.
  std::optional<Cam> at(double t) {
    const double raw = last ? std::max(t, *last) : t;
    last = raw;
    const double whole = std::floor(raw);
    const double now = whole + static_cast<double>(std::llround((raw - whole) * 1e9)) * 1e-9;
    if (!start) start = now;
    const double p = std::clamp((now - *start) / seconds, 0.0, 1.0);
    if (p >= 1) return std::nullopt;
    const double e = p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2;
    const auto c = orv_piece_map::world_to_lonlat(a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e);
    const auto n = orv_piece_map::normalize_lonlat(c.lon, c.lat);
    return Cam{n.lon, n.lat, orv_piece_map::clamp_zoom(z0 + (target.zoom - z0) * e - arc * std::sin(std::numbers::pi * e)),
               bearing_rule(b0 + turn * e)};
  }
};

class CameraModel {
 public:
  explicit CameraModel(std::uint64_t seed) : random_(seed) {}

  std::string run(int turns) {
    std::string failure;
    on_fresh_thread([&] {
      PieceScene scene(orv_piece_map::MapState::create(10, 20, 3));
      s_ = &scene;
      scene.view()->gesture_clock = [this] { return clock_; };
      shown_ = Cam{10, 20, 3, 0};
      for (int i = 0; i < 3; ++i) tick(1.0 / 60);
      for (int turn = 0; turn < turns && failure.empty(); ++turn) {
        const std::string action = act();
        trail_ += action + "; ";
        if (trail_.size() > 1200) trail_.erase(0, trail_.size() - 1200);
        for (int n = 1 + pick(3); n > 0 && failure_.empty(); --n) tick(step());
        if (!failure_.empty()) failure = fmt::format("turn {} ({}): {}\n{}", turn, action, failure_, trail_);
      }
      s_ = nullptr;
    });
    return failure;
  }

 private:
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  MapView& view() const { return *s_->view(); }
  const orv_piece_map::MapState& map() const { return s_->map; }
  Camera camera(const Cam& c) const { return Camera::make(c.lon, c.lat, c.zoom, c.bearing, width_, height_); }
  ScreenPoint point() { return {uniform(0, width_), uniform(0, height_)}; }

  // The gap to the next frame: mostly a 60 Hz frame, now and then an odd one.
  double step() {
    switch (pick(24)) {
      case 0: return 0;
      case 1: return 0.4;
      case 2: return 30;
      case 3: return -0.2;  // backwards
      case 4: return NAN;
      case 5: return INFINITY;
      default: return 1.0 / 60;
    }
  }

  // Fires one frame `gap` after the last, then checks the signals.
  void tick(double gap) {
    double t = time_ + gap;
    if (std::isnan(gap)) t = NAN;
    if (std::isinf(gap)) t = 1e300;  // past any clock: no subscription runs
    const bool runs = t >= 0 && t < 1.8e19;
    if (runs) time_ = t;
    if (runs && gap > 0) clock_ += gap;
    // Zoom momentum glides at most 6 levels a second, however close in
    // time or out of order the pinch's samples were. Its frame time starts
    // at its first frame and never runs backwards.
    const bool gliding = view().inner.borrow()->motion.momentum.has_value();
    const double zoom_before = view().camera().zoom;
    const double elapsed = runs && glide_time_ ? std::max(0.0, t - *glide_time_) : 0;
    if (runs && gliding) glide_time_ = std::max(t, glide_time_.value_or(t));
    const std::optional<Cam> before = shown_;
    if (runs && flight_) {
      shown_ = flight_->at(t);
      if (!shown_) {
        shown_ = flight_->target;
        flight_.reset();
        landed_ = exact_;
      }
      rest_ = 0;
    }
    s_->pieces.backend->fire_frames(t);
    s_->run_posted();
    if (const double glided = std::abs(view().camera().zoom - zoom_before); gliding && glided > 6 * elapsed + 1e-9)
      fail(fmt::format("zoom momentum moved by {} levels in {} s", glided, elapsed));
    if (runs) {
      ++rest_, ++since_write_;
      anchor_shown_ = true;
      // The frame committed what the view showed before it or during it.
      allowed_.clear();
      for (const auto& c : {before, shown_})
        if (c) allowed_.push_back(*c);
    }
    check();
  }

  void fail(std::string what) {
    if (failure_.empty()) failure_ = std::move(what);
  }

  void check() {
    const auto centre = map().center.get_untracked();
    const Cam raw{centre.lon, centre.lat, map().zoom.get_untracked(), map().bearing.get_untracked()};
    // What the application wrote stays as written; the view writes only normalised values.
    const auto as_written = [&](double value, double Cam::*field) {
      return app_wrote_ && std::memcmp(&value, &(*app_wrote_.*field), sizeof value) == 0;
    };
    if (!(as_written(raw.lon, &Cam::lon) || (raw.lon >= -180 && raw.lon < 180)) ||
        !(as_written(raw.lat, &Cam::lat) || std::abs(raw.lat) <= orv_piece_map::kMaxLatitude) ||
        !(as_written(raw.zoom, &Cam::zoom) || (raw.zoom >= 0 && raw.zoom <= 22)) ||
        !(as_written(raw.bearing, &Cam::bearing) || (raw.bearing >= -180 && raw.bearing < 180)))
      return fail(fmt::format("the signals hold {}, not normalised", text(raw)));
    const Cam got = of(camera(raw));
    const bool written = app_wrote_ && since_write_ < 2;
    const auto& m = view().inner.borrow()->motion;
    if (flight_.has_value() != m.flight.has_value())
      return fail(fmt::format("the view {} a flight, the model {}", m.flight ? "runs" : "runs no", flight_ ? "does" : "does not"));
    const bool moving = m.inertia || m.momentum;
    if (!shown_ && !moving && !m.flight && !m.pending && !m.commit) sync();  // the gesture's own motion ended
    if (anchor_ && anchor_shown_ && m.momentum && !m.inertia && !m.flight) {
      const auto w = camera(got).screen_to_world(anchor_->first);
      const double off = std::hypot(std::remainder(w.x - anchor_->second.x, 512), w.y - anchor_->second.y) * std::exp2(got.zoom);
      if (std::abs(got.lat) < 80 && off > kAnchorRounding)
        return fail(fmt::format("zoom momentum moved the point under its anchor by {} px", off));
    }
    if (!shown_ || moving) return;
    const bool at_rest = rest_ >= 2 && !m.flight;
    if (at_rest) {
      // A flight lands exactly on its target; other moves within rounding.
      if (landed_ ? (got.lon != shown_->lon || got.lat != shown_->lat || got.zoom != shown_->zoom ||
                     got.bearing != shown_->bearing)
                  : !near(got, *shown_, kRounding))
        return fail(fmt::format("at rest the signals hold {}, the model {}", text(got), text(*shown_)));
      return;
    }
    // At most one frame behind what the view shows, or the application's write.
    if (near(got, *shown_, kRounding) || std::ranges::any_of(allowed_, [&](const Cam& c) { return near(got, c, kRounding); }) ||
        (written && near(got, of(camera(*app_wrote_)), 0)))
      return;
    fail(fmt::format("the signals hold {}, the model shows {}", text(got), text(*shown_)));
  }

  // The model's camera changed by a gesture or a jump, effective at once.
  void moved(std::optional<Cam> to) {
    shown_ = to;
    rest_ = 0;
    landed_ = false;
  }

  void fly(const Cam& to, double seconds, bool exact = false) {
    const Cam from = *shown_;
    flight_.reset();
    anchor_.reset();
    const bool timed = seconds > 0 && !std::isinf(seconds);
    // A target equal to the view's camera to the bit jumps; the model's
    // camera may differ from it in the last bits, so the view tells.
    if (timed && !view().inner.borrow()->motion.flight && !near(from, to, 1e-6))
      fail(fmt::format("a flight of {} s to {} jumped", seconds, text(to)));
    if (!timed || !view().inner.borrow()->motion.flight) {
      moved(to);
      landed_ = exact;
      return;
    }
    flight_.emplace(from, to, seconds, width_, height_);
    exact_ = exact;
    rest_ = 0;
  }

  // Once a glide whose course the model does not follow has ended, the
  // model takes the view's camera and what the signals hold.
  void sync() {
    shown_ = of(view().camera());
    const auto centre = map().center.get_untracked();
    allowed_ = {of(camera({centre.lon, centre.lat, map().zoom.get_untracked(), map().bearing.get_untracked()}))};
  }

  // Zoom momentum keeps the world point under `at` of the camera `from`;
  // the signals show it once the next frame has committed that camera.
  void take_anchor(ScreenPoint at, const Cam& from) {
    anchor_ = {at, camera(from).screen_to_world(at)};
    anchor_shown_ = false;
  }

  // Ends flights and glides as a gesture's start does.
  void stop_all() {
    flight_.reset();
    anchor_.reset();
    if (!shown_) sync();
  }

  std::string act() {
    switch (pick(12)) {
      case 0: {
        static const double kSeconds[] = {0, 1e-9, 0.05, 0.3, 0.7, 1.5, -1, NAN, INFINITY};
        const double seconds = kSeconds[pick(9)];
        const auto odd = [&](double v) { return pick(10) == 0 ? std::array<double, 4>{NAN, INFINITY, -1e9, 1e308}[pick(4)] : v; };
        const orv_piece_map::FlyTo to{odd(uniform(-180, 180)), odd(uniform(-80, 80)), odd(uniform(0, 16)),
                                      pick(2) ? std::optional(odd(uniform(-180, 180))) : std::nullopt};
        if (!shown_) return "no fly while a glide decides";
        const Cam target = of(camera(Cam{to.lon, to.lat, to.zoom, to.bearing.value_or(shown_->bearing)}));
        request(to, seconds);
        // The current bearing kept is the view's to the bit, not the model's.
        fly(target, seconds, to.bearing.has_value());
        return fmt::format("fly to {} in {}", text(target), seconds);
      }
      case 1: {
        if (!shown_) return "no fit while a glide decides";
        const double lon1 = uniform(-180, 180), lat1 = uniform(-70, 70);
        const double lon2 = pick(6) ? uniform(-180, 180) : lon1, lat2 = pick(6) ? uniform(-70, 70) : lat1;
        const double padding = std::array{0.0, 24.0, 400.0, -3.0}[pick(4)];
        // The fit's camera, from the corners' world points.
        const auto a = orv_piece_map::lonlat_to_world(lon1, lat1), b = orv_piece_map::lonlat_to_world(lon2, lat2);
        const double kept = padding > 0 ? padding : 0;
        const double room = std::min(std::max(width_ - 2 * kept, 1.0) / std::max(std::abs(b.x - a.x), 1e-9),
                                     std::max(height_ - 2 * kept, 1.0) / std::max(std::abs(b.y - a.y), 1e-9));
        const auto mid = orv_piece_map::world_to_lonlat((a.x + b.x) / 2, (a.y + b.y) / 2);
        const Cam target = of(camera(Cam{mid.lon, mid.lat, orv_piece_map::clamp_zoom(std::log2(room)), 0}));
        map().fit_bounds(lon1, lat1, lon2, lat2, padding);
        s_->run_posted();
        fly(target, 1.0);
        return fmt::format("fit {} {} {} {} pad {}", lon1, lat1, lon2, lat2, padding);
      }
      case 2: {
        // The application writes the camera itself: a flight goes on over it.
        Cam c{uniform(-180, 180), uniform(-80, 80), uniform(0, 18), pick(2) ? 0 : uniform(-180, 180)};
        if (pick(6) == 0) c = std::array{Cam{NAN, NAN, NAN, NAN}, Cam{540, 95, 30, 900}}[pick(2)];
        const auto& m = view().inner.borrow()->motion;
        if (m.pending || m.commit) return "no write while a commit waits";
        map().center.set({c.lon, c.lat});
        map().zoom.set(c.zoom);
        map().bearing.set(c.bearing);
        app_wrote_ = c;
        since_write_ = 0;
        // Until a flight's next frame the view's camera is the written one.
        if (shown_) moved(of(camera(c)));
        // Zoom momentum goes on about its anchor from the written camera.
        if (anchor_) take_anchor(anchor_->first, of(view().camera()));
        return fmt::format("write {}", text(c));
      }
      case 3: {
        // A drag, now and then released into a fling.
        const ScreenPoint p = point();
        double tx = 0, ty = 0;
        view().on_pan({p.x, p.y, 0, 0, 0});
        stop_all();
        for (int n = 1 + pick(4); n > 0; --n) {
          const double nx = tx + uniform(-90, 90), ny = ty + uniform(-90, 90);
          const bool last = n == 1;
          const double v = last && pick(2) ? uniform(-4000, 4000) : 0;
          view().on_pan({p.x + nx, p.y + ny, nx, ny, static_cast<std::uint8_t>(last ? 2 : 1), v, v / 2});
          moved(of(camera(*shown_).panned_by(nx - tx, ny - ty)));
          if (last && std::hypot(v, v / 2) >= 60) moved(std::nullopt);
          tx = nx, ty = ny;
          if (!last && pick(2)) tick(1.0 / 60);
        }
        return fmt::format("drag by {:.1f} {:.1f}", tx, ty);
      }
      case 4: {
        const double dx = uniform(-50, 50), dy = uniform(-50, 50);
        const bool known = shown_.has_value();
        view().on_scroll(dx, dy, 0, 0, 0);
        flight_.reset();
        anchor_.reset();
        if (known)
          moved(of(camera(*shown_).panned_by(dx, dy)));
        else
          sync();
        view().on_scroll(dx, dy, 2, 0, 0);
        moved(of(camera(*shown_).panned_by(dx, dy)));
        return fmt::format("scroll by {:.1f} {:.1f} twice", dx, dy);
      }
      case 5: {
        // A pinch about one point; it may carry on as zoom momentum. Its
        // start ends flights and glides. Its samples come at odd times: at
        // once, closer than the tracker measures, out of order, or older
        // than its window.
        static const double kSpacings[] = {0, 1e-5, 0.0009, 0.0011, 1.0 / 60, 0.08, 0.25, -0.004};
        const auto spaced = [&] { clock_ += kSpacings[pick(8)]; };
        const ScreenPoint p = point();
        view().on_pinch(1, p.x, p.y, 0);
        stop_all();
        const double start = shown_->zoom;
        double scale = 1;
        for (int n = 1 + pick(3); n > 0; --n) {
          scale = std::exp2(uniform(-1.5, 1.5));
          spaced();
          view().on_pinch(scale, p.x, p.y, 1);
          moved(of(camera(*shown_).zoomed_about(start + std::log2(scale), p)));
          if (pick(2)) tick(1.0 / 60);
        }
        spaced();
        view().on_pinch(scale, p.x, p.y, 2);
        moved(of(camera(*shown_).zoomed_about(start + std::log2(scale), p)));
        // The view's own camera: where the centre meets the world's edge,
        // the model's may differ from it in the last bits.
        take_anchor(p, of(view().camera()));
        if (view().inner.borrow()->motion.momentum) {
          moved(std::nullopt);
          glide_time_.reset();
        }
        return fmt::format("pinch {:.3f} at {:.0f} {:.0f}", scale, p.x, p.y);
      }
      case 6: {
        // A rotation: 4 degrees of dead zone, and a snap north within 5.
        if (!shown_) return "no rotation while a glide decides";
        const ScreenPoint p = point();
        const double degrees = uniform(-30, 30), radians = degrees * std::numbers::pi / 180;
        const double start = shown_->bearing;
        view().on_rotate(0, 0, p.x, p.y);
        view().on_rotate(1, radians, p.x, p.y);
        const double f = degrees >= 0 ? degrees - 4 : degrees + 4;
        const bool turned = std::abs(degrees) >= 4;
        if (turned) {
          flight_.reset();
          moved(of(camera(*shown_).rotated_about(start - f, p)));
        }
        if (pick(2)) tick(1.0 / 60);
        view().on_rotate(2, radians, p.x, p.y);
        const Cam end = of(camera(*shown_).rotated_about(turned ? start - f : shown_->bearing, p));
        if (std::abs(end.bearing) < 5) {
          Cam north = end;
          north.bearing = 0;
          fly(north, 0.5);
        } else {
          moved(end);
        }
        return fmt::format("rotate {:.1f} at {:.0f} {:.0f}", degrees, p.x, p.y);
      }
      case 7: {
        // A double tap flies to the next whole zoom about the second tap.
        if (!shown_ || view().inner.borrow()->motion.tap_confirm) return "no double tap";
        const ScreenPoint p = point();
        view().on_tap(p.x, p.y);
        view().on_tap(p.x + 5, p.y);
        const ScreenPoint q{p.x + 5, p.y};
        const Camera c = camera(*shown_);
        const double z = std::clamp(std::round(shown_->zoom + 1), 0.0, 22.0);
        fly(of(camera(Cam{shown_->lon, shown_->lat, z, shown_->bearing}).with_point_at(c.screen_to_world(q), q)), 0.3);
        return fmt::format("double tap at {:.0f} {:.0f}", q.x, q.y);
      }
      case 8: {
        // A tap and a drag from it zoom about the tap, 120 px a level.
        if (view().inner.borrow()->motion.tap_confirm) return "no tap-drag";
        const ScreenPoint p = point();
        view().on_tap(p.x, p.y);
        view().on_pan({p.x, p.y, 0, 0, 0});
        stop_all();
        const double start = shown_->zoom;
        double ty = 0;
        for (int n = 1 + pick(3); n > 0; --n) {
          ty = uniform(-400, 400);
          view().on_pan({p.x, p.y + ty, 0, ty, static_cast<std::uint8_t>(n == 1 ? 2 : 1)});
          const Camera c = camera(*shown_);
          moved(of(camera(Cam{shown_->lon, shown_->lat, std::clamp(start - ty / 120, 0.0, 22.0), shown_->bearing})
                       .with_point_at(c.screen_to_world(p), p)));
          if (pick(2)) tick(1.0 / 60);
        }
        return fmt::format("tap-drag {:.0f} at {:.0f} {:.0f}", ty, p.x, p.y);
      }
      case 9: {
        // The window resizes the canvas; a flight keeps the course it began with.
        const auto [w, h] = std::array<std::pair<double, double>, 3>{{{512, 384}, {300, 520}, {900, 200}}}[pick(3)];
        s_->pieces.backend->native_sizes["orv.canvas"] = {w, h};
        orv_core::shell::tree_resize_root(w, h);
        orv_core::shell::tree_layout_now();
        orv_pieces::testing::PieceHarness::send(s_->canvas, orv_core::tree::event_kind::resized);
        s_->run_posted();
        width_ = w, height_ = h;
        // Zoom momentum keeps its anchor on the screen, and from now on the
        // point the new size puts under it.
        if (anchor_) take_anchor(anchor_->first, of(view().camera()));
        return fmt::format("resize to {} {}", w, h);
      }
      default: {
        for (int n = pick(40); n > 0 && failure_.empty(); --n) tick(step());
        return "frames";
      }
    }
  }

  void request(const orv_piece_map::FlyTo& to, double seconds) {
    const auto previous = map().camera_request.get_untracked();
    map().camera_request.set(orv_piece_map::CameraRequest{to, seconds, previous ? previous->seq + 1 : 1});
    s_->run_posted();
  }

  std::mt19937_64 random_;
  PieceScene* s_ = nullptr;
  std::optional<Cam> shown_;    // what the view shows; none while a glide decides
  std::optional<Flight> flight_;
  bool landed_ = false;         // the camera is a requested flight's target, to the bit
  bool exact_ = false;          // the flight under way is a requested one
  int rest_ = 0;                // frames since the model's camera last changed
  std::vector<Cam> allowed_;    // what the signals may hold after the last frame
  std::optional<Cam> app_wrote_;
  int since_write_ = 0;
  std::optional<std::pair<ScreenPoint, orv_piece_map::WorldPoint>> anchor_;  // of zoom momentum
  bool anchor_shown_ = false;  // a frame has committed a camera since the anchor was taken
  double time_ = 0;
  std::optional<double> glide_time_;  // the zoom momentum's frame time
  double clock_ = 0;   // what the view's gesture clock answers
  double width_ = PieceScene::kWidth, height_ = PieceScene::kHeight;
  std::string failure_, trail_;
};

}  // namespace camera_model

TEST(CameraModel, GesturesFlightsAndOddFramesFollowTheModel) {
  orv::testing::for_each_model_seed(1, 16, [&](std::uint64_t seed) {
    const std::string failure = camera_model::CameraModel(seed).run(150);
    EXPECT_EQ(failure, "") << "seed " << seed;
  });
}

}  // namespace
}  // namespace orv_piece_map_canvas::view
