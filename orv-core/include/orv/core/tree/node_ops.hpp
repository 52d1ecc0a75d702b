/*
 * Declares the abstract operations on an element tree whose nodes are named by NodeId handles. A
 * caller gets an id from create_node, places it with append_child, insert_child or set_children,
 * and passes the same id to the later operations. Answers come back as values, optionals or shared
 * pointers, with no reference into the tree's storage to go dangling when nodes are removed.
 * image_decode, export_image, render_drawing and present return nothing and take a caller-chosen
 * id instead, so their outcome is not known when the call returns. Lists and tree pieces add a
 * second key, the native cell handle, which ties the make, bind, layout and cleanup calls of one
 * cell together.
 */
#pragma once
// The interface through which pieces, the shell, automation and the
// application drive the element tree. The positions of the operations are
// part of the interface (other implementations and tables index it), so
// declarations stay in position order, reserved positions included.
//
// Node arguments may be stale: unless an operation says otherwise, a stale
// node makes it do nothing, and a query answer none, 0, false or an empty
// list.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <orv/reactive/scope.hpp>

#include "orv/core/backend/backend.hpp"
#include "orv/core/tree/node_ops_types.hpp"
#include "orv/core/tree/node_values.hpp"

namespace orv_core::tree {

using layout::LayoutTraits;
using layout::Proposal;
using layout::Rect;
using layout::SharedLayout;
using layout::Size;
using orv_reactive::Scope;

// The numbers in the margin are plain comments that the compiler does not check, so an operation
// inserted at 40 would silently move the old 40 to 41 and shift all that follow. Reserved entries
// have bodies and the others are pure: Tree skips the reserved ones and inherits their answers,
// while a new pure operation leaves Tree abstract until it overrides it. The reserved answers
// differ, since reserved_4 gives true where the other bool ones give false. For a cell,
// list_make_cell comes before list_bind_row: it answers the node to bind, and `fresh` tells
// whether to build content in `scope` or to call `setter` with the new row.
class NodeOps {
 public:
  // Virtual so that deleting an implementation through a NodeOps pointer also runs the derived
  // destructor, which for Tree releases the backend it owns. It is declared ahead of operation 0
  // and is not counted in the numbering, yet it takes room in the virtual table: one entry under
  // the Microsoft ABI, two under the Itanium ABI. With one entry, operation 5 sits at table index
  // 6, so a raw index is not the same as an operation's number. Moving this line below any
  // operation would shift the table entries of the operations it passes, even though their numbers
  // stayed the same.
  virtual ~NodeOps() = default;

  // ---- structure: 0..10 ----
  /*  0 */ virtual NodeId create_node(std::string_view kind, AnyValue props, SharedLayout layout,
                                      LayoutTraits traits, bool native, bool layout_boundary,
                                      Scope owner) = 0;
  /*  1 */ virtual void append_child(NodeId parent, NodeId child) = 0;
  /*  2 */ virtual bool move_node(NodeId node, NodeId new_parent) = 0;
  /*  3 */ virtual bool reserved_3() { return false; }
  /*  4 */ virtual bool reserved_4() { return true; }
  /*  5 */ virtual void collect_native_views(std::span<const NodeId> nodes) = 0;
  /*  6 */ virtual std::vector<NodeId> reserved_6() { return {}; }
  /*  7 */ virtual void insert_child(NodeId parent, NodeId child, std::size_t position) = 0;
  /*  8 */ virtual void set_children(NodeId parent, std::vector<NodeId> children) = 0;
  /*  9 */ virtual void remove_node(NodeId node) = 0;
  /* 10 */ virtual bool contains(NodeId node) const = 0;

  // ---- system appearance: 11..15 ----
  /* 11 */ virtual bool is_dark_mode() = 0;
  /* 12 */ virtual orv_geometry::Rgba system_color(std::uint8_t role) = 0;
  /* 13 */ virtual bool reduce_motion() = 0;
  /* 14 */ virtual void set_color_scheme(std::uint8_t scheme) = 0;
  /* 15 */ virtual void set_app_badge(const AppBadge& badge) = 0;

