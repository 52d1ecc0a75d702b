#pragma once
// Reordering the rows of a draggable list by dragging one onto another. The
// backend answers where a row may go (a negative answer refuses) and moves
// it on the drop; a drag of a cell that was recycled meanwhile is void.

#include <memory>

namespace orv_toolkit_xaml_sys::shim {

struct WinuiList;
struct WinuiListCell;

// Makes an ordinary cell a drag source and a drop target for its list's rows.
void add_row_dragging(const std::shared_ptr<WinuiList>& list, const std::shared_ptr<WinuiListCell>& cell);

}  // namespace orv_toolkit_xaml_sys::shim
