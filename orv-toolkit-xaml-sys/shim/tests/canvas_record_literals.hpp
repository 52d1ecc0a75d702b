#pragma once
// Canvas drawing records written out as tests give them to the shim, as
// the backend sends them: an opcode, then eight operands.

#include <array>

namespace orv_toolkit_xaml_sys::shim::testing {

using Rec = std::array<double, 9>;

// A rectangle filled with an ARGB colour.
inline Rec fill_rect(double x, double y, double w, double h, double color) { return {0, x, y, w, h, 0, 0, 0, color}; }

}  // namespace orv_toolkit_xaml_sys::shim::testing
