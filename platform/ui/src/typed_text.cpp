#include "typed_text.hpp"

#include <algorithm>

namespace orv_ui {

std::size_t first_line_break(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') return i;
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    if (text.substr(i, 2) == "\xE2\x80" && i + 2 < text.size() && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9'))
      return i;
  }
  return std::string_view::npos;
}

void drop_untypeable(std::string& text, bool keep_returns) {
  // Control characters and DEL are single bytes, never part of a longer
  // UTF-8 sequence, so dropping bytes drops whole characters.
  std::erase_if(text, [keep_returns](char c) {
    return !(keep_returns && c == '\r') && !typeable(static_cast<unsigned char>(c));
  });
}

}  // namespace orv_ui
