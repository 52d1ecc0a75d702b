#include "orv/piece_map/symbol/wrap_text.hpp"

#include "../expression/unicode.hpp"

namespace orv_piece_map::symbol {
namespace {

// Every candidate line is measured whole, so a very wide limit over a long
// text would cost the square of its length; a line is broken before it grows
// past this many bytes, far beyond any label a map can show.
constexpr std::size_t kMaxLineBytes = 1024;

}  // namespace

std::vector<std::string> wrap_text(std::string_view text, double max_width, const TextWidth& measure) {
  std::vector<std::string_view> words;
  for (std::size_t start = 0;;) {
    const std::size_t space = text.find(' ', start);
    words.push_back(text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  if (!(max_width > 0) || words.size() < 2) return {std::string(expression::unicode::trim(text))};
  std::vector<std::string> lines;
  std::string current;
  for (std::string_view word : words) {
    if (current.empty()) {
      current = word;
      continue;
    }
    std::string candidate = current + ' ' + std::string(word);
    if (candidate.size() <= kMaxLineBytes && max_width >= measure(candidate)) {
      current = std::move(candidate);
    } else {
      lines.push_back(std::move(current));
      current = word;
    }
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

}  // namespace orv_piece_map::symbol
