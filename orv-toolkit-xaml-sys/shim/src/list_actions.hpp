#pragma once
// A list cell's actions: the backend rebuilds them (begin, one add per
// action, end) when a pointer goes down on the row or its menu opens; they
// belong to the cell's current binding, so an action of a cell that was
// recycled or rebound since is ignored when invoked. The swipe items and
// the context menu show what is installed here.

#include <cstdint>
#include <memory>

#include "orv/ui/geometry.hpp"

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

struct CellActions;
struct WinuiList;
struct WinuiListCell;

void list_action_begin(ElementHandle* list, ElementHandle* cell);
void list_action_add(ElementHandle* list, ElementHandle* cell, uint64_t key, int32_t side, int32_t index,
                     const char* title, const char* icon, int32_t destructive, const double* color);
void list_action_end(ElementHandle* list, ElementHandle* cell);

// The installed actions of a cell, or null (for the swipe and menu views).
const CellActions* list_cell_actions(ElementHandle* list, ElementHandle* cell);
// Invokes an installed action: side 0 left, 1 right, by position.
void invoke_list_action(ElementHandle* list, ElementHandle* cell, int32_t installed_side, int32_t position);
// Opens the cell's context menu of its installed actions at `at` (window
// coordinates), or below the cell when null; false when it has none.
bool show_cell_menu(ElementHandle* list, const std::shared_ptr<WinuiListCell>& cell, const orv_ui::Point* at);
// Recycling drops a cell's actions with its binding.
void drop_cell_actions(WinuiListCell& cell);

}  // namespace orv_toolkit_xaml_sys::shim
