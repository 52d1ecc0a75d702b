/*
 * Overlays one set of node properties on another, where a field left unset in the patch keeps its
 * present value, and writes a limited fraction into a five-number record.
 */
#include "orv/spec/node_props.hpp"

#include <algorithm>

namespace orv_spec {

void NodeProps::merge(const NodeProps& patch) {
  auto take = [](std::optional<TextValue>& mine, const std::optional<TextValue>& theirs) {
    if (theirs) mine = theirs;
  };
  take(label, patch.label);
  take(hint, patch.hint);
  take(value, patch.value);
  // The detail travels with its role: a patch without a role changes neither.
  if (patch.role != AccessRole::None) {
    role = patch.role;
    role_detail = patch.role_detail;
  }
  take(element_id, patch.element_id);
  // OR-ed, so a patch can add hidden bits but not clear them.
  hidden_a = static_cast<std::uint8_t>(hidden_a | patch.hidden_a);
  hidden_b = static_cast<std::uint8_t>(hidden_b | patch.hidden_b);
  if (patch.tri_state_a != kTriStateUnset) tri_state_a = patch.tri_state_a;
  if (patch.tri_state_b != kTriStateUnset) tri_state_b = patch.tri_state_b;
}

std::array<double, 5> set_fraction(std::array<double, 5> record, double fraction) {
  // NaN alone differs from itself and is kept; 1.7 becomes 1.0.
  record[3] = fraction != fraction ? fraction : std::clamp(fraction, 0.0, 1.0);
  return record;
}

}  // namespace orv_spec
