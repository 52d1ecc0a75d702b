/*
 * Puts plain or styled text on a label and cuts plain text to a width when its truncation mode
 * asks for that. Styled text goes to the shim as a sequence of runs and is registered for theme
 * changes if a colour follows the theme. Fitted labels keep their full text, mode and last width
 * in fit_texts, from which the cut is made again when the text or width changes. Labels in
 * run_labels show runs, and the fitting code leaves their display alone. Borrows of the shared
 * state are closed before calling a function that borrows the same table.
 */
#include "orv/toolkit_winui/label_text.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "orv/base/utf8.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/text_fitting.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui {
namespace {

constexpr std::uint8_t kBoldFrom = 5;

// Whether a cut at this byte offset leaves UTF-8 characters whole; the end of the text counts. In
// "é", two bytes long, 0 and 2 pass and 1 does not.
bool is_boundary(std::string_view text, std::uint64_t offset) {
  if (offset > text.size()) return false;
  if (offset == text.size()) return true;
  return (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

void add_run(ElementHandle* label, const orv_spec::ThemePalette& palette, std::string_view piece,
             const orv_spec::RunStyle* style) {
  const std::string text = to_shim_text(piece);
  // No style: no flags or colours, and 1000 thousandths, the size factor 1.
  if (style == nullptr) {
    orv_xaml_label_runs_add(label, text.c_str(), 0, 0, 0, 1000, "");
    return;
  }
  // An absent colour is sent as 0; flags 16 and 32 from run_flags tell whether a colour was given.
  auto packed = [&](const std::optional<orv_spec::ColorRef>& color) {
    return color ? pack_argb(color->resolve(palette)) : 0u;
  };
  const std::string link = to_shim_text(style->link.value_or(""));
  orv_xaml_label_runs_add(label, text.c_str(), run_flags(*style), packed(style->foreground),
                          packed(style->background), run_size(style->size_scale), link.c_str());
}

void note_text(ElementHandle* label, std::string_view text) {
  WinuiState& state = winui_state();
  std::optional<ContextWord> node;
  {
    const auto labels = state.label_nodes.borrow("label nodes already borrowed");
    if (const auto it = labels->find(label); it != labels->end()) node = it->second;
  }
  if (!node) return;
  auto texts = state.selectable_texts.borrow_mut("selectable texts already borrowed");
  // Updates an existing entry but adds none.
  if (const auto it = texts->find(*node); it != texts->end()) it->second = std::string(text);
}

bool shows_runs(ElementHandle* label) {
  return winui_state().run_labels.borrow("run labels already borrowed")->contains(label);
}

// Shows the possibly cut text while naming the label with the full one.
void show_fitted(ElementHandle* label, const std::string& shown, const std::string& full) {
  const std::string shown_text = to_shim_text(shown);
  const std::string name = to_shim_text(full);
  orv_xaml_label_set_text_named(label, shown_text.c_str(), name.c_str());
}

}  // namespace

// One bit per property: weight 7 with an underline gives 1 + 64 = 65, while weight 4 leaves the
// bold bit clear.
std::uint32_t run_flags(const orv_spec::RunStyle& style) {
  std::uint32_t flags = 0;
  if (style.weight && *style.weight >= kBoldFrom) flags |= 1;
  if (style.italic) flags |= 2;
  if (style.monospace) flags |= 4;
  if (style.strikethrough) flags |= 8;
  if (style.foreground) flags |= 16;
  if (style.background) flags |= 32;
  if (style.underline) flags |= 64;
  if (style.typography_a) flags |= 128;
  if (style.typography_b) flags |= 256;
  return flags;
}

std::int32_t run_size(double factor) {
  const double thousandths = std::round(factor * 1000);  // halves away from zero
  return to_shim_int(thousandths);
}

void apply_label_runs(ElementHandle* label, std::uint64_t link_context, std::string_view text,
                      const std::vector<orv_spec::StyledRun>& runs,
                      const orv_spec::ThemePalette& palette) {
  note_text(label, text);
  {
    auto shown = winui_state().run_labels.borrow_mut("run labels already borrowed");
    if (runs.empty()) {
      shown->erase(label);
    } else {
      shown->insert(label);
    }
  }
  if (runs.empty()) {
    const std::string plain = to_shim_text(text);
    orv_xaml_label_set_text(label, plain.c_str());
    return;
  }
  orv_xaml_label_runs_clear(label, link_context);
  // End of the last run shown, in bytes. Runs must come in ascending order without overlap, since
  // the gap before each is counted from here. For "Hello world" with one run 0 to 5, "Hello" is
  // added styled and " world" plain.
  std::uint64_t p = 0;
  for (const orv_spec::StyledRun& run : runs) {
    if (run.start > run.end || run.end > text.size() || !is_boundary(text, run.start) ||
        !is_boundary(text, run.end))
      continue;  // its text shows in the following plain run
    if (p < run.start && is_boundary(text, p)) add_run(label, palette, text.substr(p, run.start - p), nullptr);
    add_run(label, palette, text.substr(run.start, run.end - run.start), &run.style);
    p = run.end;
  }
  if (is_boundary(text, p)) add_run(label, palette, text.substr(p), nullptr);
}

void apply_styled_text(ElementHandle* label, std::uint64_t link_context, std::string text,
                       std::vector<orv_spec::StyledRun> runs) {
  bool depends_on_theme = false;
  for (const orv_spec::StyledRun& run : runs)
    depends_on_theme |= follows_theme(run.style.foreground) || follows_theme(run.style.background);
  // Must come before the moves into the closure below, which empty text and runs.
  apply_label_runs(label, link_context, text, runs, orv_spec::theme_palette());
  if (!depends_on_theme) {
    // A closure noted for an earlier text would otherwise bring that text back on a theme change.
    theme_forget(label, ThemeAspect::LabelRuns);
    return;
  }
  theme_note(label, ThemeAspect::LabelRuns,
             std::make_shared<const std::function<void(ElementHandle*, const orv_spec::ThemePalette&)>>(
                 [link_context, text = std::move(text), runs = std::move(runs)](
                     ElementHandle* e, const orv_spec::ThemePalette& palette) {
                   // Calls apply_label_runs directly, so a theme change repaints without
                   // registering again.
                   apply_label_runs(e, link_context, text, runs, palette);
                 }));
}

void apply_label_lines(ElementHandle* label, bool wraps, const orv_core::tree::LabelLines& lines,
                       std::string_view text, bool plain) {
  const std::int32_t max_lines = lines.line_limit < 0 ? 0 : lines.line_limit;
  orv_xaml_label_set_lines(label, wraps ? 1 : 0, max_lines, lines.letter_spacing, lines.line_height);
  // The shim ends a single line, or the last allowed line, with its own
  // ellipsis: only a cut at the start or in the middle is the backend's
  // (and only while the label shows plain text, fit_label_text).
  const bool fittable = (!wraps || max_lines == 1) && lines.truncation != 0;
  WinuiState& state = winui_state();
  if (fittable) {
    double known_width = 0;
    {
      auto fits = state.fit_texts.borrow_mut("fit texts already borrowed");
      // An existing entry keeps its width, so the new text or mode can be fitted at once; without
      // a width the cut waits for fit_label_text.
      FitText& entry = (*fits)[label];
      entry.text = std::string(text);
      entry.mode = lines.truncation;
      known_width = entry.fitted_width;
    }
    if (known_width > 0) fit_label_text(label, known_width);
    return;
  }
  bool was_registered;
  {
    auto fits = state.fit_texts.borrow_mut("fit texts already borrowed");
    was_registered = fits->erase(label) > 0;
  }
  // The label may still show a cut text, so the full one is put back, unless runs are shown, which
  // this would replace.
  if (was_registered && plain) show_fitted(label, std::string(text), std::string(text));
}

void fit_label_text(ElementHandle* label, double width) {
  std::string full;
  std::uint8_t mode = 0;
  {
    auto fits = winui_state().fit_texts.borrow_mut("fit texts already borrowed");
    const auto it = fits->find(label);
    if (it == fits->end()) return;
    it->second.fitted_width = width;
    full = it->second.text;
    mode = it->second.mode;
  }
  // Styled runs are shown whole; the width is kept for when plain text
  // comes back, and the plain text must not replace the runs meanwhile.
  if (shows_runs(label)) return;
  show_fitted(label, fit_text(full, mode, width, label), full);
}

void refit_label_text(ElementHandle* label, std::string text) {
  double width = 0;
  {
    auto fits = winui_state().fit_texts.borrow_mut("fit texts already borrowed");
    const auto it = fits->find(label);
    if (it == fits->end()) return;
    it->second.text = std::move(text);
    width = it->second.fitted_width;
  }
  if (width > 0) fit_label_text(label, width);
}

void refit_all_label_texts() {
  // Collected first because fit_label_text borrows fit_texts mutably itself, which must not happen
  // while the table is being walked.
  std::vector<std::pair<ElementHandle*, double>> fitted;
  {
    const auto fits = winui_state().fit_texts.borrow("fit texts already borrowed");
    for (const auto& [label, entry] : *fits)
      if (entry.fitted_width > 0) fitted.emplace_back(label, entry.fitted_width);
  }
  for (const auto& [label, width] : fitted) fit_label_text(label, width);
}

// Measures the full text, not the cut one on display; none for a label that shows runs or is not
// fitted.
std::optional<double> fitted_label_full_width(ElementHandle* label) {
  if (shows_runs(label)) return std::nullopt;
  std::string full;
  {
    const auto fits = winui_state().fit_texts.borrow("fit texts already borrowed");
    const auto it = fits->find(label);
    if (it == fits->end()) return std::nullopt;
    full = to_shim_text(it->second.text);
  }
  return orv_xaml_label_text_size(label, full.c_str());
}

// The label's full text, and whether it is plain. A fitted label's text comes from its entry,
// because the control may hold a cut version. While runs are shown that entry is passed over and
// the control is read.
std::pair<std::string, bool> label_text_for_update(ElementHandle* label) {
  const bool runs = shows_runs(label);
  if (!runs) {
    const auto fits = winui_state().fit_texts.borrow("fit texts already borrowed");
    if (const auto it = fits->find(label); it != fits->end()) return {it->second.text, true};
  }
  char* shown = orv_xaml_label_text(label);
  std::string text = from_shim_text(shown);
  // The shim's buffer is the caller's to free, once its text has been converted.
  std::free(shown);
  return {std::move(text), !runs};
}

}  // namespace orv_toolkit_winui
