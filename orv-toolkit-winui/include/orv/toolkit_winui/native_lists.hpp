#pragma once
// The backend's record of each native list ("orv.list") and what it does
// with it: one refresh posted per turn however many changes arrive, a
// refresh that touches only the cells the shim has realised, the selection
// rules of a tap, the selection kept by row key, reveals, the list's frame
// and the list side of the idle test. The rows come from the list node's
// ListDriver, by display index.

#include <chrono>
#include <limits>
#include <cstdint>
#include <memory>
#include <array>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "orv/core/list/list_driver.hpp"
#include "orv/core/list/native_props.hpp"
#include "orv/core/list/row_op.hpp"
#include "orv/core/tree/native_event.hpp"
#include "orv/spec/theme/palette.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui {

using ListCallbacks = std::shared_ptr<const orv_core::list::ListDriver>;

// Dirty bits: 1 re-reads the row count and the header and inert rows and
// binds every realised cell again.
inline constexpr std::uint8_t kRebindAll = 1;

// A realised cell as the last refresh left it.
struct BoundCell {
  std::int32_t row = -1;
  std::uint64_t generation = 0;  // the shim's realisation of the cell element
  std::uint64_t key = 0;         // the row's key when it was bound
  double width = 0;
  double height = 0;  // last sent to the shim
};

struct PinnedHeader {
  Element cell = nullptr;
  std::int32_t row = -1;
  std::uint64_t key = 0;
  double size = 0;
};

// What taps change: the selected display indices, ascending, and the row a
// range selection extends from.
struct RowSelection {
  std::set<std::uint64_t> rows;
  bool has_anchor = false;
  std::uint64_t anchor_row = 0;
};

// A selected row as the record keeps it: the row's key, which stays
// selected while rows come, go and move around it, and the row it was last
// seen at. A row chosen before the list had keys to read has none yet. A
// section header's key is its section's and may equal a row's: the kind of
// row is kept beside the key.
struct KeptRow {
  std::optional<std::uint64_t> key;
  std::uint64_t row = 0;
  bool header = false;
};

// The selection and its anchor, by key.
struct KeptSelection {
  std::vector<KeptRow> rows;
  std::optional<KeptRow> anchor;
};

// The swipe actions a row was last given on its cell, by side: what the
// user may still choose from until they are built again.
struct OfferedActions {
  std::uint64_t key = 0;  // the row's key when they were given
  std::vector<orv_core::list::SwipeAction> leading, trailing;
  bool deletable = false;
  // The colours the shim drew them in, leading then trailing: a tint that
  // follows the theme looks the same but draws otherwise after a change.
  std::vector<std::optional<std::array<double, 4>>> colors;
};

struct NativeList {
  std::uint64_t serial = 0;  // posted work for another serial is stale
  ContextWord node = kNoNode;
  orv_core::list::ListProps props;
  ListCallbacks callbacks;  // absent until configured
  std::unordered_map<Element, BoundCell> cells;
  // By row, for the realised cells: rows may share a key, a cell's row is its own.
  std::unordered_map<std::uint64_t, OfferedActions> offered;
  std::optional<PinnedHeader> pinned_header;
  std::optional<std::chrono::steady_clock::time_point> dirty_since;
  KeptSelection selection;
  double frame_width = std::numeric_limits<double>::quiet_NaN();
  double frame_height = std::numeric_limits<double>::quiet_NaN();
  std::uint32_t pending_reveals = 0;
  bool flush_scheduled = false;
  std::uint8_t dirty_bits = 0;
};

Guarded<ByElement<NativeList>>& native_lists();
// A copy of the list's callbacks, or none for an unknown or unconfigured list.
ListCallbacks list_callbacks(Element list);

// Tells the shim the selected rows, ascending (rows past its range are left out).
void send_selection(Element list, const std::set<std::uint64_t>& rows);

// ---- the record's life
ElementHandle* create_native_list(const orv_core::list::ListProps& props, ContextWord node);
// Replaces the callbacks (the old ones are released after the registry is)
// and asks for a full refresh. Unknown elements drop the callbacks.
void configure_native_list(Element list, orv_core::list::ListDriver driver);
// Removes the record, unbinds the pinned header and disposes the element.
void dispose_list(Element list);
bool is_native_list(Element list);

// ---- changes
// ORs `bits` into the list's dirty bits; the first mark since the last
// refresh posts one refresh.
void schedule_list_flush(Element list, std::uint8_t bits);
void apply_list_update(Element list, const orv_core::list::ListUpdate& update);
// Posts a reveal, counted as pending until it runs. False for an unknown list.
bool request_list_reveal(Element list, const orv_core::list::ListScrollRequest& request);
void set_list_frame(Element list, double width, double height);

// The refresh task's body.
void list_refresh(Element list, std::uint64_t serial);

// Header and inert rows take no taps and never enter a range selection.
inline bool is_header_or_inert(const orv_core::list::ListDriver& callbacks, std::uint64_t row) {
  return (callbacks.is_decoration && callbacks.is_decoration(row)) ||
         (callbacks.is_section_header && callbacks.is_section_header(row));
}

// ---- taps
// Applies a tap (the shim's flags) to a list's selection and answers the
// event its node gets, if any. Asks the header and inert predicates only
// for select-all and extend.
std::optional<orv_core::tree::NativeEvent> apply_list_tap(RowSelection& selection,
                                                          const orv_core::list::ListProps& props,
                                                          std::int32_t flags, std::int64_t row,
                                                          std::uint64_t row_count,
                                                          const orv_core::list::ListDriver& callbacks);

// ---- the kept selection
// The rows' keys as the driver gives them now.
KeptSelection keep_selection(const RowSelection& selection, const orv_core::list::ListDriver& source);
// The rows the kept keys are at now. Keys no row has any more leave the
// selection; the others remember their new rows, so that a later call finds
// them without looking through the rows again.
RowSelection current_selection(KeptSelection& kept, const orv_core::list::ListDriver& source);

// ---- idle test
// True while a reveal is pending or a refresh younger than a second is.
bool lists_busy(std::chrono::steady_clock::time_point now);
// Every list element, for the shim's settling test.
std::vector<Element> list_elements();

// After a theme change every list refreshes, so that kept cells take their
// actions' colours in the new theme.
void refresh_lists_for_theme();

// Gives a cell kept by a refresh the actions of its row as the row is now,
// building them again only where they differ from what the cell was given;
// `palette` is the one the list's window shows (`shown_palette`).
void refresh_list_cell_actions(ElementHandle* list, const orv_core::list::ListDriver& callbacks, ElementHandle* cell,
                               std::int32_t row, const orv_spec::ThemePalette& palette);

// ---- the shim's callbacks, in the order orv_winui_list_new takes them
extern "C" {
void on_list_viewport(ElementHandle* list);
void on_list_tap(ElementHandle* list, std::int32_t row, std::int32_t flags);
void on_list_cell_actions(ElementHandle* list, ElementHandle* cell, std::int32_t row);
void on_list_action(ElementHandle* list, std::int32_t row, std::uint64_t key, std::int32_t side,
                    std::int32_t index);
std::int32_t on_list_reorder_target(ElementHandle* list, std::int32_t from, std::int32_t to);
void on_list_move(ElementHandle* list, std::int32_t from, std::int32_t to);
void on_list_scrolled(ElementHandle* list);
}

}  // namespace orv_toolkit_winui
