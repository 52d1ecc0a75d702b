/*
 * Free functions without shared state: gradient sampling, text copying and splitting for the flat
 * C interface, and small conversions. Those that take a C string accept null and treat it as
 * empty.
 */
#include "utilities.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace orv_toolkit_xaml_sys::shim {

uint32_t sample_color_stops(std::span<const ColorStop> stops, double x) {
  if (stops.empty()) return 0;
  // Stops without a place sort last; beside a placed one they take no part.
  std::size_t placed = stops.size();
  while (placed > 1 && std::isnan(stops[placed - 1].offset)) --placed;
  stops = stops.first(placed);
  // Bytes 10, 20, 30, FF (hex) pack to 0xFF302010.
  auto pack = [](const uint8_t* c) {
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
  };
  if (x <= stops.front().offset) return pack(stops.front().c);
  if (x > stops.back().offset) return pack(stops.back().c);
  std::size_t b = 0;
  while (b < stops.size() && stops[b].offset < x) ++b;
  // A position that is not a number compares false both ways: nothing may
  // precede x, or the span may not be a number.
  if (b == 0) return pack(stops.front().c);
  if (b == stops.size()) return pack(stops.back().c);
  const ColorStop& to = stops[b];
  const ColorStop& from = stops[b - 1];
  // With stops at 0, 0.5, 0.5 and 1, x = 0.5 stops at the first of the pair and takes its colour,
  // while 0.6 blends from the second with t = 0.2, which keeps the edge hard.
  double t = to.offset <= from.offset ? 1.0 : (x - from.offset) / (to.offset - from.offset);
  // Written as a negation so that NaN, as from an infinite offset, also takes the later stop.
  if (!(t >= 0 && t <= 1)) t = 1;
  uint8_t mixed[4];
  // Since t lies in 0 to 1, each result stays within a byte: 200 towards 100 at t = 0.25 gives
  // 175.
  for (int i = 0; i < 4; ++i)
    mixed[i] = uint8_t(std::lround(from.c[i] + (double(to.c[i]) - from.c[i]) * t));
  return pack(mixed);
}

// NaN fails both comparisons and stays NaN.
float to_f32(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (v > kMax) return std::numeric_limits<float>::infinity();
  if (v < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// Count 4 and a stop at 0.25 give 0, 0.25, 0.5, 0.75, 1. A float 0.3 widened to double differs
// from 3 / 10, so with count 10 both remain. A count of 0 or less leaves only the stops; NaN
// offsets fail the range test and never reach the sort.
std::vector<double> sample_positions(std::span<const ColorStop> stops, int32_t count) {
  std::vector<double> out;
  for (int32_t i = 0; i <= count && count > 0; ++i) out.push_back(double(i) / count);
  for (const ColorStop& s : stops)
    if (s.offset > 0 && s.offset < 1) out.push_back(s.offset);
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void copy_utf8_truncated(char* field, std::size_t size, std::string_view text) {
  if (!field || size == 0) return;
  // One byte is kept for the NUL. For "aéb" in a field of 3, n starts at 2, inside the two-byte é,
  // and backs up to 1, leaving "a".
  std::size_t n = std::min(text.size(), size - 1);
  // Back over continuation bytes so no character is cut in two.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

std::string list_safe_name(std::string_view name) {
  std::string out(name);
  std::ranges::replace_if(out, [](char c) { return c == '\x1E' || c == '\x1F'; }, ' ');
  return out;
}

std::vector<std::string> split_entries(const char* text, char separator) {
  std::vector<std::string> entries;
  // Without this test the loop would return one empty entry for "".
  if (!text || !*text) return entries;
  std::string_view all(text);
  std::size_t start = 0;
  while (true) {
    std::size_t end = all.find(separator, start);
    // "a,,b," split at commas gives "a", "", "b" and "".
    entries.emplace_back(all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return entries;
}

char* malloc_text(std::string_view text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  // Failure throws, so callers never get null.
  if (!out) throw std::bad_alloc();
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return out;
}

orv_ui::BrushRef brush_from_argb(uint32_t color) { return orv_ui::solid(orv_ui::Color::argb(color)); }

bool is_http_url(const char* text) {
  std::string_view t = text ? text : "";
  return t.starts_with("http://") || t.starts_with("https://");
}

std::string normalize_line_breaks(std::string text) {
  // Replaces one for one, so "\r\n" becomes two line feeds.
  std::ranges::replace_if(text, [](char c) { return c == '\v' || c == '\r'; }, '\n');
  return text;
}

orv_ui::Cursor system_cursor(int32_t kind) {
  using orv_ui::Cursor;
  // Indexed by kind, 0 to 17, so the order is part of the interface; 0 and 1 both give the arrow.
  static constexpr Cursor kTable[] = {
      Cursor::arrow,     Cursor::arrow,     Cursor::text,        Cursor::wait,    Cursor::cross,
      Cursor::up_arrow,  Cursor::size_nwse, Cursor::size_nesw,   Cursor::size_we, Cursor::size_ns,
      Cursor::size_all,  Cursor::not_allowed, Cursor::hand,      Cursor::busy,    Cursor::help,
      Cursor::pin,       Cursor::person,    Cursor::hidden};
  return kind >= 0 && kind < int32_t(std::size(kTable)) ? kTable[kind] : Cursor::arrow;
}

std::vector<std::string> split_nonempty(const char* text, char separator) {
  std::vector<std::string> pieces;
  std::string_view rest(text ? text : "");
  while (!rest.empty()) {
    // Without a further separator, find gives npos and the minimum turns it into the rest of the
    // text.
    std::size_t end = std::min(rest.find(separator), rest.size());
    if (end > 0) pieces.emplace_back(rest.substr(0, end));
    // Capped because removing more than the view holds is undefined.
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return pieces;
}

}  // namespace orv_toolkit_xaml_sys::shim
