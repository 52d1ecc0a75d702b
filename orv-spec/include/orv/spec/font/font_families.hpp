#pragma once
// The installed-font list as the native side reports it in one text: family
// records separated by U+001E; in a record, fields separated by U+001F, the
// family name first and then (face name, weight, italic) triples.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv_spec {

struct FontFace {
  std::string name;
  bool italic = false;
  std::uint8_t weight = 0;  // weight index
  friend bool operator==(const FontFace&, const FontFace&) = default;
};

struct FontFamily {
  std::string name;
  std::vector<FontFace> faces;
  friend bool operator==(const FontFamily&, const FontFamily&) = default;
};

// Families in record order. Records without a name, triples with a weight
// that is not a 16-bit decimal number and an incomplete last triple are
// skipped; of two faces with the same weight and slant the first is kept.
std::vector<FontFamily> parse_font_families(std::string_view list);

}  // namespace orv_spec