  // ---- handlers, targets and links: 16..25 ----
  /* 16 */ virtual void add_handler(NodeId node, SharedHandler handler) = 0;
  /* 17 */ virtual std::vector<SharedHandler> handlers(NodeId node) const = 0;
  /* 18 */ virtual std::optional<NodeId> native_target(NodeId node) const = 0;
  /* 19 */ virtual std::vector<NodeId> wrapper_chain(NodeId node) const = 0;
  /* 20 */ virtual std::optional<NodeId> event_target(NodeId node, std::uint8_t kind) const = 0;
  /* 21 */ virtual void link_decorated(NodeId inner, NodeId outer) = 0;
  /* 22 */ virtual void set_redirect(NodeId node, NodeId target) = 0;
  /* 23 */ virtual NodeId redirect_target(NodeId node) const = 0;
  /* 24 */ virtual void mark_cell_target(NodeId node) = 0;
  /* 25 */ virtual void note_cell_reuse(NodeId cell, std::uint8_t flag, const AnyValue& record) = 0;

  // ---- element identifiers and layout traits: 26..31 ----
  /* 26 */ virtual void set_element_id(NodeId node, std::string id) = 0;
  /* 27 */ virtual void set_element_alias(NodeId node, std::string id) = 0;
  /* 28 */ virtual std::vector<std::string> element_id_prefixes() const = 0;
  /* 29 */ virtual void set_layout_traits(NodeId node, std::uint64_t packed) = 0;
  /* 30 */ virtual void copy_layout_role(NodeId node, NodeId source) = 0;
  /* 31 */ virtual void set_tooltip(NodeId node, std::string_view text) = 0;

  // ---- properties, tweaks, popovers, menus, toolbars, scrolling: 32..64 ----
  /* 32 */ virtual bool reserved_32() { return false; }
  /* 33 */ virtual bool show_popover(NodeId anchor, NodeId content) = 0;
  /* 34 */ virtual void dismiss_popover(NodeId anchor, NodeId content) = 0;
  /* 35 */ virtual void show_toast(NodeId node, std::string_view text) = 0;
  /* 36 */ virtual void merge_node_props(NodeId node, orv_spec::NodeProps patch) = 0;
  /* 37 */ virtual void announce(std::string_view text, bool assertive) = 0;
  /* 38 */ virtual void enable_gesture(NodeId node, GestureKind kind) = 0;
  /* 39 */ virtual void set_focused(NodeId node, bool focused) = 0;
  /* 40 */ virtual void set_focusable(NodeId node, bool focusable) = 0;
  /* 41 */ virtual void set_interaction_state(NodeId node, std::uint8_t focused) = 0;
  /* 42 */ virtual void set_value_index(NodeId node, std::optional<std::int64_t> index) = 0;
  /* 43 */ virtual void set_value(NodeId node, double number, std::string text) = 0;
  /* 44 */ virtual void set_menu_bar(MenuItems items) = 0;
  /* 45 */ virtual void set_context_menu(NodeId node, MenuItems items) = 0;
  /* 46 */ virtual std::uint32_t set_toolbar_items(NodeId node, ToolbarItems items) = 0;
  /* 47 */ virtual bool set_toolbar(NodeId node, ToolbarModel model) = 0;
  /* 48 */ virtual std::optional<ScrollMetrics> scroll_metrics(NodeId node) const = 0;
  /* 49 */ virtual std::vector<std::pair<std::string, double>> scroll_row_offsets(NodeId node) const = 0;
  /* 50 */ virtual bool scroll_to(NodeId node, ScrollTarget target, bool animated) = 0;
  /* 51 */ virtual bool scroll_reveal(NodeId node, bool animated) = 0;
  /* 52 */ virtual void update_props(NodeId node, AnyValue update, bool relayout) = 0;
  /* 53 */ virtual void set_canvas_commands(NodeId node, std::vector<orv_spec::DrawItem> items) = 0;
  /* 54 */ virtual FrameRequest request_frame(NodeId node, FrameCallback callback) = 0;
  /* 55 */ virtual void set_node_animation(NodeId node, Animation animation) = 0;
  /* 56 */ virtual void set_opacity(NodeId node, double opacity) = 0;
  /* 57 */ virtual void set_transform(NodeId node, const orv_geometry::Transform& transform) = 0;
  /* 58 */ virtual void set_selectable(NodeId node, bool selectable) = 0;
  /* 59 */ virtual void set_layout_direction(NodeId node, std::uint8_t direction) = 0;
  /* 60 */ virtual bool is_rtl(NodeId node) const = 0;
  /* 61 */ virtual double text_scale(const TextStyle& style) = 0;
  /* 62 */ virtual void set_secure(NodeId node, TextEntryOptions options) = 0;
  /* 63 */ virtual void set_cursor(NodeId node, CursorValue cursor) = 0;
  /* 64 */ virtual void set_window_drag_region(NodeId node, bool is_region) = 0;

