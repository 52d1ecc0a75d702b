// The list refresh: keeps the cells the shim has realised in step with the
// rows. Only realised cells are touched, and an unchanged cell (same row,
// realisation and key) is neither bound nor laid out again, so a refresh
// costs the same for a hundred rows as for a hundred thousand.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "orv/base/scope_guard.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "orv/toolkit_winui/native_lists.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"

#include "native_lists_borrowed.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::list::ListDriver;

// Size changes this small are not worth a layout pass.
constexpr double kSizeSlack = 0.25;
constexpr std::uint64_t kShimRowLimit = INT32_MAX;

struct RefreshStart {
  ListCallbacks callbacks;
  orv_core::list::RowHeight row_height;
  std::unordered_map<Element, BoundCell> cells;
  std::optional<PinnedHeader> pinned_header;
  bool rebind_all = false;
};

std::optional<RefreshStart> start_refresh(Element list, std::uint64_t serial) {
  auto lists = native_lists().borrow_mut(kNativeListsBorrowed);
  const auto it = lists->find(list);
  if (it == lists->end() || it->second.serial != serial) return std::nullopt;
  NativeList& entry = it->second;
  entry.flush_scheduled = false;
  if (!entry.callbacks) {
    entry.dirty_since.reset();
    return std::nullopt;
  }
  RefreshStart start{entry.callbacks, entry.props.row_height, entry.cells, entry.pinned_header,
                     (entry.dirty_bits & kRebindAll) != 0};
  entry.dirty_bits = 0;
  return start;
}

// Runs `write` on the entry while it is still the one the refresh began with.
template <class Write>
void write_back(Element list, std::uint64_t serial, Write&& write) {
  auto lists = native_lists().borrow_mut(kNativeListsBorrowed);
  const auto it = lists->find(list);
  if (it != lists->end() && it->second.serial == serial) write(it->second);
}

void send_rows(Element list, std::uint64_t count, const std::function<bool(std::uint64_t)>& test,
               void (*send)(ElementHandle*, const std::int32_t*, std::int32_t)) {
  std::vector<std::int32_t> rows;
  for (std::uint64_t row = 0; row < count; ++row)
    if (test(row)) rows.push_back(static_cast<std::int32_t>(row));
  send(list, rows.data(), static_cast<std::int32_t>(rows.size()));
}

std::vector<OrvWinuiVisibleCell> realised_cells(Element list) {
  const std::int32_t count = std::max(orv_winui_list_cells_visible(list, nullptr, 0), 0);
  std::vector<OrvWinuiVisibleCell> records(static_cast<std::size_t>(count),
                                           OrvWinuiVisibleCell{nullptr, -1, 0, 0, 0.0, 0, 0});
  const std::int32_t filled = std::clamp(orv_winui_list_cells_visible(list, records.data(), count), 0, count);
  records.resize(static_cast<std::size_t>(filled));
  return records;
}

double row_height_of(const ListDriver& source, const orv_core::list::RowHeight& setting,
                     std::uint64_t row, std::uint64_t cell) {
  const bool header = source.is_section_header && source.is_section_header(row);
  const bool inert = source.is_decoration && source.is_decoration(row);
  if (setting.mode == 0 && !header && !inert) return std::max(setting.value, 1.0);
  const std::optional<double> measured = source.cell_height ? source.cell_height(cell) : std::nullopt;
  return std::max(measured.value_or(0), 1.0);
}

// The pinned header is a second copy of a header row that is also shown
// (or realised just above the viewport): it is made stale, so lookups by
// element identifier find the real row and never the copy.
void bind_pinned_header(const ListDriver& source, std::uint64_t row, std::uint64_t handle) {
  if (source.make_cell_stale) {
    source.make_cell_stale(row, handle);
  } else {
    source.make_cell(row, handle);
  }
}

void pin_header(Element list, std::uint64_t serial, const ListDriver& source,
                const std::optional<PinnedHeader>& pinned, bool rebind_all) {
  ElementHandle* cell = nullptr;
  double size = 0;
  const std::int32_t row = orv_winui_list_pinned_header(list, &cell, &size);
  if (row < 0 || cell == nullptr || !(size > 0)) return;
  const auto at = static_cast<std::uint64_t>(row);
  if (at >= source.count() || !source.is_section_header(at)) return;
  const std::uint64_t key = source.display_key(at);
  const std::uint64_t handle = handle_of(cell);
  const bool same = !rebind_all && pinned && pinned->row == row && pinned->key == key && pinned->cell == cell;
  if (!same) bind_pinned_header(source, at, handle);
  if (!same || std::abs(pinned->size - size) > kSizeSlack) source.set_cell_width(handle, size);
  const std::optional<double> height = source.cell_height ? source.cell_height(handle) : std::nullopt;
  orv_winui_list_pinned_header_place(list, row, size, std::max(height.value_or(0), 1.0));
  write_back(list, serial, [&](NativeList& entry) { entry.pinned_header = PinnedHeader{cell, row, key, size}; });
}

}  // namespace

