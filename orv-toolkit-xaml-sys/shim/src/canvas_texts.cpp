/*
 * Turns delimited text into lists by moving an index along a string view. read_number is the core:
 * it takes one number at the index and moves the index past it, and the list parsers alternate it
 * with skipping separators until it returns nothing. What was read before that point is kept, so
 * callers get a shorter list, not an error.
 */
#include "canvas_texts.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "orv/base/hex.hpp"
#include "orv/base/number.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

void skip(std::string_view text, std::size_t& at, std::string_view separators) {
  while (at < text.size() && separators.find(text[at]) != std::string_view::npos) ++at;
}

// Separators are skipped but not required, so "1-2" gives 1 and -2: the first read stops at the
// minus and the next starts there.
std::vector<float> parse_numbers(std::string_view text, std::string_view separators) {
  std::vector<float> numbers;
  std::size_t at = 0;
  for (;;) {
    skip(text, at, separators);
    auto n = read_number(text, at);
    if (!n) return numbers;
    numbers.push_back(*n);
  }
}

}  // namespace

std::vector<std::string> split_canvas_texts(const char* texts) {
  std::vector<std::string> items;
  std::string_view rest = texts ? texts : "";
  for (;;) {
    std::size_t cut = rest.find('\x1F');
    items.emplace_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) return items;
    rest.remove_prefix(cut + 1);
  }
}

std::optional<float> read_number(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] == '+') return std::nullopt;
  const char* first = text.data() + at;
  const char* last = text.data() + text.size();
  float value = 0;
  auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  // from_chars leaves the value alone when it is out of range, so the text is read again as a
  // double: "1e39" becomes infinity, "1e-60" becomes 0.
  if (error == std::errc::result_out_of_range) {
    // Beyond a float's range: the nearest it holds (infinity or zero).
    double wide = 0;
    auto r = std::from_chars(first, last, wide, std::chars_format::general);
    end = r.ptr;
    // Beyond a double's too: parse_double tells infinity from zero.
    if (r.ec != std::errc()) wide = orv::number::parse_double(std::string_view(first, end - first)).value_or(0);
    // Converting a double beyond a float's range is undefined: say which end.
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    value = std::abs(wide) > kFloatMax ? (wide > 0 ? kInfinity : -kInfinity) : static_cast<float>(wide);
  } else if (error != std::errc()) {
    return std::nullopt;
  }
  at = static_cast<std::size_t>(end - text.data());
  return value;
}

float number_or_zero(std::string_view token) {
  std::size_t at = 0;
  return read_number(token, at).value_or(0.0f);
}

std::vector<GradientStop> parse_gradient_stops(std::string_view text) {
  std::vector<GradientStop> stops;
  std::size_t at = 0;
  for (bool more = true; more;) {
    skip(text, at, " ");
    auto position = read_number(text, at);
    if (!position) break;
    // With a text that ends after the position, `at` goes one past the size; the digit loop then
    // reads nothing and the half item is dropped.
    ++at;  // the one character between position and colour
    std::uint64_t color = 0;
    int digits = 0;
    // The value stays within 36 bits, as shifting stops once it is over 32. Nine digits can still
    // pass when the first is 0: "0FF00FF00" is 0xFF00FF00.
    for (; at < text.size() && orv::hex_digit_value(text[at]) >= 0; ++at, ++digits)
      if (color <= 0xFFFFFFFFu) color = color << 4 | std::uint64_t(orv::hex_digit_value(text[at]));  // once over, stays over
    more = digits > 0 && color <= 0xFFFFFFFFu;
    if (more) stops.push_back({*position, static_cast<std::uint32_t>(color)});
  }
  sort_gradient_stops(stops);
  return stops;
}

void sort_gradient_stops(std::vector<GradientStop>& stops) {
  // NaN positions go last, so the order stays a strict weak one.
  auto before = [](const GradientStop& a, const GradientStop& b) {
    const bool a_nan = std::isnan(a.position), b_nan = std::isnan(b.position);
    // Two NaNs compare as equal and so keep their order.
    return a_nan != b_nan ? b_nan : a.position < b.position;
  };
  std::stable_sort(stops.begin(), stops.end(), before);
}

std::vector<float> parse_dash_lengths(std::string_view text) { return parse_numbers(text, " "); }

std::vector<float> parse_polygon_points(std::string_view text) {
  std::vector<float> numbers = parse_numbers(text, " ,");
  if (numbers.size() % 2) numbers.pop_back();
  return numbers;
}

}  // namespace orv_toolkit_xaml_sys::shim