  // ---- layout: 65..71 ----
  /* 65 */ virtual void mark_tweaked(NodeId node) = 0;
  /* 66 */ virtual void invalidate_layout(NodeId node) = 0;
  /* 67 */ virtual void mark_layout_dirty() = 0;
  /* 68 */ virtual void invalidate_all_layout() = 0;
  /* 69 */ virtual void layout_if_dirty() = 0;
  /* 70 */ virtual void resize_root(double width, double height) = 0;
  /* 71 */ virtual void report_location(std::string_view location) = 0;

  // ---- queries: 72..87 ----
  /* 72 */ virtual std::size_t child_count(NodeId node) const = 0;
  /* 73 */ virtual std::optional<NodeId> first_child(NodeId node) const = 0;
  /* 74 */ virtual std::optional<NodeId> parent(NodeId node) const = 0;
  /* 75 */ virtual std::optional<std::string> kind(NodeId node) const = 0;
  /* 76 */ virtual std::optional<std::string> element_id(NodeId node) const = 0;
  /* 77 */ virtual std::optional<NativeHandle> native_view(NodeId node) const = 0;
  /* 78 */ virtual std::optional<Rect> frame(NodeId node) const = 0;
  /* 79 */ virtual std::optional<NodeValues> node_values(NodeId node) const = 0;
  /* 80 */ virtual std::optional<orv_spec::NodeProps> node_props(NodeId node) const = 0;
  /* 81 */ virtual std::optional<AccessibilityDescription> read_accessibility(NodeId node) = 0;
  /* 82 */ virtual std::optional<NativeVisualState> read_native_state(NodeId node) = 0;
  /* 83 */ virtual std::vector<AccessibilityRecord> accessibility_snapshot() = 0;
  /* 84 */ virtual std::optional<NodeId> find_by_element_id(std::string_view id) const = 0;
  /* 85 */ virtual bool dismiss_toolbar_flyout(NodeId node) = 0;
  /* 86 */ virtual bool reserved_86() { return false; }
  /* 87 */ virtual void nav_state_changed(bool flag) = 0;

