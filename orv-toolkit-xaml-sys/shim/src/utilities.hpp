#pragma once
// Small routines several shim operations share, each with fixed rules.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/ui/brush.hpp"
#include "orv/ui/window_frame.hpp"

namespace orv_toolkit_xaml_sys::shim {

// A gradient stop: an offset and four colour bytes c0..c3.
struct ColorStop {
  float offset;
  uint8_t c[4];
};

// The colour at `x` between sorted stops, packed c0 | c1 << 8 | c2 << 16 |
// c3 << 24; 0 without stops.
uint32_t sample_color_stops(std::span<const ColorStop> stops, double x);
// i / count for i = 0 .. count, then every stop offset strictly inside
// (0, 1), ascending, without exact duplicates.
std::vector<double> sample_positions(std::span<const ColorStop> stops, int32_t count);

// `v` as a float; beyond a float's range, the infinity of that sign
// (converting such a double is undefined).
float to_f32(double v);

// Copies `text` into a field of `size` bytes, at most size − 1 of them and a
// NUL, never cutting inside a UTF-8 character.
void copy_utf8_truncated(char* field, std::size_t size, std::string_view text);
// A font family name safe for the flat lists: 0x1E and 0x1F become spaces.
std::string list_safe_name(std::string_view name);

bool is_http_url(const char* text);
// A text from a caller of the flat interface; null reads as empty.
inline std::string text_or_empty(const char* text) { return text ? text : ""; }
// A copy of `text` with a NUL, from malloc, for callers that free it.
char* malloc_text(std::string_view text);
// A solid brush of a packed 0xAARRGGBB colour.
orv_ui::BrushRef brush_from_argb(uint32_t color);
// The pieces of `text` between `separator`s, empty ones dropped; null gives
// none.
std::vector<std::string> split_nonempty(const char* text, char separator);
// The pieces of `text` between `separator`s, empty ones kept; null or ""
// gives none.
std::vector<std::string> split_entries(const char* text, char separator);
// Lines separated by line feeds, the same way.
inline std::vector<std::string> split_lines(const char* text) { return split_entries(text, '\n'); }
// Vertical tabs and carriage returns become line feeds.
std::string normalize_line_breaks(std::string text);

// The pointer cursor of a cursor kind; kinds outside the table give the arrow.
orv_ui::Cursor system_cursor(int32_t kind);

}  // namespace orv_toolkit_xaml_sys::shim
