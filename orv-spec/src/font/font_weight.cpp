/*
 * Builds a face's display name from its weight index: 6 with italic gives "Bold Italic", and an
 * index past 8 falls back to "Regular".
 */
#include "orv/spec/font/font_weight.hpp"

#include <string_view>

namespace orv_spec {

std::string face_name(std::uint8_t index, bool italic) {
  static constexpr std::string_view kNames[] = {"Ultra Light", "Thin",  "Light",
                                                "Regular",     "Medium", "Semibold",
                                                "Bold",        "Heavy", "Black"};
  std::string name(index < std::size(kNames) ? kNames[index] : kNames[3]);
  if (italic) name += " Italic";
  return name;
}

}  // namespace orv_spec