  // ---- windows, capabilities and host services: 88..138 ----
  /* 88 */ virtual std::expected<void, std::string> window_check(std::optional<NodeId> root) const = 0;
  /* 89 */ virtual PngResult snapshot_png() = 0;
  /* 90 */ virtual std::optional<Size> main_window_content_size() = 0;
  /* 91 */ virtual PngResult capture_window_png() = 0;
  /* 92 */ virtual void image_decode(std::uint64_t request_id, std::uint64_t image_key,
                                     std::vector<std::uint8_t> bytes) = 0;
  /* 93 */ virtual std::optional<ImageInfo> registry_lookup(std::uint64_t image_key) = 0;
  /* 94 */ virtual AnyValue reserved_94() { return {}; }
  /* 95 */ virtual void export_image(std::uint64_t request_id, std::uint64_t image_key,
                                     ExportOptions options) = 0;
  /* 96 */ virtual std::vector<std::uint8_t> export_formats() = 0;
  /* 97 */ virtual void release_image(std::uint64_t image_key) = 0;
  /* 98 */ virtual void render_drawing(std::uint64_t request_id, std::uint64_t image_key,
                                       std::vector<orv_spec::DrawItem> items, double width,
                                       double height, double scale) = 0;
  /* 99 */ virtual void reserved_99() {}
  /*100 */ virtual Support snapshot_support() = 0;
  /*101 */ virtual std::vector<std::string> font_families() = 0;
  /*102 */ virtual std::optional<orv_spec::TextMetrics> measure_text(std::string_view text,
                                                                    double width,
                                                                    const TextStyle& style) = 0;
  /*103 */ virtual bool is_idle() = 0;
  /*104 */ virtual NodeId main_root() const = 0;
  /*105 */ virtual std::expected<NodeId, std::string> open_window(const WindowSpec& spec,
                                                                  bool without_menu_bar) = 0;
  /*106 */ virtual bool adopt_native_view(NodeId node, NativeHandle view, double width,
                                          double height) = 0;
  /*107 */ virtual void close_window(NodeId root) = 0;
  /*108 */ virtual void set_window_size(NodeId root, double width, double height) = 0;
  /*109 */ virtual void set_window_content_size(NodeId root, double width, double height) = 0;
  /*110 */ virtual void add_window_root(NodeId node, double width, double height) = 0;
  /*111 */ virtual void remove_window_root(NodeId node) = 0;
  /*112 */ virtual void request_window_close(NodeId root) = 0;
  /*113 */ virtual void quit() = 0;
  /*114 */ virtual void raise_window(NodeId root) = 0;
  /*115 */ virtual void set_window_title(NodeId root, std::string_view title) = 0;
  /*116 */ virtual void apply_window_spec(NodeId root, WindowUpdate update) = 0;
  /*117 */ virtual void set_launcher_menu(MenuItems items) = 0;
  /*118 */ virtual void set_status_item(StatusItems items) = 0;
  /*119 */ virtual void set_app_progress(AppProgressKind kind, double value) = 0;
  /*120 */ virtual void reserved_120() {}
  /*121 */ virtual void set_keep_running(bool keep) = 0;
  /*122 */ virtual std::optional<Rect> window_frame(NodeId root) = 0;
  /*123 */ virtual std::vector<Monitor> monitors() = 0;
  /*124 */ virtual void set_dynamic_shortcuts(LauncherShortcutItems items) = 0;
  /*125 */ virtual PngResult snapshot_window(NodeId root) = 0;
  /*126 */ virtual Support capability(Cap cap) = 0;
  /*127 */ virtual void reserved_127() {}
  /*128 */ virtual void set_visible(NodeId node, bool visible) = 0;
  /*129 */ virtual bool lifecycle_supported(std::uint8_t phase) const = 0;
  /*130 */ virtual void present(std::uint64_t presentation_id, PresentationRequest request) = 0;
  /*131 */ virtual void dismiss_presented(PresentationHandle handle) = 0;
  /*132 */ virtual void open_url(std::string_view url) = 0;
  /*133 */ virtual bool reserved_133() { return false; }
  /*134 */ virtual void share(ShareItems items, std::optional<NodeId> root) = 0;
  /*135 */ virtual std::optional<std::string> reserved_135() { return std::nullopt; }
  /*136 */ virtual void with_native_none(std::move_only_function<void(std::optional<NativeHandle>)> callback) = 0;
  /*137 */ virtual void reserved_137() {}
  /*138 */ virtual void reserved_138() {}

  // ---- lists: 139..156 ----
  /*139 */ virtual void list_configure(NodeId list, ListConfig config) = 0;
  /*140 */ virtual std::optional<CellNode> list_make_cell(NodeId list, std::uint64_t cell,
                                                         NativeHandle view, std::uint8_t cell_kind,
                                                         std::uint64_t display_key) = 0;
  /*141 */ virtual void list_bind_row(NodeId list, std::uint64_t cell, NodeId cell_node,
                                      CellContent content, std::uint8_t cell_kind,
                                      std::uint64_t display_key) = 0;
  /*142 */ virtual void list_layout_row(NodeId list, std::uint64_t cell) = 0;
  /*143 */ virtual void list_set_row_value(NodeId list, std::uint64_t cell, double width) = 0;
  /*144 */ virtual double list_row_value(NodeId list, std::uint64_t cell) const = 0;
  /*145 */ virtual std::vector<std::uint64_t> list_rows_snapshot(NodeId list) const = 0;
  /*146 */ virtual void list_clear_row_value(NodeId list, std::uint64_t cell) = 0;
  /*147 */ virtual void list_release_row(NodeId list, std::uint64_t cell) = 0;
  /*148 */ virtual void list_row_cleanup(NodeId list, std::uint64_t cell) = 0;
  /*149 */ virtual void list_reload(NodeId list) = 0;
  /*150 */ virtual void list_apply_row_ops(NodeId list, RowOps ops) = 0;
  /*151 */ virtual void list_apply_update(NodeId list, RowOps ops) = 0;
  /*152 */ virtual BoundCells list_rows(NodeId list) const = 0;
  /*153 */ virtual void reserved_153() {}
  /*154 */ virtual void reserved_154() {}
  /*155 */ virtual bool reserved_155() { return false; }
  /*156 */ virtual bool reserved_156() { return false; }

