#include "orv/core/tree/event_kinds.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "orv/toolkit_winui/native_lists.hpp"

#include <algorithm>

#include "orv/toolkit_winui/collections.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/thread_state.hpp"

#include "native_lists_borrowed.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;
using orv_core::list::ListDriver;
using orv_core::list::ListUpdate;
using orv_core::tree::NativeEvent;

constexpr std::int32_t kActivate = 4;
constexpr std::int32_t kSelectAll = 16;
constexpr std::int32_t kAdd = 32;
constexpr std::int32_t kRemove = 64;
constexpr std::int32_t kExtend = 2;
constexpr std::int32_t kToggle = 1;
// The shim's reveal alignments: a row target, and the end without one.
constexpr std::int32_t kAlignRow = 1;
constexpr std::int32_t kAlignEnd = 3;

struct ListRegistry {
  Guarded<ByElement<NativeList>> lists;
  std::uint64_t next_serial = 1;
};
ListRegistry& registry() { return thread_state<ListRegistry>(); }

const IndexPredicate* predicate(const std::function<bool(std::uint64_t)>& test) {
  return test ? &test : nullptr;
}

void post_reveal(Element list, std::uint64_t serial, std::optional<std::uint64_t> row,
                 std::int32_t alignment, bool animated) {
  post_call([=] {
    {
      auto lists = native_lists().borrow_mut(kNativeListsBorrowed);
      const auto it = lists->find(list);
      if (it == lists->end()) return;
      NativeList& entry = it->second;
      // A list made on the same element since counts only its own reveals.
      if (entry.serial != serial) return;
      if (entry.pending_reveals > 0) --entry.pending_reveals;
    }
    const std::int32_t target =
        row ? static_cast<std::int32_t>(std::min<std::uint64_t>(*row, INT32_MAX)) : -1;
    orv_winui_list_set_reveal(list, target, alignment, animated ? 1 : 0);
    schedule_list_flush(list, 0);
  });
}

// Counts the reveal as pending and posts it; false for an unknown list.
bool reveal(Element list, std::optional<std::uint64_t> row, std::int32_t alignment, bool animated) {
  std::uint64_t serial = 0;
  {
    auto lists = native_lists().borrow_mut(kNativeListsBorrowed);
    const auto it = lists->find(list);
    if (it == lists->end()) return false;
    ++it->second.pending_reveals;
    serial = it->second.serial;
  }
  post_reveal(list, serial, row, alignment, animated);
  return true;
}

}  // namespace

Guarded<ByElement<NativeList>>& native_lists() { return registry().lists; }

void send_selection(Element list, const std::set<std::uint64_t>& rows) {
  std::vector<std::int32_t> shim;
  shim.reserve(rows.size());
  for (std::uint64_t row : rows)
    if (row <= static_cast<std::uint64_t>(INT32_MAX)) shim.push_back(static_cast<std::int32_t>(row));
  orv_winui_list_set_selected(list, shim.data(), static_cast<std::int32_t>(shim.size()));
}

ListCallbacks list_callbacks(Element list) {
  const auto lists = native_lists().borrow(kNativeListsBorrowed);
  const auto it = lists->find(list);
  return it == lists->end() ? nullptr : it->second.callbacks;
}

bool is_native_list(Element list) { return native_lists().borrow(kNativeListsBorrowed)->contains(list); }

ElementHandle* create_native_list(const orv_core::list::ListProps& props, ContextWord node) {
  // A fixed height below one pixel (or not a number) would give rows no
  // room at all.
  const double fixed = props.row_height.value;
  const double row_height = props.row_height.mode != 0 ? 44.0 : fixed >= 1.0 ? fixed : 1.0;
  ElementHandle* list = orv_winui_list_new(
      row_height, props.selectable ? 1 : 0, props.activatable ? 1 : 0, props.reorderable ? 1 : 0,
      on_list_viewport, on_list_tap, on_list_cell_actions, on_list_action, on_list_reorder_target,
      on_list_move, on_list_scrolled);
  if (list == nullptr) return nullptr;
  NativeList entry;
  entry.serial = registry().next_serial++;
  entry.node = node;
  entry.props = props;
  native_lists().borrow_mut(kNativeListsBorrowed)->insert_or_assign(list, std::move(entry));
  return list;
}

void configure_native_list(Element list, ListDriver driver) {
  auto callbacks = std::make_shared<const ListDriver>(std::move(driver));
  if (!swap_callbacks(native_lists(), list, callbacks, kNativeListsBorrowed)) return;
  callbacks.reset();
  schedule_list_flush(list, kRebindAll);
}

void dispose_list(Element list) {
  const std::optional<NativeList> entry = take_record(native_lists(), list, kNativeListsBorrowed);
  if (!entry) return;
  // The pinned header's copy is no cell the shim recycles: nothing would
  // ever show it again, so its content goes with the list.
  if (entry->callbacks && entry->pinned_header) {
    const ListDriver& source = *entry->callbacks;
    const std::uint64_t pinned = handle_of(entry->pinned_header->cell);
    if (source.release_cell) {
      source.release_cell(pinned);
    } else if (source.unbind_cell) {
      source.unbind_cell(pinned);
    }
  }
  orv_winui_list_dispose(list);
}

