#include "list_scrolling.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "control_names.hpp"
#include "host.hpp"
#include "list_pinned_header.hpp"
#include "list_records.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/window.hpp"
#include "posting.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr int64_t kUserScrollWindowMs = 250;
constexpr double kScrollTolerance = 0.5;
constexpr int64_t kStalledAnimationMs = 300;
constexpr int64_t kAnimationSettleMs = 500;
constexpr int64_t kRevealSettleMs = 1000;
constexpr uint32_t kKeyPageUp = 0x21, kKeyPageDown = 0x22, kKeyEnd = 0x23, kKeyHome = 0x24, kKeyA = 0x41;
constexpr int32_t kAlignStart = 1, kAlignCentre = 2, kAlignEnd = 3;

int64_t now_ms() {
  return host().loop ? host().loop->clock().now_ns() / 1'000'000 : 0;
}

void note_user_scroll(WinuiList& list) {
  list.scroll_note_time = std::max<int64_t>(now_ms(), 1);
  list.scroll_note_offset = list.repeater->offset();
}

// A scroll soon after the user's own input is the user's.
void view_changed(WinuiList& list) {
  if (list.scroll_note_time != 0 && now_ms() - list.scroll_note_time < kUserScrollWindowMs &&
      std::abs(list.repeater->offset() - list.scroll_note_offset) > kScrollTolerance) {
    list.scroll_note_time = 0;
    if (list.handle && list.on_user_scroll) list.on_user_scroll(list.handle);
  }
  update_pinned_header(list);
  list.relayout();
}

int32_t target_of(const WinuiList& list, int32_t row) {
  return row < 0 || row > list.row_count - 1 ? list.row_count - 1 : row;
}

// The offset that puts `target` where the request wants it.
double wanted_offset(const WinuiList& list, int32_t target, bool minimal) {
  const orv_ui::ItemsRepeater& r = *list.repeater;
  // The row lands below the pinned header.
  const double inset = pinned_inset(list, target);
  double top = r.top_of(std::size_t(target)) - inset, h = r.height_of(std::size_t(target)) + inset;
  double v = r.viewport_height();
  double offset = r.offset();
  if (minimal) {
    if (top < offset) offset = top;
    else if (top + h > offset + v) offset = std::min(top, top + h - v);
  } else {
    double ratio = list.reveal_row < 0 || list.reveal_align == kAlignEnd ? 1.0
                   : list.reveal_align == kAlignCentre                  ? 0.5
                                                                        : 0.0;
    offset = top - (v - h) * ratio;
  }
  return std::clamp(offset, 0.0, std::max(0.0, r.extent_height() - v));
}

bool in_place(const WinuiList& list, int32_t target, bool minimal) {
  const orv_ui::ItemsRepeater& r = *list.repeater;
  if (!r.try_get_element(std::size_t(target))) return false;
  const double inset = pinned_inset(list, target);
  double y = r.top_of(std::size_t(target)) - inset - r.offset(), h = r.height_of(std::size_t(target)) + inset;
  double v = r.viewport_height();
  if (!(h > 0)) return false;
  if (minimal) {
    bool covers = y <= 0 && y + h >= v;
    return y >= -kScrollTolerance ? (y + h <= v + kScrollTolerance || covers) : covers;
  }
  return std::abs(wanted_offset(list, target, false) - r.offset()) <= kScrollTolerance;
}

// Whether a cell at or above `target` still waits for the height the
// backend gives it in its next layout pass: once it has it, the rows below
// move, so the target is not yet where it will stay. The backend measures
// only cells with a width.
bool heights_pending_above(const WinuiList& list, int32_t target) {
  return std::ranges::any_of(list.cells, [&](const auto& cell) {
    const orv_ui::Element& root = cell->root();
    const double width = root.actual_size().width > 0 ? root.actual_size().width : root.get_double(Prop::width);
    return cell->row >= 0 && cell->row <= target && !cell->measured && width > 0;
  });
}

