#pragma once
// Cache keys of proposal dimensions: two proposals that agree to a tenth of
// a unit share a key, and an infinite dimension shares the key of an absent
// one.
//
// Behaviours are handed the dimension as its key reads it, so proposals that
// share a key also share an answer whichever of them is measured first.

#include <cmath>
#include <cstdint>
#include <optional>

namespace orv_core::layout {

inline constexpr std::uint64_t kAbsentKey = ~std::uint64_t{0};

inline std::uint64_t size_key(std::optional<double> value) {
  if (!value) return kAbsentKey;
  double r = std::round(*value * 10);  // halves away from zero
  if (std::isnan(r) || r < 0) return 0;
  if (r >= 18446744073709551616.0) return kAbsentKey;
  return static_cast<std::uint64_t>(r);
}

// Whether `value`, whose key is `key`, is offered as it is: absent with the
// absent key, or present with a finite key and not below 0. Nearly every
// dimension a layout passes on is; the others are offered as
// `keyed_dimension` reads them.
inline bool offered_as_is(std::optional<double> value, std::uint64_t key) {
  if (key == kAbsentKey) return !value;
  return key != 0 || *value > 0 || (*value == 0 && !std::signbit(*value));
}

// The dimension a behaviour is offered for `value`: absent where the key is
// the absent one, 0 for a negative value or one that is not a number.
inline std::optional<double> keyed_dimension(std::optional<double> value) {
  if (!value) return value;
  if (!(*value > 0)) return 0.0;
  if (size_key(value) == kAbsentKey) return std::nullopt;
  return value;
}

}  // namespace orv_core::layout
