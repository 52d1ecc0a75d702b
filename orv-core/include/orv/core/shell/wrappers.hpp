#pragma once
// The named backend-call wrappers: each is one accessor of tree_access.hpp
// with its operation (or short sequence under one borrow) fixed. Sequences
// that end in a layout pass run it inside the borrow, so the events the pass
// causes are pumped after it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/core/tree/node_ops.hpp"
#include "orv/spec/theme/palette.hpp"

namespace orv_core::shell {

using tree::NodeId;

// A node in its 64-bit context-word form, as native callbacks carry it.
inline NodeId node_from_word(std::uint64_t word) { return NodeId::from_word(word); }

// ---- layout and structure ----
void tree_layout_now();  // always a full pass
void tree_layout_if_dirty();
bool try_relayout_all();
void tree_resize_root(double width, double height);
void tree_report_location(std::string_view location);
void backend_append_child(NodeId parent, NodeId child);
void tree_remove(NodeId node);
void tree_remove_and_layout(NodeId node);
void tree_invalidate_layout(NodeId node);
void tree_invalidate_and_mark(NodeId node);
void tree_copy_layout_role(NodeId node, NodeId source);
std::optional<NodeId> tree_first_child(NodeId node);
std::size_t tree_child_count(NodeId node);
bool tree_contains(NodeId node);
bool tree_node_has_kind(NodeId node);
std::optional<std::string> backend_node_kind(NodeId node);
NodeId backend_main_root();
std::optional<NodeId> try_main_root();
std::optional<tree::Rect> tree_node_frame(NodeId node);
std::optional<tree::Rect> tree_main_root_frame();

// ---- windows and host services ----
void backend_close_window(NodeId root);
void backend_drop_window_root(NodeId root);
void backend_set_root_size(NodeId root, double width, double height);
void backend_request_window_close(NodeId root);
void backend_raise_window(NodeId root);
void backend_quit();
std::vector<Monitor> backend_monitors();
PngResult backend_snapshot_png();
void backend_set_keep_running(bool keep);
void backend_set_color_scheme(std::uint8_t scheme);
bool backend_lifecycle_supported(std::uint8_t phase);
std::uint8_t backend_primary_pointer();
bool backend_dismiss_toolbar_flyout(NodeId node);
void open_external_url_now(std::string_view url);

// ---- capabilities and system values ----
Support backend_capability(Cap cap);
// Bit 0: bitmaps, bit 8: PDF, bit 16: PNG export; 2 when the tree cannot be
// reached (an answer not to keep).
std::uint32_t tree_canvas_export_support();
std::optional<bool> try_is_dark_mode();
std::optional<orv_spec::ThemePalette> try_system_palette();
std::optional<bool> try_reduce_motion();

// ---- handlers, targets and identifiers ----
void tree_add_handler(NodeId node, tree::SharedHandler handler);
// Appends the handlers of the node's wrapper chain (not its own).
void tree_chain_handlers(NodeId node, std::vector<tree::SharedHandler>& handlers);
void tree_link_decorated(NodeId inner, NodeId outer);
NodeId tree_identity_target(NodeId node);
void tree_set_element_id_text(NodeId node, std::string_view id);
void tree_set_target_element_id(NodeId node, std::string_view id);
// None for an empty list of ids (nothing to find).
std::optional<NodeId> tree_find_element(const std::vector<std::string>& ids);
// The first accessibility text, else the value text; none when the tree
// cannot be reached, an empty optional text when there is no text.
std::optional<std::optional<std::string>> try_node_display_text(std::uint64_t node);

// ---- values and tweaks ----
void tree_set_value_index(NodeId node, std::optional<std::int64_t> index);
void tree_add_tap_gesture(NodeId node, tree::GestureKind kind);
void tree_enable_drag(NodeId node, std::uint8_t axis);
void tree_mark_tweaked(NodeId node);
void tree_clear_focus(NodeId node);

// ---- properties updates ----
void tree_update_props(NodeId node, tree::AnyValue props, bool relayout = false);
// As tree_update_props, then the shell catches up (after_backend_call).
void node_update_props(NodeId node, tree::AnyValue props, bool relayout = false);
void tree_update_props_and_layout(NodeId node, tree::AnyValue props);

}  // namespace orv_core::shell
