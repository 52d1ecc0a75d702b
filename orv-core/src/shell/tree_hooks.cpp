#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/tree.hpp"

namespace orv_core::shell {

void connect_tree_to_shell(tree::Tree& tree) {
  tree::ShellHooks hooks;
  hooks.focus_reported = [](tree::NodeId node, std::uint8_t focused) {
    std::optional<std::uint64_t>& current = core_state().focused_node;
    if (focused)
      current = node.to_word();
    else if (current == node.to_word())
      current.reset();  // a late "lost" of another node keeps the new focus
  };
  hooks.node_removed = [](tree::NodeId node) {
    core_state().gestures.borrow_mut()->remove_gesture_state(node.to_word());
  };
  hooks.gesture_enabled = [](tree::NodeId node, tree::GestureKind kind, std::uint8_t option) {
    core_state().gestures.borrow_mut()->configure_gesture(node.to_word(), kind, option);
  };
  tree.set_shell_hooks(std::move(hooks));
}

}  // namespace orv_core::shell
