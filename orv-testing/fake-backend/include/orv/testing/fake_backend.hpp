#pragma once
// A backend without a display: native views are records in a tree the test
// can read (dump()), every call is logged, queries answer from settable
// tables, events are queued (never delivered during a call), and posts,
// delayed posts and frames run on a virtual clock the test drives.
//
// Misuse a real native layer would refuse (attaching a view that already
// has a parent, detaching one that is not a child, touching a disposed
// view) fails the running test.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "orv/core/backend/backend.hpp"
#include "orv/spec/image/image_error.hpp"

namespace orv::testing {

using orv_core::NativeHandle;

struct FakeView {
  std::string kind;
  std::uint64_t context_word = 0;
  std::optional<NativeHandle> parent;
  std::vector<NativeHandle> children;
  bool disposed = false;
  bool visible = true;
  bool enabled = true;
  double opacity = 1;
  std::optional<std::string> tooltip;
  std::optional<orv_core::layout::Rect> frame;
  std::optional<orv_spec::NodeProps> accessibility;
};

// One update_view call, with the built-in update types written out
// ("ToggleUpdate{1,0}", "ButtonUpdate.Enabled(true)"); other types read
// "update".
struct UpdateRecord {
  NativeHandle view = 0;
  std::string kind;
  std::string update;
  orv_core::Animation animation;
};

class FakeBackend : public orv_core::Backend {
 public:
  FakeBackend();
  // Frame requests hold this backend by address and by its lifetime token:
  // a copy would share the token, and a moved-to backend would leave them
  // calling the one moved from.
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  // A root view no call of the tree created (the main window's content).
  NativeHandle make_root_view(std::string kind = "window");

  // ---- inspection ----
  const FakeView& view(NativeHandle handle) const;
  bool has_view(NativeHandle handle) const { return views_.contains(handle); }
  // The subtree under `root`: one line per view, "kind#handle", children
  // indented by two spaces.
  std::string dump(NativeHandle root) const;
  // Every call, in order, e.g. "attach_native(1, 3, 0)".
  const std::vector<std::string>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }
  // Drops every record of what happened so far and what is kept of views
  // already disposed and images already released, so that a long test sees
  // only what the code under test keeps. A later call on a forgotten view
  // still fails, as unknown.
  void forget_records();
  // Calls whose line starts with `prefix`.
  std::vector<std::string> calls_of(std::string_view prefix) const;
  const std::vector<UpdateRecord>& updates() const { return updates_; }
  const std::vector<NativeHandle>& disposed() const { return disposed_order_; }

  // ---- events ----
  bool events_pending() const { return !events_.empty(); }
  std::vector<orv_core::BackendEvent> take_events();
  // A native event of `view`, as its control would raise it: reported
  // through the event sink with the view's context word when one is set,
  // queued as a BackendEvent for that node otherwise.
  void report_native_event(NativeHandle view, orv_core::tree::NativeEvent event, std::uint64_t extra = 0);
  bool has_event_sink() const { return event_sink_ != nullptr; }

  // ---- drawing ----
  // Each canvas's last items, and the items of each bitmap render by image id.
  std::map<NativeHandle, std::vector<orv_spec::DrawItem>> canvas_items;
  std::map<std::uint64_t, std::vector<orv_spec::DrawItem>> rendered_items;
  // When set, every bitmap render fails with it (its items are still kept).
  std::optional<orv_spec::ExportError> render_failure;

  // ---- lists ----
  // Drivers handed over by configure_list, and every ListUpdate sent, in order.
  std::map<NativeHandle, orv_core::list::ListDriver> list_drivers;
  std::vector<std::pair<NativeHandle, orv_core::list::ListUpdate>> list_updates;
  bool handles_list_scroll = false;  // scroll_list's answer
  std::map<NativeHandle, orv_core::list::TreeDriver> tree_drivers;

