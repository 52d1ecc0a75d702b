#pragma once
// The shield blocks user interaction while it is up. Reading it inside an
// effect or memo subscribes to its trigger, so readers re-run when shields
// are raised or lowered.

#include <cstdint>

namespace orv_core::shield {

bool shield_active();
// Raises a shield and answers its id; lowering an unknown id does nothing.
std::uint64_t raise_shield();
void lower_shield(std::uint64_t id);

}  // namespace orv_core::shield
