/*
 * Estimates text size without a font: 10 code points at size 20 come out 120 wide and 24 high.
 */
#include "orv/spec/font/text_metrics.hpp"

#include "orv/base/utf8.hpp"

namespace orv_spec {

TextMetrics estimate_text_metrics(std::string_view text, double font_size) {
  double width = 0.6 * static_cast<double>(orv::utf8::count_code_points(text)) * font_size;
  double height = 1.2 * font_size;
  return {0, 0, width, height, width, height, 0.9 * font_size, 0.7 * font_size};
}

}  // namespace orv_spec
