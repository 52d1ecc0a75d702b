#pragma once
// The element tree of one UI thread: nodes in a generational arena, the
// side tables the node operations keep, the window roots, and the backend
// that mirrors native nodes. It implements NodeOps.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <orv/reactive/runtime.hpp>

#include "orv/core/element_id/declarations.hpp"
#include "orv/base/gen_arena.hpp"
#include "orv/core/layout/layout_hooks.hpp"
#include "orv/core/list/list_driver.hpp"
#include "orv/core/list/list_layout.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/core/tree/tree_node.hpp"

namespace orv_core::layout {
class LayoutPass;
}

namespace orv_core::tree {

struct WindowRoot {
  NodeId root;
  std::optional<NodeId> link;  // a popover content's anchor; none for windows
  double width = 0;
  double height = 0;
};

// The tree's record of one native cell a list has realised. The cell node is
// a detached root: the record is how upward walks find their way back to the
// list (`cell_root_owner`).
struct ListCell {
  std::optional<double> offered_width;
  std::optional<double> laid_out_width;
  std::optional<double> height;
  NodeId cell;
  CellContent content;
  std::uint64_t display_key = 0;
  bool bound = true;   // while the native list shows the cell
  bool stale = false;  // its retired element ids stay retired when reused
  std::uint8_t kind = 0;
};

// A configured list node: its shared configuration, its realised cells keyed
// by native cell handle, its layout when it has sections or decorations, and
// whether it showed no rows at the last update.
struct ListEntry {
  std::shared_ptr<ListState> state;
  std::unordered_map<std::uint64_t, ListCell> cells;
  list::SharedListLayout layout;
  bool was_empty = true;
};

// The tree's record of one native cell of a tree-piece node. As for a list
// cell, its node is a detached root reached only through this record.
struct TreeCell {
  std::optional<double> offered_width;
  std::optional<double> fixed_height;  // given by the native tree; wins over measuring
  std::optional<double> laid_out_width;
  std::optional<double> height;
  NodeId cell;
  orv_reactive::Scope scope;  // the content's
  list::KeySetter setter;
};

// A configured tree-piece node: its shared configuration and its realised
// cells keyed by native cell handle.
struct TreeEntry {
  std::shared_ptr<TreeState> state;
  std::unordered_map<std::uint64_t, TreeCell> cells;
};

struct PendingRelease {
  std::string kind;
  NativeHandle view = 0;
};

// What the tree asks of the shell around it. Every hook is optional; the
// defaults answer as a shell with no active window, no focus tracking and
// full motion would.
struct ShellHooks {
  std::function<std::optional<NodeId>()> active_window_root;
  std::function<void(NodeId node, std::uint8_t focused)> focus_reported;
  std::function<void(NodeId node)> node_removed;
  std::function<void(NodeId node, GestureKind kind, std::uint8_t option)> gesture_enabled;  // gesture state and key sets forget it
  // The axis a node's drags are recognised along (0 horizontal, 1 vertical, 2 free).
  std::function<void(NodeId node, std::uint8_t axis)> drag_axis_set;
  std::function<bool()> reduce_motion;
  std::function<Animation()> current_animation;
  std::function<bool()> layout_is_rtl;  // the default direction
  // The application's menu bar as it was set, which the shell keeps for
  // the automation's menu step.
  std::function<void(const MenuItems& items)> menu_bar_set;
  // Runs `call` once no tree operation is in progress; without a hook, at
  // once. Clean-ups of cell content go through it: they may reach the tree.
  std::function<void(orv_reactive::OneShot call)> defer;
  // Fill the entries through which a native list or tree realises, sizes and
  // releases the cells of `node` (and a list reports the rows it shows).
  // They reach the tree through the shell; without hooks a native list gets
  // no cells.
  std::function<void(list::ListDriver& driver, NodeId node, std::shared_ptr<const ListState> state,
                     list::SharedListLayout layout)>
      list_cell_entries;
  std::function<void(list::TreeDriver& driver, NodeId node, std::shared_ptr<const TreeState> state)>
      tree_cell_entries;
};

class Tree final : public NodeOps {
 public:
  // The tree starts with the main window's root, whose native view is
  // `root_view`, as its only node and window root.
  Tree(std::unique_ptr<Backend> backend, NativeHandle root_view, double width, double height);

