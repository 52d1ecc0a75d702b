/*
 * Gives the operations of NodeOps a body, so that a test double overrides just the ones it
 * watches. Commands discard their arguments, and queries return a value-initialised result such as
 * false, zero, an empty container, nullopt or a null shared_ptr. The class holds no state, so
 * nothing set through one method can be read back through another. LoggingNodeOps derives from it
 * and adds a log and scripted answers for a subset.
 */
#pragma once
// A NodeOps whose every operation does nothing and answers an empty value:
// shell tests override the few operations they observe.

#include "orv/core/tree/node_ops.hpp"

namespace orv_core::testing {

using namespace orv_core::tree;
using orv_core::tree::Scope;

// The override on the methods turns a changed signature in NodeOps into a compile error here. A
// pure virtual added there needs a body here as well, or this class becomes abstract, and so do
// the doubles that don't supply it themselves.
class NullNodeOps : public NodeOps {
 public:
  // Registers nothing and answers the same default NodeId on each call, so two created nodes can't
  // be told apart. A test that needs several nodes has to override this with distinct ids.
  NodeId create_node(std::string_view, AnyValue, SharedLayout, LayoutTraits, bool, bool, Scope) override { return {}; }
  void append_child(NodeId, NodeId) override {}
  // Braces value-initialise the bool, so the answer is false: the caller sees a move that didn't
  // happen.
  bool move_node(NodeId, NodeId) override { return {}; }
  void collect_native_views(std::span<const NodeId>) override {}
  void insert_child(NodeId, NodeId, std::size_t) override {}
  void set_children(NodeId, std::vector<NodeId>) override {}
  void remove_node(NodeId) override {}
  // False even for an id that create_node has just answered, since no node is kept.
  bool contains(NodeId) const override { return {}; }
  bool is_dark_mode() override { return {}; }
  orv_geometry::Rgba system_color(std::uint8_t) override { return {}; }
  bool reduce_motion() override { return {}; }
  void set_color_scheme(std::uint8_t) override {}
  void set_app_badge(const AppBadge&) override {}
  // The handler isn't kept: handlers() still answers an empty vector afterwards.
  void add_handler(NodeId, SharedHandler) override {}
  std::vector<SharedHandler> handlers(NodeId) const override { return {}; }
  std::optional<NodeId> native_target(NodeId) const override { return {}; }
  std::vector<NodeId> wrapper_chain(NodeId) const override { return {}; }
  std::optional<NodeId> event_target(NodeId, std::uint8_t) const override { return {}; }
  void link_decorated(NodeId, NodeId) override {}
  void set_redirect(NodeId, NodeId) override {}
  // The return type has no empty state, so the answer is a default NodeId whatever node is asked
  // about. After set_redirect(a, b) it is still that default, not b.
  NodeId redirect_target(NodeId) const override { return {}; }
  void mark_cell_target(NodeId) override {}
  void note_cell_reuse(NodeId, std::uint8_t, const AnyValue&) override {}
  void set_element_id(NodeId, std::string) override {}
  void set_element_alias(NodeId, std::string) override {}
  std::vector<std::string> element_id_prefixes() const override { return {}; }
  void set_layout_traits(NodeId, std::uint64_t) override {}
  void copy_layout_role(NodeId, NodeId) override {}
  void set_tooltip(NodeId, std::string_view) override {}
  bool show_popover(NodeId, NodeId) override { return {}; }
  void dismiss_popover(NodeId, NodeId) override {}
  void show_toast(NodeId, std::string_view) override {}
  void merge_node_props(NodeId, orv_spec::NodeProps) override {}
  void announce(std::string_view, bool) override {}
  void enable_gesture(NodeId, GestureKind) override {}
  void set_focused(NodeId, bool) override {}
  void set_focusable(NodeId, bool) override {}
  void set_interaction_state(NodeId, std::uint8_t) override {}
  void set_value_index(NodeId, std::optional<std::int64_t>) override {}
  void set_value(NodeId, double, std::string) override {}
  void set_menu_bar(MenuItems) override {}
  void set_context_menu(NodeId, MenuItems) override {}
  std::uint32_t set_toolbar_items(NodeId, ToolbarItems) override { return {}; }
  bool set_toolbar(NodeId, ToolbarModel) override { return {}; }
  std::optional<ScrollMetrics> scroll_metrics(NodeId) const override { return {}; }
  std::vector<std::pair<std::string, double>> scroll_row_offsets(NodeId) const override { return {}; }
  bool scroll_to(NodeId, ScrollTarget, bool) override { return {}; }
  bool scroll_reveal(NodeId, bool) override { return {}; }
  void update_props(NodeId, AnyValue, bool) override {}
  void set_canvas_commands(NodeId, std::vector<orv_spec::DrawItem>) override {}
  // The callback is destroyed without being called, so work that waits for a frame doesn't go on
  // unless a double overrides this and runs it.
  FrameRequest request_frame(NodeId, FrameCallback) override { return {}; }
  void set_node_animation(NodeId, Animation) override {}
  void set_opacity(NodeId, double) override {}
  void set_transform(NodeId, const orv_geometry::Transform&) override {}
  void set_selectable(NodeId, bool) override {}
  void set_layout_direction(NodeId, std::uint8_t) override {}
  // Stays false whatever set_layout_direction was given, so callers take their left-to-right path.
  bool is_rtl(NodeId) const override { return {}; }
  // Answers 0.0 and not a neutral 1.0: a size of 16 multiplied by it becomes 0. Override it where
  // text sizes matter.
  double text_scale(const TextStyle&) override { return {}; }
  void set_secure(NodeId, TextEntryOptions) override {}
  void set_cursor(NodeId, CursorValue) override {}
  void set_window_drag_region(NodeId, bool) override {}
  void mark_tweaked(NodeId) override {}
  void invalidate_layout(NodeId) override {}
  void mark_layout_dirty() override {}
  void invalidate_all_layout() override {}
  void layout_if_dirty() override {}
  void resize_root(double, double) override {}
  void report_location(std::string_view) override {}
  std::size_t child_count(NodeId) const override { return {}; }
  std::optional<NodeId> first_child(NodeId) const override { return {}; }
  // With nullopt a walk towards the root ends at its first step. LoggingNodeOps answers from its
  // parents map instead.
  std::optional<NodeId> parent(NodeId) const override { return {}; }
  std::optional<std::string> kind(NodeId) const override { return {}; }
  std::optional<std::string> element_id(NodeId) const override { return {}; }
  std::optional<NativeHandle> native_view(NodeId) const override { return {}; }
  // Answers nullopt, not a zero-sized Rect, so it is the caller's branch for a node without a
  // frame that runs.
  std::optional<Rect> frame(NodeId) const override { return {}; }
  std::optional<NodeValues> node_values(NodeId) const override { return {}; }
  std::optional<orv_spec::NodeProps> node_props(NodeId) const override { return {}; }
  std::optional<AccessibilityDescription> read_accessibility(NodeId) override { return {}; }
  std::optional<NativeVisualState> read_native_state(NodeId) override { return {}; }
  std::vector<AccessibilityRecord> accessibility_snapshot() override { return {}; }
  // Finds nothing, even an id just given to set_element_id.
  std::optional<NodeId> find_by_element_id(std::string_view) const override { return {}; }
  bool dismiss_toolbar_flyout(NodeId) override { return {}; }
  void nav_state_changed(bool) override {}
  // An empty-braced std::expected holds a value, not an error, so the check passes for any window.
  // To exercise the failure path, a double has to return std::unexpected with a message.
  std::expected<void, std::string> window_check(std::optional<NodeId>) const override { return {}; }
  PngResult snapshot_png() override { return {}; }
  std::optional<Size> main_window_content_size() override { return {}; }
  PngResult capture_window_png() override { return {}; }
  // The bytes are dropped and no completion is signalled; registry_lookup goes on answering
  // nullopt.
  void image_decode(std::uint64_t, std::uint64_t, std::vector<std::uint8_t>) override {}
  std::optional<ImageInfo> registry_lookup(std::uint64_t) override { return {}; }
  void export_image(std::uint64_t, std::uint64_t, ExportOptions) override {}
  std::vector<std::uint8_t> export_formats() override { return {}; }
  void release_image(std::uint64_t) override {}
  void render_drawing(std::uint64_t, std::uint64_t, std::vector<orv_spec::DrawItem>, double, double, double) override {}
  Support snapshot_support() override { return {}; }
  std::vector<std::string> font_families() override { return {}; }
  std::optional<orv_spec::TextMetrics> measure_text(std::string_view, double, const TextStyle&) override { return {}; }
  // Never becomes true, so a loop that runs until the tree is idle wouldn't end on this object.
  bool is_idle() override { return {}; }
  // The same default NodeId that create_node answers, so a created node and the main root have
  // equal ids here.
  NodeId main_root() const override { return {}; }
  // This too reports success: has_value() is true and the id is a default NodeId, although no
  // window exists. A later window_frame for that id answers nullopt.
  std::expected<NodeId, std::string> open_window(const WindowSpec&, bool) override { return {}; }
  bool adopt_native_view(NodeId, NativeHandle, double, double) override { return {}; }
  void close_window(NodeId) override {}
  void set_window_size(NodeId, double, double) override {}
  void set_window_content_size(NodeId, double, double) override {}
  void add_window_root(NodeId, double, double) override {}
  void remove_window_root(NodeId) override {}
  void request_window_close(NodeId) override {}
  void quit() override {}
  void raise_window(NodeId) override {}
  void set_window_title(NodeId, std::string_view) override {}
  void apply_window_spec(NodeId, WindowUpdate) override {}
  void set_launcher_menu(MenuItems) override {}
  void set_status_item(StatusItems) override {}
  void set_app_progress(AppProgressKind, double) override {}
  void set_keep_running(bool) override {}
  std::optional<Rect> window_frame(NodeId) override { return {}; }
  std::vector<Monitor> monitors() override { return {}; }
  void set_dynamic_shortcuts(LauncherShortcutItems) override {}
  PngResult snapshot_window(NodeId) override { return {}; }
  // Answers a value-initialised Support without naming an enumerator. Code that branches on
  // support should be tested with an explicit answer, as LoggingNodeOps does by returning
  // Supported for capabilities its map doesn't list.
  Support capability(Cap) override { return {}; }
  void set_visible(NodeId, bool) override {}
  bool lifecycle_supported(std::uint8_t) const override { return {}; }
  // The request is destroyed on return and nothing reports that it was shown or closed, so a test
  // has to drive any follow-up itself.
  void present(std::uint64_t, PresentationRequest) override {}
  void dismiss_presented(PresentationHandle) override {}
  void open_url(std::string_view) override {}
  void share(ShareItems, std::optional<NodeId>) override {}
  // The function is destroyed uncalled. It isn't even run with nullopt, so whatever the caller
  // does inside it doesn't happen.
  void with_native_none(std::move_only_function<void(std::optional<NativeHandle>)>) override {}
  void list_configure(NodeId, ListConfig) override {}
  // No cell is made, so the caller has no node to pass on to list_bind_row and must cope with
  // nullopt.
  std::optional<CellNode> list_make_cell(NodeId, std::uint64_t, NativeHandle, std::uint8_t, std::uint64_t) override { return {}; }
  void list_bind_row(NodeId, std::uint64_t, NodeId, CellContent, std::uint8_t, std::uint64_t) override {}
  void list_layout_row(NodeId, std::uint64_t) override {}
  void list_set_row_value(NodeId, std::uint64_t, double) override {}
  // Still 0.0 after list_set_row_value has been given 42.0, because the setter stores nothing.
  // LoggingNodeOps computes list.index * 100 + cell instead, so list 2 with cell 5 gives 205.
  double list_row_value(NodeId, std::uint64_t) const override { return {}; }
  std::vector<std::uint64_t> list_rows_snapshot(NodeId) const override { return {}; }
  void list_clear_row_value(NodeId, std::uint64_t) override {}
  void list_release_row(NodeId, std::uint64_t) override {}
  void list_row_cleanup(NodeId, std::uint64_t) override {}
  void list_reload(NodeId) override {}
  void list_apply_row_ops(NodeId, RowOps) override {}
  void list_apply_update(NodeId, RowOps) override {}
  BoundCells list_rows(NodeId) const override { return {}; }
  std::uint8_t primary_pointer() override { return {}; }
  void set_hit_slop(NodeId, EdgeInsets) override {}
  EdgeInsets hit_slop(NodeId) const override { return {}; }
  void set_drag_axis(NodeId, std::uint8_t) override {}
  void set_enabled(NodeId, bool) override {}
  // Nodes read as enabled, even after set_enabled(node, false).
  bool is_disabled(NodeId) const override { return {}; }
  std::optional<orv_spec::DropTarget> drop_target_of(NodeId) const override { return {}; }
  std::optional<NodeId> ancestor_listener(NodeId, GestureKind) const override { return {}; }
  std::optional<std::pair<double, double>> offset_in_ancestor(NodeId, NodeId) const override { return {}; }
  void list_scroll_to_row(NodeId, bool, std::uint64_t, std::uint8_t, std::uint8_t) override {}
  void list_set_selection(NodeId, std::vector<std::uint64_t>) override {}
  void list_set_editing(NodeId, std::uint8_t) override {}
  // A null pointer, not an empty ListState, even after list_configure. Code under test has to
  // check it before dereferencing.
  std::shared_ptr<ListState> list_state(NodeId) const override { return {}; }
  void tree_configure(NodeId, TreeConfig) override {}
  std::optional<CellNode> tree_make_cell(NodeId, std::uint64_t, NativeHandle) override { return {}; }
  void tree_bind_row(NodeId, std::uint64_t, NodeId, CellContent) override {}
  void tree_layout_row(NodeId, std::uint64_t) override {}
  void tree_set_row_value(NodeId, std::uint64_t, double) override {}
  void tree_row_update(NodeId, std::uint64_t, double, double) override {}
  double tree_row_value(NodeId, std::uint64_t) const override { return {}; }
  void tree_row_cleanup(NodeId, std::uint64_t) override {}
  void tree_reload(NodeId) override {}
  void tree_set_expanded(NodeId, std::uint64_t, std::uint8_t) override {}
  void tree_set_selection(NodeId, std::vector<std::uint64_t>) override {}
  void tree_reveal_row(NodeId, std::uint64_t) override {}
  // Null in the same way, and tree_configure doesn't change that.
  std::shared_ptr<TreeState> tree_state(NodeId) const override { return {}; }
  void set_drag_source(NodeId, DragPayloadProvider) override {}
  void set_drop_target(NodeId, orv_spec::DropTarget) override {}
  void set_context_menu_fn(NodeId, MenuBuilder) override {}
  void set_context_menu_provider(NodeId, MenuBuilder) override {}
  // Stays nullopt after set_context_menu_fn or set_context_menu_provider, since both discard their
  // MenuBuilder. A test that opens a menu has to override the setter and this getter together.
  std::optional<MenuBuilder> context_menu_for(NodeId) const override { return {}; }
};

}  // namespace orv_core::testing

