#include "orv/core/shell/wrappers.hpp"

#include "orv/core/image/canvas_support.hpp"
#include "orv/core/shell/tree_access.hpp"

namespace orv_core::shell {

using tree::NodeOps;

// ---- layout and structure ----

void tree_layout_now() {
  backend_call([](NodeOps& t) {
    t.mark_layout_dirty();
    t.layout_if_dirty();
  });
}
void tree_layout_if_dirty() { backend_call([](NodeOps& t) { t.layout_if_dirty(); }); }
bool try_relayout_all() {
  return try_backend_call([](NodeOps& t) {
    t.invalidate_all_layout();
    t.layout_if_dirty();
  });
}
void tree_resize_root(double width, double height) {
  backend_call([&](NodeOps& t) { t.resize_root(width, height); });
}
void tree_report_location(std::string_view location) {
  backend_call([&](NodeOps& t) { t.report_location(location); });
}
void backend_append_child(NodeId parent, NodeId child) {
  backend_call([&](NodeOps& t) { t.append_child(parent, child); });
}
void tree_remove(NodeId node) { backend_call([&](NodeOps& t) { t.remove_node(node); }); }
void tree_remove_and_layout(NodeId node) {
  backend_call([&](NodeOps& t) {
    t.remove_node(node);
    t.mark_layout_dirty();
    t.layout_if_dirty();
  });
}
void tree_invalidate_layout(NodeId node) {
  backend_call([&](NodeOps& t) { t.invalidate_layout(node); });
}
void tree_invalidate_and_mark(NodeId node) {
  backend_call([&](NodeOps& t) {
    t.invalidate_layout(node);
    t.mark_layout_dirty();
  });
}
void tree_copy_layout_role(NodeId node, NodeId source) {
  backend_call([&](NodeOps& t) { t.copy_layout_role(node, source); });
}
std::optional<NodeId> tree_first_child(NodeId node) {
  return backend_call([&](NodeOps& t) { return t.first_child(node); });
}
std::size_t tree_child_count(NodeId node) {
  return backend_call([&](NodeOps& t) { return t.child_count(node); });
}
bool tree_contains(NodeId node) {
  return backend_call([&](NodeOps& t) { return t.contains(node); });
}
bool tree_node_has_kind(NodeId node) {
  return backend_call([&](NodeOps& t) { return t.kind(node).has_value(); });
}
std::optional<std::string> backend_node_kind(NodeId node) {
  return backend_call([&](NodeOps& t) { return t.kind(node); });
}
NodeId backend_main_root() {
  return backend_call([](NodeOps& t) { return t.main_root(); });
}
std::optional<NodeId> try_main_root() {
  return try_backend_call([](NodeOps& t) { return t.main_root(); });
}
std::optional<tree::Rect> tree_node_frame(NodeId node) {
  return with_tree([&](NodeOps& t) { return t.frame(node); });
}
std::optional<tree::Rect> tree_main_root_frame() {
  return with_tree([](NodeOps& t) { return t.frame(t.main_root()); });
}

// ---- windows and host services ----

void backend_close_window(NodeId root) { backend_call([&](NodeOps& t) { t.close_window(root); }); }
void backend_drop_window_root(NodeId root) {
  backend_call([&](NodeOps& t) {
    t.remove_window_root(root);
    t.remove_node(root);
  });
}
void backend_set_root_size(NodeId root, double width, double height) {
  backend_call([&](NodeOps& t) { t.set_window_size(root, width, height); });
}
void backend_request_window_close(NodeId root) {
  backend_call([&](NodeOps& t) { t.request_window_close(root); });
}
void backend_raise_window(NodeId root) { backend_call([&](NodeOps& t) { t.raise_window(root); }); }
void backend_quit() { backend_call([](NodeOps& t) { t.quit(); }); }
std::vector<Monitor> backend_monitors() {
  return backend_call([](NodeOps& t) { return t.monitors(); });
}
PngResult backend_snapshot_png() {
  return backend_call([](NodeOps& t) { return t.snapshot_png(); });
}
void backend_set_keep_running(bool keep) {
  backend_call([&](NodeOps& t) { t.set_keep_running(keep); });
}
void backend_set_color_scheme(std::uint8_t scheme) {
  backend_call([&](NodeOps& t) { t.set_color_scheme(scheme); });
}
bool backend_lifecycle_supported(std::uint8_t phase) {
  return backend_call([&](NodeOps& t) { return t.lifecycle_supported(phase); });
}
std::uint8_t backend_primary_pointer() {
  return backend_call([](NodeOps& t) { return t.primary_pointer(); });
}
bool backend_dismiss_toolbar_flyout(NodeId node) {
  return backend_call([&](NodeOps& t) { return t.dismiss_toolbar_flyout(node); });
}
void open_external_url_now(std::string_view url) {
  backend_call([&](NodeOps& t) { t.open_url(url); });
}

// ---- capabilities and system values ----

Support backend_capability(Cap cap) {
  return backend_call([&](NodeOps& t) { return t.capability(cap); });
}

std::uint32_t tree_canvas_export_support() {
  return try_with_tree(image::ask_canvas_export_support).value_or(image::kNoCanvasAnswer);
}

std::optional<bool> try_is_dark_mode() {
  return try_backend_call([](NodeOps& t) { return t.is_dark_mode(); });
}

std::optional<orv_spec::ThemePalette> try_system_palette() {
  return try_backend_call([](NodeOps& t) {
    orv_spec::ThemePalette palette;
    palette.is_dark = t.is_dark_mode();
    for (std::size_t role = 0; role < orv_spec::kThemeRoleCount; ++role)
      palette.colors[role] = t.system_color(static_cast<std::uint8_t>(role));
    return palette;
  });
}

std::optional<bool> try_reduce_motion() {
  return try_backend_call([](NodeOps& t) { return t.reduce_motion(); });
}

// ---- handlers, targets and identifiers ----

void tree_add_handler(NodeId node, tree::SharedHandler handler) {
  with_tree([&](NodeOps& t) { t.add_handler(node, std::move(handler)); });
}
void tree_chain_handlers(NodeId node, std::vector<tree::SharedHandler>& handlers) {
  with_tree([&](NodeOps& t) {
    for (NodeId wrapper : t.wrapper_chain(node))
      for (tree::SharedHandler& handler : t.handlers(wrapper)) handlers.push_back(std::move(handler));
  });
}
void tree_link_decorated(NodeId inner, NodeId outer) {
  backend_call([&](NodeOps& t) { t.link_decorated(inner, outer); });
}
NodeId tree_identity_target(NodeId node) {
  return backend_call([&](NodeOps& t) { return t.redirect_target(node); });
}
void tree_set_element_id_text(NodeId node, std::string_view id) {
  with_tree([&](NodeOps& t) { t.set_element_id(node, std::string(id)); });
}
void tree_set_target_element_id(NodeId node, std::string_view id) {
  with_tree([&](NodeOps& t) { t.set_element_id(t.redirect_target(node), std::string(id)); });
}
std::optional<NodeId> tree_find_element(const std::vector<std::string>& ids) {
  // An empty selector finds nothing rather than stopping the program: it
  // may come from an automation client.
  if (ids.empty()) return std::nullopt;
  return with_tree([&](NodeOps& t) { return t.find_by_element_id(ids.front()); });
}
std::optional<std::optional<std::string>> try_node_display_text(std::uint64_t word) {
  const NodeId node = node_from_word(word);
  return try_with_tree([&](NodeOps& t) -> std::optional<std::string> {
    if (std::optional<orv_spec::NodeProps> props = t.node_props(node);
        props && props->label && !props->label->view().empty())
      return std::string(props->label->view());
    if (std::optional<tree::NodeValues> values = t.node_values(node); values && !values->text.empty())
      return values->text;
    return std::nullopt;
  });
}

// ---- values and tweaks ----

void tree_set_value_index(NodeId node, std::optional<std::int64_t> index) {
  backend_call([&](NodeOps& t) { t.set_value_index(node, index); });
}
void tree_add_tap_gesture(NodeId node, tree::GestureKind kind) {
  backend_call([&](NodeOps& t) { t.enable_gesture(node, kind); });
}
void tree_enable_drag(NodeId node, std::uint8_t axis) {
  with_tree([&](NodeOps& t) {
    t.enable_gesture(node, tree::GestureKind::Drag);
    if (axis != 2) t.set_drag_axis(node, axis);
  });
}
void tree_mark_tweaked(NodeId node) { backend_call([&](NodeOps& t) { t.mark_tweaked(node); }); }
void tree_clear_focus(NodeId node) { backend_call([&](NodeOps& t) { t.set_focused(node, false); }); }

// ---- properties updates ----

void tree_update_props(NodeId node, tree::AnyValue props, bool relayout) {
  with_tree([&](NodeOps& t) { t.update_props(node, std::move(props), relayout); });
}
void node_update_props(NodeId node, tree::AnyValue props, bool relayout) {
  backend_call([&](NodeOps& t) { t.update_props(node, std::move(props), relayout); });
}
void tree_update_props_and_layout(NodeId node, tree::AnyValue props) {
  with_tree([&](NodeOps& t) {
    t.update_props(node, std::move(props), false);
    t.mark_layout_dirty();
    t.layout_if_dirty();
  });
}

}  // namespace orv_core::shell
