#include "orv/toolkit_winui/gesture_record.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace orv_toolkit_winui {
namespace {

// Decimal digits after an optional sign; the whole field must be consumed.
template <class T>
std::optional<T> read_integer(std::string_view field) {
  if (!field.empty() && field[0] == '+') field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  T value{};
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// The standard text-to-double reading of the whole field.
std::optional<double> read_real(std::string_view field) {
  if (field.empty() || field.front() == ' ' || field.front() == '\t') return std::nullopt;
  const std::string text(field);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<TouchSample> read_gesture_record(std::string_view record) {
  std::array<std::string_view, 6> fields;
  std::size_t count = 0;
  std::size_t start = 0;
  while (count < fields.size()) {
    const std::size_t comma = record.find(',', start);
    fields[count++] = record.substr(start, comma == std::string_view::npos ? record.npos : comma - start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (count < fields.size()) return std::nullopt;

  const auto id = read_integer<std::uint64_t>(fields[0]);
  if (!id) return std::nullopt;
  const auto phase = read_integer<std::uint8_t>(fields[1]);
  if (!phase) return std::nullopt;
  const auto x = read_real(fields[2]);
  if (!x) return std::nullopt;
  const auto y = read_real(fields[3]);
  if (!y) return std::nullopt;
  const auto pressure = read_real(fields[4]);
  if (!pressure) return std::nullopt;
  const auto device = read_integer<std::int32_t>(fields[5]);
  if (!device) return std::nullopt;

  TouchSample sample;
  sample.id = *id;
  sample.phase = std::min<std::uint8_t>(*phase, 4);
  sample.x = *x;
  sample.y = *y;
  // A pressure that is not a number counts as none.
  sample.pressure = std::isnan(*pressure) ? 0.0 : std::clamp(*pressure, 0.0, 1.0);
  sample.device = *device == 0 ? 0 : *device == 2 ? 2 : 1;
  return sample;
}

}  // namespace orv_toolkit_winui
