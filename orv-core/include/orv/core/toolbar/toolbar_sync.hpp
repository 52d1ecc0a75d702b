#pragma once
// The toolbar synchronisation: merges the registrations of the toolbar model
// into one bar per window and brings each native toolbar up to date with as
// few native changes as it can. Items that kept their identity and their
// relative order stay in place and only receive small updates; only items
// outside the longest in-order run of matched items are removed and
// inserted again.

#include <vector>

#include "orv/core/toolbar/toolbar_item.hpp"
#include "orv/core/toolbar/toolbar_ops.hpp"

namespace orv_core::toolbar {

struct ToolbarDiff {
  ToolbarOps ops;  // every Remove, then every Insert
  std::vector<ToolbarItemUpdate> updates;  // for the items that stay
};

ToolbarDiff diff_toolbar(const ToolbarItems& old_bar, const ToolbarItems& new_bar);

// Runs now; a request during a run makes the run do another pass instead.
void toolbar_sync();

}  // namespace orv_core::toolbar
