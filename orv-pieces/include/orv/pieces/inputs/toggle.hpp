#pragma once
// An on/off input bound to a signal: the node is built with the
// value read untracked, an effect re-pushes the value only when it changes,
// and the node's handler writes the user's changes back.

#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/source.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::inputs {

struct TogglePiece {
  orv_reactive::Signal<bool> value;
  sources::FlagSource enabled{1};
  bool check_box = false;  // false: a switch

  NodeId build(BuildCtx ctx) &&;
};

}  // namespace orv_pieces::inputs
