#pragma once
// A NodeOps whose every operation does nothing and answers an empty value:
// shell tests override the few operations they observe.

#include "orv/core/tree/node_ops.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace orv_core::testing {

using namespace orv_core::tree;
using orv_core::tree::Scope;

class NullNodeOps : public NodeOps {
 public:
  NodeId create_node(std::string_view kind, AnyValue props, SharedLayout layout, LayoutTraits traits, bool native, bool layout_boundary, Scope owner) override { return {}; }
  void append_child(NodeId parent, NodeId child) override {}
  bool move_node(NodeId node, NodeId new_parent) override { return {}; }
  void collect_native_views(std::span<const NodeId> nodes) override {}
  void insert_child(NodeId parent, NodeId child, std::size_t position) override {}
  void set_children(NodeId parent, std::vector<NodeId> children) override {}
  void remove_node(NodeId node) override {}
  bool contains(NodeId node) const override { return {}; }
  bool is_dark_mode() override { return {}; }
  orv_geometry::Rgba system_color(std::uint8_t role) override { return {}; }
  bool reduce_motion() override { return {}; }
  void set_color_scheme(std::uint8_t scheme) override {}
  void set_app_badge(const AppBadge& badge) override {}
  void add_handler(NodeId node, SharedHandler handler) override {}
  std::vector<SharedHandler> handlers(NodeId node) const override { return {}; }
  std::optional<NodeId> native_target(NodeId node) const override { return {}; }
  std::vector<NodeId> wrapper_chain(NodeId node) const override { return {}; }
  std::optional<NodeId> event_target(NodeId node, std::uint8_t kind) const override { return {}; }
  void link_decorated(NodeId inner, NodeId outer) override {}
  void set_redirect(NodeId node, NodeId target) override {}
  NodeId redirect_target(NodeId node) const override { return {}; }
  void mark_cell_target(NodeId node) override {}
  void note_cell_reuse(NodeId cell, std::uint8_t flag, const AnyValue& record) override {}
  void set_element_id(NodeId node, std::string id) override {}
  void set_element_alias(NodeId node, std::string id) override {}
  std::vector<std::string> element_id_prefixes() const override { return {}; }
  void set_layout_traits(NodeId node, std::uint64_t packed) override {}
  void copy_layout_role(NodeId node, NodeId source) override {}
  void set_tooltip(NodeId node, std::string_view text) override {}
  bool show_popover(NodeId anchor, NodeId content) override { return {}; }
  void dismiss_popover(NodeId anchor, NodeId content) override {}
  void show_toast(NodeId node, std::string_view text) override {}
  void merge_node_props(NodeId node, orv_spec::NodeProps patch) override {}
  void announce(std::string_view text, bool assertive) override {}
  void enable_gesture(NodeId node, GestureKind kind) override {}
  void set_focused(NodeId node, bool focused) override {}
  void set_focusable(NodeId node, bool focusable) override {}
  void set_interaction_state(NodeId node, std::uint8_t focused) override {}
  void set_value_index(NodeId node, std::optional<std::int64_t> index) override {}
  void set_value(NodeId node, double number, std::string text) override {}
  void set_menu_bar(MenuItems items) override {}
  void set_context_menu(NodeId node, MenuItems items) override {}
  std::uint32_t set_toolbar_items(NodeId node, ToolbarItems items) override { return {}; }
  bool set_toolbar(NodeId node, ToolbarModel model) override { return {}; }
  std::optional<ScrollMetrics> scroll_metrics(NodeId node) const override { return {}; }
  std::vector<std::pair<std::string, double>> scroll_row_offsets(NodeId node) const override { return {}; }
  bool scroll_to(NodeId node, ScrollTarget target, bool animated) override { return {}; }
  bool scroll_reveal(NodeId node, bool animated) override { return {}; }
  void update_props(NodeId node, AnyValue update, bool relayout) override {}
  void set_canvas_commands(NodeId node, std::vector<orv_spec::DrawItem> items) override {}
  FrameRequest request_frame(NodeId node, FrameCallback callback) override { return {}; }
  void set_node_animation(NodeId node, Animation animation) override {}
  void set_opacity(NodeId node, double opacity) override {}
  void set_transform(NodeId node, const orv_geometry::Transform& transform) override {}
  void set_selectable(NodeId node, bool selectable) override {}
  void set_layout_direction(NodeId node, std::uint8_t direction) override {}
  bool is_rtl(NodeId node) const override { return {}; }
  double text_scale(const TextStyle& style) override { return {}; }
  void set_secure(NodeId node, TextEntryOptions options) override {}
  void set_cursor(NodeId node, CursorValue cursor) override {}
  void set_window_drag_region(NodeId node, bool is_region) override {}
  void mark_tweaked(NodeId node) override {}
  void invalidate_layout(NodeId node) override {}
  void mark_layout_dirty() override {}
  void invalidate_all_layout() override {}
  void layout_if_dirty() override {}
  void resize_root(double width, double height) override {}
  void report_location(std::string_view location) override {}
  std::size_t child_count(NodeId node) const override { return {}; }
  std::optional<NodeId> first_child(NodeId node) const override { return {}; }
  std::optional<NodeId> parent(NodeId node) const override { return {}; }
  std::optional<std::string> kind(NodeId node) const override { return {}; }
  std::optional<std::string> element_id(NodeId node) const override { return {}; }
  std::optional<NativeHandle> native_view(NodeId node) const override { return {}; }
  std::optional<Rect> frame(NodeId node) const override { return {}; }
  std::optional<NodeValues> node_values(NodeId node) const override { return {}; }
  std::optional<orv_spec::NodeProps> node_props(NodeId node) const override { return {}; }
  std::optional<AccessibilityDescription> read_accessibility(NodeId node) override { return {}; }
  std::optional<NativeVisualState> read_native_state(NodeId node) override { return {}; }
  std::vector<AccessibilityRecord> accessibility_snapshot() override { return {}; }
  std::optional<NodeId> find_by_element_id(std::string_view id) const override { return {}; }
  bool dismiss_toolbar_flyout(NodeId node) override { return {}; }
  void nav_state_changed(bool flag) override {}
  std::expected<void, std::string> window_check(std::optional<NodeId> root) const override { return {}; }
  PngResult snapshot_png() override { return {}; }
  std::optional<Size> main_window_content_size() override { return {}; }
  PngResult capture_window_png() override { return {}; }
  void image_decode(std::uint64_t request_id, std::uint64_t image_key, std::vector<std::uint8_t> bytes) override {}
  std::optional<ImageInfo> registry_lookup(std::uint64_t image_key) override { return {}; }
  void export_image(std::uint64_t request_id, std::uint64_t image_key, ExportOptions options) override {}
  std::vector<std::uint8_t> export_formats() override { return {}; }
  void release_image(std::uint64_t image_key) override {}
  void render_drawing(std::uint64_t request_id, std::uint64_t image_key, std::vector<orv_spec::DrawItem> items, double width, double height, double scale) override {}
  Support snapshot_support() override { return {}; }
  std::vector<std::string> font_families() override { return {}; }
  std::optional<orv_spec::TextMetrics> measure_text(std::string_view text, double width, const TextStyle& style) override { return {}; }
  bool is_idle() override { return {}; }
  NodeId main_root() const override { return {}; }
  std::expected<NodeId, std::string> open_window(const WindowSpec& spec, bool without_menu_bar) override { return {}; }
  bool adopt_native_view(NodeId node, NativeHandle view, double width, double height) override { return {}; }
  void close_window(NodeId root) override {}
  void set_window_size(NodeId root, double width, double height) override {}
  void set_window_content_size(NodeId root, double width, double height) override {}
  void add_window_root(NodeId node, double width, double height) override {}
  void remove_window_root(NodeId node) override {}
  void request_window_close(NodeId root) override {}
  void quit() override {}
  void raise_window(NodeId root) override {}
  void set_window_title(NodeId root, std::string_view title) override {}
  void apply_window_spec(NodeId root, WindowUpdate update) override {}
  void set_launcher_menu(MenuItems items) override {}
  void set_status_item(StatusItems items) override {}
  void set_app_progress(AppProgressKind kind, double value) override {}
  void set_keep_running(bool keep) override {}
  std::optional<Rect> window_frame(NodeId root) override { return {}; }
  std::vector<Monitor> monitors() override { return {}; }
  void set_dynamic_shortcuts(LauncherShortcutItems items) override {}
  PngResult snapshot_window(NodeId root) override { return {}; }
  Support capability(Cap cap) override { return {}; }
  void set_visible(NodeId node, bool visible) override {}
  bool lifecycle_supported(std::uint8_t phase) const override { return {}; }
  void present(std::uint64_t presentation_id, PresentationRequest request) override {}
  void dismiss_presented(PresentationHandle handle) override {}
  void open_url(std::string_view url) override {}
  void share(ShareItems items, std::optional<NodeId> root) override {}
  void with_native_none(std::move_only_function<void(std::optional<NativeHandle>)> callback) override {}
  void list_configure(NodeId list, ListConfig config) override {}
  std::optional<CellNode> list_make_cell(NodeId list, std::uint64_t cell, NativeHandle view, std::uint8_t cell_kind, std::uint64_t display_key) override { return {}; }
  void list_bind_row(NodeId list, std::uint64_t cell, NodeId cell_node, CellContent content, std::uint8_t cell_kind, std::uint64_t display_key) override {}
  void list_layout_row(NodeId list, std::uint64_t cell) override {}
  void list_set_row_value(NodeId list, std::uint64_t cell, double width) override {}
  double list_row_value(NodeId list, std::uint64_t cell) const override { return {}; }
  std::vector<std::uint64_t> list_rows_snapshot(NodeId list) const override { return {}; }
  void list_clear_row_value(NodeId list, std::uint64_t cell) override {}
  void list_release_row(NodeId list, std::uint64_t cell) override {}
  void list_row_cleanup(NodeId list, std::uint64_t cell) override {}
  void list_reload(NodeId list) override {}
  void list_apply_row_ops(NodeId list, RowOps ops) override {}
  void list_apply_update(NodeId list, RowOps ops) override {}
  BoundCells list_rows(NodeId list) const override { return {}; }
  std::uint8_t primary_pointer() override { return {}; }
  void set_hit_slop(NodeId node, EdgeInsets insets) override {}
  EdgeInsets hit_slop(NodeId node) const override { return {}; }
  void set_drag_axis(NodeId node, std::uint8_t axis) override {}
  void set_enabled(NodeId node, bool enabled) override {}
  bool is_disabled(NodeId node) const override { return {}; }
  std::optional<orv_spec::DropTarget> drop_target_of(NodeId node) const override { return {}; }
  std::optional<NodeId> ancestor_listener(NodeId node, GestureKind kind) const override { return {}; }
  std::optional<std::pair<double, double>> offset_in_ancestor(NodeId node, NodeId ancestor) const override { return {}; }
  void list_scroll_to_row(NodeId list, bool has_row, std::uint64_t row, std::uint8_t alignment, std::uint8_t animated) override {}
  void list_set_selection(NodeId list, std::vector<std::uint64_t> rows) override {}
  void list_set_editing(NodeId list, std::uint8_t mode) override {}
  std::shared_ptr<ListState> list_state(NodeId list) const override { return {}; }
  void tree_configure(NodeId tree, TreeConfig config) override {}
  std::optional<CellNode> tree_make_cell(NodeId tree, std::uint64_t cell, NativeHandle view) override { return {}; }
  void tree_bind_row(NodeId tree, std::uint64_t cell, NodeId cell_node, CellContent content) override {}
  void tree_layout_row(NodeId tree, std::uint64_t cell) override {}
  void tree_set_row_value(NodeId tree, std::uint64_t cell, double width) override {}
  void tree_row_update(NodeId tree, std::uint64_t cell, double width, double height) override {}
  double tree_row_value(NodeId tree, std::uint64_t cell) const override { return {}; }
  void tree_row_cleanup(NodeId tree, std::uint64_t cell) override {}
  void tree_reload(NodeId tree) override {}
  void tree_set_expanded(NodeId tree, std::uint64_t row_key, std::uint8_t expanded) override {}
  void tree_set_selection(NodeId tree, std::vector<std::uint64_t> row_keys) override {}
  void tree_reveal_row(NodeId tree, std::uint64_t row_key) override {}
  std::shared_ptr<TreeState> tree_state(NodeId tree) const override { return {}; }
  void set_drag_source(NodeId node, DragPayloadProvider provider) override {}
  void set_drop_target(NodeId node, orv_spec::DropTarget target) override {}
  void set_context_menu_fn(NodeId node, MenuBuilder builder) override {}
  void set_context_menu_provider(NodeId node, MenuBuilder builder) override {}
  std::optional<MenuBuilder> context_menu_for(NodeId node) const override { return {}; }
};

}  // namespace orv_core::testing

#pragma GCC diagnostic pop
