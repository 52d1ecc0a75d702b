/*
 * Cuts text at a one-character separator and converts menu labels to UTF-16. The line and tab
 * splitters copy what `split_views` finds; `split_units` drops empty pieces instead.
 */
#include "text_splitting.hpp"

#include "orv/base/utf8.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

std::vector<std::string> split_keeping_empty(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  for (std::string_view piece : split_views(text, separator)) pieces.emplace_back(piece);
  return pieces;
}

}  // namespace

std::vector<std::string_view> split_views(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    // After a trailing separator this equals `text.size()`, which `substr` accepts, yielding the
    // final empty piece.
    start = end + 1;
  }
}

std::vector<std::string> split_string_lines(std::string_view text) { return split_keeping_empty(text, '\n'); }

std::vector<std::string> split_tabs(std::string_view text) { return split_keeping_empty(text, '\t'); }

std::vector<std::string> split_units(const char* text) { return split_nonempty(text, '\x1F'); }

std::u16string escape_ampersands(const char* text) {
  std::u16string out;
  const std::string_view all = text ? text : "";
  for (std::size_t at = 0; at < all.size();) {
    // `decode` advances `at` past the code point it read, so the loop ends.
    const char32_t cp = orv::utf8::decode(all, at);
    if (cp == U'&') out += u"&&";
    else if (cp < 0x10000) out += char16_t(cp);
    else {
      // Surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D and low ten bits
      // 0x200 give D83D DE00.
      out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

}  // namespace orv_toolkit_xaml_sys::shim
