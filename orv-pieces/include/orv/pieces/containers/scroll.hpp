#pragma once
// The scroll piece: one content piece in a native scroll view ("orv.scroll")
// that gives the content the viewport's cross size. Optional around it:
// bindings of the offset, of whether the user is scrolling and of the zoom
// factor; programmatic scroll requests; snapping; a zoom range; dismissing
// the keyboard when scrolling starts; and a ScrollState.

#include <cstdint>
#include <optional>

#include "orv/core/backend/backend_values.hpp"
#include "orv/core/tree/node_ops_types.hpp"
#include "orv/pieces/containers/scroll_state.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/bound_value.hpp"

namespace orv_pieces::containers {

template <class T>
using Binding = orv_reactive::Signal<sources::SharedBoundValue<T>>;
using ScrollTarget = orv_core::tree::ScrollTarget;

// How long after the last offset report a scroll counts as ended, where the
// backend reports no phases of its own.
inline constexpr std::uint32_t kScrollPhaseEndMs = 150;

struct ZoomRange {
  double minimum = 1;
  double maximum = 1;
};

struct ScrollPiece {
  AnyPiece content;
  std::optional<ZoomRange> zoom_range;
  std::uint64_t snap_mode = 0;  // 0 none, 1 paging, 2 interval
  double snap_interval = 0;
  // Each target the program sets scrolls the view once and is cleared.
  std::optional<Binding<std::optional<ScrollTarget>>> request;
  orv_core::EdgeInsets insets;
  std::optional<ScrollState> state;
  std::optional<Binding<ScrollOffsetXY>> offset;
  std::optional<Binding<bool>> scrolling;
  std::optional<Binding<double>> zoom;
  std::uint8_t axis = 0;  // 0 vertical, 1 horizontal
  std::uint8_t hide_indicators = 0;
  std::uint8_t option_a = 0;
  std::uint8_t option_b = 0;
  std::uint8_t dismiss_keyboard = 0;

  NodeId build(BuildCtx ctx) &&;
};

}  // namespace orv_pieces::containers
