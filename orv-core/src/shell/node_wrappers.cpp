/*
 * Carries node creation, property updates, menus, text measuring and window requests to the
 * thread's tree, one tree operation per request. Arguments are boxed, copied or moved into the
 * form NodeOps takes, in some wrappers before the operation starts and in others inside it. That
 * difference matters for callbacks: one called inside runs while the operation is still under way.
 * The try_ functions can come back empty because the tree is in use; the others return the
 * operation's own result or nothing.
 */
#include "orv/core/shell/node_wrappers.hpp"

#include <memory>

#include <orv/spec/stepper_text.hpp>

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/tree_direct.hpp"

namespace orv_core::shell {

using tree::NodeOps;

// Creates a node of kind "orv.layout" with empty props, passing false where the native creators
// pass true. The scope handed over is the one current at the call, so a caller chooses it by
// running inside with_scope, as the list driver does for cell builders.
NodeId tree_create_layout_node(tree::SharedLayout layout, tree::LayoutTraits traits,
                               bool layout_boundary) {
  return with_tree([&](NodeOps& t) {
    return t.create_node("orv.layout", {}, std::move(layout), traits, false, layout_boundary,
                         orv_reactive::Scope::current());
  });
}

NodeId tree_create_native_node_with_layout(std::string_view kind, tree::AnyValue props,
                                           tree::SharedLayout layout, tree::LayoutTraits traits,
                                           bool layout_boundary) {
  return with_tree([&](NodeOps& t) {
    return t.create_node(kind, std::move(props), std::move(layout), traits, true, layout_boundary,
                         orv_reactive::Scope::current());
  });
}

NodeId tree_create_native_node(std::string_view kind, tree::AnyValue props,
                               tree::LayoutTraits traits) {
  return with_tree([&](NodeOps& t) {
    return t.create_node(kind, std::move(props), layout::native_leaf_layout(), traits, true, false,
                         orv_reactive::Scope::current());
  });
}

// The text is made by format inside the tree operation, so a format that starts a tree operation
// of its own would nest it in this one.
void tree_set_element_id(NodeId node, const std::function<std::string()>& format) {
  with_tree([&](NodeOps& t) { t.set_element_id(node, format()); });
}

// The id goes to the node's redirect target, not straight to the node as in tree_set_element_id.
// For a stepper redirected to its field, the redirect has to be set before the id is declared.
void tree_set_declared_element_id(NodeId node, std::string id) {
  with_tree([&](NodeOps& t) { t.set_element_id(t.redirect_target(node), std::move(id)); });
}

void tree_redirect_to_field(NodeId stepper, std::optional<NodeId> field) {
  if (!field) orv::panic("the field was built");
  with_tree([&](NodeOps& t) { t.set_redirect(stepper, *field); });
}

void tree_set_declared_alias(NodeId node, std::string_view declared_id) {
  with_tree([&](NodeOps& t) { t.set_element_alias(node, std::string(declared_id)); });
}

void tree_set_accessibility_label(NodeId node, orv_spec::NodeProps patch) {
  with_tree([&](NodeOps& t) { t.merge_node_props(node, std::move(patch)); });
}

void tree_merge_props_with(NodeId node, const std::function<orv_spec::NodeProps()>& make_patch) {
  with_tree([&](NodeOps& t) { t.merge_node_props(node, make_patch()); });
}

void tree_update_boxed_props(NodeId node, tree::AnyValue props, bool relayout) {
  with_tree([&](NodeOps& t) { t.update_props(node, std::move(props), relayout); });
}

void tree_set_canvas_commands(NodeId node, std::vector<orv_spec::DrawItem> items) {
  with_tree([&](NodeOps& t) { t.set_canvas_commands(node, std::move(items)); });
}

namespace {

// Copies only the columns the menu is to show, so nothing is copied only to
// be thrown away.
tree::NavMenuItems nav_menu_items(const tree::NavMenuItems& current, bool with_tab_ids,
                                  std::uint8_t icon_mode) {
  tree::NavMenuItems items;
  items.selected = current.selected;
  items.titles = current.titles;
  // Mode 1 copies both icon columns, mode 2 copies neither, and any other value, such as 0, copies
  // the first only.
  if (icon_mode != 2) items.icons = current.icons;
  if (icon_mode == 1) items.second_icons = current.second_icons;
  // The tints are copied in every mode, so in mode 2 they may hold entries while icons is empty;
  // the columns cannot be assumed to have equal lengths.
  items.icon_tints = current.icon_tints;
  items.second_icon_tints = current.second_icon_tints;
  items.glyphs = current.glyphs;
  if (with_tab_ids) items.tab_ids = current.tab_ids;
  items.route_keys = current.route_keys;
  items.section_titles = current.section_titles;
  items.section_ids = current.section_ids;
  items.menus = current.menus;
  items.menu_flag = current.menu_flag;
  return items;
}

}  // namespace

void tree_update_nav_menu(NodeId node, const tree::NavMenuItems& current, bool with_tab_ids,
                          std::uint8_t icon_mode) {
  tree::NavMenuUpdate::Items items{nav_menu_items(current, with_tab_ids, icon_mode)};
  tree::AnyValue update = tree::AnyValue::of(tree::NavMenuUpdate{std::move(items)});
  with_tree([&](NodeOps& t) { t.update_props(node, std::move(update), false); });
}

void tree_update_container_style(NodeId node, const tree::ContainerProps& style) {
  tree::AnyValue update =
      tree::AnyValue::of(tree::ContainerUpdate{tree::ContainerUpdate::Style{style}});
  with_tree([&](NodeOps& t) { t.update_props(node, std::move(update), false); });
}

// Number and text are set in one call so that they change together. The decimals shape only the
// text; the number is passed on unrounded.
void tree_set_value(NodeId node, double number, std::uint32_t decimals) {
  with_tree([&](NodeOps& t) {
    t.set_value(node, number, orv_spec::controls::stepper::format_stepper_value(number, decimals));
  });
}

void tree_scroll_to(NodeId node, tree::ScrollTarget target) {
  backend_call([&](NodeOps& t) { t.scroll_to(node, std::move(target), true); });
}

void tree_note_cell_reuse(NodeId cell) {
  // 255: the record names no cell kind.
  backend_call([&](NodeOps& t) { t.note_cell_reuse(cell, 1, tree::AnyValue::of(std::uint8_t{255})); });
}

void backend_apply_window_spec(NodeId root, WindowUpdate update) {
  backend_call([&](NodeOps& t) { t.apply_window_spec(root, std::move(update)); });
}

void backend_image_decode(std::uint64_t request_id, std::uint64_t image_id,
                          std::span<const std::uint8_t> bytes) {
  // The span only borrows the caller's bytes, so they are copied into a vector that the tree can
  // own after the caller's buffer is gone.
  backend_call([&](NodeOps& t) {
    t.image_decode(request_id, image_id, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  });
}

void backend_set_launcher_menu(tree::MenuItems items) {
  backend_call([&](NodeOps& t) { t.set_launcher_menu(std::move(items)); });
}

// The shared pointer is non-null even when the builder is empty, so a null test on it does not
// show that there is no menu.
void tree_set_context_menu_fn(NodeId node, std::function<tree::MenuItems()> builder) {
  auto shared = std::make_shared<const std::function<tree::MenuItems()>>(std::move(builder));
  with_tree([&](NodeOps& t) { t.set_context_menu_fn(node, std::move(shared)); });
}

bool tree_set_toolbar(NodeId node, tree::ToolbarModel model) {
  return with_tree([&](NodeOps& t) { return t.set_toolbar(node, std::move(model)); });
}

void tree_set_secure(NodeId node, TextEntryOptions options) {
  backend_call([&](NodeOps& t) { t.set_secure(node, std::move(options)); });
}

void tree_add_tap_default(NodeId node) {
  backend_call([&](NodeOps& t) { t.enable_gesture(node, tree::GestureKind{0}); });
}

ListenerOffset tree_listener_offset(std::uint64_t node_word, std::uint8_t gesture_kind) {
  const NodeId node = NodeId::from_word(node_word);
  return with_tree([&](NodeOps& t) {
    ListenerOffset answer;
    answer.listener = t.ancestor_listener(node, tree::GestureKind{gesture_kind});
    if (answer.listener) {
      // A listener without a known offset is still reported, with dx and dy left at their
      // defaults. Both lookups share one tree operation, so the offset belongs to the listener
      // just found.
      if (auto offset = t.offset_in_ancestor(node, *answer.listener))
        std::tie(answer.dx, answer.dy) = *offset;
    }
    return answer;
  });
}

std::optional<double> try_text_scale(const TextStyle& style) {
  return try_backend_call([&](NodeOps& t) { return t.text_scale(style); });
}

// The two layers are kept apart here: an empty outer optional means the measurement did not run
// because the tree was in use, while an empty inner one means it ran and gave no metrics.
std::optional<std::optional<orv_spec::TextMetrics>> try_measure_text(std::string_view text,
                                                                     double width,
                                                                     const TextStyle& style) {
  return try_backend_call([&](NodeOps& t) { return t.measure_text(text, width, style); });
}

Support backend_capability_by_ref(const Cap& cap) {
  return backend_call([&](NodeOps& t) { return t.capability(cap); });
}

Support tree_fixed_capability(Cap cap) { return backend_capability_by_ref(cap); }

// The text is set through set_node_text and not through backend_call, so the after_backend_call
// step is made here, once the text is in place.
void backend_synthesize_text(NodeId node, std::string_view text) {
  set_node_text(node, text);
  after_backend_call();
}

}  // namespace orv_core::shell
