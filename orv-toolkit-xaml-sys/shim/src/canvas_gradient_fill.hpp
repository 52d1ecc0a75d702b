#pragma once
// The gradient a canvas's next drawing is painted with: linear, elliptical
// or a conic sweep over the drawing's bounds, from the stops text of its
// gradient record. Sweeps, costly to compose, are kept for shapes that
// share one.

#include <cairo.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "canvas_paints.hpp"

namespace orv_toolkit_xaml_sys::shim {

class GradientFill {
 public:
  GradientFill() = default;
  GradientFill(const GradientFill&) = delete;
  GradientFill& operator=(const GradientFill&) = delete;
  ~GradientFill();

  // A gradient record's geometry (in fractions of the bounds, start and
  // end, or centre and radius; for a sweep, its centre and its rotation in
  // degrees), kind (0 linear, 1 elliptical, 2 sweep) and stops.
  void set(const std::array<float, 4>& geometry, std::int32_t kind, std::string_view stops);
  // The gradient applies to one drawing only.
  void clear() { paint_ = nullptr; }

  // Whether the next drawing takes a sweep.
  bool sweep_pending() const { return kind_ == 2 && pending(); }
  // The sweep over a shape whose bounds are (x1, y1)-(x2, y2), painted
  // within (px1, py1)-(px2, py2), in the current user space of `cr`.
  cairo_pattern_t* sweep(cairo_t* cr, double x1, double y1, double x2, double y2, double px1, double py1, double px2,
                         double py2);
  // The linear or elliptical gradient over the bounds (bx, by, bw, bh) in
  // the current user space of `cr`, or null for the solid colour.
  cairo_pattern_t* pattern_over(cairo_t* cr, double bx, double by, double bw, double bh) const;

 private:
  // Whether a gradient replaces the next drawing's colour.
  bool pending() const { return paint_ && paint_->stops.size() >= 2; }

  std::array<float, 4> geometry_{};
  std::int32_t kind_ = 0;
  GradientPaints paints_;
  const GradientPaint* paint_ = nullptr;  // the gradient for the next drawing
  // Sweeps composed whole under a rectangular clip, for shapes of the same
  // size, paint and transform a whole number of device pixels away: those
  // see the same wedges, moved. Under any other clip, Cairo composes the
  // wedges with the clip, so they are composed afresh there.
  struct SweepKey {
    std::uint64_t paint;
    std::array<float, 4> gradient;
    double width, height, px1, py1, px2, py2;  // relative to the shape's corner
    double xx, yx, xy, yy;                      // the user space's own scale, turn and skew
    double fraction_x, fraction_y;              // where the corner falls within its device pixel
    friend bool operator==(const SweepKey&, const SweepKey&) = default;
  };
  struct KeptSweep {
    SweepKey key;
    cairo_surface_t* surface;
    double whole_x, whole_y;  // the corner's device pixel
    double pixels;            // the surface's
  };
  static constexpr std::size_t kMostSweepsKept = 16;
  // What the kept sweeps may hold together, in pixels (16 MB): sweeps as
  // large as the canvas, which no shape shares, would otherwise keep
  // sixteen canvases' worth of memory.
  static constexpr double kMostSweepPixelsKept = 4 << 20;
  std::vector<KeptSweep> sweeps_;
  double sweep_pixels_kept_ = 0;
};

}  // namespace orv_toolkit_xaml_sys::shim
