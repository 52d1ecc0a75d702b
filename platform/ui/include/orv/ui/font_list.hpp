#pragma once
// The installed font families and their faces, as fontconfig lists them
// (it lists no synthesised faces).

#include <string>
#include <vector>

namespace orv_ui {

struct FontFace {
  std::string name;   // the style name, "Bold Italic"
  int weight = 400;   // OpenType weight, 1..1000
  bool italic = false;  // italic or oblique
};

struct FontFamily {
  std::string name;
  std::vector<FontFace> faces;
};

// Families in the order fontconfig first lists one of their faces; names in
// English where the font has them, else its first.
std::vector<FontFamily> installed_font_families();

}  // namespace orv_ui
