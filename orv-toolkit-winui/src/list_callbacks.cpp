// What the shim's list calls back with: viewport changes, taps, a realised
// cell's swipe actions and their invocation, reordering and user scrolls.
// Each body runs in the FFI guard on a copy of the list's callbacks, so a
// closure may configure or refresh the list again.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "orv/core/menu/menu_lines.hpp"
#include "orv/process/ffi_guard.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/native_lists.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"

#include "native_lists_borrowed.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::list::ListDriver;
using orv_core::list::SwipeSide;

constexpr const char* kDeleteGlyph = "E74D";
constexpr std::int32_t kDestructiveRole = 1;

std::uint64_t row_count(const ListDriver& callbacks) { return callbacks.count ? callbacks.count() : 0; }

bool below(std::int32_t row, std::uint64_t count) {
  return row >= 0 && static_cast<std::uint64_t>(row) < count;
}

bool can_delete(const ListDriver& callbacks, std::uint64_t row) {
  return callbacks.can_delete && callbacks.remove && callbacks.can_delete(row);
}

using ShimColor = std::optional<std::array<double, 4>>;

// An action as the shim takes it.
struct ShimAction {
  std::int32_t side = 0, index = 0;
  std::string title, glyph;
  std::int32_t role = 0;
  ShimColor color;
};

// A tint resolved in the theme the list's window shows.
ShimColor shim_color(const std::optional<orv_spec::ColorRef>& tint, const orv_spec::ThemePalette& palette) {
  if (!tint) return std::nullopt;
  const orv_geometry::Rgba rgba = tint->resolve(palette);
  return std::array{rgba.r, rgba.g, rgba.b, rgba.a};
}

// Whether the offered actions would be drawn now in the colours `drawn`;
// checked on every frame of a scroll, so nothing is allocated.
bool drawn_in(const OfferedActions& offer, const std::vector<ShimColor>& drawn,
              const orv_spec::ThemePalette& palette) {
  std::size_t i = 0;
  for (const auto* side : {&offer.leading, &offer.trailing})
    for (const auto& action : *side)
      if (i >= drawn.size() || shim_color(action.tint, palette) != drawn[i++]) return false;
  return i == drawn.size();
}

ShimAction shim_action(SwipeSide side, std::int32_t index, const orv_core::list::SwipeAction& action,
                       const orv_spec::ThemePalette& palette) {
  return {static_cast<std::int32_t>(side), index, to_shim_text(action.title),
          action.icon ? orv_core::menu::icon_glyph_code(*action.icon) : std::string(), action.style,
          shim_color(action.tint, palette)};
}

// Two actions look the same to the user: same title, colour, role and icon.
bool same_look(const orv_core::list::SwipeAction& a, const orv_core::list::SwipeAction& b) {
  return a.title == b.title && a.tint == b.tint && a.style == b.style && a.icon == b.icon;
}

bool same_looks(const std::vector<orv_core::list::SwipeAction>& a, const std::vector<orv_core::list::SwipeAction>& b) {
  return std::ranges::equal(a, b, same_look);
}

// What the row offers now, as its cell would be given it.
OfferedActions offer_of(const ListDriver& callbacks, std::uint64_t row) {
  OfferedActions offer;
  offer.key = callbacks.display_key(row);
  if (callbacks.swipe_offer && callbacks.swipe_perform) {
    offer.leading = callbacks.swipe_offer(row, SwipeSide::Leading);
    offer.trailing = callbacks.swipe_offer(row, SwipeSide::Trailing);
  }
  offer.deletable = can_delete(callbacks, row);
  return offer;
}

// Whether the row's cell was last given `now` (or nothing, when `now` is
// empty and it was given none).
bool given_already(ElementHandle* list, std::uint64_t row, const OfferedActions& now,
                   const orv_spec::ThemePalette& palette) {
  const auto lists = native_lists().borrow(kNativeListsBorrowed);
  const auto it = lists->find(list);
  if (it == lists->end()) return false;
  const auto given = it->second.offered.find(row);
  if (given == it->second.offered.end()) return now.leading.empty() && now.trailing.empty() && !now.deletable;
  return now.key == given->second.key && now.deletable == given->second.deletable &&
         same_looks(now.leading, given->second.leading) && same_looks(now.trailing, given->second.trailing) &&
         drawn_in(now, given->second.colors, palette);
}

