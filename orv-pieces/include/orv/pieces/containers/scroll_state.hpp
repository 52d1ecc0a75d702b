#pragma once
// The shared, reactive record of a scroll position. The application makes
// it and hands it to a scroll piece or a list; it outlives the views, so a
// rebuilt screen scrolls back to where the user left it. For a scroll view
// it keeps the content offset, restores it after the first layout and keeps
// the content anchored by row key when rows above the visible one change
// height; for a list the first visible row. Both publish whether the view
// is at its start, at its end and moving back.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orv/core/layout/node_layout.hpp"
#include "orv/core/tree/node_ops_types.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::containers {

struct ScrollOffsetXY {
  double x = 0;
  double y = 0;
  friend bool operator==(const ScrollOffsetXY&, const ScrollOffsetXY&) = default;
};
struct ScrollRow {
  std::uint64_t key = 0;
  std::uint64_t index = 0;
  friend bool operator==(const ScrollRow&, const ScrollRow&) = default;
};
// Each write replaces the whole value: an offset clears the row and back.
struct ScrollPosition {
  std::optional<ScrollOffsetXY> offset;
  std::optional<ScrollRow> row;
  friend bool operator==(const ScrollPosition&, const ScrollPosition&) = default;
};
// Row keys with their content offsets, top to bottom.
using RowAnchors = std::vector<std::pair<std::string, double>>;

struct ScrollState {
  orv_reactive::Signal<ScrollPosition> position;
  orv_reactive::Signal<RowAnchors> anchors;
  orv_reactive::Signal<bool> at_start;
  orv_reactive::Signal<bool> at_end;
  orv_reactive::Signal<bool> moving_back;  // the last movement went toward the start

  // Signals owned by the current scope: at the start, not at the end.
  static ScrollState create();
};

// How far a view scrolls along its axis; never measured until its first
// sync (right_to_left 2).
struct ScrollExtent {
  double maximum = 0;
  std::uint8_t horizontal = 0;
  std::uint8_t right_to_left = 2;
  bool measured() const { return right_to_left != 2; }
};

// Records the offset (x, y) clamped to the extent, the start and end flags
// and, when asked and a previous offset exists, the direction moved. An
// extent that is negative or NaN is a programming error and stops.
void apply_offset(const ScrollState& state, double x, double y, ScrollExtent extent,
                  bool report_direction);

// What a view's scroll metrics say after a layout.
struct ScrollMeasure {
  orv_core::layout::Size viewport;
  orv_core::layout::Size content;
  bool right_to_left = false;
  RowAnchors rows;  // the rows' offsets now (vertical views)
};
// Brings the state in step with a laid-out view: works out the extent (kept
// in `extent`), the offset to show (the stored one, moved with its anchor
// row when rows above it changed height) and records it. Answers the offset
// to scroll to, when the view is not already there. A view that is not
// measured (no viewport along the axis, or any size not finite) is left
// alone.
std::optional<ScrollOffsetXY> sync_scroll_state(const ScrollState& state, ScrollExtent& extent,
                                                 const ScrollMeasure& measure);

// The layout of a scroll view with a state: lays out as the scroll layout
// does, then schedules one sync after the pass (a 0 ms wait on the task
// executor) while none is pending.
class ScrollStateLayout final : public orv_core::layout::NodeLayout,
                                public std::enable_shared_from_this<ScrollStateLayout> {
 public:
  ScrollStateLayout(ScrollState state, orv_core::EdgeInsets insets, bool horizontal);

  orv_core::layout::Size measure(orv_core::layout::LayoutCx& cx, std::span<const NodeId> children,
                                 orv_core::layout::Proposal proposal) const override;
  void place(orv_core::layout::LayoutCx& cx, std::span<const NodeId> children,
             orv_core::layout::Rect bounds) const override;

  void attach(NodeId node) { node_ = node; }
  const ScrollState& state() const { return state_; }
  ScrollExtent extent() const { return extent_; }
  // Reads the view's metrics and syncs; nothing once the scope is gone.
  void sync_after_layout() const;

 private:
  ScrollState state_;
  orv_core::layout::SharedLayout inner_;
  bool horizontal_;
  orv_reactive::Scope scope_;
  std::optional<NodeId> node_;
  mutable ScrollExtent extent_;
  mutable bool sync_pending_ = false;
};

// A list's restore record: what arrived before its restore ran, and where
// the restore stands.
struct ListRestore {
  enum Phase : std::uint64_t {
    Reported = 0,          // a report arrived before the restore ran
    ReportedWithEnd = 1,   // ... carrying an end distance
    Scheduled = 2,
    Restored = 3,          // the first report after it not seen yet
    Live = 4,
  };
  ScrollState state;
  std::uint64_t pending_row = 0;
  std::uint64_t phase = Scheduled;
  double pending_end_distance = 0;
};

// A list reports its first visible row (key, index) and, when it knows it,
// its distance from the end.
void record_row(ListRestore& restore, std::uint64_t key, std::uint64_t index, bool has_end,
                double end_distance);

// The list's restore task: one turn after the build, scrolls the list to
// the row with key `key` (or the nearest index to `index` when it is gone)
// and replays a report that arrived meanwhile when it still holds.
void restore_list_scroll(std::shared_ptr<ListRestore> restore, orv_reactive::Scope list_scope,
                         std::function<std::vector<std::uint64_t>()> row_keys, NodeId list,
                         std::uint64_t key, std::uint64_t index);

}  // namespace orv_pieces::containers
