#pragma once
// A label's content as the shim builds it: plain text, or styled runs added
// one by one (with plain runs for the text between them); its line settings;
// and the shortening of a single-line label to its width.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/spec/styled_text.hpp"
#include "orv/spec/theme/palette.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {

// The run's shim flags: bold 1, italic 2, monospace 4, strikethrough 8,
// foreground 16, background 32, underline 64, typography 128 and 256.
std::uint32_t run_flags(const orv_spec::RunStyle& style);
// The size factor in thousandths, rounded half away from zero, saturated.
std::int32_t run_size(double factor);

// Replaces the label's content with `text` and its runs (colours resolved
// against `palette`); remembers the text for selection reports.
void apply_label_runs(ElementHandle* label, std::uint64_t link_context, std::string_view text,
                      const std::vector<orv_spec::StyledRun>& runs,
                      const orv_spec::ThemePalette& palette);
// The same with the current palette, recorded for theme changes when a run
// colour depends on the theme.
void apply_styled_text(ElementHandle* label, std::uint64_t link_context, std::string text,
                       std::vector<orv_spec::StyledRun> runs);

// Line settings; a label that can be shortened (no wrapping, or at most
// one line) with a truncation mode is fitted to its last known width
// whenever it shows plain text.
void apply_label_lines(ElementHandle* label, bool wraps, const orv_core::tree::LabelLines& lines,
                       std::string_view text, bool plain);

// Fits a label registered for fitting to `width` and remembers the width;
// an unregistered label, or one showing styled runs, is left as it is.
void fit_label_text(ElementHandle* label, double width);
// A new full text for a registered label, fitted again at its known width.
void refit_label_text(ElementHandle* label, std::string text);
// Every registered label fitted again at its known width: the system's text
// scale changed, so the same text measures otherwise in a frame that may
// keep its width.
void refit_all_label_texts();

// The width of the whole text of a label that shows its plain text fitted
// by this backend, as the label lays it out on one line; none for any other
// label. What it shows may be shortened: it is not what it needs.
std::optional<double> fitted_label_full_width(ElementHandle* label);

// The label's full text (plain) when it is registered for fitting and
// shows no runs, else its current text read from the shim, plain unless it
// shows runs.
std::pair<std::string, bool> label_text_for_update(ElementHandle* label);

}  // namespace orv_toolkit_winui