  // ---- pointer, input area, enabling and ancestors: 157..165 ----
  /*157 */ virtual std::uint8_t primary_pointer() = 0;
  /*158 */ virtual void set_hit_slop(NodeId node, EdgeInsets insets) = 0;
  /*159 */ virtual EdgeInsets hit_slop(NodeId node) const = 0;
  /*160 */ virtual void set_drag_axis(NodeId node, std::uint8_t axis) = 0;
  /*161 */ virtual void set_enabled(NodeId node, bool enabled) = 0;
  /*162 */ virtual bool is_disabled(NodeId node) const = 0;
  /*163 */ virtual std::optional<orv_spec::DropTarget> drop_target_of(NodeId node) const = 0;
  /*164 */ virtual std::optional<NodeId> ancestor_listener(NodeId node, GestureKind kind) const = 0;
  /*165 */ virtual std::optional<std::pair<double, double>> offset_in_ancestor(NodeId node,
                                                                              NodeId ancestor) const = 0;

  // ---- list scrolling, selection and state: 166..169 ----
  /*166 */ virtual void list_scroll_to_row(NodeId list, bool has_row, std::uint64_t row,
                                           std::uint8_t alignment, std::uint8_t animated) = 0;
  /*167 */ virtual void list_set_selection(NodeId list, std::vector<std::uint64_t> rows) = 0;
  /*168 */ virtual void list_set_editing(NodeId list, std::uint8_t mode) = 0;
  /*169 */ virtual std::shared_ptr<ListState> list_state(NodeId list) const = 0;

  // ---- tree pieces: 170..182 ----
  /*170 */ virtual void tree_configure(NodeId tree, TreeConfig config) = 0;
  /*171 */ virtual std::optional<CellNode> tree_make_cell(NodeId tree, std::uint64_t cell,
                                                         NativeHandle view) = 0;
  /*172 */ virtual void tree_bind_row(NodeId tree, std::uint64_t cell, NodeId cell_node,
                                      CellContent content) = 0;
  /*173 */ virtual void tree_layout_row(NodeId tree, std::uint64_t cell) = 0;
  /*174 */ virtual void tree_set_row_value(NodeId tree, std::uint64_t cell, double width) = 0;
  /*175 */ virtual void tree_row_update(NodeId tree, std::uint64_t cell, double width,
                                        double height) = 0;
  /*176 */ virtual double tree_row_value(NodeId tree, std::uint64_t cell) const = 0;
  /*177 */ virtual void tree_row_cleanup(NodeId tree, std::uint64_t cell) = 0;
  /*178 */ virtual void tree_reload(NodeId tree) = 0;
  /*179 */ virtual void tree_set_expanded(NodeId tree, std::uint64_t row_key, std::uint8_t expanded) = 0;
  /*180 */ virtual void tree_set_selection(NodeId tree, std::vector<std::uint64_t> row_keys) = 0;
  /*181 */ virtual void tree_reveal_row(NodeId tree, std::uint64_t row_key) = 0;
  /*182 */ virtual std::shared_ptr<TreeState> tree_state(NodeId tree) const = 0;

  // ---- drag and drop, context-menu providers: 183..187 ----
  /*183 */ virtual void set_drag_source(NodeId node, DragPayloadProvider provider) = 0;
  /*184 */ virtual void set_drop_target(NodeId node, orv_spec::DropTarget target) = 0;
  /*185 */ virtual void set_context_menu_fn(NodeId node, MenuBuilder builder) = 0;
  /*186 */ virtual void set_context_menu_provider(NodeId node, MenuBuilder builder) = 0;
  /*187 */ virtual std::optional<MenuBuilder> context_menu_for(NodeId node) const = 0;
};

}  // namespace orv_core::tree
