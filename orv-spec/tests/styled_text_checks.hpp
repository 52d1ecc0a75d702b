#pragma once
// What the styled-text reference models share: the runs a reader would keep
// of the ones a model wrote, and bytes shown readably in a failure message.

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/spec/styled_text.hpp"

namespace orv_spec::styled_text_checks {

// Empty runs dropped, touching runs of one style joined, and runs of the
// plain style of `base` left out, as a reader keeps them.
inline std::vector<StyledRun> kept_runs(const std::vector<StyledRun>& written, const FontSpec& base) {
  std::vector<StyledRun> runs;
  for (const StyledRun& run : written) {
    if (run.start >= run.end) continue;
    if (!runs.empty() && runs.back().end == run.start && runs.back().style == run.style)
      runs.back().end = run.end;
    else
      runs.push_back(run);
  }
  std::erase_if(runs, [&](const StyledRun& run) { return run.style == RunStyle::plain(base); });
  return runs;
}

// What inline markdown around a piece of text asks of it.
struct MarkdownFlags {
  bool bold = false, italic = false, code = false, strike = false;
  std::optional<std::string> link;
  bool styled() const { return bold || italic || code || strike || link; }
};

// The run style `flags` give text over `base`.
inline RunStyle markdown_style(const MarkdownFlags& flags, const FontSpec& base) {
  RunStyle style = RunStyle::plain(base);
  style.italic = flags.italic;
  style.monospace = flags.code;
  if (flags.bold) style.weight = kBoldWeight;
  style.link = flags.link;
  if (flags.link) style.foreground = ColorRef::role(ThemeRole::Link), style.underline = TextDecoration{};
  if (flags.strike) style.strikethrough = TextDecoration{};
  return style;
}

// Ends the markup paragraph that began at `start`: its trailing spaces are
// trimmed, then a line feed follows, with `format` kept where it formats
// anything, and `start` moves past it. False where the trim left the
// paragraph empty: no line feed takes the spaces' place.
inline bool end_markup_paragraph(StyledText& out, std::size_t& start, ParagraphFormat format) {
  std::string& text = out.text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() <= start) return false;
  text.push_back('\n');
  if (format.has_formatting()) {
    format.start = start;
    format.end = text.size();
    out.paragraphs.push_back(format);
  }
  start = text.size();
  return true;
}

// Line feeds as "\n", other control and non-ASCII bytes in hex.
inline std::string shown_bytes(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\n') out += "\\n";
    else if (c < 0x20 || c >= 0x7f) out += fmt::format("\\x{:02x}", c);
    else out += static_cast<char>(c);
  }
  return out;
}

}  // namespace orv_spec::styled_text_checks
