#include "orv/core/tree/event_kinds.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "orv/toolkit_winui/native_trees.hpp"

#include <optional>
#include <utility>

#include "orv/base/scope_guard.hpp"
#include "orv/process/ffi_guard.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/input_controls.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/thread_state.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;
using orv_core::list::TreeDriver;

constexpr const char* kBorrowed = "native trees already borrowed";

struct TreeRegistry {
  Guarded<ByElement<NativeTree>> trees;
  std::uint64_t next_serial = 1;
};
TreeRegistry& tree_registry() { return thread_state<TreeRegistry>(); }

// Adds the rows depth first in source order, each key once: a source that
// lists a row twice, or under itself, still ends. The walk keeps its own
// stack, so a deep tree cannot exhaust the thread's.
std::unordered_set<std::uint64_t> populate(Element tree, const TreeDriver& source) {
  struct Level {
    std::optional<std::uint64_t> parent;
    std::uint64_t count;
    std::uint64_t next = 0;
  };
  std::unordered_set<std::uint64_t> seen;
  std::vector<Level> stack{{std::nullopt, source.child_count(false, 0)}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next >= level.count) {
      stack.pop_back();
      continue;
    }
    const std::optional<std::uint64_t> parent = level.parent;
    const std::uint64_t id = source.child_key(parent.has_value(), parent.value_or(0), level.next++);
    if (!seen.insert(id).second) continue;
    const std::string title = to_shim_text(source.title ? source.title(id) : std::string());
    const auto flag = [&](const orv_core::list::RowFlag& test) { return test && test(id) ? 1 : 0; };
    orv_xaml_tree_add_node(tree, id, parent.value_or(0), parent ? 1 : 0, title.c_str(), flag(source.first_flag),
                           flag(source.second_flag), flag(source.third_flag));
    stack.push_back({id, source.child_count(true, id)});
  }
  return seen;
}

void rebuild(Element tree, std::uint64_t serial, const TreeDriver& source) {
  std::vector<std::uint64_t> selected;
  {
    orv_xaml_tree_clear(tree);
    // Until its update ends the native tree neither lays out nor reports
    // the user's changes: a row closure that faults must not leave it so.
    orv::ScopeExit end_update([tree] { orv_xaml_tree_end_update(tree); });
    std::unordered_set<std::uint64_t> ids = populate(tree, source);
    std::vector<Element> dropped;
    {
      auto trees = native_trees().borrow_mut(kBorrowed);
      const auto it = trees->find(tree);
      if (it == trees->end() || it->second.serial != serial) {
        end_update.dismiss();  // the element is gone or another tree's
        return;
      }
      NativeTree& entry = it->second;
      for (auto& [id, content] : entry.contents)
        if (!ids.contains(id) && !std::exchange(content.released, true)) dropped.push_back(content.host);
      entry.known_ids = std::move(ids);
      selected = entry.selected;
    }
    if (source.cell_cleanup)
      for (Element host : dropped) source.cell_cleanup(handle_of(host));
  }
  orv_xaml_tree_select(tree, selected.data(), static_cast<std::int32_t>(selected.size()));
}

// Binds the realised rows into their hosts and releases what rows that are
// no longer realised showed.
void bind_realised(Element tree, std::uint64_t serial, const TreeDriver& source) {
  std::vector<std::uint64_t> ids;
  {
    const auto trees = native_trees().borrow(kBorrowed);
    const auto it = trees->find(tree);
    if (it == trees->end() || it->second.serial != serial) return;
    ids.assign(it->second.known_ids.begin(), it->second.known_ids.end());
  }
  for (std::uint64_t id : ids) {
    double width = 0;
    const bool realised = orv_xaml_tree_is_realized(tree, id, &width) != 0;
    std::optional<Element> host;
    bool release = false;
    {
      auto trees = native_trees().borrow_mut(kBorrowed);
      const auto it = trees->find(tree);
      if (it == trees->end() || it->second.serial != serial) return;
      auto& contents = it->second.contents;
      if (const auto found = contents.find(id); found != contents.end()) {
        NativeTree::Content& content = found->second;
        host = content.host;
        if (realised) {
          content.released = false;
        } else {
          release = !std::exchange(content.released, true);
        }
      }
    }
    if (!realised) {
      if (release && source.cell_cleanup) source.cell_cleanup(handle_of(*host));
      continue;
    }
    if (!host) {
      Element fresh = orv_xaml_tree_content_host(tree, id);
      if (fresh == nullptr) continue;
      {
        auto trees = native_trees().borrow_mut(kBorrowed);
        const auto it = trees->find(tree);
        if (it == trees->end() || it->second.serial != serial) return;
        it->second.contents.insert_or_assign(id, NativeTree::Content{fresh, false});
      }
      host = fresh;
    }
    if (source.make_cell) source.make_cell(id, handle_of(*host));
    if (source.set_cell_width) source.set_cell_width(handle_of(*host), width);
  }
}

}  // namespace

