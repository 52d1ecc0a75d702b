#include "orv/pieces/containers/show.hpp"

#include <memory>

#include "orv/core/layout/node_layout.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/containers/content_slot.hpp"
#include "orv/pieces/node_building.hpp"

namespace orv_pieces::containers {

namespace {

// A placeholder group: a stack or an overlay lays out what the branch built
// as its own child, so a place showing nothing takes no gap between its
// neighbours. A parent that holds one child measures the group as that child.
orv_core::layout::LayoutTraits placeholder_traits() {
  orv_core::layout::LayoutTraits traits;
  traits.transparent = 1;
  traits.spare_flag = 1;
  return traits;
}

}  // namespace

NodeId ShowPiece::build(BuildCtx ctx) && {
  const NodeId node = build_layout_node(ctx, orv_core::layout::first_child_layout(), placeholder_traits());
  auto slot = std::make_shared<ContentSlot>(node, orv_reactive::Scope::current());
  auto branch = [view = std::move(view), else_view = std::move(else_view)](bool shown)
      -> std::optional<AnyPiece> {
    if (shown) return view();
    if (else_view) return (*else_view)();
    return std::nullopt;
  };
  // The branch effect starts from the value this build used: a branch
  // whose own build changes the condition is replaced on the first run.
  const bool built_for = orv_reactive::untrack([&] { return condition(); });
  slot->replace([&] { return branch(built_for); });
  watch_effect<bool>(
      std::move(condition),
      [slot, branch = std::move(branch)](bool shown) {
        slot->replace([&] { return branch(shown); });
      },
      EffectOrder::late, built_for);
  return node;
}

}  // namespace orv_pieces::containers
