/*
 * Converts a number input's value to display text and typed text back to a value, keeping both
 * within the spec's bounds.
 */
#include "orv/pieces/inputs/number_value.hpp"

#include <cmath>

#include "orv/base/number.hpp"
#include "orv/base/utf8.hpp"
#include "orv/pieces/inputs/number_bounds.hpp"
#include "orv/spec/stepper_text.hpp"

namespace orv_pieces::inputs {

std::string stepper_value_text(const NumberValueSpec& spec) {
  // A tracked read: an effect that calls this runs again when the value changes.
  const double value = spec.value.get();
  check_bounds(spec.minimum, spec.maximum);
  // Only the text is clamped: with bounds 0 to 100, a value of 120 shows as 100 while the signal
  // keeps 120.
  const double shown = clamp_to_bounds(value, spec.minimum, spec.maximum);
  return spec.format ? spec.format->format(shown)
                     : orv_spec::controls::stepper::format_stepper_value(shown, spec.decimals);
}

std::optional<double> NumberValueSpec::read_text(std::string_view text) const {
  std::optional<double> typed;
  if (format) {
    typed = format->parse(text);
  } else {
    // The locale-free reader: "1,5" never becomes 1.5 on one machine and 15
    // on another. Infinities and NaN parse but are refused below.
    typed = orv::number::parse_double(orv::utf8::trim_white_space(text),
                                      {.allow_plus = true, .allow_inf_nan = true});
  }
  if (!typed || !std::isfinite(*typed)) return std::nullopt;
  return typed;
}

// Unreadable text returns false and leaves the value untouched. With bounds 0 to 100, a typed 150
// is stored as 100 and still returns true.
bool NumberValueSpec::commit_text(std::string_view text) const {
  const std::optional<double> typed = read_text(text);
  if (!typed) return false;
  check_bounds(minimum, maximum);
  value.set(clamp_to_bounds(*typed, minimum, maximum));
  return true;
}

}  // namespace orv_pieces::inputs
