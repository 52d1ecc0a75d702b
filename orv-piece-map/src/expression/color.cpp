/*
 * Parses colour text into channels from 0 to 1, prints colours as rgba text and checks raw rgba
 * numbers. Parsing trims and lowercases the text, then tries the names, the hex form and the rgb
 * and hsl functions in that order. Both functions share one argument reader, which accepts the
 * comma and the space syntax, and one alpha rule. Unreadable text gives no colour rather than an
 * error, while the rgba check returns a message when something is wrong.
 */
#include "orv/piece_map/expression/color.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "color_names.hpp"
#include "orv/piece_map/expression/list_ops.hpp"
#include "orv/base/hex.hpp"
#include "orv/base/utf8.hpp"
#include "orv/piece_map/expression/number_text.hpp"
#include "unicode.hpp"

namespace orv_piece_map::expression {

std::string Color::to_string() const {
  // Adding 0.5 before the floor rounds halves up: 0.5 becomes 127.5 and prints as 128.
  const auto channel = [](double c) { return number_to_string(std::floor(255 * c + 0.5)); };
  return "rgba(" + channel(r) + "," + channel(g) + "," + channel(b) + "," + number_to_string(a) + ")";
}

namespace {

using Entry = ComponentNumber;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A comma anywhere selects the comma syntax, with three or four parts. Otherwise three parts are
// split at white space and an alpha may follow a slash. Mixing the two, as in "1,2,3/0.5", is
// refused.
std::optional<std::vector<Entry>> read_arguments(std::string_view text) {
  text = unicode::trim(text);
  std::vector<std::string_view> pieces;
  if (text.find(',') != std::string_view::npos) {
    if (text.find('/') != std::string_view::npos) return std::nullopt;
    pieces = comma_parts(text);
    if (pieces.size() != 3 && pieces.size() != 4) return std::nullopt;
    for (std::string_view piece : pieces)
      if (piece.empty()) return std::nullopt;
  } else {
    const std::size_t slash = text.find('/');
    pieces = whitespace_parts(text.substr(0, slash));
    if (pieces.size() != 3) return std::nullopt;
    if (slash != std::string_view::npos) pieces.push_back(unicode::trim(text.substr(slash + 1)));
  }
  auto entries = parse_component_numbers(pieces);
  // "1e999" passes the character test but is no usable component.
  if (entries) {
    for (const Entry& e : *entries)
      if (!std::isfinite(e.value)) return std::nullopt;
  }
  return entries;
}

// A missing alpha is opaque; "50%" and "0.5" both give 0.5, and values out of range are clamped.
double alpha_of(const std::vector<Entry>& args) {
  if (args.size() < 4) return 1;
  return clamp01(args[3].percent ? args[3].value / 100 : args[3].value);
}

std::optional<Color> parse_rgb(std::string_view inner) {
  const auto args = read_arguments(inner);
  if (!args) return std::nullopt;
  const auto& a = *args;
  // The channels must be all percentages or all plain numbers, because one scale serves the three
  // of them. Values past the scale are clamped, so 300 reads as 255.
  if (a[0].percent != a[1].percent || a[1].percent != a[2].percent) return std::nullopt;
  const double scale = a[0].percent ? 100 : 255;
  return Color{clamp01(a[0].value / scale), clamp01(a[1].value / scale), clamp01(a[2].value / scale),
               alpha_of(a)};
}

std::optional<Color> parse_hsl(std::string_view inner) {
  inner = unicode::trim(inner);  // leading white space; the list reader trims the end
  // The hue may carry "deg"; strip it from the first token only.
  std::size_t token_end = 0;
  // Steps by whole code points, since a white-space character may take several bytes. The first
  // token ends at a comma or white space, so "120deg" is cut to "120" before the list is read.
  while (token_end < inner.size()) {
    std::size_t next = token_end;
    const char32_t c = orv::utf8::decode(inner, next);
    if (c == ',' || unicode::is_white_space(c)) break;
    token_end = next;
  }
  std::string text(inner);
  if (token_end >= 3 && inner.substr(token_end - 3, 3) == "deg") text.erase(token_end - 3, 3);
  const auto args = read_arguments(text);
  if (!args) return std::nullopt;
  const auto& a = *args;
  if (a[0].percent || !a[1].percent || !a[2].percent) return std::nullopt;
  // Hue is an angle and wraps: -120 becomes 240.
  double h = std::fmod(a[0].value, 360);
  if (h < 0) h += 360;
  const double s = std::clamp(a[1].value, 0.0, 100.0) / 100;
  const double l = std::clamp(a[2].value, 0.0, 100.0) / 100;
  const double k_a = s * std::min(l, 1 - l);
  // Each channel samples the same curve at its own offset: 0 for red, 8 for green, 4 for blue.
  // With hue 120, full saturation and lightness 0.5, k is 4, 0 and 8, which gives 0, 1 and 0, pure
  // green.
  const auto channel = [&](double n) {
    const double k = std::fmod(n + h / 30, 12);
    return l - k_a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
  };
  return Color{channel(0), channel(8), channel(4), alpha_of(a)};
}

std::optional<Color> parse_hex(std::string_view digits) {
  for (char c : digits)
    if (orv::hex_digit_value(c) < 0) return std::nullopt;
  double v[4] = {0, 0, 0, 1};
  if (digits.size() == 3 || digits.size() == 4) {
    // A single digit stands for itself doubled, and 17 times the digit does that: 8 becomes 136,
    // which is 0x88. A fourth digit replaces the default alpha of 1.
    for (std::size_t i = 0; i < digits.size(); ++i) v[i] = orv::hex_digit_value(digits[i]) * 17 / 255.0;
  } else if (digits.size() == 6 || digits.size() == 8) {
    for (std::size_t i = 0; i < digits.size() / 2; ++i)
      v[i] = (orv::hex_digit_value(digits[2 * i]) * 16 + orv::hex_digit_value(digits[2 * i + 1])) / 255.0;
  } else {
    return std::nullopt;
  }
  return Color{v[0], v[1], v[2], v[3]};
}

// The functional form's inner text, or none when `text` is not `name(...)`.
std::optional<std::string_view> call_body(std::string_view text, std::string_view name) {
  // The two extra characters leave room for the parentheses. The closing one is not checked here
  // and stays in the result: "rgb(1,2,3)" yields "1,2,3)".
  if (text.size() < name.size() + 2 || text.substr(0, name.size()) != name || text[name.size()] != '(')
    return std::nullopt;
  return text.substr(name.size() + 1);
}

}  // namespace

std::optional<Color> Color::parse(std::string_view raw) {
  const std::string_view trimmed = unicode::trim(raw);
  // Owns the lowercased text that the views below point into, so it must outlive the readers.
  const std::string text = unicode::to_lower(trimmed);
  if (text.empty()) return std::nullopt;
  if (text == "transparent") return Color{0, 0, 0, 0};
  if (const auto rgb = named_color(text)) {
    return Color{((*rgb >> 16) & 0xFF) / 255.0, ((*rgb >> 8) & 0xFF) / 255.0, (*rgb & 0xFF) / 255.0, 1};
  }
  if (text[0] == '#') return parse_hex(std::string_view(text).substr(1));
  const std::string_view t = text;
  // The outer optional tells whether the text has this form, the inner one whether it parsed. A
  // malformed "rgb(" text therefore ends the parse instead of being tried as hsl.
  const auto functional = [&](std::string_view long_name, std::string_view short_name, auto reader)
      -> std::optional<std::optional<Color>> {
    std::optional<std::string_view> body = call_body(t, long_name);
    if (!body) body = call_body(t, short_name);
    if (!body) return std::nullopt;  // not this form
    if (body->empty() || body->back() != ')') return std::optional<Color>();
    return reader(body->substr(0, body->size() - 1));
  };
  if (auto c = functional("rgba", "rgb", parse_rgb)) return *c;
  if (auto c = functional("hsla", "hsl", parse_hsl)) return *c;
  return std::nullopt;
}

std::optional<std::string> validate_rgba(double r, double g, double b, std::optional<double> a) {
  std::vector<std::string> values = {number_to_string(r), number_to_string(g), number_to_string(b)};
  if (a) values.push_back(number_to_string(*a));
  // NaN fails both comparisons, so a channel that is not a number is reported as out of range.
  const auto in = [](double v, double hi) { return v >= 0 && v <= hi; };
  if (!in(r, 255) || !in(g, 255) || !in(b, 255))
    return fmt::format("Invalid rgba value [{}]: 'r', 'g', and 'b' must be between 0 and 255.",
                       fmt::join(values, ", "));
  if (a && !in(*a, 1))
    return fmt::format("Invalid rgba value [{}]: 'a' must be between 0 and 1.", fmt::join(values, ", "));
  return std::nullopt;
}

}  // namespace orv_piece_map::expression
