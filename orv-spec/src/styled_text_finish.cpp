/*
 * Tidies the runs and paragraphs of a StyledText in place. Styles are compared through copies
 * resolved against a single palette, while the runs that stay keep their unresolved colours.
 * Merging comes first, then dropping plain runs, then moving offsets onto character starts, which
 * may empty a range and so remove it.
 */
#include "styled_text_finish.hpp"

#include <algorithm>

namespace orv_spec {
namespace {

std::optional<ColorRef> resolved(const std::optional<ColorRef>& color, const ThemePalette& palette) {
  if (!color) return std::nullopt;
  return ColorRef(color->resolve(palette));
}

// A decoration without a colour keeps none, so it does not match one whose colour is set.
std::optional<TextDecoration> resolved(const std::optional<TextDecoration>& decoration,
                                       const ThemePalette& palette) {
  if (!decoration) return std::nullopt;
  return TextDecoration{resolved(decoration->color, palette), decoration->line_style};
}

// Two styles look alike when they match with every colour resolved.
RunStyle resolve_all(RunStyle style, const ThemePalette& palette) {
  style.foreground = resolved(style.foreground, palette);
  style.background = resolved(style.background, palette);
  style.underline = resolved(style.underline, palette);
  style.strikethrough = resolved(style.strikethrough, palette);
  return style;
}

}  // namespace

// An offset at or past the end becomes text.size(). Inside a two-byte character at 4, offset 5
// becomes 4.
std::size_t floor_char_boundary(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  while (offset > 0 && offset < text.size() &&
         (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
    --offset;
  return offset;
}

void finish_styled_text(StyledText& styled, const RunStyle& default_style) {
  const ThemePalette palette = theme_palette();
  const RunStyle plain = resolve_all(default_style, palette);

  std::vector<StyledRun> merged;
  RunStyle last_look;  // resolved style of merged.back()
  for (StyledRun& run : styled.runs) {
    // Skipped before the merge test, since an empty run left in merged could part two alike
    // neighbours.
    if (run.start >= run.end) continue;
    RunStyle look = resolve_all(run.style, palette);
    // Runs 0..3 and 3..5 become 0..5 under the first run's style; last_look still fits, as the
    // looks are equal.
    if (!merged.empty() && merged.back().end == run.start && look == last_look) {
      merged.back().end = run.end;
      continue;
    }
    merged.push_back(std::move(run));
    last_look = std::move(look);
  }
  std::erase_if(merged, [&](const StyledRun& run) { return resolve_all(run.style, palette) == plain; });

  const std::string_view text = styled.text;
  auto clamp = [&](auto& ranges) {
    for (auto& range : ranges) {
      range.start = floor_char_boundary(text, range.start);
      range.end = floor_char_boundary(text, range.end);
    }
    std::erase_if(ranges, [](const auto& range) { return range.start >= range.end; });
  };
  clamp(merged);
  clamp(styled.paragraphs);
  styled.runs = std::move(merged);
}

}  // namespace orv_spec
