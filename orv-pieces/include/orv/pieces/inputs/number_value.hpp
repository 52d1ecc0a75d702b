#pragma once
// A number bound to a signal with its closed range and its display format:
// the binding of number text fields and of the composed stepper's field.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "orv/reactive/signal.hpp"

namespace orv_pieces::inputs {

struct NumberValueSpec {
  // A custom text for values and its reading of typed text, given together.
  struct Format {
    std::function<std::string(double)> format;
    std::function<std::optional<double>(std::string_view)> parse;
  };

  orv_reactive::Signal<double> value;
  double minimum = 0;
  double maximum = 0;
  std::optional<Format> format;  // none: fixed-point with `decimals` digits
  std::uint32_t decimals = 0;

  // The number a typed text gives (custom, or trimmed of Unicode white space
  // and read as a decimal number), not yet clamped; none unless finite.
  std::optional<double> read_text(std::string_view text) const;
  // Writes what the typed text reads as, clamped; a text that gives no
  // number writes nothing. True when it wrote.
  bool commit_text(std::string_view text) const;
};

// The display text of the value (read tracked), clamped to the range while
// the signal keeps what it holds. Stops when the range is empty or NaN.
std::string stepper_value_text(const NumberValueSpec& spec);

}  // namespace orv_pieces::inputs
