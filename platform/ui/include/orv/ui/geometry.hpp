#pragma once
// Plain layout geometry in device-independent pixels.

#include <algorithm>
#include <cmath>

namespace orv_ui {

struct Point {
  double x = 0, y = 0;
  friend bool operator==(Point, Point) = default;
};

struct Size {
  double width = 0, height = 0;
  friend bool operator==(Size, Size) = default;
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < right() && p.y < bottom(); }
  Size size() const { return {width, height}; }
  friend bool operator==(Rect, Rect) = default;
};

struct Thickness {
  double left = 0, top = 0, right = 0, bottom = 0;
  static Thickness uniform(double v) { return {v, v, v, v}; }
  double horizontal() const { return left + right; }
  double vertical() const { return top + bottom; }
  friend bool operator==(Thickness, Thickness) = default;
};

struct CornerRadius {
  double top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
  static CornerRadius uniform(double v) { return {v, v, v, v}; }
  bool is_zero() const { return top_left <= 0 && top_right <= 0 && bottom_right <= 0 && bottom_left <= 0; }
  friend bool operator==(CornerRadius, CornerRadius) = default;
};

// A 2-D affine transform: x' = xx*x + xy*y + x0, y' = yx*x + yy*y + y0.
struct Matrix {
  double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
  static Matrix translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Matrix rotation(double degrees) {
    double r = degrees * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
  }
  bool is_identity() const { return *this == Matrix{}; }
  Point apply(Point p) const { return {xx * p.x + xy * p.y + x0, yx * p.x + yy * p.y + y0}; }
  // This transform applied after `first`.
  Matrix after(const Matrix& first) const {
    return {xx * first.xx + xy * first.yx, yx * first.xx + yy * first.yx,
            xx * first.xy + xy * first.yy, yx * first.xy + yy * first.yy,
            xx * first.x0 + xy * first.y0 + x0, yx * first.x0 + yy * first.y0 + y0};
  }
  // Null-free inverse; a singular transform maps everything far away.
  Matrix inverse() const {
    double det = xx * yy - xy * yx;
    if (det == 0) return {0, 0, 0, 0, -1e300, -1e300};
    double ixx = yy / det, ixy = -xy / det, iyx = -yx / det, iyy = xx / det;
    return {ixx, iyx, ixy, iyy, -(ixx * x0 + ixy * y0), -(iyx * x0 + iyy * y0)};
  }
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

}  // namespace orv_ui