// Gives the cell the row's actions, `offered`, their tints resolved with
// `palette`, and records what it was given. Everything that may fault runs
// before the shim starts the rebuild: a fault then leaves the cell the
// whole set it had, not one begun and never installed.
void install_cell_actions(ElementHandle* list, ElementHandle* cell, std::uint64_t row, OfferedActions offered,
                          const orv_spec::ThemePalette& palette) {
  std::vector<ShimAction> actions;
  for (SwipeSide side : {SwipeSide::Leading, SwipeSide::Trailing}) {
    const auto& offer = side == SwipeSide::Trailing ? offered.trailing : offered.leading;
    for (std::size_t i = 0; i < offer.size() && i <= INT32_MAX; ++i)
      actions.push_back(shim_action(side, static_cast<std::int32_t>(i), offer[i], palette));
  }
  offered.colors.clear();
  for (const ShimAction& action : actions) offered.colors.push_back(action.color);
  if (offered.deletable) {
    std::string title;
    {
      const auto lists = native_lists().borrow(kNativeListsBorrowed);
      if (const auto it = lists->find(list); it != lists->end()) title = it->second.props.delete_label;
    }
    actions.push_back({1, -1, to_shim_text(title), kDeleteGlyph, kDestructiveRole, std::nullopt});
  }
  orv_winui_list_action_begin(list, cell);
  for (const ShimAction& action : actions)
    orv_winui_list_action_add(list, cell, offered.key, action.side, action.index, action.title.c_str(),
                              action.glyph.c_str(), action.role, action.color ? action.color->data() : nullptr);
  orv_winui_list_action_end(list, cell);
  auto lists = native_lists().borrow_mut(kNativeListsBorrowed);
  if (const auto it = lists->find(list); it != lists->end()) it->second.offered[row] = std::move(offered);
}

// Whether the row still offers, at `index` of `side`, the action its cell
// was last given there. A row's actions follow its data, which may change
// under the same key without its cell being built again: the index then
// names another action than the one the user chose. Rows whose actions this
// backend did not build are taken as they are.
bool still_offered(ElementHandle* list, const ListDriver& callbacks, std::uint64_t row, std::uint64_t key,
                   SwipeSide side, std::size_t index) {
  std::optional<orv_core::list::SwipeAction> given;
  {
    const auto lists = native_lists().borrow(kNativeListsBorrowed);
    const auto it = lists->find(list);
    if (it == lists->end()) return true;
    const auto offered = it->second.offered.find(row);
    if (offered == it->second.offered.end()) return true;
    if (offered->second.key != key) return false;  // last given for other data
    const auto& actions = side == SwipeSide::Trailing ? offered->second.trailing : offered->second.leading;
    if (index >= actions.size()) return false;
    given = actions[index];
  }
  const auto now = callbacks.swipe_offer(row, side);
  return index < now.size() && same_look(now[index], *given);
}

}  // namespace

extern "C" void on_list_viewport(ElementHandle* list) {
  orv_process::ffi_guard([&] { schedule_list_flush(list, 0); });
}

extern "C" void on_list_tap(ElementHandle* list, std::int32_t row, std::int32_t flags) {
  orv_process::ffi_guard([&] {
    const ListCallbacks callbacks = list_callbacks(list);
    if (!callbacks) return;
    // Header and inert rows cannot be tapped.
    if (row >= 0 && is_header_or_inert(*callbacks, static_cast<std::uint64_t>(row))) return;
    const std::uint64_t count = row_count(*callbacks);
    KeptSelection kept;
    orv_core::list::ListProps props;
    ContextWord node = kNoNode;
    std::uint64_t serial = 0;
    {
      const auto lists = native_lists().borrow(kNativeListsBorrowed);
      const auto it = lists->find(list);
      if (it == lists->end()) return;
      kept = it->second.selection;
      props = it->second.props;
      node = it->second.node;
      serial = it->second.serial;
    }
    // The tap applies to the selected rows as they stand now.
    RowSelection selection = current_selection(kept, *callbacks);
    std::optional<orv_core::tree::NativeEvent> event =
        apply_list_tap(selection, props, flags, row, count, *callbacks);
    kept = keep_selection(selection, *callbacks);
    bool stored = false;
    {
      auto lists = native_lists().borrow_mut(kNativeListsBorrowed);
      const auto it = lists->find(list);
      if (it == lists->end()) return;
      stored = it->second.serial == serial;
      if (stored) it->second.selection = std::move(kept);
    }
    // A list made on the same element meanwhile shows its own selection.
    if (stored) send_selection(list, selection.rows);
    if (event) emit_native_event(node, std::move(*event));
  });
}