Guarded<ByElement<NativeTree>>& native_trees() { return tree_registry().trees; }

bool is_native_tree(Element tree) { return native_trees().borrow(kBorrowed)->contains(tree); }

ElementHandle* create_native_tree(const orv_core::list::TreeProps& props, ContextWord node) {
  const double row_height = props.row_height.mode == 0 ? props.row_height.value : 36.0;
  ElementHandle* tree = orv_xaml_tree_new(node, row_height, props.indentation.value_or(16.0), props.selectable,
                                          props.multi_select, on_tree_expanded, on_tree_selection,
                                          on_tree_changed);
  if (tree == nullptr) return nullptr;
  take_layout_direction(tree);
  NativeTree entry;
  entry.serial = tree_registry().next_serial++;
  entry.node = node;
  native_trees().borrow_mut(kBorrowed)->insert_or_assign(tree, std::move(entry));
  return tree;
}

void configure_native_tree(Element tree, orv_core::list::TreeDriver driver) {
  auto callbacks = std::make_shared<const TreeDriver>(std::move(driver));
  if (!swap_callbacks(native_trees(), tree, callbacks, kBorrowed)) return;
  callbacks.reset();
  schedule_tree_flush(tree, true);
}

void schedule_tree_flush(Element tree, bool rebuild) {
  std::uint64_t serial = 0;
  {
    auto trees = native_trees().borrow_mut(kBorrowed);
    const auto it = trees->find(tree);
    if (it == trees->end()) return;
    if (!rebuild) {
      if (it->second.flush_scheduled) return;
      it->second.flush_scheduled = true;
    }
    serial = it->second.serial;
  }
  post_call([tree, serial, rebuild] { tree_flush(tree, serial, rebuild); });
}

void tree_flush(Element tree, std::uint64_t serial, bool rebuild_rows) {
  TreeCallbacks callbacks;
  {
    auto trees = native_trees().borrow_mut(kBorrowed);
    const auto it = trees->find(tree);
    if (it == trees->end() || it->second.serial != serial) return;
    it->second.flush_scheduled = false;
    callbacks = it->second.callbacks;
  }
  if (!callbacks || !callbacks->child_count || !callbacks->child_key) return;
  if (rebuild_rows) rebuild(tree, serial, *callbacks);
  bind_realised(tree, serial, *callbacks);
}

void apply_tree_update(Element tree, const orv_core::list::TreeUpdate& update) {
  using namespace orv_core::list;
  if (std::holds_alternative<TreeReload>(update)) {
    schedule_tree_flush(tree, true);
  } else if (const auto* expand = std::get_if<TreeSetExpanded>(&update)) {
    orv_xaml_tree_expand(tree, expand->key, expand->expanded != 0 ? 1 : 0);
    schedule_tree_flush(tree, false);
  } else if (const auto* selection = std::get_if<TreeSelection>(&update)) {
    {
      auto trees = native_trees().borrow_mut(kBorrowed);
      const auto it = trees->find(tree);
      if (it == trees->end()) return;
      it->second.selected = selection->keys;
    }
    orv_xaml_tree_select(tree, selection->keys.data(), static_cast<std::int32_t>(selection->keys.size()));
  } else if (const auto* reveal = std::get_if<TreeReveal>(&update)) {
    orv_xaml_tree_reveal(tree, reveal->key);
    schedule_tree_flush(tree, false);
  }
}

void dispose_tree(Element tree) {
  const std::optional<NativeTree> entry = take_record(native_trees(), tree, kBorrowed);
  if (!entry) return;
  orv_xaml_tree_free(tree);
  // The content hosts are this backend's handles: the tree piece's cells
  // show in them but, as cells of a native collection, never release them.
  for (const auto& [id, content] : entry->contents) orv_xaml_destroy_element(content.host);
}

extern "C" void on_tree_expanded(std::uint64_t context, std::uint64_t id, std::int32_t expanded) {
  orv_process::ffi_guard([&] {
    post_event(context, native_event(kind::row_expanded,
                                     orv_core::tree::RowExpansion{id, static_cast<std::uint8_t>(expanded != 0)}));
  });
}

extern "C" void on_tree_selection(std::uint64_t context, const std::uint64_t* ids, std::int32_t count) {
  orv_process::ffi_guard([&] {
    std::vector<std::uint64_t> selected;
    if (ids != nullptr && count > 0) selected.assign(ids, ids + count);
    {
      auto trees = native_trees().borrow_mut(kBorrowed);
      for (auto& [element, entry] : *trees)
        if (entry.node == context) entry.selected = selected;
    }
    post_event(context, native_event(kind::tree_selection_changed, std::move(selected)));
  });
}

extern "C" void on_tree_changed(ElementHandle* tree) {
  orv_process::ffi_guard([&] { schedule_tree_flush(tree, false); });
}

}  // namespace orv_toolkit_winui
