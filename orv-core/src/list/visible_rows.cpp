#include "orv/core/list/visible_rows.hpp"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "orv/core/list/list_registry.hpp"

namespace orv_core::list {
namespace {

VisibleRowsEvent rows_of(VisibleRows& state, std::uint64_t a, bool range, std::uint64_t c,
                         std::uint64_t count) {
  VisibleRowsEvent rows;
  if (state.layout) {
    const auto& positions = state.layout->current().row_positions;
    // Row positions ascend, so counting rows before an index is a search.
    auto rows_below = [&](std::uint64_t i) {
      return static_cast<std::uint64_t>(std::lower_bound(positions.begin(), positions.end(), i) -
                                        positions.begin());
    };
    auto rows_up_to = [&](std::uint64_t i) {
      return static_cast<std::uint64_t>(std::upper_bound(positions.begin(), positions.end(), i) -
                                        positions.begin());
    };
    rows.first = rows_below(a);
    rows.end = range ? std::max(rows.first, rows_up_to(c)) : std::min(rows.first + 1, count);
  } else {
    rows.first = std::min(a, count);
    // The last index may be the largest there is: one past it is the count.
    const std::uint64_t last = range ? c : a;
    rows.end = last < count ? last + 1 : count;
  }
  return rows;
}

std::optional<std::uint64_t> row_of(const DisplayLayout& layout, std::uint64_t index) {
  auto entry = layout.entry_at(index);
  if (entry.kind != DisplayKind::Row) return std::nullopt;
  return entry.index;
}

template <class Index>
bool negative(Index index) {
  if constexpr (std::is_signed_v<Index>) return index < 0;
  return false;
}

// One display index in the payload's own type: Selected carries a signed
// index (negative for none, passed on as it is), Activated an unsigned row.
template <class Index>
std::optional<tree::NativeEvent> index_to_row(const DisplayLayout& layout, tree::NativeEvent event,
                                              const Index& index) {
  if (negative(index)) return event;
  auto row = row_of(layout, static_cast<std::uint64_t>(index));
  if (!row) return std::nullopt;
  return tree::NativeEvent{event.kind, tree::AnyValue::of(static_cast<Index>(*row))};
}

// A list of display indices: those that name no row are left out.
template <class Index>
tree::NativeEvent indices_to_rows(const DisplayLayout& layout, std::uint8_t kind,
                                  const std::vector<Index>& indices) {
  std::vector<Index> rows;
  for (Index index : indices)
    if (!negative(index))
      if (auto row = row_of(layout, static_cast<std::uint64_t>(index)))
        rows.push_back(static_cast<Index>(*row));
  return tree::NativeEvent{kind, tree::AnyValue::of(std::move(rows))};
}

}  // namespace

std::optional<VisibleRowsEvent> next_visible_rows(VisibleRows& state, std::uint64_t first,
                                                  bool range, std::uint64_t last,
                                                  std::optional<double> value) {
  const auto count = state.state->config.row_count ? state.state->config.row_count() : 0;
  VisibleRows::Report report{rows_of(state, first, range, last, count), count};
  report.rows.value = value;
  const bool repeated = state.last && state.last->rows == report.rows &&
                        state.last->row_count == report.row_count;
  state.last = report;
  if (repeated) return std::nullopt;
  return report.rows;
}

std::optional<tree::NativeEvent> list_event_to_rows(NodeId list, tree::NativeEvent event) {
  if (event.kind != 6 && event.kind != 7 && event.kind != 10) return event;
  auto shared = list_layout_for(list);
  if (!shared) return event;
  const DisplayLayout& layout = shared->current();
  // The native list sends SelectionChanged and Activated unsigned; signed
  // forms are translated the same way.
  if (event.kind == 10) {
    if (const auto* indices = event.payload_as<std::vector<std::uint64_t>>())
      return indices_to_rows(layout, event.kind, *indices);
    if (const auto* indices = event.payload_as<std::vector<std::int64_t>>())
      return indices_to_rows(layout, event.kind, *indices);
    return event;
  }
  if (const auto* index = event.payload_as<std::uint64_t>()) {
    const std::uint64_t value = *index;
    return index_to_row(layout, std::move(event), value);
  }
  if (const auto* index = event.payload_as<std::int64_t>()) {
    const std::int64_t value = *index;
    return index_to_row(layout, std::move(event), value);
  }
  return event;
}

}  // namespace orv_core::list
