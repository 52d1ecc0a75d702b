#include "orv/pieces/containers/content_slot.hpp"

#include <exception>
#include <utility>

#include "orv/core/shell/wrappers.hpp"

namespace orv_pieces::containers {

namespace shell = orv_core::shell;

void ContentSlot::clear() {
  std::optional<orv_reactive::Scope> old = std::exchange(content_, std::nullopt);
  if (!old) return;
  // A clean-up of the old content that faults still lets its nodes go: kept,
  // they would stay in front of every later content.
  std::exception_ptr fault;
  try {
    old->dispose();
  } catch (...) {
    fault = std::current_exception();
  }
  while (shell::tree_child_count(node_) > 0) {
    std::optional<NodeId> first = shell::tree_first_child(node_);
    if (!first) break;
    shell::tree_remove(*first);
  }
  if (fault) std::rethrow_exception(fault);
}

void ContentSlot::replace(const std::function<std::optional<AnyPiece>()>& make) {
  if (!shell::tree_contains(node_)) return;
  // The new content is built even when the old one's clean-up faults; the
  // fault goes on once the switch is done.
  std::exception_ptr fault;
  try {
    clear();
  } catch (...) {
    fault = std::current_exception();
  }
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
  if (fault) std::rethrow_exception(fault);
}

}  // namespace orv_pieces::containers
