/*
 * Turns a memory size, given as a JSON number or as text with an optional unit, into a whole count
 * of bytes. Text is split into digits and unit, and a fraction is scaled up to an integer in
 * 128-bit arithmetic, so nothing is rounded. Input that overflows or leaves part of a byte gives
 * no value, which read_memory_size turns into an error text.
 */
#include "orv/script_protocol/memory.hpp"

#include <array>
#include <utility>

#include "orv/base/ascii.hpp"
#include "orv/script_protocol/text.hpp"

namespace orv_script_protocol {
namespace {

using u128 = unsigned __int128;

constexpr std::string_view kNotASize =
    "memory size must be a non-negative whole byte count within u64, e.g. 500MB, 1G, or 512MiB";
constexpr std::string_view kNeitherForm = "data did not match any variant of untagged enum Input";

// Names are compared ignoring case, so they stand here in lowercase; the empty name makes a bare
// number a count of bytes.
constexpr std::array<std::pair<std::string_view, std::uint64_t>, 14> kUnits{{
    {"", 1},
    {"b", 1},
    {"k", 1'000},
    {"kb", 1'000},
    {"m", 1'000'000},
    {"mb", 1'000'000},
    {"g", 1'000'000'000},
    {"gb", 1'000'000'000},
    {"t", 1'000'000'000'000},
    {"tb", 1'000'000'000'000},
    {"kib", 1ull << 10},
    {"mib", 1ull << 20},
    {"gib", 1ull << 30},
    {"tib", 1ull << 40},
}};

std::optional<std::uint64_t> unit_factor(std::string_view unit) {
  for (const auto& [name, factor] : kUnits) {
    if (orv::ascii::equals_ignoring_case(unit, name)) return factor;
  }
  return std::nullopt;
}

// Decimal digits as a 128-bit integer; none when they do not fit.
std::optional<u128> digits_value(std::string_view digits) {
  constexpr u128 kMax = ~u128(0);
  u128 value = 0;
  for (char c : digits) {
    const auto digit = static_cast<unsigned>(c - '0');
    // Tested before multiplying, because unsigned arithmetic would wrap silently. Empty input
    // gives 0, which is what a size without a fraction relies on.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<u128> checked_multiply(u128 a, u128 b) {
  // The test for zero keeps the division defined.
  if (a != 0 && b > ~u128(0) / a) return std::nullopt;
  return a * b;
}

}  // namespace

std::optional<std::uint64_t> parse_memory_size(std::string_view text) {
  text = trim_white_space(text);
  // A sign is not in this set, so "-1" leaves the number empty and "-1" as the unit, which the
  // table does not have.
  const std::size_t number_end = text.find_first_not_of("0123456789.");
  const std::string_view number = text.substr(0, number_end);
  const std::string_view unit =
      number_end == std::string_view::npos ? std::string_view() : text.substr(number_end);
  const auto factor = unit_factor(trim_white_space(unit));
  if (!factor) return std::nullopt;

  const std::size_t dot = number.find('.');
  const std::string_view integer = number.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : number.substr(dot + 1);
  if (integer.empty()) return std::nullopt;
  // Refuses "1." and "1.2.3"; ".5" has already failed for want of an integer part.
  if (dot != std::string_view::npos &&
      (fraction.empty() || fraction.find('.') != std::string_view::npos)) {
    return std::nullopt;
  }

  // 10^38 is the largest power of ten in 128 bits.
  if (fraction.size() >= 39) return std::nullopt;
  u128 scale = 1;
  for (std::size_t i = 0; i < fraction.size(); ++i) scale *= 10;

  const auto whole = digits_value(integer);
  const auto part = digits_value(fraction);
  if (!whole || !part) return std::nullopt;
  // "1.5k" runs as 1 * 10 + 5 = 15, times 1000 is 15000, and 15000 / 10 gives 1500. "1.5b" stops
  // at 15, which 10 does not divide.
  const auto scaled = checked_multiply(*whole, scale);
  if (!scaled || *scaled > ~u128(0) - *part) return std::nullopt;
  const auto bytes_scaled = checked_multiply(*scaled + *part, *factor);
  if (!bytes_scaled || *bytes_scaled % scale != 0) return std::nullopt;
  const u128 bytes = *bytes_scaled / scale;
  // "16777216tib" is 2^64: it fits 128 bits but is refused here, before the cast could cut it to
  // 0.
  if (bytes > UINT64_MAX) return std::nullopt;
  return static_cast<std::uint64_t>(bytes);
}

std::expected<std::uint64_t, std::string> read_memory_size(const orv_json::Value& value) {
  // Other kinds of number fall through to the kNeitherForm text, while text that is no size gets
  // kNotASize.
  if (value.number_kind() == orv_json::NumberKind::NonNegative) return *value.as_u64();
  if (const orv_json::String* text = value.as_string()) {
    if (auto bytes = parse_memory_size(*text)) return *bytes;
    return std::unexpected(std::string(kNotASize));
  }
  return std::unexpected(std::string(kNeitherForm));
}

}  // namespace orv_script_protocol
