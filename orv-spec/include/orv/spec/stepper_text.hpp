#pragma once

#include <cstdint>
#include <string>

namespace orv_spec::controls::stepper {

// Fixed-point text with exactly `decimals` digits after the point, rounded
// from the double's exact value with ties to even; "NaN", "inf", "-inf". A
// negative value keeps its sign even when every digit is zero. More than
// 65535 decimals is a programming error and stops with a fault.
std::string format_stepper_value(double value, std::uint32_t decimals);

}  // namespace orv_spec::controls::stepper
