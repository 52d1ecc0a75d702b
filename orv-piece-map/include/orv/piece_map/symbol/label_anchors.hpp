#pragma once
// Where labels go along a line: spaced along it or once at its middle, each
// anchor with the line's direction there, where the line bends no more than
// the label allows.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "orv/piece_map/camera/camera.hpp"

namespace orv_piece_map::symbol {

using camera::ScreenPoint;
using Line = std::vector<ScreenPoint>;

struct Anchor {
  double x = 0, y = 0;
  double angle = 0;  // radians, the direction of the line at the anchor
  friend bool operator==(const Anchor&, const Anchor&) = default;
};

// The work an anchor search may still do, in steps: one per place tried
// along a line and one per segment its angle test walks past. A spacing of
// 1 px along a long zigzag seen deep past its data offers billions of places
// where no label fits; the search ends where its steps run out, with the
// anchors found so far. Shared by several searches, it bounds them all.
struct SearchBudget {
  std::uint64_t steps = UINT64_MAX;
};

// Anchors every `spacing` pixels (at least 1), the first half a spacing in;
// one in the middle when the line is shorter than two spacings. The search
// stops once `limit` anchors are found: a long line of many turns would
// otherwise yield millions at a small spacing. Without a budget it is not
// bounded.
std::vector<Anchor> line_anchors(const Line& line, double spacing, double label_length, double max_angle,
                                 std::size_t limit = SIZE_MAX, SearchBudget* budget = nullptr);
std::optional<Anchor> line_center_anchor(const Line& line, double label_length, double max_angle);
// Per line, the centre anchor for "line-center", else the spaced anchors,
// the first `limit` of them in all. With `keep_upright` the angles are
// turned into [-π/2, π/2] so text never reads upside down; without, they
// keep the line's direction, which an icon such as a one-way arrow shows.
std::vector<Anchor> label_anchors(const std::vector<Line>& lines, std::string_view placement, double label_length,
                                  double max_angle, double spacing, std::size_t limit = SIZE_MAX,
                                  bool keep_upright = true, SearchBudget* budget = nullptr);

}  // namespace orv_piece_map::symbol
