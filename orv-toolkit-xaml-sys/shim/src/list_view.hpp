#pragma once
// The virtualised list: a vertically scrolling column of rows of which only
// those near the viewport have cells. A cell is bound to a row when it comes
// near and recycled when it leaves; every bind and recycle raises its
// generation, so (cell, generation) names one binding. The backend places a
// row's content in the cell's content canvas and sizes the cell.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* list_new(double row_height, int32_t selectable, int32_t activatable, int32_t draggable,
                        OrvXamlElementCallback on_relayout, OrvWinuiListSelectCallback on_select,
                        OrvWinuiListPrepareCallback on_prepare_cell, OrvWinuiListActionCallback on_action,
                        OrvWinuiListMoveTargetCallback on_move_target, OrvWinuiListMoveCallback on_move,
                        OrvXamlElementCallback on_user_scroll);
void list_dispose(ElementHandle* list);
void list_frame(ElementHandle* list, double width, double height);
void list_set_length(ElementHandle* list, int32_t count);
void list_headers(ElementHandle* list, const int32_t* rows, int32_t count);
void list_set_inert(ElementHandle* list, const int32_t* rows, int32_t count);
void list_set_selected(ElementHandle* list, const int32_t* rows, int32_t count);
void list_cell_set_height(ElementHandle* list, ElementHandle* cell, uint64_t generation, double width,
                          double height);
int32_t list_cells_visible(ElementHandle* list, OrvWinuiVisibleCell* out, int32_t capacity);
void list_metrics(ElementHandle* list, double* out_extent, double* out_offset, double* out_viewport);

// Lists alive (test support: a reset forgets them all).
void forget_lists();

}  // namespace orv_toolkit_xaml_sys::shim
