/*
 * Collects the swipe and menu actions a backend gives a list cell, installs them, and passes a
 * chosen one back through the list's on_action callback. A rebuild runs list_action_begin,
 * list_action_add per action, then list_action_end, which maps leading and trailing to left and
 * right and gives the swipe control its items. Swipe items and menu entries run the same kind of
 * invoker, holding a copy of the action with the generation and row it was added for.
 * invoke_recorded compares these with the cell before calling out, so a late choice on a reused
 * cell does nothing.
 */
#include "list_actions.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "list_records.hpp"
#include "orv/base/hex.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/window.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::Element;

// Used for a destructive action only when the backend passes no colour of its own.
constexpr orv_ui::Color kDestructive = orv_ui::Color::argb(0xFFC42B1C);

// An ordinary cell of a known list, or null.
WinuiListCell* ordinary_cell(ElementHandle* list_handle, ElementHandle* cell_handle) {
  WinuiList* list = list_of(list_handle);
  if (!list) return nullptr;
  for (const auto& cell : list->cells)
    if (cell->handle.get() == cell_handle) return cell->header_kind ? nullptr : cell.get();
  return nullptr;
}

// The symbol-font glyph an icon text names: its leading hexadecimal digits
// ("E74D" is U+E74D), truncated to one UTF-16 unit; empty for none.
std::string glyph_of(const std::string& icon) {
  // The mask keeps the last four digits read, so "1F600" ends as F600. "E74D" is encoded below as
  // the three UTF-8 bytes EE 9D 8D.
  uint32_t code = 0;
  for (char c : icon) {
    const int digit = orv::hex_digit_value(c);
    if (digit < 0) break;
    code = ((code << 4) | uint32_t(digit)) & 0xFFFF;
  }
  if (code == 0) return {};
  std::string utf8;
  if (code < 0x80) utf8 += char(code);
  else if (code < 0x800) utf8 += {char(0xC0 | (code >> 6)), char(0x80 | (code & 0x3F))};
  else utf8 += {char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
  return utf8;
}

// Whether the cell still carries the action: a rebuild replaces the items
// of actions that changed, but a menu already open keeps showing them.
bool installed(const CellActions& actions, const CellAction& action) {
  // Equality covers every field, generation and row included, so an action with the same title
  // from an earlier binding does not match.
  return std::ranges::find(actions.left, action) != actions.left.end() ||
         std::ranges::find(actions.right, action) != actions.right.end();
}

// Runs an action of the binding it was added for; an action of a cell
// recycled or rebound since, or one its actions no longer hold, is stale
// and does nothing.
void invoke_recorded(const WinuiList& list, const WinuiListCell& cell, const CellAction& action) {
  if (!list.handle || !list.on_action) return;
  if (cell.generation != action.generation || cell.row != action.row) return;
  if (!installed(cell.actions, action)) return;
  list.on_action(list.handle, action.row, action.key, action.side, action.index);
}

// What choosing an action does, for its swipe item and its menu item alike.
std::function<void()> invoker(ElementHandle* list_handle, const std::shared_ptr<WinuiListCell>& cell,
                              const CellAction& action) {
  // Weak references, because the cell owns the swipe control that keeps this function: a strong
  // one would make the cell keep itself alive.
  std::weak_ptr<WinuiList> weak_list = shared_list_of(list_handle);
  std::weak_ptr<WinuiListCell> weak_cell = cell;
  return [weak_list, weak_cell, action] {
    auto l = weak_list.lock();
    auto c = weak_cell.lock();
    if (l && c) invoke_recorded(*l, *c, action);
  };
}

// Finds the owning pointer of a cell, which the invokers need for their weak reference. The list
// must be known: the result of list_of is used unchecked.
std::shared_ptr<WinuiListCell> shared_cell(ElementHandle* list_handle, const WinuiListCell& cell) {
  for (const auto& c : list_of(list_handle)->cells)
    if (c.get() == &cell) return c;
  return nullptr;
}

// Maps 0..1 to 0..255, cutting the fraction: 0.5 gives 127. NaN and infinities become 0, and the
// clamp comes before the cast because converting an out-of-range double to uint8_t is undefined.
uint8_t channel(double value) {
  if (!std::isfinite(value)) value = 0;
  return uint8_t(std::clamp(value, 0.0, 1.0) * 255);
}

}  // namespace

// Empties only the lists the backend fills. The installed left and right stay, since
// list_action_end compares the new actions with them.
void list_action_begin(ElementHandle* list, ElementHandle* cell_handle) {
  if (WinuiListCell* cell = ordinary_cell(list, cell_handle)) {
    cell->actions.leading.clear();
    cell->actions.trailing.clear();
    cell->actions.menu.clear();
  }
}

void list_action_add(ElementHandle* list, ElementHandle* cell_handle, uint64_t key, int32_t side, int32_t index,
                     const char* title, const char* icon, int32_t destructive, const double* color) {
  WinuiListCell* cell = ordinary_cell(list, cell_handle);
  // An unbound cell has no row to act on, so it takes no actions.
  if (!cell || cell->row < 0) return;
  CellAction action{key, side, index, title ? title : "", icon ? icon : "", std::nullopt, cell->generation, cell->row};
  // A given colour wins over the destructive flag. The array must hold four values, of which the
  // fourth goes to Color first.
  if (color) action.background = orv_ui::Color{channel(color[3]), channel(color[0]), channel(color[1]), channel(color[2])};
  else if (destructive) action.background = kDestructive;
  // The menu gets its copy first, as the next statement moves the action away. Side 0 is leading,
  // any other value trailing.
  cell->actions.menu.push_back(action);
  (side == 0 ? cell->actions.leading : cell->actions.trailing).push_back(std::move(action));
}

