#pragma once
// The range check and clamp shared by the number inputs.

namespace orv_pieces::inputs {

// Stops with a fault unless minimum <= maximum (a NaN end fails too).
void check_bounds(double minimum, double maximum);
// The value brought into [minimum, maximum]; a NaN passes unchanged.
double clamp_to_bounds(double value, double minimum, double maximum);

}  // namespace orv_pieces::inputs
