/*
 * Binds event callbacks to nodes so that each runs in the reactive scope that was current when it
 * was bound.
 */
#include "orv/pieces/handlers.hpp"

#include <memory>
#include <utility>

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces {
namespace {

class ScopedHandler final : public orv_core::tree::NodeHandler {
 public:
  ScopedHandler(orv_reactive::Scope scope, HandlerFn callback)
      : scope_(scope), callback_(std::move(callback)) {}

  void handle(const NativeEvent& event) override {
    // An event may arrive after the scope has ended; it is dropped, since the callback may use
    // state that died with the scope.
    if (!scope_.is_alive()) return;
    orv_reactive::with_scope(scope_, [&] { callback_(event); });
  }

 private:
  orv_reactive::Scope scope_;
  HandlerFn callback_;
};

}  // namespace

void bind_node_handler(NodeId node, HandlerFn callback) {
  auto handler =
      std::make_shared<ScopedHandler>(orv_reactive::Scope::current(), std::move(callback));
  orv_core::shell::tree_add_handler(node, std::move(handler));
  orv_core::shell::after_backend_call();
}

}  // namespace orv_pieces
