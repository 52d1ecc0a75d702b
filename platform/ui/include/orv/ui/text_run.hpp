#pragma once
// A styled stretch of a TextBlock's text. Unset fields take the block's values.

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
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

}  // namespace orv_ui
