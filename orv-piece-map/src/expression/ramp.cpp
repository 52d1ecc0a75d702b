/*
 * Turns an input between two stops into a blend fraction, and blends two colours by such a
 * fraction in RGB, Lab or HCL. Lab and HCL blends pass through rgb_to_lab and return through
 * lab_to_rgb; HCL is the polar form of Lab's a and b. A grey's hue is carried as NaN, so a blend
 * can tell "no hue" from hue 0. Fractions are not clamped here, so inputs outside the stops
 * extrapolate.
 */
#include "orv/piece_map/expression/ramp.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv_piece_map::expression {

namespace {

constexpr double kXn = 0.96422, kZn = 0.82521;
constexpr double kT0 = 0.13793103448275862;  // 4/29
constexpr double kT2 = 0.12841854934601665;  // 3 * (6/29)^2
constexpr double kT3 = 0.008856451679035631;  // (6/29)^3
constexpr double kT1 = 0.20689655172413793;  // 6/29

double lerp(double a, double b, double t) { return a + t * (b - a); }

// Finds the curve parameter s whose x is f, then returns y there. Newton steps starting at s = f
// usually settle quickly; a nearly flat slope or eight unsettled steps fall through to bisection.
double cubic_bezier(const CubicBezierInterpolation& c, double f) {
  const double cx = 3 * c.x1, bx = 3 * (c.x2 - c.x1) - cx, ax = 1 - cx - bx;
  const double cy = 3 * c.y1, by = 3 * (c.y2 - c.y1) - cy, ay = 1 - cy - by;
  const auto x_at = [&](double s) { return ((ax * s + bx) * s + cx) * s; };
  const auto y_at = [&](double s) { return ((ay * s + by) * s + cy) * s; };
  const auto slope = [&](double s) { return (3 * ax * s + 2 * bx) * s + cx; };
  double s = f;
  for (int test = 0; test < 8; ++test) {
    const double error = x_at(s) - f;
    if (std::fabs(error) < 1e-6) return y_at(s);
    const double d = slope(s);
    if (std::fabs(d) < 1e-6) break;
    s -= error / d;
  }
  // Bisection only searches 0 to 1, so an f outside that range takes the nearer end of the curve.
  if (f < 0) return y_at(0);
  if (f > 1) return y_at(1);
  double lo = 0, hi = 1;
  s = f;
  while (lo < hi) {
    const double x = x_at(s);
    if (std::fabs(x - f) < 1e-6) break;
    if (f > x) lo = s;
    else hi = s;
    const double next = (hi - lo) * 0.5 + lo;
    if (next == s) break;  // the interval can no longer shrink
    s = next;
  }
  return y_at(s);
}

// The straight piece near 0 avoids the cube root's unbounded slope. lab_g undoes lab_f, and their
// thresholds must stay paired: kT3 is kT1 cubed.
double lab_f(double t) { return t > kT3 ? std::cbrt(t) : t / kT2 + kT0; }
double lab_g(double t) { return t > kT1 ? t * t * t : kT2 * (t - kT0); }

double linearise(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double encode(double v) {
  const double e = v <= 0.00304 ? 12.92 * v : 1.055 * std::pow(v, 0.4166666666666667) - 0.055;
  // Lab can describe colours that RGB cannot, so channels are cut to 0..1.
  return std::isnan(e) ? e : std::clamp(e, 0.0, 1.0);
}

struct Hcl {
  double h, c, l, alpha;
};

Hcl to_hcl(const Color& color) {
  const Lab lab = rgb_to_lab(color);
  const double c = std::sqrt(lab.a * lab.a + lab.b * lab.b);
  double h = std::fmod(std::atan2(lab.b, lab.a) * 57.29577951308232, 360);
  if (h < 0) h += 360;
  // Chroma under 0.00005 counts as grey: its angle would be mere rounding noise.
  if (std::round(c * 10000) == 0) h = std::numeric_limits<double>::quiet_NaN();
  return {h, c, lab.l, lab.alpha};
}

}  // namespace

double interpolation_factor(const Interpolation& kind, double x, double lower, double upper) {
  const double d = upper - lower, p = x - lower;
  const double linear = d == 0 ? 0 : p / d;
  if (const auto* e = std::get_if<ExponentialInterpolation>(&kind)) {
    if (d == 0) return 0;
    if (e->base == 1) return linear;
    // With base 2, stops 0 and 2 and x = 1, this gives (2 - 1) / (4 - 1) = 1/3, where linear gives
    // 1/2.
    const double rise = std::pow(e->base, p) - 1, span = std::pow(e->base, d) - 1;
    // A base so near 1 that its power over the stops rounds to 1 is that
    // straight line; one whose powers both overflow still has the ratio of
    // their growth, base^(p - d).
    if (span == 0) return linear;
    // Dividing the two infinities would give NaN.
    if (e->base > 1 && std::isinf(rise) && std::isinf(span)) return std::pow(e->base, p - d);
    return rise / span;
  }
  if (const auto* c = std::get_if<CubicBezierInterpolation>(&kind)) return cubic_bezier(*c, linear);
  return linear;
}

Lab rgb_to_lab(const Color& c) {
  const double r = linearise(c.r), g = linearise(c.g), b = linearise(c.b);
  const double y = lab_f(0.2225045 * r + 0.7168786 * g + 0.0606169 * b);
  double x = y, z = y;
  // Equal channels skip the other two sums, so a grey gets a and b of exactly 0 rather than a
  // rounding residue that could pass for a hue.
  if (!(r == g && g == b)) {
    x = lab_f((0.4360747 * r + 0.3850649 * g + 0.1430804 * b) / kXn);
    z = lab_f((0.0139322 * r + 0.0971045 * g + 0.7141733 * b) / kZn);
  }
  return {std::max(116 * y - 16, 0.0), 500 * (x - y), 200 * (y - z), c.a};
}

Color lab_to_rgb(const Lab& lab) {
  const double fy = (lab.l + 16) / 116;
  // A NaN a or b acts as 0, leaving that axis neutral.
  const double fx = std::isnan(lab.a) ? fy : fy + lab.a / 500;
  const double fz = std::isnan(lab.b) ? fy : fy - lab.b / 200;
  const double x = kXn * lab_g(fx), y = lab_g(fy), z = kZn * lab_g(fz);
  return {encode(3.1338561 * x - 1.6168667 * y - 0.4906146 * z),
          encode(-0.9787684 * x + 1.9161415 * y + 0.033454 * z),
          encode(0.0719453 * x - 0.2289914 * y + 1.4052427 * z), lab.alpha};
}

Color interpolate_color(const Color& from, const Color& to, double t, ColorSpace space) {
  switch (space) {
    case ColorSpace::Rgb:
      return {lerp(from.r, to.r, t), lerp(from.g, to.g, t), lerp(from.b, to.b, t), lerp(from.a, to.a, t)};
    case ColorSpace::Lab: {
      const Lab a = rgb_to_lab(from), b = rgb_to_lab(to);
      return lab_to_rgb({lerp(a.l, b.l, t), lerp(a.a, b.a, t), lerp(a.b, b.b, t), lerp(a.alpha, b.alpha, t)});
    }
    case ColorSpace::Hcl: {
      const Hcl a = to_hcl(from), b = to_hcl(to);
      double h, c;
      if (!std::isnan(a.h) && !std::isnan(b.h)) {
        double delta = b.h - a.h;
        // Takes the shorter way round the circle: from 350 to 10, delta is -340 + 360 = 20, so
        // halfway is 360, which the sine and cosine below treat as 0.
        if (a.h < b.h && delta > 180) delta -= 360;
        else if (a.h > b.h && a.h - b.h > 180) delta += 360;
        h = a.h + t * delta;
        c = lerp(a.c, b.c, t);
      } else if (!std::isnan(a.h)) {
        // With one grey end, the other end's hue holds for the whole blend.
        h = a.h;
        c = (b.l == 0 || b.l == 1) ? a.c : lerp(a.c, b.c, t);
      } else if (!std::isnan(b.h)) {
        h = b.h;
        c = (a.l == 0 || a.l == 1) ? b.c : lerp(a.c, b.c, t);
      } else {
        h = std::numeric_limits<double>::quiet_NaN();
        c = lerp(a.c, b.c, t);
      }
      const double angle = std::isnan(h) ? 0 : h * 0.017453292519943295;
      return lab_to_rgb({lerp(a.l, b.l, t), std::cos(angle) * c, std::sin(angle) * c, lerp(a.alpha, b.alpha, t)});
    }
  }
  return from;
}

}  // namespace orv_piece_map::expression
