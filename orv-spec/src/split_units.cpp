/*
 * Splits text at kUnitSeparator into owned strings, skipping empty pieces; null, empty or
 * separator-only text gives an empty vector.
 */
#include "orv/spec/split_units.hpp"

namespace orv_spec {

std::vector<std::string> split_units(const char* text) {
  return split_units(text == nullptr ? std::string_view{} : std::string_view(text));
}

std::vector<std::string> split_units(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(kUnitSeparator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.emplace_back(text.substr(start, end - start));
    // After the last piece this passes text.size() and ends the loop.
    start = end + 1;
  }
  return pieces;
}

}  // namespace orv_spec
