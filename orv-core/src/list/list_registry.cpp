/*
 * Per-thread tables that find a list's layout or reorder handler by node id. Layouts are held
 * weakly, so whoever registers one must keep the returned pointer; handlers are owned here and
 * stay until an empty one is registered for the same node.
 */
#include "orv/core/list/list_registry.hpp"

#include <unordered_map>

namespace orv_core::list {
namespace {

std::unordered_map<NodeId, std::weak_ptr<ListLayout>>& registry() {
  thread_local std::unordered_map<NodeId, std::weak_ptr<ListLayout>> layouts;
  return layouts;
}

std::unordered_map<NodeId, ReorderHandler>& guards() {
  thread_local std::unordered_map<NodeId, ReorderHandler> by_node;
  return by_node;
}

}  // namespace

void register_reorder_handler(NodeId list, ReorderHandler guard) {
  if (guard)
    guards().insert_or_assign(list, std::move(guard));
  else
    guards().erase(list);
}

ReorderHandler reorder_handler_for(NodeId list) {
  auto found = guards().find(list);
  return found == guards().end() ? nullptr : found->second;
}

SharedListLayout list_layout_register(NodeId list, std::shared_ptr<const tree::ListState> state) {
  auto layout = std::make_shared<ListLayout>(std::move(state));
  list_layout_store(list, layout);
  return layout;
}

void list_layout_store(NodeId list, const SharedListLayout& layout) {
  auto& layouts = registry();
  // Layouts that have died leave their entries behind, so each store sweeps them out and the table
  // does not grow with lists long gone.
  std::erase_if(layouts, [](const auto& entry) { return entry.second.expired(); });
  layouts.insert_or_assign(list, layout);
}

SharedListLayout list_layout_for(NodeId list) {
  auto& layouts = registry();
  auto it = layouts.find(list);
  return it == layouts.end() ? nullptr : it->second.lock();
}

}  // namespace orv_core::list