  Backend& backend() { return *backend_; }
  void set_shell_hooks(ShellHooks hooks) { hooks_ = std::move(hooks); }

  // A list node's display layout, when it has one.
  list::SharedListLayout list_layout(NodeId list) const;

  // Read access for tree walks elsewhere (layout, lists, tests).
  const TreeNode* node(NodeId id) const { return nodes_.get(id.key()); }
  TreeNode* node(NodeId id) { return nodes_.get(id.key()); }
  std::size_t node_count() const { return nodes_.size(); }
  const std::vector<WindowRoot>& window_roots() const { return window_roots_; }
  const std::vector<PendingRelease>& pending_releases() const { return pending_releases_; }
  bool layout_dirty() const { return layout_dirty_; }
  std::uint64_t animation_count() const { return animation_count_; }

  // ---- walks other parts of the tree use ----
  std::optional<NodeId> native_ancestor(NodeId node) const;
  std::vector<NodeId> collect_native_tops(NodeId node) const;
  // The node itself when it has a native view, else the topmost native
  // nodes under it: the views that stand for it in its native ancestor.
  std::vector<NodeId> topmost_views(NodeId node) const;
  std::size_t native_position(NodeId ancestor, NodeId node) const;
  void mark_ancestors(NodeId node);
  void invalidate_subtree_measure(NodeId node);
  std::optional<NodeId> cell_root_owner(NodeId node) const;
  ListCell* list_cell(NodeId list, std::uint64_t handle);
  TreeCell* tree_cell(NodeId tree, std::uint64_t handle);
  // Tree-piece cells whose node still needs layout after a pass placed the
  // roots, and forgetting their laid-out widths when every measurement
  // changed at once.
  std::vector<layout::CellRef> tree_cells_needing_layout() const;
  void forget_tree_cell_layouts();
  // The behaviour of a list's cell of `kind`: its insets and minimum height.
  layout::SharedLayout list_cell_layout_for(NodeId list, std::uint8_t kind) const;
  // Every measurement changed: list cells forget their laid-out widths and
  // get fresh behaviours.
  void list_forget_cell_layouts();
  // (list, handle) of the list cells whose node is live and not yet placed.
  std::vector<std::pair<NodeId, std::uint64_t>> list_cells_needing_layout() const;
  void push_enabled_state(NodeId node);
  // Sends each of `node`'s topmost views its own effective enabled state
  // (`winui_set_enabled` with `node`), then refreshes the built-in controls.
  void send_enabled_state(NodeId node);
  // (element identifier, vertical offset) of the identified descendants of
  // a scroll content, each offset counted from `node` through native views.
  std::vector<std::pair<std::string, double>> collect_offset_anchors(NodeId node, double offset) const;
  void retire_element_ids(NodeId node);
  void restore_element_ids(NodeId node);
  void tree_remove_node(NodeId node);
  void tree_remove_subtree(NodeId node);
  bool effectively_enabled(NodeId node, const TreeNode& n) const;
  Animation effective_animation(NodeId node) const;

