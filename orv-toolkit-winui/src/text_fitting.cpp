/*
 * Shortens text to a width by trying candidates made of some of its characters and an ellipsis.
 * The search is independent of how text is measured; the overload for labels supplies the shim's
 * measurement.
 */
#include "orv/toolkit_winui/text_fitting.hpp"

#include "orv/base/utf8.hpp"
#include "orv/toolkit_winui/shim_text.hpp"

namespace orv_toolkit_winui {
namespace {

constexpr char32_t kEllipsis = U'\u2026';

void append_range(std::string& out, const std::vector<char32_t>& characters, std::size_t begin,
                  std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) orv::utf8::append(out, characters[i]);
}

}  // namespace

// Builds the text that keeps `kept` characters around one ellipsis. kept must not exceed the
// character count, or the start positions would wrap below zero.
std::string truncation_candidate(const std::vector<char32_t>& characters, std::uint8_t mode,
                                 std::size_t kept, std::size_t reserve) {
  std::string out;
  out.reserve(reserve);
  const std::size_t count = characters.size();
  switch (static_cast<TruncationMode>(mode)) {
    case TruncationMode::End:
      append_range(out, characters, 0, kept);
      orv::utf8::append(out, kEllipsis);
      break;
    case TruncationMode::Start:
      orv::utf8::append(out, kEllipsis);
      append_range(out, characters, count - kept, count);
      break;
    default: {
      // An odd count favours the head: keeping 5 of "abcdefgh" gives "abc…gh".
      const std::size_t tail = kept / 2;
      append_range(out, characters, 0, kept - tail);
      orv::utf8::append(out, kEllipsis);
      append_range(out, characters, count - tail, count);
      break;
    }
  }
  return out;
}

std::string fit_text(std::string_view text, std::uint8_t mode, double max_width,
                     const std::function<double(std::string_view)>& measure) {
  // A width that is not a number compares false: nothing fits then.
  if (max_width >= measure(text)) return std::string(text);
  // Works on decoded code points, so a cut cannot fall inside a UTF-8 sequence.
  std::vector<char32_t> characters;
  for (std::size_t pos = 0; pos < text.size();) characters.push_back(orv::utf8::decode(text, pos));
  std::size_t lo = 0;
  // The whole text has just failed to fit, so at least one character must go.
  std::size_t hi = characters.empty() ? 0 : characters.size() - 1;
  // Binary search for the largest count that fits, which assumes that keeping more characters
  // never makes the text narrower.
  while (lo < hi) {
    // With lo 3 and hi 4 this gives 4. The lower middle would give 3, and lo = mid would then loop
    // forever.
    const std::size_t mid = (lo + hi) - (lo + hi) / 2;  // the upper middle
    if (max_width >= measure(truncation_candidate(characters, mode, mid, text.size()))) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  // If nothing fits, lo is 0 and the bare ellipsis is returned, even when it is too wide itself.
  return truncation_candidate(characters, mode, lo, text.size());
}

std::string fit_text(std::string_view text, std::uint8_t mode, double max_width,
                     ElementHandle* label) {
  return fit_text(text, mode, max_width, [label](std::string_view candidate) {
    const std::string copy = to_shim_text(candidate);
    return orv_xaml_label_text_size(label, copy.c_str());
  });
}

}  // namespace orv_toolkit_winui
