#include "orv/ui/gradient_stops.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orv_ui {
namespace {

// A colour in 0..1 components, colour channels premultiplied.
struct Premultiplied {
  double r, g, b, a;
};

Premultiplied premultiplied(Color c) {
  const double a = c.a / 255.0;
  return {c.r / 255.0 * a, c.g / 255.0 * a, c.b / 255.0 * a, a};
}

Premultiplied mix(const Premultiplied& p, const Premultiplied& q, double f) {
  return {p.r + (q.r - p.r) * f, p.g + (q.g - p.g) * f, p.b + (q.b - p.b) * f, p.a + (q.a - p.a) * f};
}

// Between two sub-stops Cairo blends straight colours; the premultiplied
// product then strays from the true blend by at most a quarter of the
// alpha step times the colour step, so steps of 1/64 in alpha keep within
// one 8-bit level.
constexpr double kAlphaStepsPerUnit = 64;
// Cairo looks a stop up from the first one each time a pixel leaves the
// span of its neighbour, so long lists of stops cost time per pixel: the
// steps of all segments together stay within this.
constexpr std::size_t kMaxSteps = 256;
// Cairo also inserts each stop by walking those before it, so a gradient
// of many thousands of stops would take seconds to set up and to paint. A
// longer fitted list is sampled at even steps instead, at most this many
// stops: apart from its ends, which are kept as they are, nothing moves by
// a pixel along a gradient that spans fewer pixels than that.
constexpr std::size_t kMaxFittedStops = 1024;

class StopWriter {
 public:
  explicit StopWriter(std::vector<FittedStop>& out) : out_(out) {}

  // `fallback` gives the hue of a fully transparent point: the colour it
  // blends towards, so that Cairo's straight blend does not darken.
  void add(double offset, const Premultiplied& c, Color fallback) {
    offset = std::clamp(offset, 0.0, 1.0);
    double r = fallback.r / 255.0, g = fallback.g / 255.0, b = fallback.b / 255.0;
    if (c.a > 0) {
      r = std::clamp(c.r / c.a, 0.0, 1.0), g = std::clamp(c.g / c.a, 0.0, 1.0);
      b = std::clamp(c.b / c.a, 0.0, 1.0);
    }
    // A segment's start repeats the end of the one before unless a hard
    // step lies there.
    const FittedStop stop{offset, r, g, b, c.a};
    if (!out_.empty() && out_.back() == stop) return;
    out_.push_back(stop);
  }

 private:
  std::vector<FittedStop>& out_;
};

// The fitted stops as even samples between their ends, blended straight
// between neighbours as Cairo blends them. Of stops at one offset only the
// first and the last ever show, so a run of them at either end (a hard
// step there) keeps those two.
std::vector<FittedStop> sampled(const std::vector<FittedStop>& fitted) {
  const std::size_t n = fitted.size();
  const double first = fitted.front().offset, last = fitted.back().offset;
  std::size_t lead = 0, trail = n - 1;  // the last of the first run, the first of the last run
  while (lead + 1 < n && fitted[lead + 1].offset == first) ++lead;
  while (trail > lead && fitted[trail - 1].offset == last) --trail;
  std::vector<FittedStop> out{fitted.front()};
  if (lead > 0) out.push_back(fitted[lead]);
  const std::size_t steps = kMaxFittedStops - 4;
  for (std::size_t k = 1, at = lead + 1; k < steps; ++k) {
    const double t = first + (last - first) * double(k) / double(steps);
    if (!(t > first && t < last)) continue;
    while (fitted[at].offset <= t) ++at;  // the last stop lies beyond t
    const FittedStop& p = fitted[at - 1];
    const FittedStop& q = fitted[at];
    const double f = (t - p.offset) / (q.offset - p.offset);
    out.push_back({t, p.r + (q.r - p.r) * f, p.g + (q.g - p.g) * f, p.b + (q.b - p.b) * f, p.a + (q.a - p.a) * f});
  }
  if (trail > lead) out.push_back(fitted[trail]);
  if (n - 1 > std::max(trail, lead)) out.push_back(fitted.back());
  return out;
}

}  // namespace

