#pragma once
// The tree's boxed values are orv-base's: the same type reaches the backend
// and the natively rendered pieces' renderers below orv-core.

#include "orv/base/any_value.hpp"

namespace orv_core::tree {

using AnyValue = orv::AnyValue;

}  // namespace orv_core::tree