void list_action_end(ElementHandle* list, ElementHandle* cell_handle) {
  WinuiListCell* cell = ordinary_cell(list, cell_handle);
  if (!cell) return;
  std::shared_ptr<WinuiListCell> shared = shared_cell(list, *cell);
  const bool rtl = cell->item_container->get_enum<orv_ui::FlowDirection>(orv_ui::Prop::flow_direction) ==
                   orv_ui::FlowDirection::right_to_left;
  // Leading is the left side in a left-to-right layout and the right side in a right-to-left one,
  // so the two lists swap there.
  std::vector<CellAction> left = rtl ? cell->actions.trailing : cell->actions.leading;
  std::vector<CellAction> right = rtl ? cell->actions.leading : cell->actions.trailing;
  // The backend rebuilds on every press, also the press on a swipe item:
  // the same actions keep the items (and the press) in place.
  const bool same = left == cell->actions.left && right == cell->actions.right;
  cell->actions.left = std::move(left);
  cell->actions.right = std::move(right);
  for (auto [side, actions] : {std::pair{orv_ui::SwipeControl::Side::left, &cell->actions.left},
                               std::pair{orv_ui::SwipeControl::Side::right, &cell->actions.right}}) {
    if (same) break;
    std::vector<orv_ui::SwipeControl::Item> items;
    for (const CellAction& action : *actions)
      items.push_back({action.title, glyph_of(action.icon), action.background, invoker(list, shared, action)});
    cell->swipe_control->set_items(side, std::move(items));
  }
  // From here the menu may open. The flag also makes the row a tab stop, even in a list that is
  // neither selectable nor activatable, so that a row with a menu can take the focus.
  cell->actions.menu_installed = !cell->actions.menu.empty();
  WinuiList* owner = list_of(list);
  cell->item_container->set(orv_ui::Prop::is_tab_stop,
                            owner->selectable || owner->activatable || cell->actions.menu_installed);
}

// The pointer refers into the cell itself: it lasts as long as the cell, and its contents change
// with the next rebuild.
const CellActions* list_cell_actions(ElementHandle* list, ElementHandle* cell_handle) {
  WinuiListCell* cell = ordinary_cell(list, cell_handle);
  return cell ? &cell->actions : nullptr;
}

void invoke_list_action(ElementHandle* list_handle, ElementHandle* cell_handle, int32_t installed_side,
                        int32_t position) {
  WinuiList* list = list_of(list_handle);
  WinuiListCell* cell = ordinary_cell(list_handle, cell_handle);
  // A negative position must be refused before the cast to size_t below, which would turn it into
  // a huge index.
  if (!list || !cell || position < 0) return;
  const std::vector<CellAction>& side = installed_side == 0 ? cell->actions.left : cell->actions.right;
  if (std::size_t(position) < side.size()) invoke_recorded(*list, *cell, side[std::size_t(position)]);
}

bool show_cell_menu(ElementHandle* list_handle, const std::shared_ptr<WinuiListCell>& cell, const orv_ui::Point* at) {
  std::shared_ptr<WinuiList> list = shared_list_of(list_handle);
  Element& container = *cell->item_container;
  if (!list || !cell->actions.menu_installed || !container.window()) return false;
  std::vector<orv_ui::MenuEntry> entries;
  for (const CellAction& action : cell->actions.menu) {
    orv_ui::MenuEntry entry;
    entry.text = action.title;
    entry.glyph = glyph_of(action.icon);
    entry.on_invoke = [run = invoker(list_handle, cell, action)](Element&) { run(); };
    entries.push_back(std::move(entry));
  }
  // The menu shown before is closed while the cell still refers to it; the next line replaces that
  // reference.
  if (cell->menu_flyout) orv_ui::close_menu_flyout(*cell->menu_flyout);
  cell->menu_flyout = orv_ui::make_menu_flyout(std::move(entries));
  if (!at) return orv_ui::show_menu_flyout_below(*cell->menu_flyout, container);
  // The flyout is placed relative to the topmost ancestor, so the window point is taken back
  // through that element's transform.
  Element* top = &container;
  while (top->parent()) top = top->parent();
  return orv_ui::show_menu_flyout(*cell->menu_flyout, *top, top->transform_to_window().inverse().apply(*at),
                                 &container);
}

// For ordinary cells only, as a header cell need not have a swipe control. Resetting the actions
// also clears menu_installed, so no menu opens until the next rebuild.
void drop_cell_actions(WinuiListCell& cell) {
  cell.actions = CellActions{};
  cell.swipe_control->set_items(orv_ui::SwipeControl::Side::left, {});
  cell.swipe_control->set_items(orv_ui::SwipeControl::Side::right, {});
  // The exchange clears the field before the flyout closes, so anything that runs during the close
  // finds no flyout on the cell.
  if (cell.menu_flyout) orv_ui::close_menu_flyout(*std::exchange(cell.menu_flyout, nullptr));
}

}  // namespace orv_toolkit_xaml_sys::shim
