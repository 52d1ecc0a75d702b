#include "orv/core/list/visible_rows.hpp"

#include <algorithm>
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
    rows.end = std::min((range ? c : a) + 1, count);
  }
  return rows;
}

std::optional<std::uint64_t> row_of(const DisplayLayout& layout, std::int64_t index) {
  auto entry = layout.entry_at(static_cast<std::uint64_t>(index));
  if (entry.kind != DisplayKind::Row) return std::nullopt;
  return entry.index;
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
  if (event.kind == 10) {
    const auto* indices = event.payload_as<std::vector<std::int64_t>>();
    if (!indices) return event;
    std::vector<std::int64_t> rows;
    for (auto index : *indices)
      if (index >= 0)
        if (auto row = row_of(layout, index)) rows.push_back(static_cast<std::int64_t>(*row));
    return tree::NativeEvent{event.kind, tree::AnyValue::of(std::move(rows))};
  }
  const auto* index = event.payload_as<std::int64_t>();
  if (!index || *index < 0) return event;
  auto row = row_of(layout, *index);
  if (!row) return std::nullopt;
  return tree::NativeEvent{event.kind, tree::AnyValue::of(static_cast<std::int64_t>(*row))};
}

}  // namespace orv_core::list
