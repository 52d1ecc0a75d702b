#include <utility>

#include "orv/base/scope_guard.hpp"
#include "orv/core/gesture/gesture_state.hpp"
#include "orv/core/image/thread_images.hpp"
#include "orv/core/layout/layout_hooks.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/list_cell_driver.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/tree_cell_driver.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/reactive/reactive.hpp"

namespace orv_core::shell {
namespace {

void store_tree(TreeSlot tree) {
  TreeSlot replaced;
  {
    // Installing while the tree is in use faults; the new tree must not
    // leak with it.
    orv::ScopeExit drop_new([&] {
      if (tree.tree) tree.destroy(tree.tree);
    });
    auto slot = core_state().tree.borrow_mut(kTreeInUse);
    replaced = std::exchange(*slot, tree);
    drop_new.dismiss();
  }
  if (replaced.tree) replaced.destroy(replaced.tree);
}

}  // namespace

void install_tree_slot(TreeSlot tree) {
  if (!tree.tree) {
    store_tree(tree);
    return;
  }
  // The routers and back handlers of the previous tree went with it, and
  // segments that waited for its routers have none to wait for.
  nav::reset_nav_state();
  store_tree(tree);
  settings::refresh_appearance();
  // Made now, from the new tree's palette, so the first reader does not
  // make it inside a tree operation.
  orv_reactive::untrack([] { return settings::system_theme(); });
  // Drawings resolve their themed colours through the theme signal, so a
  // drawing built in an effect is built again when the theme changes.
  orv_spec::set_drawing_palette_reader(&settings::drawing_theme);
  (void)image::thread_images()->canvas_support_cached();
}

void connect_tree_to_shell(tree::Tree& tree) {
  tree::ShellHooks hooks;
  // Lookups by element id look in the key window first.
  hooks.active_window_root = [] { return windows::focused_window(); };
  hooks.focus_reported = [](tree::NodeId node, std::uint8_t focused) {
    std::optional<std::uint64_t>& current = core_state().focused_node;
    if (focused)
      current = node.to_word();
    else if (current == node.to_word())
      current.reset();  // a late "lost" of another node keeps the new focus
  };
  hooks.node_removed = [](tree::NodeId node) {
    core_state().gestures.borrow_mut()->remove_gesture_state(node.to_word());
    // Keys sent to the focused node would otherwise go to no node at all.
    std::optional<std::uint64_t>& focused = core_state().focused_node;
    if (focused == node.to_word()) focused.reset();
  };
  hooks.gesture_enabled = [](tree::NodeId node, tree::GestureKind kind, std::uint8_t option) {
    core_state().gestures.borrow_mut()->configure_gesture(node.to_word(), kind, option);
  };
  // Asked inside tree operations: a plain value, not a signal.
  hooks.reduce_motion = [] { return settings::system_reduce_motion(); };
  hooks.layout_is_rtl = [] { return settings::layout_is_rtl(); };
  hooks.menu_bar_set = [](const menu::MenuItems& items) { menu::set_app_menu_items(items); };
  hooks.drag_axis_set = [](tree::NodeId node, std::uint8_t axis) {
    // Only 0 and 1 restrict a drag; any other byte leaves it free.
    const auto along = axis <= 1 ? static_cast<gesture::DragAxis>(axis) : gesture::DragAxis::Free;
    core_state().gestures.borrow_mut()->set_gesture_drag_axis(node.to_word(), along);
  };
  hooks.defer = [](OneShot call) { run_or_defer(std::move(call)); };
  hooks.list_cell_entries = add_list_cell_entries;
  hooks.tree_cell_entries = add_tree_cell_entries;
  tree.set_shell_hooks(std::move(hooks));

  layout::LayoutHooks layout_hooks;
  // The application's reading direction: rows and leading edges follow it.
  layout_hooks.application_rtl = [] { return settings::layout_is_rtl(); };
  // The layout pass runs inside a tree operation: the event waits in the
  // queue and reaches the canvas's handlers once the tree is free.
  layout_hooks.canvas_resized = [](tree::NodeId canvas, double width, double height) {
    send_node_event(canvas.to_word(), tree::NativeEvent{tree::event_kind::resized,
                                                        tree::AnyValue::of(tree::SizeReport{width, height})});
  };
  layout::set_layout_hooks(std::move(layout_hooks));
}

}  // namespace orv_core::shell
