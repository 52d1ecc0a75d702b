// Application and window chrome set through the tree: the menu bar, static
// context menus and toolbars. The tree reads only the element identifiers
// of their items (their families feed element_id_prefixes) and hands the
// rest to the backend.

#include "orv/base/log.hpp"
#include "orv/core/toolbar/toolbar_ops.hpp"
#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {
namespace {

// Visits the toolbar items a synchronisation value carries: a whole bar, or
// the items an update inserts.
template <class F>
void for_each_toolbar_item(const ToolbarItems& items, F&& visit) {
  if (const auto* bar = items.get_if<toolbar::ToolbarItems>()) {
    for (const toolbar::ToolbarItem& item : *bar) visit(item);
  } else if (const auto* ops = items.get_if<toolbar::ToolbarOps>()) {
    for (const toolbar::ToolbarOp& op : *ops)
      if (const auto* insert = std::get_if<toolbar::InsertOp>(&op)) visit(insert->item);
  }
}

}  // namespace

void Tree::record_menu_families(const MenuItems& items) {
  menu::for_each_command_id(
      items, [&](const std::string& id) { element_id_families_.emplace(element_id_scope(id)); });
}

std::optional<NodeId> Tree::context_menu_target(NodeId id) const {
  const TreeNode* n = node(id);
  if (!n) return std::nullopt;
  if (n->native_view) return id;
  std::vector<NodeId> tops = collect_native_tops(id);
  if (tops.empty()) return std::nullopt;
  return tops.front();
}

void Tree::set_menu_bar(MenuItems items) {
  record_menu_families(items);
  if (hooks_.menu_bar_set) hooks_.menu_bar_set(items);
  backend_->set_menu_bar(items);
}

void Tree::set_context_menu(NodeId id, MenuItems items) {
  std::optional<NodeId> target = context_menu_target(id);
  if (!target) {
    ORV_LOG(orv::log::warn, "orv_core::tree",
            "context_menu on a subtree with no native view — menu dropped");
    return;
  }
  record_menu_families(items);
  // Static items are kept as a builder that hands out copies, so lookups
  // (context_menu_for) treat them like any other menu.
  auto stored = std::make_shared<const MenuItems>(std::move(items));
  MenuBuilder builder =
      std::make_shared<const std::function<MenuItems()>>([stored] { return *stored; });
  context_menus_.insert_or_assign(id, builder);
  context_menus_.insert_or_assign(*target, std::move(builder));
  if (const TreeNode* t = node(*target); t && t->native_view)
    backend_->set_context_menu(*t->native_view, *target, *stored);
}

std::uint32_t Tree::set_toolbar_items(NodeId id, ToolbarItems items) {
  const TreeNode* n = node(id);
  if (!n || !n->native_view) return 0;
  for_each_toolbar_item(items, [&](const toolbar::ToolbarItem& item) {
    if (item.element_id) element_id_families_.emplace(element_id_scope(*item.element_id));
  });
  return backend_->set_toolbar_items(*n->native_view, items);
}

bool Tree::set_toolbar(NodeId id, ToolbarModel model) {
  const TreeNode* n = node(id);
  if (!n || !n->native_view) return false;
  backend_->set_toolbar(*n->native_view, model);
  return true;
}

}  // namespace orv_core::tree
