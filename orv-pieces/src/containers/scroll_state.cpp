// The scroll state's offset rules, its sync after a layout with anchoring
// by row, the layout that schedules the sync, and the list's row reports
// and restore task.

#include "orv/pieces/containers/scroll_state.hpp"

#include <cmath>

#include <fmt/format.h>

#include "orv/base/panic.hpp"
#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/present/sleep.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/node_ops.hpp"

namespace orv_pieces::containers {
namespace {

namespace shell = orv_core::shell;
namespace layout = orv_core::layout;

// Clamps to [0, maximum]; a NaN offset counts as 0.
double clamp_offset(double value, double maximum) {
  if (!(value > 0)) return 0;
  return value < maximum ? value : maximum;
}

// The larger of a and 0, a NaN counting as 0.
double at_least_zero(double value) { return value > 0 ? value : 0; }

template <class T>
T untracked(const orv_reactive::Signal<T>& signal) {
  return signal.get_untracked();
}

// Spawns a task that runs `then` one turn of the UI loop later.
void after_one_turn(std::function<void()> then) {
  // Even a zero sleep goes through the task queue, so `then` does not run inside the caller.
  shell::spawn_task([sleep = orv_core::present::sleep_ms(0),
                     then = std::move(then)](const orv_async::Waker& waker) mutable
                    -> shell::TaskPoll {
    if (sleep.poll(waker).is_pending()) return orv_async::pending;
    then();
    return shell::done;
  });
}

bool finite(layout::Size size) { return std::isfinite(size.width) && std::isfinite(size.height); }

}  // namespace

ScrollState ScrollState::create() {
  return {orv_reactive::Signal<ScrollPosition>::create({}),
          orv_reactive::Signal<RowAnchors>::create({}), orv_reactive::Signal<bool>::create(true),
          orv_reactive::Signal<bool>::create(false), orv_reactive::Signal<bool>::create(false)};
}

// Clamps an offset to the extent, updates the start, end and direction flags and stores the
// result. Here o and r are the new and the previous distance from the edge where reading starts,
// whereas the stored x is still counted from the left.
void apply_offset(const ScrollState& state, double x, double y, ScrollExtent extent,
                  bool report_direction) {
  const ScrollPosition position = untracked(state.position);
  const double m = extent.maximum;
  double o = 0;
  double r = 0;
  if (!extent.horizontal && m >= 0) {
    y = clamp_offset(y, m);
    x = 0;
    o = y;
    if (position.offset) r = position.offset->y;
  } else {
    // A vertical extent with a negative or NaN maximum also falls into this branch and ends in the
    // panic.
    if (!(m >= 0)) orv::panic(fmt::format("min > max, or either was NaN. min = {}, max = {}", 0.0, m));
    x = clamp_offset(x, m);
    y = 0;
    const double px = position.offset ? position.offset->x : 0;
    // From right to left the start lies at the maximum: with a maximum of 500, an x of 450 is 50
    // from the start.
    o = extent.right_to_left == 1 ? m - x : x;
    r = extent.right_to_left == 1 ? m - px : px;
  }
  // Needs a previous offset to compare with, and ignores differences as small as rounding error.
  if (report_direction && position.offset && std::fabs(o - r) > 0x1p-52)
    state.moving_back.set_if_changed(r > o);
  // Half a unit of slack: with a maximum of 500, an offset of 499.6 counts as the end. Content
  // that fits has a maximum of 0 and is at both ends at once.
  state.at_start.set_if_changed(o <= 0.5);
  state.at_end.set_if_changed(o >= m - 0.5);
  // Comes after the flags because the extent can change while the offset stands still: at offset
  // 500, a maximum growing from 500 to 800 must clear at_end though the position is the same.
  if (position.offset == ScrollOffsetXY{x, y}) return;
  state.position.set(ScrollPosition{ScrollOffsetXY{x, y}, std::nullopt});
}

// Brings the state and the extent in line with a finished layout. Answers the offset the view has
// to be moved to, or nothing when it is already there or the measure is unusable.
std::optional<ScrollOffsetXY> sync_scroll_state(const ScrollState& state, ScrollExtent& extent,
                                                 const ScrollMeasure& measure) {
  const bool horizontal = extent.horizontal != 0;
  // An unusable measure leaves the extent and the state untouched, so the next usable one still
  // counts as the first.
  if (!finite(measure.viewport) || !finite(measure.content)) return std::nullopt;
  if (!((horizontal ? measure.viewport.width : measure.viewport.height) > 0)) return std::nullopt;
  // Must be read before the extent is overwritten below.
  const bool first = !extent.measured();
  double start = 0;
  if (horizontal) {
    const double maximum = at_least_zero(measure.content.width - measure.viewport.width);
    extent = {maximum, 1, static_cast<std::uint8_t>(measure.right_to_left)};
    if (measure.right_to_left) start = maximum;
  } else {
    extent = {at_least_zero(measure.content.height - measure.viewport.height), 0, 0};
  }
  const ScrollPosition position = untracked(state.position);
  const ScrollOffsetXY stored = position.offset.value_or(ScrollOffsetXY{start, 0});
  ScrollOffsetXY target;
  if (horizontal) {
    target = {clamp_offset(stored.x, extent.maximum), 0};
  } else {
    double y = stored.y;
    const RowAnchors anchors = untracked(state.anchors);
    // At the very top no anchor is used, so rows inserted there come into view instead of being
    // scrolled past.
    if (stored.y > 0) {
      // Picks the last row that began at or above the stored offset in the previous layout; of
      // rows with equal offsets the later one wins.
      const std::pair<std::string, double>* anchor = nullptr;
      for (const auto& candidate : anchors)
        if (candidate.second <= stored.y && (!anchor || candidate.second >= anchor->second))
          anchor = &candidate;
      if (anchor) {
        for (const auto& row : measure.rows) {
          if (row.first != anchor->first) continue;
          // Keeps the anchor row where it was on screen. With an offset of 130 and the anchor at
          // 100, a row now at 180 gives 180 - 100 + 130 = 210, still 30 past its top. If the row
          // is gone, the stored offset stays.
          y = row.second - anchor->second + stored.y;
          break;
        }
      }
    }
    // Saved for the next sync, also when no anchor was used this time.
    state.anchors.set(measure.rows);
    target = {0, clamp_offset(y, extent.maximum)};
  }
  // Direction is not reported, since a correction after layout is not a scroll by the user.
  apply_offset(state, target.x, target.y, extent, false);
  // On the first sync the view is taken to be at its start, so a stored offset of 300 is returned
  // to be applied. Later the view is taken to be at the stored offset, and an unchanged 300
  // returns nothing.
  const ScrollOffsetXY reference = first ? ScrollOffsetXY{start, 0} : stored;
  if (target == reference) return std::nullopt;
  return target;
}

ScrollStateLayout::ScrollStateLayout(ScrollState state, orv_core::EdgeInsets insets,
                                     bool horizontal)
    : state_(std::move(state)),
      inner_(layout::scroll_layout(insets, horizontal)),
      horizontal_(horizontal),
      scope_(orv_reactive::Scope::current()) {
  // Only the axis is set here; the maximum comes with the first sync.
  extent_.horizontal = horizontal ? 1 : 0;
}

layout::Size ScrollStateLayout::measure(layout::LayoutCx& cx, std::span<const NodeId> children,
                                        layout::Proposal proposal) const {
  return inner_->measure(cx, children, proposal);
}

void ScrollStateLayout::place(layout::LayoutCx& cx, std::span<const NodeId> children,
                              layout::Rect bounds) const {
  inner_->place(cx, children, bounds);
  // Several placements before the task runs share one sync.
  if (sync_pending_) return;
  sync_pending_ = true;
  // The weak pointer lets the layout go while a sync is waiting. shared_from_this requires the
  // layout to be owned by a shared_ptr, as the scroll piece's build does.
  after_one_turn([weak = std::weak_ptr<const ScrollStateLayout>(shared_from_this())] {
    if (auto self = weak.lock()) self->sync_after_layout();
  });
}

void ScrollStateLayout::sync_after_layout() const {
  // Cleared before anything can return early, otherwise no later placement would schedule a sync.
  // It also lets a placement that follows the scroll below ask for a new one.
  sync_pending_ = false;
  if (!scope_.is_alive() || !node_) return;
  const NodeId node = *node_;
  // Copies the measures out, so the signals are set after the tree callback has ended; effects
  // they run may want the tree themselves.
  std::optional<ScrollMeasure> measure = shell::with_tree([&](orv_core::tree::NodeOps& tree) {
    std::optional<ScrollMeasure> out;
    std::optional<orv_core::tree::ScrollMetrics> metrics = tree.scroll_metrics(node);
    if (!metrics) return out;
    out = ScrollMeasure{metrics->viewport, metrics->content, false, {}};
    if (horizontal_) out->right_to_left = tree.is_rtl(node);
    else out->rows = tree.scroll_row_offsets(node);
    return out;
  });
  shell::after_backend_call();
  if (!measure) return;
  const std::optional<ScrollOffsetXY> target = sync_scroll_state(state_, extent_, *measure);
  if (!target) return;
  shell::with_tree([&](orv_core::tree::NodeOps& tree) {
    tree.scroll_to(node, orv_core::tree::ScrollOffset{target->x, target->y}, false);
  });
  shell::after_backend_call();
}

// Takes the list's report of its row. How it is used depends on the phase: parked before the
// restore, checked against the target just after it, and otherwise stored, with the direction
// worked out.
void record_row(ListRestore& r, std::uint64_t key, std::uint64_t index, bool has_end,
                double end_distance) {
  const ScrollState& state = r.state;
  const ScrollPosition wanted{std::nullopt, ScrollRow{key, index}};
  // A report that comes before the restore is only parked, so that the row the view opens on does
  // not replace the saved position.
  if (r.phase <= ListRestore::Scheduled) {
    r.pending_row = index;
    r.phase = has_end ? ListRestore::ReportedWithEnd : ListRestore::Reported;
    r.pending_end_distance = end_distance;
    return;
  }
  // By now pending_row holds the restore's target. Row 0 is accepted all the same when the end is
  // in view, because such a list cannot scroll any further.
  if (r.phase == ListRestore::Restored) {
    // The view reports row 0 until it has moved to the restored row.
    if (index == 0 && r.pending_row != 0 && !(has_end && end_distance <= 0.5)) return;
    r.phase = ListRestore::Live;
    if (untracked(state.position) != wanted) state.position.set(wanted);
  } else {
    const std::optional<ScrollRow> previous = untracked(state.position).row;
    // Key and index must both differ. A row that keeps its key but moves from index 3 to 5 was
    // pushed down by an insertion, and a new key at the same index is a replaced row; neither is a
    // scroll.
    if (previous && key != previous->key && index != previous->index)
      state.moving_back.set_if_changed(index < previous->index);
    if (!(previous && key == previous->key && index == previous->index)) state.position.set(wanted);
  }
  state.at_start.set_if_changed(index == 0);
  // Without an end distance at_end keeps its last value.
  if (has_end) state.at_end.set_if_changed(end_distance <= 0.5);
}

void restore_list_scroll(std::shared_ptr<ListRestore> restore, orv_reactive::Scope list_scope,
                         std::function<std::vector<std::uint64_t>()> row_keys, NodeId list,
                         std::uint64_t key, std::uint64_t index) {
  after_one_turn([restore = std::move(restore), list_scope, row_keys = std::move(row_keys), list,
                  key, index] {
    ListRestore& r = *restore;
    const std::uint64_t before = r.phase;
    if (before >= ListRestore::Restored) return;
    // The keys are read only while the list's scope is alive. An ended scope looks like an empty
    // list: nothing is scrolled and reports are taken as live from then on.
    const std::vector<std::uint64_t> keys =
        list_scope.is_alive() ? row_keys() : std::vector<std::uint64_t>{};
    if (keys.empty()) {
      r.phase = ListRestore::Live;
      return;
    }
    // The index is the fallback for a key that has gone: a saved index of 12 in a list of 10 gives
    // row 9. If the key is found at row 4, that row is used instead.
    std::uint64_t target = std::min<std::uint64_t>(index, keys.size() - 1);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) {
        target = i;
        break;
      }
    }
    // The parked report is copied first, because pending_row is about to take the target that
    // record_row compares with.
    const std::uint64_t seen = r.pending_row;
    const double seen_end = r.pending_end_distance;
    r.pending_row = target;
    r.phase = ListRestore::Restored;
    // Replays the parked report when the view is already as far as it can get: on the target, or
    // on an earlier row with the end in view. With target 8, row 6 and an end distance of 0.2, the
    // list cannot bring row 8 to the top. The phase must already be Restored for record_row to
    // store it.
    if (before <= ListRestore::ReportedWithEnd && seen < keys.size() &&
        (seen == target ||
         (seen < target && before == ListRestore::ReportedWithEnd && seen_end <= 0.5)))
      record_row(r, keys[seen], seen, before == ListRestore::ReportedWithEnd, seen_end);
    shell::with_tree([&](orv_core::tree::NodeOps& tree) { tree.list_scroll_to_row(list, true, target, 1, 0); });
    shell::after_backend_call();
  });
}

}  // namespace orv_pieces::containers
