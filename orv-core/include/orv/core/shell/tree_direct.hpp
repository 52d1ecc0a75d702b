#pragma once
// Tree calls that do not catch up afterwards (their callers pump when they
// need to), reads that give up instead of waiting while the tree is busy,
// and external URLs, which conformance runs capture instead of opening.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/core/menu/menu_item.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/native_event.hpp"
#include "orv/core/tree/node_ops.hpp"

namespace orv_core::shell {

using tree::NodeId;

// The payload of a synthesized text event (kind 43), sent to nodes that
// have no text props of their own.
inline constexpr std::uint8_t kSynthesizedTextEvent = tree::event_kind::custom;
inline constexpr std::string_view kSynthesizedTextSource = "orv:synthesized-text";
using SynthesizedText = tree::CustomEvent;

// Text areas, text fields and a navigation element's search field take the
// text as a props update; any other node gets a synthesized text event.
// Does not pump.
void set_node_text(NodeId node, std::string_view text);
// Sets the text, catches up, then tells the node its text changed (kind 1),
// as typing would.
void type_text_into_node(NodeId node, std::string_view text);

// The list and tree-piece calls of the tree's own list code, and the
// render of a drawing into a backend image. Each is one operation; none
// pumps or runs the deferred calls.
void direct_list_configure(NodeId list, tree::ListConfig config);
void direct_tree_configure(NodeId tree_piece, tree::TreeConfig config);
// Tells the native tree which rows are selected.
void direct_tree_set_selection(NodeId tree_piece, std::vector<std::uint64_t> row_keys);
// Forgets the layout of each cell, in order.
void direct_list_forget_rows(NodeId list, std::vector<std::uint64_t> cells);
void direct_list_set_selection(NodeId list, std::vector<std::uint64_t> rows);
void direct_list_scroll_to_row(NodeId list, std::uint64_t row, std::uint8_t animated,
                               std::uint8_t alignment);
void direct_list_apply_update(NodeId list, tree::RowOps ops);
void tree_render_drawing(std::uint64_t request_id, std::uint64_t image_id,
                         std::vector<orv_spec::DrawItem> items, double width, double height,
                         double scale);

// Hands a native event to the node's handlers (through send_node_event).
// The backend's event sink forwards every native event here; a list's
// events become rows in the pump, so nothing converts them before.
void deliver_native_event(NodeId node, tree::NativeEvent event);

// None at once while the tree is busy or absent: these run from inside the
// tree's own dispatch.
std::optional<std::string> node_element_id_if_free(NodeId node);
std::optional<std::string> node_label_if_free(NodeId node);

// Captures the URL while capture is on; opens it otherwise.
void open_external_url(std::string_view url);
// Keeps the URL and answers true while capture is on; false otherwise.
bool capture_url(std::string_view url);
// On (and empty) for 1, off for anything else; earlier captures are dropped
// either way.
void set_url_capture(std::uint8_t on);
void set_second_capture(std::uint8_t on);
// A copy of what was captured; none while capture is off.
std::optional<std::vector<std::string>> captured_urls();
std::optional<std::vector<std::string>> second_captured();
// Kept (true) only while the second capture is on.
bool push_second_captured(std::string text);

// Inserts the family of every item's element id (element_id_scope: up to
// the first ":" that is not half of a "::"), submenus included.
void collect_element_id_scopes(std::span<const menu::MenuItem> items,
                               std::set<std::string, std::less<>>& scopes);

}  // namespace orv_core::shell
