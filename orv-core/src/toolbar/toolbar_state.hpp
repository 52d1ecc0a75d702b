#pragma once
// The toolbar model's per-thread record, shared by the model, the scope
// stack and the synchronisation. Each collection sits in its own borrow cell
// and is borrowed only for one step, never across a call into the tree, a
// pump or an action.

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/core/toolbar/toolbar_scope.hpp"

namespace orv_core::toolbar::detail {

struct Registration {
  std::uint64_t id = 0;
  ToolbarItems items;
  NodeId window;
  std::shared_ptr<ToolbarHost> host;
  Showing showing;
  ToolbarTarget owner;

  NodeId current_window() const { return host ? host->window : window; }
};

struct Bar {
  NodeId window;
  ToolbarItems items;  // as last built, with native ids in `action`
};

struct NodeOrder {
  bool operator()(NodeId a, NodeId b) const {
    return std::pair(a.index, a.version) < std::pair(b.index, b.version);
  }
};
using NativeIdKey = std::pair<std::uint64_t, std::string>;  // (window word, item id)

struct ToolbarState {
  orv::BorrowCell<std::vector<Bar>> bars;
  orv::BorrowCell<std::vector<ToolbarScope>> scopes;
  orv::BorrowCell<std::unordered_map<std::uint64_t, ToolbarAction>> actions;
  // Ordered by id: when an owner's registrations span windows, the window an
  // update goes to must not depend on hashing.
  orv::BorrowCell<std::map<std::uint64_t, Registration>> registrations;
  orv::BorrowCell<std::map<NativeIdKey, std::uint64_t>> native_ids;
  orv::BorrowCell<std::unordered_map<std::uint64_t, std::uint64_t>> native_actions;
  orv::BorrowCell<std::map<NodeId, ToolbarItems, NodeOrder>> sent;
  std::uint64_t next_registration = 1;
  std::optional<NodeId> current_window;
  bool dirty = false;
  bool syncing = false;
  bool resync = false;
};

ToolbarState& state();

// Removes from `actions` (and, for buttons and menus, from the menu
// registry) the actions of `dropped` items that no registration uses any more.
void forget_actions(const ToolbarItems& dropped);

}  // namespace orv_core::toolbar::detail
