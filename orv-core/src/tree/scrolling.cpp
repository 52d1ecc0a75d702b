// Scrolling through the tree: a scroll view's metrics and identified rows,
// scrolling a scroll view or list to an edge, offset or element, and
// revealing a node inside the scroll view or list that shows it.

#include <algorithm>

#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {
namespace {

// The classes of list cells, by the cell kind the native list reports.
constexpr std::uint8_t kLastDecorationCell = 4;  // 0..4: the decorations, in order
constexpr std::uint8_t kRowCell = 5;
constexpr std::uint8_t kSectionHeaderCell = 6;

// The display index of the entry a list cell shows, found from the cell's
// display key; none when no entry matches any more.
std::optional<std::uint64_t> shown_entry(const ListEntry& entry, const ListCell& cell) {
  const list::ListConfig& config = entry.state->config;
  if (cell.kind == kRowCell) {
    const std::uint64_t rows = config.row_count();
    for (std::uint64_t row = 0; row < rows; ++row) {
      if (config.row_key(row) != cell.display_key) continue;
      if (!entry.layout) return row;
      return entry.layout->current().display_of_row(row);
    }
    return std::nullopt;
  }
  if (!entry.layout) return std::nullopt;  // headers and decorations need a layout
  if (cell.kind == kSectionHeaderCell) {
    const std::uint64_t count = entry.layout->current().len();
    for (std::uint64_t i = 0; i < count; ++i)
      if (entry.layout->current().entry_at(i).kind == list::DisplayKind::SectionHeader &&
          entry.layout->display_key(i) == cell.display_key)
        return i;
    return std::nullopt;
  }
  if (cell.kind <= kLastDecorationCell)
    return entry.layout->current().find_decoration(static_cast<list::Decoration>(cell.kind));
  return std::nullopt;
}

// The rectangle, in content coordinates, that shows an edge or offset of a
// scroll view's content.
Rect scroll_rect(const ScrollTarget& target, Size viewport, Size content, bool right_to_left) {
  Rect rect{0, 0, 1, 1};
  const double last_x = std::max(content.width - 1, 0.0);
  if (const auto* edge = std::get_if<ScrollEdge>(&target)) {
    switch (*edge) {
      case ScrollEdge::Top: break;
      case ScrollEdge::Bottom: rect.y = std::max(content.height - 1, 0.0); break;
      case ScrollEdge::Leading: rect.x = right_to_left ? last_x : 0; break;
      case ScrollEdge::Trailing: rect.x = right_to_left ? 0 : last_x; break;
    }
  } else if (const auto* offset = std::get_if<ScrollOffset>(&target)) {
    rect = {offset->x, offset->y, viewport.width, viewport.height};
  }
  return rect;
}

}  // namespace

std::optional<ScrollMetrics> Tree::scroll_metrics(NodeId id) const {
  const TreeNode* n = node(id);
  if (!n || !n->frame || !n->content_size) return std::nullopt;
  return ScrollMetrics{{n->frame->width, n->frame->height}, *n->content_size};
}

std::vector<std::pair<std::string, double>> Tree::scroll_row_offsets(NodeId id) const {
  return collect_offset_anchors(id, 0);
}

bool Tree::scroll_to(NodeId id, ScrollTarget target, bool animated) {
  if (const auto* element = std::get_if<ScrollToElement>(&target)) {
    std::optional<NodeId> found = find_by_element_id(element->element_id);
    return found && scroll_reveal(*found, animated);
  }
  const TreeNode* n = node(id);
  if (!n) return false;

  if (n->kind == "orv.list") {
    auto entry = list_entries_.find(id);
    if (entry == list_entries_.end()) return false;
    const auto* edge = std::get_if<ScrollEdge>(&target);
    const bool vertical = edge && (*edge == ScrollEdge::Top || *edge == ScrollEdge::Bottom);
    if (!vertical) return false;  // lists scroll along their rows only
    const std::uint64_t count = entry->second.layout ? entry->second.layout->current().len()
                                                     : entry->second.state->config.row_count();
    if (count == 0) return true;  // already at both ends
    if (*edge == ScrollEdge::Top)
      scroll_list_node(id, 0, 1, animated);
    else
      scroll_list_node(id, std::nullopt, 0, animated);
    return true;
  }

  if (n->kind == "orv.scroll" && n->native_view) {
    const Size viewport = n->frame ? Size{n->frame->width, n->frame->height} : Size{0, 0};
    const Size content = n->content_size.value_or(viewport);
    const Rect rect = scroll_rect(target, viewport, content, is_rtl(id));
    backend_->scroll_to(*n->native_view, rect, animated && !motion_reduced());
    return true;
  }
  return false;
}

bool Tree::scroll_reveal(NodeId id, bool animated) {
  const TreeNode* n = node(id);
  if (!n || !n->frame) return false;
  Rect rect = *n->frame;
  NodeId current = id;
  while (const TreeNode* p = node(n->parent)) {
    if (p->kind == "orv.scroll") {
      if (!p->native_view) return false;
      backend_->scroll_to(*p->native_view, rect, animated && !motion_reduced());
      return true;
    }
    // Frames are relative to the nearest native ancestor: each native view
    // passed moves the rectangle into its parent's space.
    if (p->native_view && p->frame) {
      rect.x += p->frame->x;
      rect.y += p->frame->y;
    }
    current = n->parent;
    n = p;
  }
  return reveal_list_cell(current, animated);
}

bool Tree::reveal_list_cell(NodeId cell, bool animated) {
  for (const auto& [list, entry] : list_entries_) {
    for (const auto& [handle, record] : entry.cells) {
      if (record.cell != cell) continue;
      std::optional<std::uint64_t> index = shown_entry(entry, record);
      if (!index) return false;
      scroll_list_node(list, *index, 0, animated);
      return true;
    }
  }
  return false;
}

void Tree::scroll_list_node(NodeId id, std::optional<std::uint64_t> display_index,
                            std::uint8_t alignment, bool animated) {
  const TreeNode* n = node(id);
  if (!n || !n->native_view) return;
  list::ListScrollRequest request{display_index.has_value(), display_index.value_or(0),
                                  animated && !motion_reduced(), alignment};
  if (backend_->scroll_list(*n->native_view, request)) return;
  if (display_index)
    send_list_update(id, list::ListScrollTo{*display_index});
  else
    send_list_update(id, list::ListScrollToEnd{});
}

}  // namespace orv_core::tree