  // ---- NodeOps ----
  /*  0 */ NodeId create_node(std::string_view kind, AnyValue props, SharedLayout layout, LayoutTraits traits, bool native, bool layout_boundary, Scope owner) override;
  /*  1 */ void append_child(NodeId parent, NodeId child) override;
  /*  2 */ bool move_node(NodeId node, NodeId new_parent) override;
  /*  5 */ void collect_native_views(std::span<const NodeId> nodes) override;
  /*  7 */ void insert_child(NodeId parent, NodeId child, std::size_t position) override;
  /*  8 */ void set_children(NodeId parent, std::vector<NodeId> children) override;
  /*  9 */ void remove_node(NodeId node) override;
  /* 10 */ bool contains(NodeId node) const override;
  /* 11 */ bool is_dark_mode() override;
  /* 12 */ orv_geometry::Rgba system_color(std::uint8_t role) override;
  /* 13 */ bool reduce_motion() override;
  /* 14 */ void set_color_scheme(std::uint8_t scheme) override;
  /* 15 */ void set_app_badge(const AppBadge& badge) override;
  /* 16 */ void add_handler(NodeId node, SharedHandler handler) override;
  /* 17 */ std::vector<SharedHandler> handlers(NodeId node) const override;
  /* 18 */ std::optional<NodeId> native_target(NodeId node) const override;
  /* 19 */ std::vector<NodeId> wrapper_chain(NodeId node) const override;
  /* 20 */ std::optional<NodeId> event_target(NodeId node, std::uint8_t kind) const override;
  /* 21 */ void link_decorated(NodeId inner, NodeId outer) override;
  /* 22 */ void set_redirect(NodeId node, NodeId target) override;
  /* 23 */ NodeId redirect_target(NodeId node) const override;
  /* 24 */ void mark_cell_target(NodeId node) override;
  /* 25 */ void note_cell_reuse(NodeId cell, std::uint8_t flag, const AnyValue& record) override;
  /* 26 */ void set_element_id(NodeId node, std::string id) override;
  /* 27 */ void set_element_alias(NodeId node, std::string id) override;
  /* 28 */ std::vector<std::string> element_id_prefixes() const override;
  /* 29 */ void set_layout_traits(NodeId node, std::uint64_t packed) override;
  /* 30 */ void copy_layout_role(NodeId node, NodeId source) override;
  /* 31 */ void set_tooltip(NodeId node, std::string_view text) override;
  /* 33 */ bool show_popover(NodeId anchor, NodeId content) override;
  /* 34 */ void dismiss_popover(NodeId anchor, NodeId content) override;
  /* 35 */ void show_toast(NodeId node, std::string_view text) override;
  /* 36 */ void merge_node_props(NodeId node, orv_spec::NodeProps patch) override;
  /* 37 */ void announce(std::string_view text, bool assertive) override;
  /* 38 */ void enable_gesture(NodeId node, GestureKind kind) override;
  /* 39 */ void set_focused(NodeId node, bool focused) override;
  /* 40 */ void set_focusable(NodeId node, bool focusable) override;
  /* 41 */ void set_interaction_state(NodeId node, std::uint8_t focused) override;
  /* 42 */ void set_value_index(NodeId node, std::optional<std::int64_t> index) override;
  /* 43 */ void set_value(NodeId node, double number, std::string text) override;
  /* 44 */ void set_menu_bar(MenuItems items) override;
  /* 45 */ void set_context_menu(NodeId node, MenuItems items) override;
  /* 46 */ std::uint32_t set_toolbar_items(NodeId node, ToolbarItems items) override;
  /* 47 */ bool set_toolbar(NodeId node, ToolbarModel model) override;
  /* 48 */ std::optional<ScrollMetrics> scroll_metrics(NodeId node) const override;
  /* 49 */ std::vector<std::pair<std::string, double>> scroll_row_offsets(NodeId node) const override;
  /* 50 */ bool scroll_to(NodeId node, ScrollTarget target, bool animated) override;
  /* 51 */ bool scroll_reveal(NodeId node, bool animated) override;
  /* 52 */ void update_props(NodeId node, AnyValue update, bool relayout) override;
  /* 53 */ void set_canvas_commands(NodeId node, std::vector<orv_spec::DrawItem> items) override;
  /* 54 */ FrameRequest request_frame(NodeId node, FrameCallback callback) override;
  /* 55 */ void set_node_animation(NodeId node, Animation animation) override;
  /* 56 */ void set_opacity(NodeId node, double opacity) override;
  /* 57 */ void set_transform(NodeId node, const orv_geometry::Transform& transform) override;
  /* 58 */ void set_selectable(NodeId node, bool selectable) override;
  /* 59 */ void set_layout_direction(NodeId node, std::uint8_t direction) override;
  /* 60 */ bool is_rtl(NodeId node) const override;
  /* 61 */ double text_scale(const TextStyle& style) override;
  /* 62 */ void set_secure(NodeId node, TextEntryOptions options) override;
  /* 63 */ void set_cursor(NodeId node, CursorValue cursor) override;
  /* 64 */ void set_window_drag_region(NodeId node, bool is_region) override;
  /* 65 */ void mark_tweaked(NodeId node) override;
  /* 66 */ void invalidate_layout(NodeId node) override;
  /* 67 */ void mark_layout_dirty() override;
  /* 68 */ void invalidate_all_layout() override;
  /* 69 */ void layout_if_dirty() override;
  /* 70 */ void resize_root(double width, double height) override;
  /* 71 */ void report_location(std::string_view location) override;
  /* 72 */ std::size_t child_count(NodeId node) const override;
  /* 73 */ std::optional<NodeId> first_child(NodeId node) const override;
  /* 74 */ std::optional<NodeId> parent(NodeId node) const override;
  /* 75 */ std::optional<std::string> kind(NodeId node) const override;
  /* 76 */ std::optional<std::string> element_id(NodeId node) const override;
  /* 77 */ std::optional<NativeHandle> native_view(NodeId node) const override;
  /* 78 */ std::optional<Rect> frame(NodeId node) const override;
  /* 79 */ std::optional<NodeValues> node_values(NodeId node) const override;
  /* 80 */ std::optional<orv_spec::NodeProps> node_props(NodeId node) const override;
  /* 81 */ std::optional<AccessibilityDescription> read_accessibility(NodeId node) override;
  /* 82 */ std::optional<NativeVisualState> read_native_state(NodeId node) override;
  /* 83 */ std::vector<AccessibilityRecord> accessibility_snapshot() override;
  /* 84 */ std::optional<NodeId> find_by_element_id(std::string_view id) const override;
  /* 85 */ bool dismiss_toolbar_flyout(NodeId node) override;
  /* 87 */ void nav_state_changed(bool flag) override;
  /* 88 */ std::expected<void, std::string> window_check(std::optional<NodeId> root) const override;
  /* 89 */ PngResult snapshot_png() override;
  /* 90 */ std::optional<Size> main_window_content_size() override;
  /* 91 */ PngResult capture_window_png() override;
  /* 92 */ void image_decode(std::uint64_t request_id, std::uint64_t image_key, std::vector<std::uint8_t> bytes) override;
  /* 93 */ std::optional<ImageInfo> registry_lookup(std::uint64_t image_key) override;
  /* 95 */ void export_image(std::uint64_t request_id, std::uint64_t image_key, ExportOptions options) override;
  /* 96 */ std::vector<std::uint8_t> export_formats() override;
  /* 97 */ void release_image(std::uint64_t image_key) override;
  /* 98 */ void render_drawing(std::uint64_t request_id, std::uint64_t image_key, std::vector<orv_spec::DrawItem> items, double width, double height, double scale) override;
  /*100 */ Support snapshot_support() override;
  /*101 */ std::vector<std::string> font_families() override;
  /*102 */ std::optional<orv_spec::TextMetrics> measure_text(std::string_view text, double width, const TextStyle& style) override;
  /*103 */ bool is_idle() override;
  /*104 */ NodeId main_root() const override;
  /*105 */ std::expected<NodeId, std::string> open_window(const WindowSpec& spec, bool without_menu_bar) override;
  /*106 */ bool adopt_native_view(NodeId node, NativeHandle view, double width, double height) override;
  /*107 */ void close_window(NodeId root) override;
  /*108 */ void set_window_size(NodeId root, double width, double height) override;
  /*109 */ void set_window_content_size(NodeId root, double width, double height) override;
  /*110 */ void add_window_root(NodeId node, double width, double height) override;
  /*111 */ void remove_window_root(NodeId node) override;
  /*112 */ void request_window_close(NodeId root) override;
  /*113 */ void quit() override;
  /*114 */ void raise_window(NodeId root) override;
  /*115 */ void set_window_title(NodeId root, std::string_view title) override;
  /*116 */ void apply_window_spec(NodeId root, WindowUpdate update) override;
  /*117 */ void set_launcher_menu(MenuItems items) override;
  /*118 */ void set_status_item(StatusItems items) override;
  /*119 */ void set_app_progress(AppProgressKind kind, double value) override;
  /*121 */ void set_keep_running(bool keep) override;
  /*122 */ std::optional<Rect> window_frame(NodeId root) override;
  /*123 */ std::vector<Monitor> monitors() override;
  /*124 */ void set_dynamic_shortcuts(LauncherShortcutItems items) override;
  /*125 */ PngResult snapshot_window(NodeId root) override;
  /*126 */ Support capability(Cap cap) override;
  /*128 */ void set_visible(NodeId node, bool visible) override;
  /*129 */ bool lifecycle_supported(std::uint8_t phase) const override;
  /*130 */ void present(std::uint64_t presentation_id, PresentationRequest request) override;
  /*131 */ void dismiss_presented(PresentationHandle handle) override;
  /*132 */ void open_url(std::string_view url) override;
  /*134 */ void share(ShareItems items, std::optional<NodeId> root) override;
  /*136 */ void with_native_none(std::move_only_function<void(std::optional<NativeHandle>)> callback) override;
  /*139 */ void list_configure(NodeId list, ListConfig config) override;
  /*140 */ std::optional<CellNode> list_make_cell(NodeId list, std::uint64_t cell, NativeHandle view, std::uint8_t cell_kind, std::uint64_t display_key) override;
  /*141 */ void list_bind_row(NodeId list, std::uint64_t cell, NodeId cell_node, CellContent content, std::uint8_t cell_kind, std::uint64_t display_key) override;
  /*142 */ void list_layout_row(NodeId list, std::uint64_t cell) override;
  /*143 */ void list_set_row_value(NodeId list, std::uint64_t cell, double width) override;
  /*144 */ double list_row_value(NodeId list, std::uint64_t cell) const override;
  /*145 */ std::vector<std::uint64_t> list_rows_snapshot(NodeId list) const override;
  /*146 */ void list_clear_row_value(NodeId list, std::uint64_t cell) override;
  /*147 */ void list_release_row(NodeId list, std::uint64_t cell) override;
  /*148 */ void list_row_cleanup(NodeId list, std::uint64_t cell) override;
  /*149 */ void list_reload(NodeId list) override;
  /*150 */ void list_apply_row_ops(NodeId list, RowOps ops) override;
  /*151 */ void list_apply_update(NodeId list, RowOps ops) override;
  /*152 */ BoundCells list_rows(NodeId list) const override;
  /*157 */ std::uint8_t primary_pointer() override;
  /*158 */ void set_hit_slop(NodeId node, EdgeInsets insets) override;
  /*159 */ EdgeInsets hit_slop(NodeId node) const override;
  /*160 */ void set_drag_axis(NodeId node, std::uint8_t axis) override;
  /*161 */ void set_enabled(NodeId node, bool enabled) override;
  /*162 */ bool is_disabled(NodeId node) const override;
  /*163 */ std::optional<orv_spec::DropTarget> drop_target_of(NodeId node) const override;
  /*164 */ std::optional<NodeId> ancestor_listener(NodeId node, GestureKind kind) const override;
  /*165 */ std::optional<std::pair<double, double>> offset_in_ancestor(NodeId node, NodeId ancestor) const override;
  /*166 */ void list_scroll_to_row(NodeId list, bool has_row, std::uint64_t row, std::uint8_t alignment, std::uint8_t animated) override;
  /*167 */ void list_set_selection(NodeId list, std::vector<std::uint64_t> rows) override;
  /*168 */ void list_set_editing(NodeId list, std::uint8_t mode) override;
  /*169 */ std::shared_ptr<ListState> list_state(NodeId list) const override;
  /*170 */ void tree_configure(NodeId tree, TreeConfig config) override;
  /*171 */ std::optional<CellNode> tree_make_cell(NodeId tree, std::uint64_t cell, NativeHandle view) override;
  /*172 */ void tree_bind_row(NodeId tree, std::uint64_t cell, NodeId cell_node, CellContent content) override;
  /*173 */ void tree_layout_row(NodeId tree, std::uint64_t cell) override;
  /*174 */ void tree_set_row_value(NodeId tree, std::uint64_t cell, double width) override;
  /*175 */ void tree_row_update(NodeId tree, std::uint64_t cell, double width, double height) override;
  /*176 */ double tree_row_value(NodeId tree, std::uint64_t cell) const override;
  /*177 */ void tree_row_cleanup(NodeId tree, std::uint64_t cell) override;
  /*178 */ void tree_reload(NodeId tree) override;
  /*179 */ void tree_set_expanded(NodeId tree, std::uint64_t row_key, std::uint8_t expanded) override;
  /*180 */ void tree_set_selection(NodeId tree, std::vector<std::uint64_t> row_keys) override;
  /*181 */ void tree_reveal_row(NodeId tree, std::uint64_t row_key) override;
  /*182 */ std::shared_ptr<TreeState> tree_state(NodeId tree) const override;
  /*183 */ void set_drag_source(NodeId node, DragPayloadProvider provider) override;
  /*184 */ void set_drop_target(NodeId node, orv_spec::DropTarget target) override;
  /*185 */ void set_context_menu_fn(NodeId node, MenuBuilder builder) override;
  /*186 */ void set_context_menu_provider(NodeId node, MenuBuilder builder) override;
  /*187 */ std::optional<MenuBuilder> context_menu_for(NodeId node) const override;

