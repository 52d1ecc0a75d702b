/*
 * Applies one change to the first toolbar item with a matching id. The change's type picks a
 * handler, which checks that the item's kind can take it before writing. False means no such item
 * or an unfitting change, and nothing was altered.
 */
#include "orv/spec/toolbar_item.hpp"

#include <algorithm>

namespace orv_spec {
namespace {

// Merges several lambdas into one callable whose overloads std::visit chooses among.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

bool ToolbarItemUpdate::apply(std::vector<ToolbarItem>& items) const {
  auto it = std::find_if(items.begin(), items.end(), [&](const ToolbarItem& item) { return item.id == id; });
  if (it == items.end()) return false;
  ToolbarItem& item = *it;
  // Null for other kinds; a focus change stores nothing and only reports whether this is a search
  // item.
  auto* search = std::get_if<ToolbarSearch>(&item.kind);
  // Where a handler uses a comma, it assigns and then yields true.
  return std::visit(
      Overloaded{
          [&](const ToolbarFocus&) { return search != nullptr; },
          [&](const ToolbarSearchText& u) { return search && (search->text = u.text, true); },
          [&](const ToolbarChecked& u) {
            auto* toggle = std::get_if<ToolbarToggle>(&item.kind);
            return toggle && (toggle->checked = u.checked, true);
          },
          [&](const ToolbarSelection& u) {
            auto* menu = std::get_if<ToolbarMenu>(&item.kind);
            // With three entries, index 2 is the last one accepted.
            if (!menu || u.index >= menu->entries.size()) return false;
            menu->selected = u.index;
            return true;
          },
          [&](const ToolbarEnabled& u) { return item.enabled = u.enabled, true; },
          [&](const ToolbarSuggestions& u) {
            return search && (search->suggestions = u.suggestions, true);
          },
          [&](const ToolbarLabel& u) {
            item.label = u.label;
            item.icon = u.icon;
            return true;
          },
          [&](const ToolbarSearchSecondText& u) {
            return search && (search->second_text = u.text, true);
          },
      },
      change);
}

}  // namespace orv_spec
