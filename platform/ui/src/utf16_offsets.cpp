#include "orv/ui/utf16_offsets.hpp"

#include <algorithm>

#include "orv/base/utf8.hpp"

namespace orv_ui {

// Both walk ASCII runs at once: a caret near the end of a long text is
// found without decoding every character before it.
std::size_t utf16_to_byte_offset(std::string_view text, std::size_t units) {
  std::size_t pos = 0, seen = 0;
  while (pos < text.size() && seen < units) {
    // Compared as a count left, so an offset near the top of the range (a
    // cast -1, say) still means past the end instead of wrapping.
    const std::size_t run = pos + std::min(orv::utf8::ascii_run_end(text, pos) - pos, units - seen);
    seen += run - pos;
    pos = run;
    if (pos == text.size() || seen == units) break;
    char32_t cp = orv::utf8::decode(text, pos);
    seen += cp >= 0x10000 ? 2 : 1;
  }
  return pos;
}

std::size_t byte_to_utf16_offset(std::string_view text, std::size_t byte) {
  std::size_t pos = 0, units = 0;
  while (pos < text.size()) {
    const std::size_t run = std::min(orv::utf8::ascii_run_end(text, pos), std::max(pos, byte));
    units += run - pos;
    pos = run;
    if (pos == text.size()) break;
    std::size_t next = pos;
    char32_t cp = orv::utf8::decode(text, next);
    if (next > byte) break;
    units += cp >= 0x10000 ? 2 : 1;
    pos = next;
  }
  return units;
}

}  // namespace orv_ui
