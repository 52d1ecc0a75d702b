#pragma once
// The native side of the element tree. The Tree owns one Backend and calls
// it for everything native: creating, attaching and updating views, windows,
// system appearance and host services.
//
// A backend never calls back into the tree while one of these calls runs;
// whatever it must report it queues as a BackendEvent, which the shell
// delivers after the tree is released.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <orv/geometry/rgba.hpp>
#include <orv/geometry/transform.hpp>
#include <orv/spec/animation/animation.hpp>
#include <orv/spec/drawing/draw_item.hpp>
#include <orv/spec/font/text_metrics.hpp>
#include <orv/spec/drop_target.hpp>
#include <orv/spec/node_props.hpp>

#include "orv/core/backend/backend_values.hpp"
#include "orv/core/backend/capability.hpp"
#include "orv/core/list/list_driver.hpp"
#include "orv/core/list/row_op.hpp"
#include "orv/core/list/tree_config.hpp"
#include "orv/core/menu/menu_item.hpp"
#include "orv/core/tree/native_event.hpp"

namespace orv_core {

using Animation = std::optional<orv_spec::Animation>;
using PngResult = std::expected<std::vector<std::uint8_t>, std::string>;

// How a backend reports the native events of its views: the node (the
// view's context word), the event, and a word of the backend's own. Called
// on the UI thread, never from inside a Backend call.
using EventSink = std::function<void(std::uint64_t node, tree::NativeEvent event, std::uint64_t extra)>;

class Backend {
 public:
  virtual ~Backend() = default;

  // ---- views ----
  virtual NativeHandle create_view(std::string_view kind, const AnyValue& props,
                                   std::uint64_t context_word) = 0;
  virtual void attach_native(NativeHandle parent, NativeHandle child, std::size_t position) = 0;
  virtual void detach_native(NativeHandle parent, NativeHandle child) = 0;
  virtual void dispose_view(NativeHandle view) = 0;
  virtual void run_release_hook(std::string_view kind, NativeHandle view) = 0;
  virtual void update_view(NativeHandle view, std::string_view kind, const AnyValue& update,
                           const Animation& animation) = 0;
  virtual void close_popover(NativeHandle content) = 0;

  // ---- reading views ----
  virtual AccessibilityDescription read_accessibility(NativeHandle view) = 0;
  virtual NativeVisualState query_view(NativeHandle view) = 0;
  virtual bool dismiss_toolbar_flyout() = 0;

  // ---- per-view settings ----
  virtual void set_accessibility(NativeHandle view, const orv_spec::NodeProps& props) = 0;
  virtual void set_tooltip(NativeHandle view, std::string_view text) = 0;
  virtual void set_focused(NativeHandle view, tree::NodeId node, bool focused) = 0;
  virtual void set_focusable(NativeHandle view, tree::NodeId node, bool focusable) = 0;
  virtual Rebuild set_selectable(NativeHandle view, bool selectable) = 0;
  virtual Rebuild set_secure(NativeHandle view, const TextEntryOptions& options) = 0;
  virtual void set_cursor(NativeHandle view, const CursorValue& cursor) = 0;
  virtual void set_window_drag_region(NativeHandle view, bool is_region) = 0;
  virtual void set_hit_slop(NativeHandle view, tree::NodeId node, EdgeInsets insets) = 0;
  virtual void set_opacity(NativeHandle view, double opacity, const Animation& animation) = 0;
  virtual void set_transform(NativeHandle view, const orv_geometry::Transform& transform,
                             double width, double height, const Animation& animation) = 0;
  virtual void set_visible(NativeHandle view, bool visible) = 0;
  virtual void set_enabled(NativeHandle view, tree::NodeId node, bool enabled) = 0;
  virtual void set_canvas_commands(NativeHandle view, const std::vector<orv_spec::DrawItem>& items,
                                   double width, double height) = 0;
  virtual FrameRequest request_frame(NativeHandle view, FrameCallback callback) = 0;
  virtual void show_toast(NativeHandle view, std::string_view text) = 0;
  // Turns recognition of `kind` on for the view, reported to `node`; a kind
  // already enabled on the view stays as it is.
  virtual void enable_gesture(NativeHandle view, tree::NodeId node, std::uint8_t kind) = 0;
  virtual void announce(std::string_view text, bool assertive) = 0;

  // ---- lists, drag and drop, context menus, direction ----
  // Native features a backend may lack: the defaults do nothing.
  virtual void configure_list(NativeHandle /*view*/, list::ListDriver /*driver*/) {}
  virtual void configure_tree(NativeHandle /*view*/, list::TreeDriver /*driver*/) {}
  // True when the native list scrolled; false makes the tree send a
  // ListUpdate instead.
  virtual bool scroll_list(NativeHandle /*view*/, const list::ListScrollRequest& /*request*/) {
    return false;
  }
  virtual void set_drag_source(NativeHandle /*view*/, const AnyValue& /*provider*/) {}
  virtual void set_drop_target(NativeHandle /*view*/, const orv_spec::DropTarget& /*target*/) {}
  virtual void set_context_menu_provider(
      NativeHandle /*view*/, tree::NodeId /*node*/,
      const std::shared_ptr<const std::function<menu::MenuItems()>>& /*builder*/) {}
  virtual void set_drag_axis(NativeHandle /*view*/, tree::NodeId /*node*/, std::uint8_t /*axis*/) {}
  virtual void set_flow_direction(NativeHandle /*view*/, std::string_view /*kind*/,
                                  bool /*right_to_left*/) {}