extern "C" void on_list_cell_actions(ElementHandle* list, ElementHandle* cell, std::int32_t row) {
  orv_process::ffi_guard([&] {
    const ListCallbacks callbacks = list_callbacks(list);
    if (!callbacks || !below(row, row_count(*callbacks))) return;
    const auto at = static_cast<std::uint64_t>(row);
    if (is_header_or_inert(*callbacks, at)) return;  // such rows keep what they have
    install_cell_actions(list, cell, at, offer_of(*callbacks, at), shown_palette(list));
  });
}

void refresh_list_cell_actions(ElementHandle* list, const ListDriver& callbacks, ElementHandle* cell,
                               std::int32_t row, const orv_spec::ThemePalette& palette) {
  orv_process::ffi_guard([&] {
    if (!below(row, row_count(callbacks))) return;
    const auto at = static_cast<std::uint64_t>(row);
    if (is_header_or_inert(callbacks, at)) return;  // such rows keep what they have
    OfferedActions now = offer_of(callbacks, at);
    // A refresh runs on every frame of a scroll: building an unchanged set
    // again would cost the shim more than the rest of the refresh.
    if (!given_already(list, at, now, palette)) install_cell_actions(list, cell, at, std::move(now), palette);
  });
}

extern "C" void on_list_action(ElementHandle* list, std::int32_t row, std::uint64_t key, std::int32_t side,
                               std::int32_t index) {
  orv_process::ffi_guard([&] {
    const ListCallbacks callbacks = list_callbacks(list);
    if (!callbacks || !below(row, row_count(*callbacks))) return;
    const auto at = static_cast<std::uint64_t>(row);
    // The row moved or changed since its actions were built.
    if (callbacks->display_key(at) != key) return;
    const SwipeSide on = side != 0 ? SwipeSide::Trailing : SwipeSide::Leading;
    if (index < 0) {
      if (can_delete(*callbacks, at)) callbacks->remove(at);
    } else if (callbacks->swipe_offer && callbacks->swipe_perform &&
               still_offered(list, *callbacks, at, key, on, static_cast<std::size_t>(index))) {
      callbacks->swipe_perform(at, on, static_cast<std::uint64_t>(index));
    }
    schedule_list_flush(list, kRebindAll);
  });
}

extern "C" std::int32_t on_list_reorder_target(ElementHandle* list, std::int32_t from, std::int32_t to) {
  return orv_process::ffi_guard(std::int32_t{-1}, [&]() -> std::int32_t {
    const ListCallbacks callbacks = list_callbacks(list);
    if (!callbacks || !callbacks->move_target || !callbacks->move) return -1;
    const std::uint64_t count = row_count(*callbacks);
    if (!below(from, count) || !below(to, count)) return -1;
    const std::int64_t target = callbacks->move_target(static_cast<std::uint64_t>(from),
                                                       static_cast<std::uint64_t>(to));
    if (target < 0) return -1;  // refused
    return static_cast<std::int32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(target), count - 1));
  });
}

extern "C" void on_list_move(ElementHandle* list, std::int32_t from, std::int32_t to) {
  orv_process::ffi_guard([&] {
    const ListCallbacks callbacks = list_callbacks(list);
    if (!callbacks || !callbacks->move_target || !callbacks->move) return;
    const std::uint64_t count = row_count(*callbacks);
    if (!below(from, count) || !below(to, count)) return;
    callbacks->move(static_cast<std::uint64_t>(from), static_cast<std::uint64_t>(to));
    schedule_list_flush(list, kRebindAll);
  });
}

// A user scroll makes the last visible-rows report stale.
extern "C" void on_list_scrolled(ElementHandle* list) {
  orv_process::ffi_guard([&] {
    const ListCallbacks callbacks = list_callbacks(list);
    if (callbacks && callbacks->reset) callbacks->reset();
  });
}

}  // namespace orv_toolkit_winui
