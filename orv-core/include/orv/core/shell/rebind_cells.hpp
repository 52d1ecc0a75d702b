#pragma once
// Row changes of a list node on the thread's tree, through its wrappers:
// the native list learns the changes, then the realised cells whose entries
// survived learn their new indices.

#include <span>

#include "orv/core/list/apply_rows.hpp"

namespace orv_core::shell {

// list::list_apply_rows on the thread's tree; unless the list was reloaded,
// the realised cells then learn their new indices.
list::RowsApplied list_apply_rows(tree::NodeId list, const list::RowKeys& old_rows,
                                  const list::RowKeys& new_rows);

// Tells the content of every bound cell whose entry survived a row change
// the index it now shows, then lays those cells out again. Cells whose
// display key is gone are left for the native list to recycle; when a key a
// bound cell shows is at more than one entry the list is reloaded instead,
// and the native list binds each realised cell by its place. `row_keys`
// are the rows' keys as the change left them; when their count is not the
// list's, the list's configuration is read for them instead.
void list_rebind_cells(tree::NodeId list, std::span<const std::uint64_t> row_keys);

}  // namespace orv_core::shell
