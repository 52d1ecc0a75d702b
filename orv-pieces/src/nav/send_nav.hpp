#pragma once
// One update to a navigation element, through the tree's property updates.

#include <utility>

#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"

namespace orv_pieces::nav {

inline void send_nav(orv_core::tree::NodeId nav, orv_core::tree::NavUpdate update) {
  orv_core::shell::tree_update_props(nav, orv_core::tree::AnyValue::of(std::move(update)));
}

}  // namespace orv_pieces::nav
