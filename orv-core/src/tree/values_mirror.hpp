#pragma once
// How built-in properties and updates show up in a node's NodeValues.

#include "orv/core/tree/any_value.hpp"
#include "orv/core/tree/node_values.hpp"

namespace orv_core::tree {

// Initial values of a node created with `props`; unknown types leave the
// defaults.
NodeValues values_from_props(const AnyValue& props);

// Writes what `update` changes of a control's state into `values`.
void mirror_update(const AnyValue& update, NodeValues& values);

}  // namespace orv_core::tree
