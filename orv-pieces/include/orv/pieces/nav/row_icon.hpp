#pragma once
// What a sidebar row shows before its title: the destination's icon, which
// follows the row's icon text and tint, and over it a progress badge while
// the application reports progress for the destination: a ring filling with
// a fraction, or a spinner.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/pieces/nav/destinations.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/spec/drawing/draw_item.hpp"

namespace orv_pieces::nav {

using RowSignal = orv_reactive::Signal<NavRow>;
using RowProgressFn = std::function<std::vector<std::pair<RouteKey, std::optional<double>>>()>;

// An even selector shows the row's icon and tint, an odd one its second.
struct NavRowIcon {
  RowSignal row;
  std::uint8_t selector = 0;
  bool icon = true;  // a named icon rather than an image file
  NodeId build(BuildCtx ctx) &&;
};

// A NavRowIcon 20 by 20.
AnyPiece nav_row_icon(RowSignal row, std::uint8_t selector, bool icon);

// Nothing, a ring or a spinner, as `progress` (read tracked) reports the
// row's destination.
AnyPiece nav_row_progress_badge(RowSignal row, RowProgressFn progress);

// The ring: an arc from the top, clockwise by the fraction (clamped to 0..1)
// of a full turn, inset 1 from the edges and stroked 2 wide.
void nav_progress_ring(orv_spec::DrawList& list, double width, double height, double fraction,
                       const orv_spec::ColorRef& tint);

// A file shows as a plain image, a name as an icon.
bool is_absolute_file_path(std::string_view text);

// The selected icon, image or icon as its text asks, with the badge over
// its centre.
AnyPiece nav_row_leading(RowSignal row, RowProgressFn progress);
// The second icon, after the title, while the row has one.
AnyPiece nav_row_trailing(RowSignal row);

}  // namespace orv_pieces::nav