 private:
  friend class layout::LayoutPass;

  // Visits the live nodes of a subtree, the top first, depth-first in child
  // order, with an explicit work list so deep trees cannot exhaust the stack.
  template <class F>
  void visit_subtree(NodeId top, F&& visit) {
    std::vector<NodeId> work{top};
    while (!work.empty()) {
      NodeId id = work.back();
      work.pop_back();
      TreeNode* n = node(id);
      if (!n) continue;
      visit(id, *n);
      work.insert(work.end(), n->children.rbegin(), n->children.rend());
    }
  }

  NodeId insert_node(TreeNode node);
  void attach(NodeId parent, NodeId child, std::size_t position);
  void detach_native_views(NodeId node, NodeId from);
  std::optional<NativeHandle> view_under(NodeId node) const;
  bool in_disabled_path(NodeId node) const;
  bool is_ancestor_or_self(NodeId candidate, NodeId node) const;
  bool is_window_root(NodeId node) const;
  void drop_window_root_entries(NodeId node);
  void close_last_native_window(NodeId root);
  void apply_tooltip(NativeHandle view, const TreeNode& n);
  void rebuild_view(NodeId node, Rebuild rebuild, std::string_view warning);
  std::size_t native_count_before(NodeId subtree, NodeId node, bool& found) const;
  void native_tops_into(NodeId node, std::vector<NodeId>& out) const;
  std::optional<NativeHandle> window_view(NodeId root) const;
  void send_list_update(NodeId list, list::ListUpdate update);
  void send_tree_update(NodeId tree, list::TreeUpdate update);
  // Removes a tree-piece node's entry, disposing its cells' content scopes once
  // the tree is free; answers the cell nodes, which the caller removes.
  std::vector<NodeId> drop_tree_entry(NodeId tree);
  void layout_tree_cell(NodeId tree, std::uint64_t handle, double width);
  void check_empty_view(NodeId list);
  void layout_row_cell(NodeId list, std::uint64_t handle, double width);
  // Removes a cell node and disposes its content's scope once the tree is
  // free.
  void discard_cell(NodeId cell, const orv_reactive::Scope& content);
  void discard_list_cell(ListCell& record);
  void run_when_free(orv_reactive::OneShot call) {
    if (hooks_.defer)
      hooks_.defer(std::move(call));
    else
      call();
  }
  bool default_rtl() const { return hooks_.layout_is_rtl && hooks_.layout_is_rtl(); }
  void apply_direction(NodeId node, bool right_to_left);
  bool motion_reduced() const { return hooks_.reduce_motion && hooks_.reduce_motion(); }
  void record_menu_families(const MenuItems& items);
  // The node itself when it has a view, else the first of its topmost native
  // descendants: the view a context menu belongs to.
  std::optional<NodeId> context_menu_target(NodeId node) const;
  // Asks the native list to show a display entry (none: the end), falling
  // back to a ListUpdate when the backend does not scroll lists itself.
  void scroll_list_node(NodeId list, std::optional<std::uint64_t> display_index,
                        std::uint8_t alignment, bool animated);
  bool reveal_list_cell(NodeId cell, bool animated);

