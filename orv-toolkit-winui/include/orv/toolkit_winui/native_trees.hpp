#pragma once
// The backend's record of each native tree ("orv.tree"): the row keys the
// shim's tree holds, the content host the shim gave each realised row, the
// selection and the tree node's driver. A posted flush rebuilds the native
// rows when asked to and binds content into the realised rows; expanding,
// revealing and the shim's relayout requests only bind again.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "orv/core/list/native_props.hpp"
#include "orv/core/list/tree_config.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui {

using TreeCallbacks = std::shared_ptr<const orv_core::list::TreeDriver>;

struct NativeTree {
  std::uint64_t serial = 0;  // posted work for another serial is stale
  ContextWord node = kNoNode;
  std::vector<std::uint64_t> selected;
  // The host each realised row's content was bound into. A host stays with
  // its row until the tree goes: the shim hands out a new handle each time
  // it is asked, and the tree piece keeps a row's content by handle, so the
  // row shows again in the content it had. `released` says the content was
  // handed to the release closure since it was last bound, so it is
  // released once.
  struct Content {
    Element host = nullptr;
    bool released = false;
  };
  std::unordered_map<std::uint64_t, Content> contents;
  std::unordered_set<std::uint64_t> known_ids;  // rows of the last rebuild
  TreeCallbacks callbacks;
  bool flush_scheduled = false;
};

Guarded<ByElement<NativeTree>>& native_trees();

ElementHandle* create_native_tree(const orv_core::list::TreeProps& props, ContextWord node);
// Replaces the callbacks and posts a rebuild. Unknown elements drop them.
void configure_native_tree(Element tree, orv_core::list::TreeDriver driver);
void apply_tree_update(Element tree, const orv_core::list::TreeUpdate& update);
// Without rebuild, posts only when no flush is pending; a rebuild always posts.
void schedule_tree_flush(Element tree, bool rebuild);
void tree_flush(Element tree, std::uint64_t serial, bool rebuild);
// Removes the record, frees the element and releases its content hosts.
void dispose_tree(Element tree);
bool is_native_tree(Element tree);

extern "C" {
void on_tree_expanded(std::uint64_t context, std::uint64_t id, std::int32_t expanded);
void on_tree_selection(std::uint64_t context, const std::uint64_t* ids, std::int32_t count);
void on_tree_changed(ElementHandle* tree);
}

}  // namespace orv_toolkit_winui
