#pragma once
// The progress piece: a determinate fraction, or an activity indicator that
// animates while active.

#include <cstdint>

#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/source.hpp"

namespace orv_pieces::leaves {

struct ProgressPiece {
  bool determinate = true;
  sources::NumberSource value{0.0};  // the fraction, clamped to [0, 1]
  sources::FlagSource active{1};     // the indicator animates
  std::uint8_t large = 0;            // the large indicator; ignored when determinate

  static ProgressPiece fraction(sources::NumberSource value) {
    return ProgressPiece{true, std::move(value), 1, 0};
  }
  static ProgressPiece activity(sources::FlagSource active, std::uint8_t large = 0) {
    return ProgressPiece{false, 0.0, std::move(active), large};
  }

  NodeId build(BuildCtx ctx) &&;
};

}  // namespace orv_pieces::leaves
