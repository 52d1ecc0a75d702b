#include "orv/pieces/containers/content_slot.hpp"

#include <utility>

#include "orv/core/shell/wrappers.hpp"

namespace orv_pieces::containers {

namespace shell = orv_core::shell;

void ContentSlot::clear() {
  std::optional<orv_reactive::Scope> old = std::exchange(content_, std::nullopt);
  if (!old) return;
  old->dispose();
  while (shell::tree_child_count(node_) > 0) {
    std::optional<NodeId> first = shell::tree_first_child(node_);
    if (!first) break;
    shell::tree_remove(*first);
  }
}

void ContentSlot::replace(const std::function<std::optional<AnyPiece>()>& make) {
  if (!shell::tree_contains(node_)) return;
  clear();
  const orv_reactive::Scope scope = orv_reactive::with_scope(owner_, [] {
    return orv_reactive::Scope::new_child();
  });
  // Held before the build, so content that faults half-built goes at the
  // next replacement.
  content_ = scope;
  const bool built = orv_reactive::with_scope(scope, [&] {
    std::optional<AnyPiece> piece = make();
    if (!piece || !piece->has_piece()) return false;
    std::move(*piece).build({node_});
    return true;
  });
  if (!built) clear();
}

}  // namespace orv_pieces::containers
