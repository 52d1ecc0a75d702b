#pragma once
// The orders the map view keeps its collections in. All sorts are stable:
// elements that compare equal keep their order. Accessors pick the key from
// whatever record the caller sorts.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orv_piece_map::view {

// Entries whose link is the map data's terms page come first; the rest keep their order.
template <class T, class LinkOf>
void sort_attribution_entries(std::vector<T>& entries, std::string_view credit_link, LinkOf link_of) {
  std::stable_partition(entries.begin(), entries.end(), [&](const T& e) {
    const std::optional<std::string_view> link = link_of(e);
    return link && *link == credit_link;
  });
}

// Coarser fallback tiles first, so finer ones draw over them.
template <class T, class ZoomOf>
void sort_raster_groups(std::vector<T>& groups, ZoomOf zoom_of) {
  std::stable_sort(groups.begin(), groups.end(), [&](const T& a, const T& b) { return zoom_of(a) < zoom_of(b); });
}

// Items with a sort key first, ascending (a NaN key never sorts before
// another), then the items without one by their order index. "source" order
// leaves the items as they are.
template <class T, class KeyOf, class IndexOf>
void sort_symbol_items(std::vector<T>& items, bool source_order, KeyOf key_of, IndexOf index_of) {
  if (source_order) return;
  const auto rank = [&](const T& item) {
    const std::optional<double> key = key_of(item);
    return !key ? 2 : std::isnan(*key) ? 1 : 0;
  };
  std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    if (ra == 0) return *key_of(a) < *key_of(b);
    if (ra == 2) return index_of(a) < index_of(b);
    return false;
  });
}

// Cache entries nearest the current zoom (truncated; NaN counts as 0) first.
template <class T, class ZoomOf>
void sort_by_zoom_distance(std::vector<T>& entries, double current_zoom, ZoomOf zoom_of) {
  const double target = std::isnan(current_zoom) ? 0.0 : std::trunc(current_zoom);
  std::stable_sort(entries.begin(), entries.end(), [&](const T& a, const T& b) {
    return std::fabs(zoom_of(a) - target) < std::fabs(zoom_of(b) - target);
  });
}

// Oldest stamp first.
template <class T, class StampOf>
void sort_by_stamp(std::vector<T>& entries, StampOf stamp_of) {
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const T& a, const T& b) { return stamp_of(a) < stamp_of(b); });
}

// Ascending by a number; an item whose key is NaN keeps its place and the
// others are sorted around it.
template <class T, class KeyOf>
void sort_by_number(std::vector<T>& items, KeyOf key_of) {
  std::vector<std::size_t> slots;
  std::vector<T> ordered;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (std::isnan(static_cast<double>(key_of(items[i])))) continue;
    slots.push_back(i);
    ordered.push_back(std::move(items[i]));
  }
  std::stable_sort(ordered.begin(), ordered.end(), [&](const T& a, const T& b) { return key_of(a) < key_of(b); });
  for (std::size_t k = 0; k < slots.size(); ++k) items[slots[k]] = std::move(ordered[k]);
}

}  // namespace orv_piece_map::view
