#pragma once
// Numbers as the C library reads them in the "C" locale (strtod, strtof and
// scanf's %lf), whatever locale the process runs in: white space, a sign,
// decimal or hexadecimal digits with an optional point and exponent,
// "inf", "infinity" or "nan" with an optional "(...)". Out of range reads
// as infinity or zero, as the C library has it.

#include <cstddef>
#include <optional>
#include <string_view>

namespace orv_toolkit_xaml_sys::shim {

template <class T>
struct CNumber {
  T value;
  std::size_t length;  // bytes read, the leading white space included
};

// Nothing when no number begins the text (after white space).
std::optional<CNumber<double>> read_c_double(std::string_view text);
std::optional<CNumber<float>> read_c_float(std::string_view text);

}  // namespace orv_toolkit_xaml_sys::shim
