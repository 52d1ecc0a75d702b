#pragma once
// The tree element: nodes the backend adds by 64-bit id under a parent, each
// with a content host of its own (a canvas that survives clears) which the
// shim moves into the row the tree shows for the node. Expansion and
// selection changes by the user are reported; a selection that takes in an
// unselectable node is undone instead, without a report.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* tree_new(uint64_t ctx, double row_height, double unused, int32_t selectable, int32_t multiple,
                        OrvXamlTreeExpandedCallback on_expanded, OrvXamlTreeSelectionCallback on_selection,
                        OrvXamlElementCallback on_relayout);
void tree_add_node(ElementHandle* tree, uint64_t id, uint64_t parent_id, int32_t has_parent, const char* title,
                   int32_t has_unrealized_children, int32_t unselectable, int32_t expanded);
void tree_clear(ElementHandle* tree);
void tree_end_update(ElementHandle* tree);
void tree_expand(ElementHandle* tree, uint64_t id, int32_t expanded);
void tree_reveal(ElementHandle* tree, uint64_t id);
void tree_select(ElementHandle* tree, const uint64_t* ids, int32_t count);
int32_t tree_is_realized(ElementHandle* tree, uint64_t id, double* out_width);
ElementHandle* tree_content_host(ElementHandle* tree, uint64_t id);
void tree_free(ElementHandle* tree);

// Trees alive (test support: a reset forgets them all).
void forget_trees();

}  // namespace orv_toolkit_xaml_sys::shim
