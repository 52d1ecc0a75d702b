#include "orv/ui/area_scale.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orv_ui {
namespace {

struct Tap {
  int index;
  double weight;
};

// For each of `to` target cells along one axis, the source cells of the
// `from` it covers and their shares of that cell (summing to 1).
std::vector<std::vector<Tap>> area_taps(int from, int to) {
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(to));
  const double step = double(from) / to;
  for (int i = 0; i < to; ++i) {
    const double begin = i * step;
    const double end = i + 1 == to ? double(from) : (i + 1) * step;
    for (int j = int(begin); j < from && j < end; ++j) {
      double covered = std::min(end, j + 1.0) - std::max(begin, double(j));
      if (covered > 0) taps[std::size_t(i)].push_back({j, covered / (end - begin)});
    }
  }
  return taps;
}

}  // namespace

Bitmap scale_area(const Bitmap& source, int width, int height) {
  width = std::clamp(width, 1, source.width);
  height = std::clamp(height, 1, source.height);
  const auto columns = area_taps(source.width, width);
  const auto rows = area_taps(source.height, height);
  Bitmap out = Bitmap::blank(width, height);
  // One row of accumulators: memory stays proportional to the target's width.
  std::vector<double> sum(std::size_t(width) * 4);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0);
    for (const Tap& row : rows[std::size_t(y)]) {
      for (int x = 0; x < width; ++x) {
        double* s = &sum[std::size_t(x) * 4];
        for (const Tap& column : columns[std::size_t(x)]) {
          const std::uint8_t* p = source.pixel(column.index, row.index);
          const double w = column.weight * row.weight;
          for (int c = 0; c < 4; ++c) s[c] += p[c] * w;
        }
      }
    }
    for (int x = 0; x < width; ++x) {
      std::uint8_t* o = out.pixel(x, y);
      const double* s = &sum[std::size_t(x) * 4];
      // Half away from zero, as lround, for the sums' range of 0 to 255.
      for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>(std::clamp(s[c], 0.0, 255.0) + 0.5);
      // Rounding can leave a colour a hair above its alpha; keep it premultiplied.
      for (int c = 0; c < 3; ++c) o[c] = std::min(o[c], o[3]);
    }
  }
  return out;
}

}  // namespace orv_ui