  std::unordered_map<NodeId, NodeId> popovers_;
  std::set<std::string> element_id_families_;
  std::unique_ptr<Backend> backend_;
  orv::GenArena<TreeNode> nodes_;
  std::vector<WindowRoot> window_roots_;
  // False once the main window closed with another window left to lead, or
  // closed last and its native window went.
  bool main_window_open_ = true;
  // Once told, the backend keeps the process alive with no window shown.
  bool backend_keeps_running_ = false;
  std::unordered_map<NodeId, std::vector<SharedHandler>> handlers_;
  std::unordered_map<NodeId, std::vector<std::uint8_t>> listened_kinds_;
  std::unordered_set<NodeId> disabled_;
  std::unordered_map<NodeId, EdgeInsets> hit_slops_;
  std::unordered_map<NodeId, orv_spec::DropTarget> drop_targets_;
  std::unordered_map<NodeId, NodeId> links_;
  std::unordered_map<NodeId, NodeId> redirects_;
  std::unordered_map<NodeId, NodeId> cell_targets_;
  std::vector<PendingRelease> pending_releases_;
  std::unordered_map<NodeId, MenuBuilder> context_menus_;
  std::unordered_map<NodeId, MenuBuilder> context_menu_providers_;
  std::unordered_map<NodeId, std::uint8_t> direction_overrides_;
  std::unordered_map<NodeId, std::uint8_t> applied_directions_;
  std::unordered_map<NodeId, ListEntry> list_entries_;
  std::unordered_map<NodeId, TreeEntry> tree_entries_;
  std::uint64_t animation_count_ = 0;
  bool layout_dirty_ = true;
  ShellHooks hooks_;
};

// The tree of a newly ready main window: its root, whose view is
// `root_view`, is the only node and window root.
inline std::unique_ptr<Tree> tree_new(std::unique_ptr<Backend> backend, NativeHandle root_view,
                                      double width, double height) {
  return std::make_unique<Tree>(std::move(backend), root_view, width, height);
}

using element_id::element_id_scope;

// The fault of an operation that needs a live node and was given a stale one.
[[noreturn]] void invalid_node_key(NodeId node);

}  // namespace orv_core::tree
