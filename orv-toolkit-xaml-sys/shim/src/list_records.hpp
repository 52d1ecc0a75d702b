#pragma once
// The records behind a virtualised list handle, shared by the list's rows
// and factory (list_view.cpp) and its scrolling behaviour (list_scrolling.cpp).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orv/ui/element.hpp"
#include "orv/ui/items_repeater.hpp"
#include "orv/ui/swipe_control.hpp"
#include "orv_xaml.h"
#include "records.hpp"

namespace orv_toolkit_xaml_sys::shim {

inline constexpr double kInitialHeaderHeight = 44;
inline constexpr int32_t kNoReveal = -2;
// The code bits a list's select callback gets: the modifiers held, an
// activation, a select-all.
inline constexpr int32_t kSelectCtrl = 1, kSelectShift = 2, kSelectActivate = 4, kSelectAll = 16;

// One swipe or context action of a cell's current binding.
struct CellAction {
  uint64_t key = 0;
  int32_t side = 0, index = 0;
  std::string title, icon;
  std::optional<orv_ui::Color> background;  // none: the platform's default
  uint64_t generation = 0;                   // of the binding it was added for
  int32_t row = -1;
  friend bool operator==(const CellAction&, const CellAction&) = default;
};

struct CellActions {
  std::vector<CellAction> leading, trailing;  // as the backend adds them
  std::vector<CellAction> left, right;        // as installed, by flow direction
  std::vector<CellAction> menu;               // the context menu's items, in the order added
  bool menu_installed = false;                // the menu opens on a context request
};

struct WinuiListCell {
  bool header_kind = false;
  orv_ui::Ref<orv_ui::Element> header_border, item_container, swipe, content;
  std::shared_ptr<orv_ui::SwipeControl> swipe_control;  // ordinary cells: its root is `swipe`
  std::unique_ptr<ElementHandle> handle;  // of the content canvas, for the life of the cell
  int32_t row = -1;
  uint64_t generation = 0;
  // The backend has given this realisation its height: until then the
  // cell stands at a guess, and the rows below it may still move.
  bool measured = false;
  CellActions actions;
  orv_ui::Ref<orv_ui::Element> menu_flyout;  // the context menu last shown

  orv_ui::Element& root() const { return header_kind ? *header_border : *item_container; }
};

// What a reveal attempt finds and acts on: the request, the list's window
// and its layout around the target row. An attempt that finds what a failed
// one found ends as that one did.
struct RevealLayout {
  const void* window = nullptr;
  int32_t row = 0, align = 0, row_count = 0;
  bool minimal = false, animated = false, realised = false, heights_pending = false;
  double offset = 0, viewport = 0, extent = 0, top = 0, height = 0, inset = 0;
  bool operator==(const RevealLayout&) const = default;
};

struct WinuiList {
  std::shared_ptr<orv_ui::ItemsRepeater> repeater;
  std::vector<std::shared_ptr<WinuiListCell>> cells;
  std::set<int32_t> selected_rows, header_rows, inert_rows;
  ElementHandle* handle = nullptr;  // null once disposed: no callback then
  int32_t row_count = 0, cursor_row = 0;
  double row_height = 0, header_height = kInitialHeaderHeight;
  bool selectable = false, activatable = false, draggable = false, applying_selection = false;

  // The row being dragged, from an accepted drag start to its end; a
  // recycled cell has another generation, which voids the record.
  std::weak_ptr<WinuiListCell> dragged_cell;
  uint64_t drag_generation = 0;

  // Reveal requests and their checks (ms on the loop's clock).
  int32_t reveal_row = kNoReveal, reveal_align = 1;
  bool reveal_minimal = false, reveal_animated = false, reveal_animating = false, reveal_animated_once = false;
  bool reveal_check_pending = false;
  // What the latest attempt found, and what the latest attempt whose row
  // was then not in place found: that attempt is not made again until the
  // layout changes.
  std::optional<RevealLayout> reveal_attempted, reveal_failed;
  int64_t reveal_time = 0, animation_progress_time = 0;
  int64_t scroll_note_time = 0;
  double scroll_note_offset = 0;
  bool touch_down = false;  // a touch or pen contact is down on the list

  // The pinned copy of the current section header, made by the first
  // header rows; it rides at the top of the scrolled panel.
  orv_ui::Ref<orv_ui::Element> pinned_border, pinned_host;
  std::unique_ptr<ElementHandle> pinned_host_handle;
  int32_t pinned_row = -1, placed_row = -1;
  double placed_height = 0, pinned_shift = 0;

  OrvXamlElementCallback on_relayout = nullptr;
  OrvWinuiListSelectCallback on_select = nullptr;
  OrvWinuiListPrepareCallback on_prepare_cell = nullptr;
  OrvWinuiListActionCallback on_action = nullptr;
  OrvWinuiListMoveTargetCallback on_move_target = nullptr;
  OrvWinuiListMoveCallback on_move = nullptr;
  OrvXamlElementCallback on_user_scroll = nullptr;

  bool header_kind(int32_t row) const { return header_rows.contains(row) || inert_rows.contains(row); }
  void relayout() const {
    if (handle && on_relayout) on_relayout(handle);
  }
};

// What a cell's handler holds of its list and cell: weak references, which
// it locks while both live and the cell is bound, else gets nothing.
struct BoundCell {
  std::weak_ptr<WinuiList> list;
  std::weak_ptr<WinuiListCell> cell;
  using Locked = std::pair<std::shared_ptr<WinuiList>, std::shared_ptr<WinuiListCell>>;
  Locked operator()() const {
    auto l = list.lock();
    auto c = cell.lock();
    if (!l || !c || c->row < 0) return {};
    return {l, c};
  }
};

// Lists by handle; entries of an unknown handle do nothing.
extern std::map<ElementHandle*, std::shared_ptr<WinuiList>> winui_lists;
WinuiList* list_of(ElementHandle* handle);
std::shared_ptr<WinuiList> shared_list_of(ElementHandle* handle);
// `kSelectCtrl` and `kSelectShift` as the keyboard holds them now.
int32_t held_modifier_code();

}  // namespace orv_toolkit_xaml_sys::shim
