/*
 * Converts colours between encoded sRGB and Oklab, the latter also in polar form as lightness,
 * chroma and hue in degrees. Both directions pass through linear light and a three-channel middle
 * space: the way in takes cube roots there and the way back cubes. The polar functions build on
 * the rectangular ones. oklch_to_srgb lowers chroma until the colour fits sRGB and then converts,
 * while oklab_to_srgb just clamps each channel, which can shift the hue.
 */
#include "orv/geometry/oklab.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "unit_clamp.hpp"

namespace orv_geometry {
namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr Mat3 kLinearToLms{{{0.4122214708, 0.5363325363, 0.0514459929},
                             {0.2119034982, 0.6806995451, 0.1073969566},
                             {0.0883024619, 0.2817188376, 0.6299787005}}};
constexpr Mat3 kLmsToLab{{{0.2104542553, 0.7936177850, -0.0040720468},
                          {1.9779984951, -2.4285922050, 0.4505937099},
                          {0.0259040371, 0.7827717662, -0.8086757660}}};
constexpr Mat3 kLabToLms{{{1, 0.3963377774, 0.2158037573},
                          {1, -0.1055613458, -0.0638541728},
                          {1, -0.0894841775, -1.2914855480}}};
constexpr Mat3 kLmsToLinear{{{4.0767416621, -3.3077115913, 0.2309699292},
                             {-1.2684380046, 2.6097574011, -0.3413193965},
                             {-0.0041960863, -0.7034186147, 1.7076147010}}};

// Without this slack, rounding in the matrix digits could put white or a full primary outside the
// gamut.
constexpr double kGamutLow = -0.0001;
constexpr double kGamutHigh = 1.0001;
// Each halving gains one bit: a chroma of 0.4 is settled to within 0.4 / 2^24, about 2.4e-8.
constexpr int kChromaHalvings = 24;

Vec3 multiply(const Mat3& m, const Vec3& v) {
  Vec3 out{};
  for (std::size_t row = 0; row < 3; ++row) {
    out[row] = m[row][0] * v[0] + m[row][1] * v[1] + m[row][2] * v[2];
  }
  return out;
}

Vec3 lab_to_linear(const Oklab& lab) {
  Vec3 lms = multiply(kLabToLms, {lab.l, lab.a, lab.b});
  for (double& v : lms) v = v * v * v;
  return multiply(kLmsToLinear, lms);
}

// A NaN channel fails both comparisons, so a colour that is not finite counts as outside.
bool in_gamut(double l, double chroma, double hue_radians) {
  Vec3 linear = lab_to_linear({l, chroma * std::cos(hue_radians), chroma * std::sin(hue_radians)});
  return std::all_of(linear.begin(), linear.end(),
                     [](double v) { return v >= kGamutLow && v <= kGamutHigh; });
}

}  // namespace

double srgb_decode(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double srgb_encode(double x) {
  return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
}

Oklab srgb_to_oklab(const Rgba& color) {
  Vec3 lms = multiply(kLinearToLms, {srgb_decode(color.r), srgb_decode(color.g), srgb_decode(color.b)});
  // Components below 0 can make these values negative; cbrt keeps their sign, where pow with a
  // fractional exponent would give NaN.
  for (double& v : lms) v = std::cbrt(v);
  Vec3 lab = multiply(kLmsToLab, lms);
  return {lab[0], lab[1], lab[2]};
}

Rgba oklab_to_srgb(const Oklab& lab, double alpha) {
  Vec3 linear = lab_to_linear(lab);
  using detail::clamp_unit;
  // Below 0 the encoding is linear and stays below 0, so one clamp after it
  // covers both ends.
  auto encode = [](double v) { return clamp_unit(srgb_encode(v)); };
  return {encode(linear[0]), encode(linear[1]), encode(linear[2]), clamp_unit(alpha)};
}

Oklch srgb_to_oklch(const Rgba& color) {
  Oklab lab = srgb_to_oklab(color);
  // atan2 gives -180 to 180 degrees, so -90 becomes 270 below.
  double hue = std::fmod(std::atan2(lab.b, lab.a) * 180 / std::numbers::pi, 360.0);
  // A hue a hair below 0 rounds to 360 when raised; it is 0.
  if (hue < 0) hue += 360;
  if (hue >= 360) hue = 0;
  return {lab.l, std::hypot(lab.a, lab.b), hue};
}

Rgba oklch_to_srgb(const Oklch& lch) {
  double l = std::clamp(lch.l, 0.0, 1.0);
  double chroma = std::max(lch.c, 0.0);
  double hue = lch.h * std::numbers::pi / 180;
  if (!in_gamut(l, chroma, hue)) {
    // For finite input, low stays inside the gamut (chroma 0 is a grey) and high outside, so the
    // result must be low.
    double low = 0;
    double high = chroma;
    for (int i = 0; i < kChromaHalvings; ++i) {
      double mid = low + (high - low) / 2;
      (in_gamut(l, mid, hue) ? low : high) = mid;
    }
    chroma = low;
  }
  return oklab_to_srgb({l, chroma * std::cos(hue), chroma * std::sin(hue)}, 1);
}

}  // namespace orv_geometry
