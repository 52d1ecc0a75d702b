/*
 * Builds the one-shot hooks that give a node its declared element id, from a fixed text or from a
 * reactive one that is written again as it changes.
 */
#include "orv/pieces/element_id_hooks.hpp"

#include <optional>

#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/pieces/bind_effect.hpp"

namespace orv_pieces {

namespace shell = orv_core::shell;

std::move_only_function<void(NodeId) &&> set_element_id_hook(ElementIdText id) {
  return [id = std::move(id)](NodeId node) mutable {
    // Moving the text out is sound because the returned function is rvalue-qualified: calling it
    // consumes it.
    shell::tree_set_declared_element_id(node, std::move(id.text));
    shell::after_backend_call();
  };
}

std::move_only_function<void(NodeId) &&> reactive_element_id_hook(ReactiveElementId id) {
  return [id = std::move(id)](NodeId node) mutable {
    bind_effect<std::string>(
        std::move(id.text),
        [node](const std::string& text) {
          shell::tree_set_declared_element_id(node, text);
          shell::after_backend_call();
        },
        std::nullopt);
  };
}

}  // namespace orv_pieces
