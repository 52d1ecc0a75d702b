#include "orv/spec/stepper_text.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "orv/base/panic.hpp"

namespace orv_spec::controls::stepper {

std::string format_stepper_value(double value, std::uint32_t decimals) {
  if (decimals > 65535) orv::panic("Formatting argument out of range");
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // to_chars in fixed form is exact and rounds ties to even, the same rule
  // the display needs. The largest double needs 309 integer digits.
  std::vector<char> buffer(decimals + 330);
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::fixed, static_cast<int>(decimals));
  if (ec != std::errc()) orv::panic("Formatting argument out of range");
  std::string text(buffer.data(), end);
  // to_chars already writes "-0.00" for small negatives and negative zero.
  return text;
}

}  // namespace orv_spec::controls::stepper