  // ---- popovers, menus and toolbars ----
  // Shows `content` as a flyout anchored to `anchor` at that size; false
  // when it could not be shown. A user dismissal is reported to
  // `content_node` as a popover-dismissed native event.
  virtual bool show_popover(NativeHandle anchor, NativeHandle content, double width,
                            double height, tree::NodeId content_node) = 0;
  // The application menu bar, before the standard menus are merged in.
  virtual void set_menu_bar(const menu::MenuItems& items) = 0;
  virtual void set_context_menu(NativeHandle view, tree::NodeId node,
                                const menu::MenuItems& items) = 0;
  // The toolbar of the window whose content is `view` (else the main
  // window's); 1 when a window took the items, 0 otherwise.
  virtual std::uint32_t set_toolbar_items(NativeHandle view, const AnyValue& items) = 0;
  // One change of a shown toolbar (focus, label, enabled state, selection).
  virtual void set_toolbar(NativeHandle view, const AnyValue& model) = 0;

  // ---- geometry ----
  virtual layout::Size native_size(NativeHandle view, std::string_view kind,
                                   layout::Proposal proposal) = 0;
  virtual std::optional<double> native_baseline(NativeHandle view, std::string_view kind,
                                                double height) = 0;
  virtual void set_view_frame(NativeHandle view, layout::Rect frame, const Animation& animation) = 0;
  virtual void resize_view(NativeHandle view, double width, double height) = 0;
  virtual void set_content_size(NativeHandle view, double width, double height) = 0;
  // Scrolls a scrolling view so that `rect` (in content coordinates) is visible.
  virtual void scroll_to(NativeHandle view, layout::Rect rect, bool animated) = 0;

  // ---- windows ----
  virtual std::expected<NativeHandle, std::string> open_window(tree::NodeId root,
                                                               const WindowSpec& spec,
                                                               bool without_menu_bar) = 0;
  virtual void request_window_close(NativeHandle view) = 0;
  virtual void raise_window(NativeHandle view) = 0;
  virtual void set_window_title(NativeHandle view, std::string_view title) = 0;
  virtual void apply_window_update(NativeHandle view, const WindowUpdate& update) = 0;
  virtual std::optional<layout::Rect> window_frame(NativeHandle view) = 0;
  virtual std::optional<layout::Size> main_window_content_size() = 0;
  virtual PngResult snapshot_view() = 0;
  virtual PngResult snapshot_window(NativeHandle view) = 0;
  virtual void quit() = 0;

  // ---- system appearance and host services ----
  virtual bool is_dark_mode() = 0;
  virtual orv_geometry::Rgba system_color(std::uint8_t role) = 0;
  virtual bool reduce_motion() = 0;
  virtual void set_color_scheme(std::uint8_t scheme) = 0;  // 0 light, 1 dark, 2 system
  virtual double text_scale() = 0;
  virtual std::uint8_t primary_pointer() = 0;  // 0 touch, 1 mouse and keyboard
  virtual Support capability(Cap cap) = 0;
  virtual std::vector<std::string> font_families() = 0;
  virtual std::optional<orv_spec::TextMetrics> measure_text(std::string_view text, double width,
                                                            const TextStyle& style) = 0;
  virtual std::vector<Monitor> monitors() = 0;
  virtual bool is_idle() = 0;
  virtual void set_app_badge(const AppBadge& badge) = 0;
  virtual void set_app_progress(AppProgressKind kind, double value) = 0;
  virtual void set_status_items(const StatusItems& items) = 0;
  virtual void set_keep_running(bool keep) = 0;
  virtual void set_jump_list(const LauncherShortcutItems& items) = 0;
  virtual void present(std::uint64_t presentation_id, const PresentationRequest& request) = 0;
  virtual void dismiss_presented(PresentationHandle handle) = 0;
  virtual void open_url(std::string_view url) = 0;
  virtual void share(const ShareItems& items, std::optional<NativeHandle> anchor) = 0;

  // ---- images ----
  virtual void image_decode(std::uint64_t request_id, std::uint64_t image_id,
                            std::vector<std::uint8_t> bytes) = 0;
  virtual std::optional<ImageInfo> image_record(std::uint64_t image_id) = 0;
  virtual void export_image(std::uint64_t request_id, std::uint64_t image_id,
                            const ExportOptions& options) = 0;
  virtual std::vector<std::uint8_t> export_formats() = 0;
  virtual void release_image(std::uint64_t image_id) = 0;
  virtual void render_drawing(std::uint64_t request_id, std::uint64_t image_id,
                              std::vector<orv_spec::DrawItem> items, double width, double height,
                              double scale) = 0;

  // ---- native events ----
  // Replaces any earlier sink; every native event of every view is reported
  // through the current one.
  virtual void set_event_sink(EventSink sink) = 0;

  // ---- the UI thread's loop ----
  // Safe from any thread; never runs the call inside the caller.
  virtual void post_main(PostedCall call) = 0;
  virtual void post_delayed(std::uint64_t delay_ms, PostedCall call) = 0;
};

}  // namespace orv_core