std::vector<FittedStop> fit_gradient_stops(std::span<const GradientStop> given) {
  std::vector<GradientStop> stops;
  for (const GradientStop& s : given)
    if (!std::isnan(s.offset)) stops.push_back(s);
  std::stable_sort(stops.begin(), stops.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
  std::vector<FittedStop> fitted;
  if (stops.empty()) return fitted;
  StopWriter out(fitted);
  // All on one side of 0..1 (or a single stop): the nearest stop fills it.
  // Several stops right at that end make a hard step there, whose far side
  // (the first stop at 0, or the last one at 1) shows beyond the end.
  if (stops.size() == 1 || stops.front().offset >= 1 || stops.back().offset <= 0) {
    const bool below = stops.back().offset <= 0;
    const GradientStop& fill = below ? stops.back() : stops.front();
    const GradientStop* far = &fill;
    for (const GradientStop& s : stops) {
      if (below && s.offset == 0) {
        far = &s;
        break;
      }
      if (!below && s.offset == 1) far = &s;
    }
    if (far == &fill) {
      out.add(0, premultiplied(fill.color), fill.color);
      return fitted;
    }
    const GradientStop& first = below ? *far : fill;
    const GradientStop& second = below ? fill : *far;
    out.add(below ? 0 : 1, premultiplied(first.color), first.color);
    out.add(below ? 0 : 1, premultiplied(second.color), second.color);
    return fitted;
  }
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    const GradientStop &from = stops[i], &to = stops[i + 1];
    const double lo = std::max(from.offset, 0.0), hi = std::min(to.offset, 1.0);
    if (lo > hi) continue;  // wholly outside 0..1
    const Premultiplied p = premultiplied(from.color), q = premultiplied(to.color);
    const double span = to.offset - from.offset;
    // An infinite end is reached only in the limit: the other end holds.
    auto at = [&](double t) {
      if (std::isinf(to.offset)) return p;
      if (std::isinf(from.offset)) return q;
      return mix(p, q, (t - from.offset) / span);
    };
    if (!(span > 0)) {  // a hard step
      out.add(lo, p, from.color);
      out.add(hi, q, to.color);
      continue;
    }
    const Color fallback_from = from.color.a ? from.color : to.color, fallback_to = to.color.a ? to.color : from.color;
    const bool same_hue = from.color.r == to.color.r && from.color.g == to.color.g && from.color.b == to.color.b;
    const double alpha_change = std::abs(at(hi).a - at(lo).a);
    const int most = int(std::max<std::size_t>(1, kMaxSteps / stops.size()));
    const int steps = same_hue ? 1 : std::clamp(int(std::ceil(alpha_change * kAlphaStepsPerUnit)), 1, most);
    out.add(lo, at(lo), fallback_from);
    for (int k = 1; k < steps; ++k) out.add(lo + (hi - lo) * k / steps, at(lo + (hi - lo) * k / steps), fallback_from);
    out.add(hi, at(hi), fallback_to);
  }
  return fitted.size() > kMaxFittedStops ? sampled(fitted) : fitted;
}

void add_fitted_stops(cairo_pattern_t* pattern, std::span<const FittedStop> fitted) {
  for (const FittedStop& s : fitted) cairo_pattern_add_color_stop_rgba(pattern, s.offset, s.r, s.g, s.b, s.a);
}

void add_gradient_stops(cairo_pattern_t* pattern, std::span<const GradientStop> stops) {
  add_fitted_stops(pattern, fit_gradient_stops(stops));
}

Color gradient_end_color(std::span<const FittedStop> fitted) {
  // The last stop as fitted into 0..1 is the colour at 1.
  if (fitted.empty()) return {0, 0, 0, 0};
  const FittedStop& end = fitted.back();
  auto byte = [](double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return {byte(end.a), byte(end.r), byte(end.g), byte(end.b)};
}

Color gradient_end_color(std::span<const GradientStop> stops) { return gradient_end_color(fit_gradient_stops(stops)); }

}  // namespace orv_ui
