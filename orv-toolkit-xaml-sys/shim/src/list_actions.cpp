#include "list_actions.hpp"

#include <algorithm>
#include <cmath>

#include "list_records.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr orv_ui::Color kDestructive = orv_ui::Color::argb(0xFFC42B1C);

// An ordinary cell of a known list, or null.
WinuiListCell* ordinary_cell(ElementHandle* list_handle, ElementHandle* cell_handle) {
  WinuiList* list = list_of(list_handle);
  if (!list) return nullptr;
  for (const auto& cell : list->cells)
    if (cell->handle.get() == cell_handle) return cell->header_kind ? nullptr : cell.get();
  return nullptr;
}

uint8_t channel(double value) {
  if (!std::isfinite(value)) value = 0;
  return uint8_t(std::clamp(value, 0.0, 1.0) * 255);
}

}  // namespace

void list_action_begin(ElementHandle* list, ElementHandle* cell_handle) {
  if (WinuiListCell* cell = ordinary_cell(list, cell_handle)) {
    cell->actions.leading.clear();
    cell->actions.trailing.clear();
  }
}

void list_action_add(ElementHandle* list, ElementHandle* cell_handle, uint64_t key, int32_t side, int32_t index,
                     const char* title, const char* icon, int32_t destructive, const double* color) {
  WinuiListCell* cell = ordinary_cell(list, cell_handle);
  if (!cell || cell->row < 0) return;
  CellAction action{key, side, index, title ? title : "", icon ? icon : "", std::nullopt, cell->generation, cell->row};
  if (color) action.background = orv_ui::Color{channel(color[3]), channel(color[0]), channel(color[1]), channel(color[2])};
  else if (destructive) action.background = kDestructive;
  (side == 0 ? cell->actions.leading : cell->actions.trailing).push_back(std::move(action));
}

void list_action_end(ElementHandle* list, ElementHandle* cell_handle) {
  WinuiListCell* cell = ordinary_cell(list, cell_handle);
  if (!cell) return;
  const bool rtl = cell->item_container->get_enum<orv_ui::FlowDirection>(orv_ui::Prop::flow_direction) ==
                   orv_ui::FlowDirection::right_to_left;
  cell->actions.left = rtl ? cell->actions.trailing : cell->actions.leading;
  cell->actions.right = rtl ? cell->actions.leading : cell->actions.trailing;
  const bool has_actions = !cell->actions.left.empty() || !cell->actions.right.empty();
  WinuiList* owner = list_of(list);
  cell->item_container->set(orv_ui::Prop::is_tab_stop, owner->selectable || owner->activatable || has_actions);
}

const CellActions* list_cell_actions(ElementHandle* list, ElementHandle* cell_handle) {
  WinuiListCell* cell = ordinary_cell(list, cell_handle);
  return cell ? &cell->actions : nullptr;
}

void invoke_list_action(ElementHandle* list_handle, ElementHandle* cell_handle, int32_t installed_side,
                        int32_t position) {
  WinuiList* list = list_of(list_handle);
  WinuiListCell* cell = ordinary_cell(list_handle, cell_handle);
  if (!list || !cell || !list->handle || !list->on_action || position < 0) return;
  const std::vector<CellAction>& side = installed_side == 0 ? cell->actions.left : cell->actions.right;
  if (std::size_t(position) >= side.size()) return;
  const CellAction& action = side[std::size_t(position)];
  // An action of an earlier binding of this cell is stale.
  if (cell->generation != action.generation || cell->row != action.row) return;
  list->on_action(list->handle, action.row, action.key, action.side, action.index);
}

void drop_cell_actions(WinuiListCell& cell) { cell.actions = CellActions{}; }

}  // namespace orv_toolkit_xaml_sys::shim
