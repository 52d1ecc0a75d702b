#pragma once
// What the styled-text reference models share: the runs a reader would keep
// of the ones a model wrote, and bytes shown readably in a failure message.

#include <fmt/format.h>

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
