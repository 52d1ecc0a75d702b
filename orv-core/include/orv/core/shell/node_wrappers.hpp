#pragma once
// More named backend-call wrappers: node creation, identifiers and
// redirects, properties patches, values and scrolling, window specs and
// image decodes, menus and toolbars, secure entry, text measurement and
// fixed capability questions. Same rules as wrappers.hpp: one borrow per call; the
// backend_call forms catch up afterwards, the with_tree forms leave that to
// their caller.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/node_ops.hpp"

namespace orv_core::shell {

using tree::NodeId;

// ---- node creation (with_tree; the node belongs to the current scope) ----
NodeId tree_create_layout_node(tree::SharedLayout layout, tree::LayoutTraits traits,
                               bool layout_boundary);
NodeId tree_create_native_node_with_layout(std::string_view kind, tree::AnyValue props,
                                           tree::SharedLayout layout, tree::LayoutTraits traits,
                                           bool layout_boundary);
// A native node that takes the size its control asks for.
NodeId tree_create_native_node(std::string_view kind, tree::AnyValue props,
                               tree::LayoutTraits traits);

// ---- identifiers ----
// The text is made inside the borrow, just before it is set.
void tree_set_element_id(NodeId node, const std::function<std::string()>& format);
// Sets a declared identifier on the node that stands in for `node`.
void tree_set_declared_element_id(NodeId node, std::string id);
// Lets the stepper's text field stand in for the stepper. A stepper whose
// field was never built is a programming error and stops the program.
void tree_redirect_to_field(NodeId stepper, std::optional<NodeId> field);
// Gives the node the alias of a declared element id.
void tree_set_declared_alias(NodeId node, std::string_view declared_id);

// ---- properties ----
void tree_set_accessibility_label(NodeId node, orv_spec::NodeProps patch);
// The patch is made inside the borrow.
void tree_merge_props_with(NodeId node, const std::function<orv_spec::NodeProps()>& make_patch);
void tree_update_boxed_props(NodeId node, tree::AnyValue props, bool relayout);
void tree_set_canvas_commands(NodeId node, std::vector<orv_spec::DrawItem> items);
// Sends a navigation menu its whole row set, copied from the caller's
// current columns: the tab identifiers only with `with_tab_ids`; of the two
// icon columns, by `icon_mode`, both (1), none (2) or only the first (any
// other value).
void tree_update_nav_menu(NodeId node, const tree::NavMenuItems& current, bool with_tab_ids,
                          std::uint8_t icon_mode);
// Replaces a container's whole look with a copy of `style`.
void tree_update_container_style(NodeId node, const tree::ContainerProps& style);

// ---- values, scrolling, cells ----
// The display text is the number with exactly `decimals` digits after the
// point, as steppers show it.
void tree_set_value(NodeId node, double number, std::uint32_t decimals);
// Animated; whether the backend could scroll is not passed on.
void tree_scroll_to(NodeId node, tree::ScrollTarget target);
void tree_note_cell_reuse(NodeId cell);

// ---- windows and images ----
void backend_apply_window_spec(NodeId root, WindowUpdate update);
// The backend copies the bytes during the call; its answer arrives as a
// backend event.
void backend_image_decode(std::uint64_t request_id, std::uint64_t image_id,
                          std::span<const std::uint8_t> bytes);

// ---- menus, toolbars, secure entry, gestures ----
void backend_set_launcher_menu(tree::MenuItems items);
void tree_set_context_menu_fn(NodeId node, std::function<tree::MenuItems()> builder);
// True when the node had a native view to carry the toolbar.
bool tree_set_toolbar(NodeId node, tree::ToolbarModel model);
void tree_set_secure(NodeId node, TextEntryOptions options);
void tree_add_tap_default(NodeId node);
// The listening ancestor for the gesture kind and the node's offset inside
// it; (none, 0, 0) without a listener, a zero offset without a known one.
struct ListenerOffset {
  std::optional<NodeId> listener;
  double dx = 0;
  double dy = 0;
};
ListenerOffset tree_listener_offset(std::uint64_t node_word, std::uint8_t gesture_kind);

// ---- text and capabilities ----
// None when the tree cannot be reached.
std::optional<double> try_text_scale(const TextStyle& style);
std::optional<std::optional<orv_spec::TextMetrics>> try_measure_text(std::string_view text,
                                                                     double width,
                                                                     const TextStyle& style);
Support backend_capability_by_ref(const Cap& cap);
// The fixed questions the navigation and toolbar code asks.
Support tree_fixed_capability(Cap cap);
// Text areas and fields take it as props, other nodes as a synthesized text
// event; then catches up.
void backend_synthesize_text(NodeId node, std::string_view text);

}  // namespace orv_core::shell