void stop_animated_reveal(WinuiList& list) { list.reveal_animating = false; }

RevealLayout reveal_layout(const WinuiList& list, int32_t target) {
  const orv_ui::ItemsRepeater& r = *list.repeater;
  return {r.scroll_viewer().window(),
          list.reveal_row,
          list.reveal_align,
          list.row_count,
          list.reveal_minimal,
          list.reveal_animated,
          r.try_get_element(std::size_t(target)) != nullptr,
          heights_pending_above(list, target),
          r.offset(),
          r.viewport_height(),
          r.extent_height(),
          r.top_of(std::size_t(target)),
          r.height_of(std::size_t(target)),
          pinned_inset(list, target)};
}

// A new request is attempted whatever its predecessors met.
void forget_failed_reveal(WinuiList& list) {
  list.reveal_attempted.reset();
  list.reveal_failed.reset();
}

void attempt_reveal(const std::shared_ptr<WinuiList>& list);

// After the next frame: done when the row is in place, else the backend's
// next layout pass tries again.
void check_after_frame(const std::weak_ptr<WinuiList>& weak, int32_t row, int32_t target, bool minimal) {
  auto list = weak.lock();
  if (!list) return;
  list->reveal_check_pending = false;
  // A frame shows the cells of the view as it is now: its layout runs
  // first, and may pull the view back inside an extent that shrank since
  // the attempt, only posting word of it. The cells the view then reaches
  // above the target are realised here: the check waits for their heights
  // instead of passing on a guess.
  if (orv_ui::Window* window = list->repeater->scroll_viewer().window()) window->update_layout();
  if (!list->handle) return;
  list->repeater->refresh();
  int32_t c = target_of(*list, row);
  const bool same_request = row == list->reveal_row && minimal == list->reveal_minimal && c == target;
  if (same_request && !heights_pending_above(*list, target) && in_place(*list, target, minimal))
    list->reveal_row = kNoReveal;
  else if (same_request)
    list->reveal_failed = list->reveal_attempted;
  if (list->reveal_row != kNoReveal) list->relayout();
}

void watch_animation(const std::weak_ptr<WinuiList>& weak) {
  auto list = weak.lock();
  if (!list || !list->reveal_animating) return;
  if (now_ms() - list->animation_progress_time >= kStalledAnimationMs) {
    list->reveal_animating = false;
    list->reveal_time = now_ms();
    list->relayout();
    return;
  }
  run_after_ms(16, [weak] { watch_animation(weak); });
}

void attempt_reveal(const std::shared_ptr<WinuiList>& list) {
  if (list->reveal_row == kNoReveal || list->reveal_check_pending || list->reveal_animating || list->row_count == 0 ||
      !(list->repeater->viewport_height() > 0))
    return;
  const int32_t target = target_of(*list, list->reveal_row);
  // A row that cannot land where it is (a list out of its window lays out
  // nothing) waits for a change of the layout instead of asking for pass
  // after pass, each ending as the last: that would keep the UI thread busy
  // for ever.
  RevealLayout found = reveal_layout(*list, target);
  if (found == list->reveal_failed) return;
  list->reveal_attempted = found;
  // The scroll lands at once; an animated reveal still counts as moving
  // until it has shown no progress for a while.
  list->repeater->scroll_to(wanted_offset(*list, target, list->reveal_minimal));
  std::weak_ptr<WinuiList> weak = list;
  if (list->reveal_animated) {
    list->reveal_animating = true;
    list->animation_progress_time = now_ms();
    list->reveal_animated_once = true;
    list->reveal_animated = false;
    if (list->reveal_row < 0) {
      list->reveal_row = target;
      list->reveal_align = kAlignEnd;
      list->reveal_minimal = false;
    }
    run_after_ms(16, [weak] { watch_animation(weak); });
    list->relayout();
    return;
  }
  list->reveal_check_pending = true;
  run_after_ms(0, [weak, row = list->reveal_row, target, minimal = list->reveal_minimal] {
    check_after_frame(weak, row, target, minimal);
  });
  list->relayout();
}

