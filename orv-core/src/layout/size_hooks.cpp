// The per-thread size-hook table. Its borrow cell turns a hook that reaches
// the table while it is being changed into a fault instead of a corrupted map.

#include "orv/core/layout/size_hooks.hpp"

#include <unordered_map>

#include "orv/base/borrow_cell.hpp"

namespace orv_core::layout {
namespace {

using Table = std::unordered_map<NodeId, SizeHook>;

orv::BorrowCell<Table>& table() {
  thread_local orv::BorrowCell<Table> cell;
  return cell;
}

constexpr std::string_view kBorrowed = "already borrowed: size hook table";

}  // namespace

void layout_attach_node_state(NodeId node, SizeHook hook) {
  SizeHook previous;
  {
    auto map = table().borrow_mut(kBorrowed);
    SizeHook& slot = (*map)[node];
    previous = std::exchange(slot, std::move(hook));
  }
  // `previous` is released here, with the table free again.
}

void layout_detach_node_state(NodeId node) {
  SizeHook previous;
  {
    auto map = table().borrow_mut(kBorrowed);
    auto it = map->find(node);
    if (it == map->end()) return;
    previous = std::move(it->second);
    map->erase(it);
  }
}

std::optional<SizeHook> size_hook_of(NodeId node) {
  auto map = table().borrow(kBorrowed);
  auto it = map->find(node);
  if (it == map->end()) return std::nullopt;
  return it->second;
}

void forget_size_hooks_unless(const std::function<bool(NodeId)>& alive) {
  std::vector<SizeHook> dropped;
  {
    auto map = table().borrow_mut(kBorrowed);
    for (auto it = map->begin(); it != map->end();) {
      if (alive(it->first)) {
        ++it;
      } else {
        dropped.push_back(std::move(it->second));
        it = map->erase(it);
      }
    }
  }
}

std::size_t size_hook_count() { return table().borrow(kBorrowed)->size(); }

}  // namespace orv_core::layout