void schedule_list_flush(Element list, std::uint8_t bits) {
  std::uint64_t serial = 0;
  {
    auto lists = native_lists().borrow_mut(kNativeListsBorrowed);
    const auto it = lists->find(list);
    if (it == lists->end()) return;
    NativeList& entry = it->second;
    entry.dirty_bits |= bits;
    if (entry.flush_scheduled) return;
    entry.flush_scheduled = true;
    if (!entry.dirty_since) entry.dirty_since = std::chrono::steady_clock::now();
    serial = entry.serial;
  }
  post_call([list, serial] { list_refresh(list, serial); });
}

void apply_list_update(Element list, const ListUpdate& update) {
  switch (update.index()) {
    case 0:
    case 1: schedule_list_flush(list, kRebindAll); break;
    case 2: schedule_list_flush(list, 0); break;
    case 3: reveal(list, std::nullopt, kAlignEnd, false); break;
    case 4: reveal(list, std::get<orv_core::list::ListScrollTo>(update).display_index, kAlignRow, false); break;
    case 5: {
      const auto& indices = std::get<orv_core::list::ListSelection>(update).display_indices;
      RowSelection rows;
      rows.rows = std::set<std::uint64_t>(indices.begin(), indices.end());
      rows.has_anchor = !rows.rows.empty();
      if (rows.has_anchor) rows.anchor_row = *rows.rows.rbegin();
      // Keyed by the driver's rows as they stand now, with no borrow held
      // while its callables run.
      const ListCallbacks source = list_callbacks(list);
      KeptSelection kept = keep_selection(rows, source ? *source : ListDriver{});
      {
        auto lists = native_lists().borrow_mut(kNativeListsBorrowed);
        const auto it = lists->find(list);
        if (it == lists->end()) return;
        it->second.selection = std::move(kept);
      }
      send_selection(list, rows.rows);
      break;
    }
    default: break;  // list options take no native step
  }
}

bool request_list_reveal(Element list, const orv_core::list::ListScrollRequest& request) {
  return reveal(list, request.has_row ? std::optional(request.display_index) : std::nullopt,
                request.alignment, request.animated);
}

void set_list_frame(Element list, double width, double height) {
  {
    auto lists = native_lists().borrow_mut(kNativeListsBorrowed);
    const auto it = lists->find(list);
    if (it == lists->end()) return;
    NativeList& entry = it->second;
    // A NaN never equals, so the first frame always goes out.
    const bool same = entry.frame_width == width && entry.frame_height == height;
    entry.frame_width = width;
    entry.frame_height = height;
    if (same) return;
  }
  orv_winui_list_frame(list, width, height);
  schedule_list_flush(list, 0);
}

std::optional<NativeEvent> apply_list_tap(RowSelection& selection, const orv_core::list::ListProps& props,
                                          std::int32_t flags, std::int64_t row, std::uint64_t row_count,
                                          const ListDriver& callbacks) {
  const bool in_range = row >= 0 && static_cast<std::uint64_t>(row) < row_count;
  const auto at = static_cast<std::uint64_t>(row);
  if (flags == kActivate) {
    if (props.activatable && in_range) return native_event(kind::activated, at);
    return std::nullopt;
  }
  if (!props.selectable) return std::nullopt;
  const bool multi = props.multi_select != 0;
  if (flags == kSelectAll && multi) {
    const auto rows = indices_not_excluded(0, row_count, predicate(callbacks.is_section_header),
                                           predicate(callbacks.is_decoration));
    selection.rows = std::set<std::uint64_t>(rows.begin(), rows.end());
  } else if (!in_range) {
    return std::nullopt;
  } else if (flags == kAdd) {
    if (!multi) selection.rows.clear();
    selection.rows.insert(at);
    selection.has_anchor = true;
    selection.anchor_row = at;
  } else if (flags == kRemove) {
    selection.rows.erase(at);
  } else if ((flags & kExtend) != 0 && multi) {
    const std::uint64_t anchor = std::min(selection.has_anchor ? selection.anchor_row : at, row_count - 1);
    const auto rows = indices_not_excluded_inclusive(std::min(anchor, at), std::max(anchor, at),
                                                     predicate(callbacks.is_section_header),
                                                     predicate(callbacks.is_decoration));
    selection.rows = std::set<std::uint64_t>(rows.begin(), rows.end());
  } else if ((flags & kToggle) != 0 && multi) {
    if (selection.rows.erase(at) == 0) selection.rows.insert(at);
    selection.has_anchor = true;
    selection.anchor_row = at;
  } else {
    selection.rows = {at};
    selection.has_anchor = true;
    selection.anchor_row = at;
  }
  if (multi)
    return native_event(kind::selection_changed,
                        std::vector<std::uint64_t>(selection.rows.begin(), selection.rows.end()));
  const std::int64_t first = selection.rows.empty() ? -1 : static_cast<std::int64_t>(*selection.rows.begin());
  return native_event(kind::selected, first);
}

bool lists_busy(std::chrono::steady_clock::time_point now) {
  const auto lists = native_lists().borrow(kNativeListsBorrowed);
  return std::ranges::any_of(*lists, [&](const auto& item) {
    const NativeList& entry = item.second;
    return entry.pending_reveals > 0 ||
           (entry.flush_scheduled && entry.dirty_since && now - *entry.dirty_since < std::chrono::seconds(1));
  });
}

std::vector<Element> list_elements() {
  const auto lists = native_lists().borrow(kNativeListsBorrowed);
  std::vector<Element> elements;
  elements.reserve(lists->size());
  for (const auto& item : *lists) elements.push_back(item.first);
  return elements;
}

void refresh_lists_for_theme() {
  for (Element list : list_elements()) schedule_list_flush(list, 0);
}

}  // namespace orv_toolkit_winui