void list_refresh(Element list, std::uint64_t serial) {
  std::optional<RefreshStart> start = start_refresh(list, serial);
  if (!start) return;
  // However the refresh ends (a driver with nothing to show, a fault), the
  // list is no longer dirty unless a new refresh was posted meanwhile: a
  // stale mark would let the next refresh stop counting as busy too soon.
  const orv::ScopeExit settled([list, serial] {
    auto lists = native_lists().try_borrow_mut();
    if (!lists) return;
    const auto it = (*lists)->find(list);
    if (it != (*lists)->end() && it->second.serial == serial && !it->second.flush_scheduled)
      it->second.dirty_since.reset();
  });
  const ListDriver& source = *start->callbacks;
  // A driver without rows or cell entries has nothing to show.
  if (!source.count || !source.display_key || !source.make_cell || !source.set_cell_width) return;
  const bool rebind_all = start->rebind_all;

  if (rebind_all) {
    const std::uint64_t count = std::min(source.count(), kShimRowLimit);
    if (source.is_section_header) send_rows(list, count, source.is_section_header, orv_winui_list_headers);
    if (source.is_decoration) send_rows(list, count, source.is_decoration, orv_winui_list_set_inert);
    orv_winui_list_set_length(list, static_cast<std::int32_t>(count));
  }
  orv_winui_list_layout_reveal(list);  // a reveal that waited for the rows

  const std::vector<OrvWinuiVisibleCell> records = realised_cells(list);
  std::unordered_map<Element, const OrvWinuiVisibleCell*> realised;
  realised.reserve(records.size());
  for (const OrvWinuiVisibleCell& record : records)
    if (record.row >= 0) realised.emplace(record.cell, &record);

  const std::uint64_t rows = source.count();
  const auto still_shown = [&](Element cell, const BoundCell& bound) {
    const auto it = realised.find(cell);
    return it != realised.end() && it->second->row == bound.row && it->second->generation == bound.generation &&
           static_cast<std::uint64_t>(bound.row) < rows;
  };
  for (const auto& [cell, bound] : start->cells)
    if (!still_shown(cell, bound) && source.unbind_cell) source.unbind_cell(handle_of(cell));

  std::unordered_map<Element, BoundCell> bound_now;
  bound_now.reserve(records.size());
  std::vector<std::pair<Element, std::int32_t>> rebound, unchanged_cells;
  std::optional<std::int32_t> first_visible, last_visible;
  for (const OrvWinuiVisibleCell& record : records) {
    if (record.row < 0 || !(record.width > 0) || static_cast<std::uint64_t>(record.row) >= rows) continue;
    const auto row = static_cast<std::uint64_t>(record.row);
    const std::uint64_t handle = handle_of(record.cell);
    const std::uint64_t key = source.display_key(row);
    const auto old = start->cells.find(record.cell);
    const bool same_realisation = old != start->cells.end() && old->second.generation == record.generation;
    const bool unchanged = !rebind_all && same_realisation && old->second.row == record.row && old->second.key == key;
    if (unchanged) {
      if (std::abs(old->second.width - record.width) > kSizeSlack) source.set_cell_width(handle, record.width);
      unchanged_cells.emplace_back(record.cell, record.row);
    } else {
      source.make_cell(row, handle);
      source.set_cell_width(handle, record.width);
      // A reused cell keeps its content, which a theme change coloured with
      // the application's theme while the cell waited in no window.
      match_window_theme(record.cell, true);
      rebound.emplace_back(record.cell, record.row);
    }
    const double height = row_height_of(source, start->row_height, row, handle);
    // The shim ignores a height change this small for the same realisation
    // at the same width, so it is not sent at all.
    const bool same_size = same_realisation && std::abs(old->second.height - height) <= kSizeSlack &&
                           std::abs(old->second.width - record.width) <= kSizeSlack;
    if (!same_size) orv_winui_list_cell_set_height(list, record.cell, record.generation, record.width, height);
    const double sent = same_size ? old->second.height : height;
    bound_now.insert_or_assign(record.cell, BoundCell{record.row, record.generation, key, record.width, sent});
    if (record.visible != 0) {
      first_visible = std::min(first_visible.value_or(record.row), record.row);
      last_visible = std::max(last_visible.value_or(record.row), record.row);
    }
  }
  // A row's actions follow its data, which may have changed under the same
  // key: every realised cell gets the actions of its row as it is now.
  for (const auto& [cell, row] : rebound) on_list_cell_actions(list, cell, row);
  if (!unchanged_cells.empty()) {
    const orv_spec::ThemePalette palette = shown_palette(list);
    for (const auto& [cell, row] : unchanged_cells) refresh_list_cell_actions(list, source, cell, row, palette);
  }
  write_back(list, serial, [&](NativeList& entry) {
    // What rows no realised cell shows were offered is of no more use. A
    // realised cell's row has at most one entry, so only more entries than
    // cells means some are stale.
    if (entry.offered.size() > bound_now.size()) {
      std::unordered_set<std::uint64_t> shown;
      for (const auto& [cell, bound] : bound_now) shown.insert(static_cast<std::uint64_t>(bound.row));
      std::erase_if(entry.offered, [&](const auto& offered) { return !shown.contains(offered.first); });
    }
    entry.cells = std::move(bound_now);
  });

  if (source.is_section_header) pin_header(list, serial, source, start->pinned_header, rebind_all);

  // The selection is kept by key: its rows are found again after rows moved.
  std::optional<KeptSelection> kept;
  write_back(list, serial, [&](NativeList& entry) { kept = entry.selection; });
  if (kept) {
    const RowSelection selection = current_selection(*kept, source);
    write_back(list, serial, [&](NativeList& entry) { entry.selection = std::move(*kept); });
    send_selection(list, selection.rows);
  }

  if (first_visible) {
    const auto first = static_cast<std::uint64_t>(*first_visible);
    if (source.visible_range) {
      double extent = 0, offset = 0, viewport = 0;
      orv_winui_list_metrics(list, &extent, &offset, &viewport);
      source.visible_range({first, std::max(first, static_cast<std::uint64_t>(*last_visible)),
                            std::max(extent - offset - viewport, 0.0)});
    } else if (source.visible_first) {
      source.visible_first(first);
    }
  }
}

}  // namespace orv_toolkit_winui