  // ---- settable answers ----
  std::map<std::string, orv_core::layout::Size, std::less<>> native_sizes;  // by kind
  std::map<std::string, double, std::less<>> native_baselines;              // by kind
  std::function<std::optional<orv_spec::TextMetrics>(std::string_view, double)> text_measurer;
  double text_scale_answer = 1;
  std::uint8_t primary_pointer_answer = 1;
  bool dark_mode = false;
  bool reduce_motion_answer = false;
  bool idle = true;
  std::array<orv_geometry::Rgba, 16> system_colors{};
  std::array<orv_core::Support, orv_core::kCapCount> capabilities;  // the WinUI answers
  // capability(cap) answers `support` from now on.
  void set_capability(orv_core::Cap cap, orv_core::Support support);
  std::vector<orv_core::Monitor> monitor_list{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}};
  std::optional<orv_core::layout::Size> content_size_answer;
  std::map<NativeHandle, orv_core::layout::Rect> window_frames;
  std::vector<std::string> font_family_list{"Segoe UI"};
  std::map<NativeHandle, orv_core::NativeVisualState> visual_states;
  std::map<NativeHandle, orv_core::AccessibilityDescription> accessibility_answers;
  // Quantities this native side does not report, cleared from every answer
  // above: "identifier", "text", "number", "bounds", "checked", "enabled",
  // "visible" of descriptions; "opacity", "translation", "frame",
  // "background" of visual states.
  std::set<std::string, std::less<>> withheld;
  // When set, set_focused reports the focus change back, as a toolkit does,
  // with the next events taken; otherwise focus is never reported.
  bool reports_focus = false;
  bool toolbar_flyout_open = false;
  bool show_popover_answer = true;
  std::uint32_t toolbar_items_answer = 1;  // 0: no window took the items

  // ---- menus ----
  // The last menu bar, assembled with the standard menus as the WinUI
  // backend does (style 3), and each view's static context menu.
  orv_core::menu::MenuItems menu_bar;
  std::map<NativeHandle, orv_core::menu::MenuItems> context_menus;
  // The next set_secure / set_selectable calls rebuild the view.
  bool rebuild_secure = false;
  bool rebuild_selectable = false;
  // When set, open_window fails with this text.
  std::optional<std::string> open_window_failure;
  std::optional<std::string> snapshot_failure;
  std::vector<std::uint8_t> snapshot_bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  // ---- the loop ----
  // Runs queued posts in order, also those posted while running; answers
  // how many ran.
  std::size_t run_posted();
  // Moves the virtual clock on, running delayed posts as they fall due
  // (each followed by the posts it queued).
  void advance_ms(std::uint64_t ms);
  std::uint64_t now_ms() const { return now_ms_; }
  // Runs every pending frame callback with `frame_time`.
  std::size_t fire_frames(double frame_time);
  std::size_t pending_frames() const { return frames_.size(); }
  bool quit_requested() const { return quit_; }
  // Drains posts and delayed posts (jumping the clock to each deadline)
  // until quit() or nothing is left; answers the exit code.
  int run_until_quit();

  // ---- Backend ----
  NativeHandle create_view(std::string_view kind, const orv_core::AnyValue& props,
                           std::uint64_t context_word) override;
  void attach_native(NativeHandle parent, NativeHandle child, std::size_t position) override;
  void detach_native(NativeHandle parent, NativeHandle child) override;
  void dispose_view(NativeHandle view) override;
  void run_release_hook(std::string_view kind, NativeHandle view) override;
  void update_view(NativeHandle view, std::string_view kind, const orv_core::AnyValue& update,
                   const orv_core::Animation& animation) override;
  void close_popover(NativeHandle content) override;
  orv_core::AccessibilityDescription read_accessibility(NativeHandle view) override;
  orv_core::NativeVisualState query_view(NativeHandle view) override;
  bool dismiss_toolbar_flyout() override;
  void set_accessibility(NativeHandle view, const orv_spec::NodeProps& props) override;
  void set_tooltip(NativeHandle view, std::string_view text) override;
  void set_focused(NativeHandle view, orv_core::tree::NodeId node, bool focused) override;
  void set_focusable(NativeHandle view, orv_core::tree::NodeId node, bool focusable) override;
  orv_core::Rebuild set_selectable(NativeHandle view, bool selectable) override;
  orv_core::Rebuild set_secure(NativeHandle view, const orv_core::TextEntryOptions& options) override;
  void set_cursor(NativeHandle view, const orv_core::CursorValue& cursor) override;
  void set_window_drag_region(NativeHandle view, bool is_region) override;
  void set_hit_slop(NativeHandle view, orv_core::tree::NodeId node, orv_core::EdgeInsets insets) override;
  void set_opacity(NativeHandle view, double opacity, const orv_core::Animation& animation) override;
  void set_transform(NativeHandle view, const orv_geometry::Transform& transform, double width,
                     double height, const orv_core::Animation& animation) override;
  void set_visible(NativeHandle view, bool visible) override;
  void set_enabled(NativeHandle view, orv_core::tree::NodeId node, bool enabled) override;
  void set_canvas_commands(NativeHandle view, const std::vector<orv_spec::DrawItem>& items,
                           double width, double height) override;
  orv_core::FrameRequest request_frame(NativeHandle view, orv_core::FrameCallback callback) override;
  void show_toast(NativeHandle view, std::string_view text) override;
  void enable_gesture(NativeHandle view, orv_core::tree::NodeId node, std::uint8_t kind) override;
  void announce(std::string_view text, bool assertive) override;
  bool show_popover(NativeHandle anchor, NativeHandle content, double width, double height,
                    orv_core::tree::NodeId content_node) override;
  void set_menu_bar(const orv_core::menu::MenuItems& items) override;
  void set_context_menu(NativeHandle view, orv_core::tree::NodeId node,
                        const orv_core::menu::MenuItems& items) override;
  std::uint32_t set_toolbar_items(NativeHandle view, const orv_core::AnyValue& items) override;
  void set_toolbar(NativeHandle view, const orv_core::AnyValue& model) override;
  orv_core::layout::Size native_size(NativeHandle view, std::string_view kind,
                                     orv_core::layout::Proposal proposal) override;
  std::optional<double> native_baseline(NativeHandle view, std::string_view kind,
                                        double height) override;
  void set_view_frame(NativeHandle view, orv_core::layout::Rect frame,
                      const orv_core::Animation& animation) override;
  void resize_view(NativeHandle view, double width, double height) override;
  void set_content_size(NativeHandle view, double width, double height) override;
  void scroll_to(NativeHandle view, orv_core::layout::Rect rect, bool animated) override;
  std::expected<NativeHandle, std::string> open_window(orv_core::tree::NodeId root,
                                                       const orv_core::WindowSpec& spec,
                                                       bool without_menu_bar) override;
  void request_window_close(NativeHandle view) override;
  void raise_window(NativeHandle view) override;
  void set_window_title(NativeHandle view, std::string_view title) override;
  void apply_window_update(NativeHandle view, const orv_core::WindowUpdate& update) override;
  std::optional<orv_core::layout::Rect> window_frame(NativeHandle view) override;
  std::optional<orv_core::layout::Size> main_window_content_size() override;
  void configure_list(NativeHandle view, orv_core::list::ListDriver driver) override;
  void configure_tree(NativeHandle view, orv_core::list::TreeDriver driver) override;
  bool scroll_list(NativeHandle view, const orv_core::list::ListScrollRequest& request) override;
  void set_drag_source(NativeHandle view, const orv_core::AnyValue& provider) override;
  void set_drop_target(NativeHandle view, const orv_spec::DropTarget& target) override;
  void set_context_menu_provider(
      NativeHandle view, orv_core::tree::NodeId node,
      const std::shared_ptr<const std::function<orv_core::menu::MenuItems()>>& builder) override;
  void set_drag_axis(NativeHandle view, orv_core::tree::NodeId node, std::uint8_t axis) override;
  void set_flow_direction(NativeHandle view, std::string_view kind, bool right_to_left) override;

  orv_core::PngResult snapshot_view() override;
  orv_core::PngResult snapshot_window(NativeHandle view) override;
  void quit() override;
  bool is_dark_mode() override;
  orv_geometry::Rgba system_color(std::uint8_t role) override;
  bool reduce_motion() override;
  void set_color_scheme(std::uint8_t scheme) override;
  double text_scale() override;
  std::uint8_t primary_pointer() override;
  orv_core::Support capability(orv_core::Cap cap) override;
  std::vector<std::string> font_families() override;
  std::optional<orv_spec::TextMetrics> measure_text(std::string_view text, double width,
                                                    const orv_core::TextStyle& style) override;
  std::vector<orv_core::Monitor> monitors() override;
  bool is_idle() override;
  void set_app_badge(const orv_core::AppBadge& badge) override;
  void set_app_progress(orv_core::AppProgressKind kind, double value) override;
  void set_status_items(const orv_core::StatusItems& items) override;
  void set_keep_running(bool keep) override;
  void set_jump_list(const orv_core::LauncherShortcutItems& items) override;
  void present(std::uint64_t presentation_id, const orv_core::PresentationRequest& request) override;
  void dismiss_presented(orv_core::PresentationHandle handle) override;
  void open_url(std::string_view url) override;
  void share(const orv_core::ShareItems& items, std::optional<NativeHandle> anchor) override;
  void image_decode(std::uint64_t request_id, std::uint64_t image_id,
                    std::vector<std::uint8_t> bytes) override;
  std::optional<orv_core::ImageInfo> image_record(std::uint64_t image_id) override;
  void export_image(std::uint64_t request_id, std::uint64_t image_id,
                    const orv_core::ExportOptions& options) override;
  std::vector<std::uint8_t> export_formats() override;
  void release_image(std::uint64_t image_id) override;
  void render_drawing(std::uint64_t request_id, std::uint64_t image_id,
                      std::vector<orv_spec::DrawItem> items, double width, double height,
                      double scale) override;
  void set_event_sink(orv_core::EventSink sink) override;
  void post_main(orv_core::PostedCall call) override;
  void post_delayed(std::uint64_t delay_ms, orv_core::PostedCall call) override;

 private:
  FakeView& live_view(NativeHandle handle, std::string_view call);
  void record(std::string line) { calls_.push_back(std::move(line)); }
  void queue_event(std::uint8_t kind, orv_core::AnyValue payload);
  NativeHandle new_view(std::string kind, std::uint64_t context_word);
  orv_core::Rebuild rebuild(NativeHandle view);

  NativeHandle next_handle_ = 1;
  std::map<NativeHandle, FakeView> views_;
  std::vector<std::string> calls_;
  std::vector<UpdateRecord> updates_;
  std::vector<NativeHandle> disposed_order_;
  std::vector<orv_core::BackendEvent> events_;
  std::shared_ptr<const orv_core::EventSink> event_sink_;
  std::map<std::uint64_t, orv_core::ImageInfo> images_;
  std::set<std::pair<NativeHandle, std::uint8_t>> gestures_;

  std::mutex posts_mutex_;
  std::deque<orv_core::PostedCall> posts_;
  struct Delayed {
    std::uint64_t due_ms;
    std::uint64_t serial;
    orv_core::PostedCall call;
  };
  std::vector<Delayed> delayed_;
  std::uint64_t delayed_serial_ = 0;
  std::uint64_t now_ms_ = 0;
  std::map<std::uint64_t, orv_core::FrameCallback> frames_;
  std::uint64_t next_frame_id_ = 1;
  // Expires with the backend: a frame request the thread's frame clock
  // cancels after the backend is gone (at the thread's end) finds nothing
  // to cancel.
  std::shared_ptr<char> lifetime_ = std::make_shared<char>();
  bool quit_ = false;
};

}  // namespace orv::testing
