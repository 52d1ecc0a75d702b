#pragma once
// Reading the texts that drawing records carry: the list of texts itself,
// numbers, gradient stops, dash lengths and polygon points. Nothing here
// fails: text that does not parse ends or shortens the list it was for.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_toolkit_xaml_sys::shim {

// Items separated by 0x1F, empty ones included; null is one empty item.
std::vector<std::string> split_canvas_texts(const char* texts);

// A number at `at` in fixed or exponent notation with an optional minus
// ("inf" and "nan" too; no plus, no leading space, no hexadecimal form),
// reading as far as it can continue; `at` moves past it.
std::optional<float> read_number(std::string_view text, std::size_t& at);
// The leading number of a whole token, 0 when it has none.
float number_or_zero(std::string_view token);

struct GradientStop {
  float position;
  std::uint32_t color;  // 0xAARRGGBB
};
// "position colour" items ("0 FFFF0000 1 FF0000FF"), sorted by position,
// equal positions in text order.
std::vector<GradientStop> parse_gradient_stops(std::string_view text);

// Sorts by position, equal positions in the order given, positions that
// are no number last.
void sort_gradient_stops(std::vector<GradientStop>& stops);

// Numbers separated by spaces, up to the first that does not parse.
std::vector<float> parse_dash_lengths(std::string_view text);

// Numbers separated by spaces or commas, up to the first that does not
// parse, as (x, y) pairs; an odd last number is dropped.
std::vector<float> parse_polygon_points(std::string_view text);

}  // namespace orv_toolkit_xaml_sys::shim