int32_t page_step(const WinuiList& list) {
  double rows = list.row_height > 0 ? std::floor(list.repeater->viewport_height() / list.row_height) : 0;
  return rows < 2 ? 1 : int32_t(rows);
}

// The first row from `from` in direction `d` that is neither header nor
// inert, or -1.
int32_t scan(const WinuiList& list, int32_t from, int32_t d) {
  for (int32_t r = from; r >= 0 && r < list.row_count; r += d)
    if (!list.header_kind(r)) return r;
  return -1;
}

// The row the keys moved to takes the focus, as a tapped row does, so that
// the next key and the row's context menu go on from it. A reveal the
// program asks for leaves the focus where it is: the user may be typing
// elsewhere.
void focus_cursor_row(const WinuiList& list) {
  auto cursor_cell = [&]() -> WinuiListCell* {
    for (const auto& cell : list.cells)
      if (cell->row == list.cursor_row && !cell->header_kind) return cell.get();
    return nullptr;
  };
  WinuiListCell* cell = cursor_cell();
  orv_ui::Window* window = cell ? cell->item_container->window() : nullptr;
  if (!window) return;
  // The layout may realise more cells, which moves the list of them, and
  // bind the row to another cell: the row's cell is found again after it.
  window->update_layout();
  cell = cursor_cell();
  if (cell && (window = cell->item_container->window()))
    (void)window->focus(*cell->item_container, orv_ui::FocusState::keyboard);
}

bool navigate(const std::shared_ptr<WinuiList>& list, const orv_ui::KeyData& key) {
  const int32_t mods = held_modifier_code() | ((key.modifiers & orv_ui::kModControl) ? kSelectCtrl : 0) |
                       ((key.modifiers & orv_ui::kModShift) ? kSelectShift : 0);
  const bool ctrl = mods & kSelectCtrl;
  int32_t n = list->cursor_row, d = 0;
  switch (key.key) {
    case orv_ui::kKeyEnter:
      if (!list->activatable) return false;
      if (list->on_select) list->on_select(list->handle, list->cursor_row, kSelectActivate);
      return true;
    case kKeyA:
      if (!ctrl || !list->selectable) return false;
      if (list->on_select) list->on_select(list->handle, list->cursor_row, kSelectAll);
      return true;
    case orv_ui::kKeyUp: n -= 1, d = -1; break;
    case orv_ui::kKeyDown: n += 1, d = 1; break;
    case kKeyHome: n = 0, d = 1; break;
    case kKeyEnd: n = list->row_count - 1, d = -1; break;
    case kKeyPageUp: n -= page_step(*list), d = -1; break;
    case kKeyPageDown: n += page_step(*list), d = 1; break;
    case orv_ui::kKeySpace:
      if (!list->selectable) return false;
      break;
    default: return false;
  }
  int32_t m = std::clamp(n, 0, list->row_count - 1);
  if (d != 0 && (!list->header_rows.empty() || !list->inert_rows.empty()) && list->header_kind(m)) {
    int32_t found = scan(*list, m, d);
    if (found < 0) found = scan(*list, m - d, -d);
    if (found >= 0) m = found;
  }
  stop_animated_reveal(*list);
  note_user_scroll(*list);
  list->cursor_row = list->reveal_row = m;
  forget_failed_reveal(*list);
  list->reveal_time = now_ms();
  list->reveal_animated_once = false;
  list->reveal_minimal = true;
  list->reveal_animated = false;
  attempt_reveal(list);
  focus_cursor_row(*list);
  if (list->selectable && (!ctrl || key.key == orv_ui::kKeySpace) && list->on_select)
    list->on_select(list->handle, m, mods);
  return true;
}

}  // namespace

