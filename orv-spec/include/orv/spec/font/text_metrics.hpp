#pragma once
// Text metrics, and the estimate used when no backend can measure a text.

#include <string_view>

namespace orv_spec {

struct TextMetrics {
  double ink_left = 0;
  double ink_top = 0;
  double ink_width = 0;
  double ink_height = 0;
  double layout_width = 0;
  double layout_height = 0;
  double baseline = 0;  // offset of the first baseline from the top
  double cap_height = 0;
  friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

// Every character 0.6 em wide, lines 1.2 em high, baseline at 0.9 em and cap
// height 0.7 em; the text is taken as one line.
TextMetrics estimate_text_metrics(std::string_view text, double font_size);

}  // namespace orv_spec
