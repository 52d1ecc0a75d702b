#include "orv/ui/area_scale.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace orv_ui {
namespace {

// For each of `to` target cells along one axis, the source cells of the
// `from` it covers and their shares of that cell (summing to 1), in flat
// lists: target cell i's are the entries from first[i] up to first[i + 1].
struct Taps {
  std::vector<int> index;
  std::vector<double> weight;
  std::vector<std::size_t> first;
};

Taps area_taps(int from, int to) {
  Taps taps;
  taps.first.reserve(static_cast<std::size_t>(to) + 1);
  const double step = double(from) / to;
  for (int i = 0; i < to; ++i) {
    taps.first.push_back(taps.index.size());
    const double begin = i * step;
    const double end = i + 1 == to ? double(from) : (i + 1) * step;
    for (int j = int(begin); j < from && j < end; ++j) {
      double covered = std::min(end, j + 1.0) - std::max(begin, double(j));
      if (covered > 0) {
        taps.index.push_back(j);
        taps.weight.push_back(covered / (end - begin));
      }
    }
  }
  taps.first.push_back(taps.index.size());
  return taps;
}

// Each channel value as a double, looked up rather than converted per term:
// the same value, without the conversion's cost on every tap.
constexpr auto kChannel = [] {
  std::array<double, 256> values{};
  for (int i = 0; i < 256; ++i) values[std::size_t(i)] = i;
  return values;
}();

}  // namespace

Bitmap scale_area(const Bitmap& source, int width, int height) {
  width = std::clamp(width, 1, source.width);
  height = std::clamp(height, 1, source.height);
  const Taps columns = area_taps(source.width, width);
  const Taps rows = area_taps(source.height, height);
  Bitmap out = Bitmap::blank(width, height);
  // One row of accumulators: memory stays proportional to the target's width.
  // Each sum takes its terms row by row, column by column; a pixel's four
  // stay in registers meanwhile.
  std::vector<double> sum(std::size_t(width) * 4);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0);
    for (std::size_t r = rows.first[std::size_t(y)]; r < rows.first[std::size_t(y) + 1]; ++r) {
      const std::uint8_t* line = source.pixel(0, rows.index[r]);
      const double row_weight = rows.weight[r];
      for (int x = 0; x < width; ++x) {
        double* s = &sum[std::size_t(x) * 4];
        double s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
        for (std::size_t c = columns.first[std::size_t(x)]; c < columns.first[std::size_t(x) + 1]; ++c) {
          const std::uint8_t* p = line + std::size_t(columns.index[c]) * 4;
          const double w = columns.weight[c] * row_weight;
          s0 += kChannel[p[0]] * w;
          s1 += kChannel[p[1]] * w;
          s2 += kChannel[p[2]] * w;
          s3 += kChannel[p[3]] * w;
        }
        s[0] = s0, s[1] = s1, s[2] = s2, s[3] = s3;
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
