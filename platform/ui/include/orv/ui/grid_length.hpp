#pragma once
// Row heights and column widths of a Grid.

namespace orv_ui {

struct GridLength {
  enum class Unit { pixel, autosize, star };
  double value = 1;
  Unit unit = Unit::star;
  static GridLength pixels(double v) { return {v, Unit::pixel}; }
  static GridLength autosize() { return {0, Unit::autosize}; }
  static GridLength star(double weight = 1) { return {weight, Unit::star}; }
};

}  // namespace orv_ui
