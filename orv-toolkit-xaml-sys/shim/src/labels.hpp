#pragma once
// Labels: read-only text elements showing one text or styled runs (bold,
// italic, monospace, struck, underlined, coloured, highlighted, resized,
// small capitals, old-style numerals, links), with wrapping and line
// limits, alignment and direction, fonts, selection reports, a secondary
// look, read-back and measurement.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

// Run style bits.
enum RunStyle : uint32_t {
  kRunBold = 0x001,
  kRunItalic = 0x002,
  kRunMonospace = 0x004,
  kRunStrikethrough = 0x008,
  kRunForeground = 0x010,
  kRunHighlight = 0x020,
  kRunUnderline = 0x040,
  kRunSmallCaps = 0x080,
  kRunOldStyleNumerals = 0x100,
};

ElementHandle* label_new(const char* text, int32_t wrap);
void label_set_text(ElementHandle* label, const char* text);
void label_set_text_named(ElementHandle* label, const char* text, const char* name);
void label_runs_clear(ElementHandle* label, uint64_t link_ctx);
void label_runs_add(ElementHandle* label, const char* text, uint32_t style, uint32_t color1, uint32_t color2,
                    int32_t relative_size, const char* link);
void label_report_selection(ElementHandle* label, uint64_t ctx, OrvXamlSelectionCallback on_select);
void label_set_alignment(ElementHandle* label, int32_t alignment);
void label_set_direction(ElementHandle* label, int32_t right_to_left, uint32_t alignment);
void label_set_color(ElementHandle* label, uint32_t color);
void label_set_font(ElementHandle* label, double size, int32_t weight, int32_t italic, int32_t tabular);
void label_set_font_family(ElementHandle* label, const char* family);
void label_set_features(ElementHandle* label, int32_t small_caps, int32_t old_style_numerals);
void label_set_lines(ElementHandle* label, int32_t wrap, int32_t max_lines, double letter_spacing,
                     double line_spacing);
void label_set_secondary(ElementHandle* label);
void label_set_selectable(ElementHandle* label, int32_t selectable);
char* label_text(ElementHandle* label);
double label_text_size(ElementHandle* label, const char* text);
int32_t label_wraps(ElementHandle* label);
int32_t measure_text(const char* family, double size, int32_t weight, int32_t italic, const char* text,
                     OrvXamlTextMetrics* out);

}  // namespace orv_toolkit_xaml_sys::shim
