#pragma once
// A styled stretch of a TextBlock's text. Unset fields take the block's values.

#include <cstdint>
#include <optional>
#include <string>

#include "orv/ui/color.hpp"

namespace orv_ui {

struct TextRun {
  std::string text;  // UTF-8
  std::optional<bool> bold, italic;
  bool underline = false;
  bool strikethrough = false;
  std::optional<Color> foreground;
  std::optional<double> font_size;
  std::optional<std::string> font_family;
  std::optional<Color> background;
  std::int64_t typography = 0;  // Typography bits added to the block's
  int link = -1;                // the hyperlink this run belongs to, -1 none
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

}  // namespace orv_ui
