/*
 * Fits character ranges to a text and checks styled runs against it. clamp_char_range counts code
 * points, whereas check_text_runs works in byte offsets, so their numbers are not interchangeable.
 */
#include "orv/spec/text_range.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "orv/base/utf8.hpp"

namespace orv_spec {
namespace {

// The end counts as a boundary, which also keeps text[offset] in bounds.
bool is_char_boundary(std::string_view text, std::uint64_t offset) {
  return offset >= text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> clamp_char_range(std::uint64_t start, std::uint64_t end,
                                                          std::string_view text) {
  const std::uint64_t count = orv::utf8::count_code_points(text);
  start = std::min(start, count);
  end = std::min(end, count);
  // A reversed range is swapped: 9 and 2 over five characters give 2 and 5.
  return std::minmax(start, end);
}

// Returns a message for the first bad run, or nullopt when all pass. Touching and empty runs are
// allowed.
std::optional<std::string> check_text_runs(std::string_view text, std::span<const StyledRun> runs) {
  std::uint64_t previous_end = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto [start, end] = std::pair(runs[i].start, runs[i].end);
    if (start < previous_end)
      return fmt::format(
          "run {} starts at {} but the previous run ends at {} — runs must be ascending and non-overlapping",
          i, start, previous_end);
    if (end > text.size()) return fmt::format("run {} ends at {} but the text is {} bytes", i, end, text.size());
    if (end < start) return fmt::format("run {} has an inverted range {}..{}", i, start, end);
    if (!is_char_boundary(text, start) || !is_char_boundary(text, end))
      return fmt::format("run {} range {}..{} splits a multi-byte character", i, start, end);
    previous_end = end;
  }
  return std::nullopt;
}

}  // namespace orv_spec
