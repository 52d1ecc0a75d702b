#pragma once
// Conditional content: a layout node showing what `view` builds while the
// condition holds, else what the optional else view builds. A change of the
// condition's value throws the old branch away (scope first, then nodes)
// and builds the other one afresh; an unchanged value rebuilds nothing.

#include <functional>
#include <optional>

#include "orv/pieces/piece.hpp"

namespace orv_pieces::containers {

struct ShowPiece {
  using Condition = std::function<bool()>;
  using View = std::function<AnyPiece()>;

  Condition condition;
  View view;
  std::optional<View> else_view;

  static ShowPiece when(Condition condition, View view) {
    return ShowPiece{std::move(condition), std::move(view), std::nullopt};
  }
  ShowPiece otherwise(View else_view) && {
    this->else_view = std::move(else_view);
    return std::move(*this);
  }

  NodeId build(BuildCtx ctx) &&;
};

}  // namespace orv_pieces::containers
