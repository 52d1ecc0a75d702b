/*
 * Maps a display position to the kind of cell shown there and its index within that kind.
 */
#include "orv/core/list/cell_target.hpp"

namespace orv_core::list {

CellTarget cell_target(ListLayout* layout, std::uint64_t i) {
  if (!layout) return {CellKind::Row, i};
  const DisplayEntry entry = layout->current().entry_at(i);
  switch (entry.kind) {
    case DisplayKind::Row: return {CellKind::Row, entry.index};
    case DisplayKind::SectionHeader: return {CellKind::SectionHeader, entry.index};
    // The cast relies on the decoration values matching those of CellKind.
    case DisplayKind::Decoration: return {static_cast<CellKind>(entry.decoration), 0};
    case DisplayKind::None: break;
  }
  return {CellKind::Row, i};
}

}  // namespace orv_core::list