void install_list_scrolling(const std::shared_ptr<WinuiList>& list) {
  std::weak_ptr<WinuiList> weak = list;
  Element& viewer = list->repeater->scroll_viewer();
  viewer.add_handler(Event::preview_key_down, [weak](Element&, EventArgs& args) {
    auto l = weak.lock();
    if (!l || !l->handle || l->row_count <= 0 || args.handled) return;
    // Keys for a control inside the cursor row stay with that control.
    if (args.original_source && args.original_source != &l->repeater->scroll_viewer())
      for (const auto& cell : l->cells)
        if (cell->row == l->cursor_row && !cell->header_kind)
          for (const Element* e = args.original_source; e && e != cell->item_container.get(); e = e->parent())
            if (e->has(orv_ui::kControl)) return;
    if (navigate(l, args.key())) args.handled = true;
  });
  // The wheel is noted before the repeater scrolls: its rows see it first.
  list->repeater->panel().add_handler(
      Event::pointer_wheel_changed,
      [weak](Element&, EventArgs& args) {
        auto l = weak.lock();
        const auto* pointer = std::get_if<orv_ui::PointerData>(&args.payload);
        if (!l || !pointer || pointer->horizontal_wheel || pointer->wheel_delta == 0) return;
        if (held_modifier_code() & kSelectCtrl) return;  // Ctrl with the wheel zooms
        note_user_scroll(*l);
      },
      true);
  // A pan of the list by touch or pen is the user's scroll; a mouse press
  // starts none.
  viewer.add_handler(
      Event::pointer_pressed,
      [weak](Element&, EventArgs& args) {
        const auto* pointer = std::get_if<orv_ui::PointerData>(&args.payload);
        if (auto l = weak.lock(); l && pointer && pointer->device != orv_ui::PointerDevice::mouse) l->touch_down = true;
      },
      true);
  for (Event ended : {Event::pointer_released, Event::direct_manipulation_completed})
    viewer.add_handler(
        ended,
        [weak](Element&, EventArgs&) {
          if (auto l = weak.lock()) l->touch_down = false;
        },
        true);
  viewer.add_handler(Event::direct_manipulation_started, [weak](Element&, EventArgs&) {
    auto l = weak.lock();
    if (l && l->touch_down && l->handle && l->on_user_scroll) l->on_user_scroll(l->handle);
  });
  list->repeater->on_view_changed = [weak] {
    if (auto l = weak.lock()) view_changed(*l);
  };
}

void list_set_reveal(ElementHandle* handle, int32_t row, int32_t align, int32_t animated) {
  const std::shared_ptr<WinuiList> list = shared_list_of(handle);
  if (!list) return;
  stop_animated_reveal(*list);
  list->reveal_row = row;
  forget_failed_reveal(*list);
  list->reveal_time = now_ms();
  list->reveal_animated_once = false;
  list->reveal_minimal = row >= 0 && align == 0;
  list->reveal_align = align;
  list->reveal_animated = animated != 0;
  attempt_reveal(list);
}

void list_layout_reveal(ElementHandle* handle) {
  const std::shared_ptr<WinuiList> list = shared_list_of(handle);
  if (!list) return;
  if (orv_ui::Window* window = list->repeater->scroll_viewer().window()) window->update_layout();
  // The layout's reports reach the program, which may dispose of the list.
  if (list->handle) attempt_reveal(list);
}

int32_t list_settling(ElementHandle* handle) {
  WinuiList* list = list_of(handle);
  if (!list || list->row_count == 0 || !list->repeater->scroll_viewer().is_loaded() ||
      !(list->repeater->viewport_height() > 0))
    return 0;
  const int64_t now = now_ms();
  bool animating = list->reveal_animating && now - list->animation_progress_time < kAnimationSettleMs;
  bool requested = list->reveal_row != kNoReveal && now - list->reveal_time < kRevealSettleMs;
  return animating || requested ? 1 : 0;
}

}  // namespace orv_toolkit_xaml_sys::shim
