// The label's text content: markdown, the check of given runs, and the
// filling out of runs when the label's style carries a link or an inherited
// part.

#include <fmt/format.h>

#include "orv/base/log.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/spec/markdown.hpp"

namespace orv_pieces::leaves {
namespace {

// An offset equal to the size is no continuation, which lets a run end exactly at the end of the
// text.
bool is_continuation(std::string_view text, std::uint64_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

}  // namespace

orv_spec::RunStyle LabelStyle::base_run_style() const {
  orv_spec::RunStyle style = orv_spec::RunStyle::plain(font.style);
  style.italic = font.italic;
  style.reserved_flag = font.second_flag;
  style.typography_a = font.typography_a;
  style.typography_b = font.typography_b;
  style.weight = font.weight;
  style.link = link;
  style.underline = underline;
  style.strikethrough = strikethrough;
  return style;
}

// Returns an empty string when the runs are usable, otherwise a message about the first problem.
// Runs may touch: 0..3 and 3..5 pass, while 0..3 and 2..5 fail at run 1.
std::string check_label_runs(std::string_view text, const std::vector<StyledRun>& runs) {
  std::uint64_t previous_end = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const StyledRun& run = runs[i];
    if (run.start < previous_end)
      return fmt::format(
          "run {} starts at {} but the previous run ends at {} — runs must be ascending and "
          "non-overlapping",
          i, run.start, previous_end);
    if (run.end > text.size())
      return fmt::format("run {} ends at {} but the text is {} bytes", i, run.end, text.size());
    // Also catches a start beyond the text, since the end is known to lie within it here.
    if (run.end < run.start)
      return fmt::format("run {} has an inverted range {}..{}", i, run.start, run.end);
    if (is_continuation(text, run.start) || is_continuation(text, run.end))
      return fmt::format("run {} range {}..{} splits a multi-byte character", i, run.start,
                         run.end);
    previous_end = run.end;
  }
  return {};
}

LabelContent LabelPiece::build_content(LabelStyle& style, std::string text,
                                       std::vector<StyledRun> runs) {
  // Kept as given, before markdown is parsed, so that the label can be built again from it when
  // its scale changes.
  style.source = text;
  if (style.markdown) {
    orv_spec::StyledText parsed = orv_spec::markdown::parse_markdown(text, style.font.style);
    text = std::move(parsed.text);
    // Parsed runs replace those passed in, whose ranges refer to the text with its markup.
    runs = std::move(parsed.runs);
  }
  if (std::string error = check_label_runs(text, runs); !error.empty()) {
    ORV_LOG(orv::log::warn, kLogTarget, "label runs ignored: {}; the text renders unstyled", error);
    // One bad run drops them all, but a style with a link or inherited parts still covers the text
    // below.
    runs.clear();
  }
  if (style.styles_runs()) {
    // Cover the whole text, so the link and the inherited parts reach the
    // stretches between the given runs too.
    const orv_spec::RunStyle base = style.base_run_style();
    std::vector<StyledRun> covered;
    // At most one gap before each run and one after the last. For 10 bytes with runs 2..4 and 6..8
    // the result is 0..2, 2..4, 4..6, 6..8 and 8..10, five runs.
    covered.reserve(runs.size() * 2 + 1);
    std::uint64_t position = 0;
    for (StyledRun& run : runs) {
      if (run.start > position) covered.push_back({base, position, run.start});
      // A run's own link, underline or strikethrough wins; the label's value only fills what is
      // unset.
      if (!run.style.link) run.style.link = base.link;
      if (!run.style.underline) run.style.underline = base.underline;
      if (!run.style.strikethrough) run.style.strikethrough = base.strikethrough;
      position = run.end;
      covered.push_back(std::move(run));
    }
    if (position < text.size()) covered.push_back({base, position, text.size()});
    runs = std::move(covered);
  }
  // Copied before the moves in the return; the selection handler cuts its text from this copy.
  style.text = text;
  style.runs = runs;
  return {std::move(text), std::move(runs)};
}

}  // namespace orv_pieces::leaves
