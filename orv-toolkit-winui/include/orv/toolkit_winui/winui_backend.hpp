/*
 * Turns the element tree's calls on views, windows, images and menus into work on native elements
 * and windows. The tree knows a native element just as an integer handle, which the two inline
 * functions below convert to a pointer and back. Calls about a window name it by its root element,
 * and the backend looks that up among its open and closed secondary windows before falling back to
 * the main one. A view starts with create_view and ends in forget_view, after which its handle
 * must not be used, since the same address can return as another element.
 */
#pragma once
// WinuiBackend: the backend the element tree owns once the main window is
// ready. It keeps the windows it opened, the menu-bar text, the natively
// rendered piece kinds and the main window; the per-element bookkeeping
// lives in the thread's WinuiState.

#include <cstdint>
#include <string>
#include <vector>

#include "orv/core/backend/backend.hpp"
#include "orv/spec/renderer.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {

// Plain data with raw pointers: copying it copies the addresses, and destroying it closes no
// window and frees no element. The backend keeps these by value in a vector, so a pointer to one
// holds only until the vector reallocates or that entry or an earlier one is erased.
struct SecondaryWindow {
  OrvWindow2* window = nullptr;
  ElementHandle* root = nullptr;
  bool no_menu = false;
};

// Goes through uintptr_t because that integer type can hold a pointer and give it back unchanged:
// an element at address 0x2000 has handle 8192, which converts to the same pointer. Nothing is
// checked or kept alive here, so a handle whose element was released yields a dangling pointer,
// and a zero handle yields null.
inline ElementHandle* element_of(orv_core::NativeHandle view) {
  return reinterpret_cast<ElementHandle*>(static_cast<std::uintptr_t>(view));
}
// The inverse of element_of. It takes no ownership, and a null element becomes handle 0.
inline orv_core::NativeHandle handle_of(ElementHandle* element) {
  return static_cast<orv_core::NativeHandle>(reinterpret_cast<std::uintptr_t>(element));
}

// A label showing the kind between U+27E8 and U+27E9, for a kind this
// backend cannot render.
ElementHandle* placeholder_label(std::string_view kind);

// The members below hold raw native pointers and the class declares no destructor, so those fields
// going away releases nothing; elements are given back through forget_view.
class WinuiBackend : public orv_core::Backend {
 public:
  // Takes the map by value and moves it in, so a caller that passes a temporary pays for no copy.
  explicit WinuiBackend(orv_spec::RendererMap renderers) : renderers_(std::move(renderers)) {}

  // ---- the record
  std::vector<SecondaryWindow> windows;  // in opening order
  // Root elements of secondary windows since closed, until the address
  // comes back as a new element: a call on one must not reach the main window.
  std::vector<ElementHandle*> closed_roots;
  std::string menu_bar_text;
  std::vector<std::uint8_t> buffer;
  // Inside this class the name hides the free function main_window() of the window callbacks; a
  // member function needs the namespace qualifier to reach that one. The same goes for
  // system_color, whose free form also takes the theme.
  OrvHostWindow* main_window = nullptr;
  // Belongs to the main window, which has no entry in the list of secondary windows.
  ElementHandle* root_element = nullptr;
  // The main window's layer above its content and bars, where covers show;
  // asked for at the first cover and released with the root element.
  ElementHandle* overlay_layer = nullptr;
  // Read-only for callers, and the reference is good only while the backend lives.
  const orv_spec::RendererMap& renderers() const { return renderers_; }
  // The secondary window whose root element is `root`, or null.
  const SecondaryWindow* secondary_window(ElementHandle* root) const;
  // That window's native record, else the main window's; null without either
  // and for the root of a closed window.
  void* window_or_main(ElementHandle* root) const;

  // Removes every record of `element` and releases it: the backend's last
  // word on a native view.
  void forget_view(ElementHandle* element);

  // ---- implemented here
  void dispose_view(orv_core::NativeHandle view) override { forget_view(element_of(view)); }
  // Has to run before dispose_view for the same handle, because forget_view releases the element
  // the hook is given.
  void run_release_hook(std::string_view kind, orv_core::NativeHandle view) override;
  void configure_list(orv_core::NativeHandle view, orv_core::list::ListDriver driver) override;
  void configure_tree(orv_core::NativeHandle view, orv_core::list::TreeDriver driver) override;
  bool scroll_list(orv_core::NativeHandle view, const orv_core::list::ListScrollRequest& request) override;
  void set_event_sink(orv_core::EventSink sink) override;
  // The call is taken by value, so it can be kept after this returns; whatever it refers to must
  // still exist when it runs.
  void post_main(orv_core::PostedCall call) override;
  void post_delayed(std::uint64_t delay_ms, orv_core::PostedCall call) override;
  void quit() override;
  bool is_dark_mode() override;
  // The role's colour in the system's current theme.
  orv_geometry::Rgba system_color(std::uint8_t role) override;

  // ---- native views, operations and queries
  orv_core::NativeHandle create_view(std::string_view kind, const orv_core::AnyValue& props,
                                     std::uint64_t context_word) override;
  // Navigation elements and inspectors keep children in parts of their own, and attach_hosted
  // tells whether it took the child; for other parents the position follows node order.
  void attach_native(orv_core::NativeHandle parent, orv_core::NativeHandle child,
                     std::size_t position) override;
  void detach_native(orv_core::NativeHandle parent, orv_core::NativeHandle child) override;
  // The update is type-erased, so the compiler cannot catch a record that does not belong to the
  // kind; a mismatch shows only at run time.
  void update_view(orv_core::NativeHandle view, std::string_view kind,
                   const orv_core::AnyValue& update, const orv_core::Animation& animation) override;
  void close_popover(orv_core::NativeHandle content) override;
  orv_core::AccessibilityDescription read_accessibility(orv_core::NativeHandle view) override;
  orv_core::NativeVisualState query_view(orv_core::NativeHandle view) override;
  bool dismiss_toolbar_flyout() override;
  void set_accessibility(orv_core::NativeHandle view, const orv_spec::NodeProps& props) override;
  void set_tooltip(orv_core::NativeHandle view, std::string_view text) override;
  void set_focused(orv_core::NativeHandle view, orv_core::tree::NodeId node, bool focused) override;
  void set_focusable(orv_core::NativeHandle view, orv_core::tree::NodeId node,
                     bool focusable) override;
  // The answer must not be dropped: when a control is rebuilt, holders of the old element need the
  // new one, as replace_hosted_child does for navigation pages and inspector sides.
  orv_core::Rebuild set_selectable(orv_core::NativeHandle view, bool selectable) override;
  orv_core::Rebuild set_secure(orv_core::NativeHandle view,
                               const orv_core::TextEntryOptions& options) override;
  void set_cursor(orv_core::NativeHandle view, const orv_core::CursorValue& cursor) override;
  void set_window_drag_region(orv_core::NativeHandle view, bool is_region) override;
  void set_hit_slop(orv_core::NativeHandle view, orv_core::tree::NodeId node,
                    orv_core::EdgeInsets insets) override;
  void set_opacity(orv_core::NativeHandle view, double opacity,
                   const orv_core::Animation& animation) override;
  void set_transform(orv_core::NativeHandle view, const orv_geometry::Transform& transform,
                     double width, double height, const orv_core::Animation& animation) override;
  void set_visible(orv_core::NativeHandle view, bool visible) override;
  void set_enabled(orv_core::NativeHandle view, orv_core::tree::NodeId node, bool enabled) override;
  void set_canvas_commands(orv_core::NativeHandle view, const std::vector<orv_spec::DrawItem>& items,
                           double width, double height) override;
  orv_core::FrameRequest request_frame(orv_core::NativeHandle view,
                                       orv_core::FrameCallback callback) override;
  void show_toast(orv_core::NativeHandle view, std::string_view text) override;
  void enable_gesture(orv_core::NativeHandle view, orv_core::tree::NodeId node,
                      std::uint8_t kind) override;
  void announce(std::string_view text, bool assertive) override;
  bool show_popover(orv_core::NativeHandle anchor, orv_core::NativeHandle content, double width,
                    double height, orv_core::tree::NodeId content_node) override;
  void set_menu_bar(const orv_core::menu::MenuItems& items) override;
  void set_context_menu(orv_core::NativeHandle view, orv_core::tree::NodeId node,
                        const orv_core::menu::MenuItems& items) override;
  // Takes a function that makes the items, where set_context_menu takes a finished list. Sharing
  // the pointer lets the builder be kept without copying the function or its captures.
  void set_context_menu_provider(
      orv_core::NativeHandle view, orv_core::tree::NodeId node,
      const std::shared_ptr<const std::function<orv_core::menu::MenuItems()>>& builder) override;
  std::uint32_t set_toolbar_items(orv_core::NativeHandle view,
                                  const orv_core::AnyValue& items) override;
  void set_toolbar(orv_core::NativeHandle view, const orv_core::AnyValue& model) override;
  orv_core::layout::Size native_size(orv_core::NativeHandle view, std::string_view kind,
                                     orv_core::layout::Proposal proposal) override;
  std::optional<double> native_baseline(orv_core::NativeHandle view, std::string_view kind,
                                        double height) override;
  void set_view_frame(orv_core::NativeHandle view, orv_core::layout::Rect frame,
                      const orv_core::Animation& animation) override;
  void resize_view(orv_core::NativeHandle view, double width, double height) override;
  void set_content_size(orv_core::NativeHandle view, double width, double height) override;
  void set_drag_source(orv_core::NativeHandle view, const orv_core::AnyValue& provider) override;
  void set_drop_target(orv_core::NativeHandle view, const orv_spec::DropTarget& target) override;
  void set_drag_axis(orv_core::NativeHandle view, orv_core::tree::NodeId node, std::uint8_t axis) override;
  void set_flow_direction(orv_core::NativeHandle view, std::string_view kind, bool right_to_left) override;
  void scroll_to(orv_core::NativeHandle view, orv_core::layout::Rect rect, bool animated) override;
  // Holds either a handle or an error text, so test it before reading the handle.
  std::expected<orv_core::NativeHandle, std::string> open_window(
      orv_core::tree::NodeId root, const orv_core::WindowSpec& spec, bool without_menu_bar) override;
  // This and the window calls after it receive a view handle, not a native window; window_or_main
  // is the lookup from a root element to its window.
  void request_window_close(orv_core::NativeHandle view) override;
  void raise_window(orv_core::NativeHandle view) override;
  void set_window_title(orv_core::NativeHandle view, std::string_view title) override;
  void apply_window_update(orv_core::NativeHandle view, const orv_core::WindowUpdate& update) override;
  std::optional<orv_core::layout::Rect> window_frame(orv_core::NativeHandle view) override;
  std::optional<orv_core::layout::Size> main_window_content_size() override;
  orv_core::PngResult snapshot_view() override;
  orv_core::PngResult snapshot_window(orv_core::NativeHandle view) override;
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
  // Returns nothing, as the outcome arrives separately: on_present_result reports it with a 64-bit
  // request number.
  void present(std::uint64_t presentation_id, const orv_core::PresentationRequest& request) override;
  void dismiss_presented(orv_core::PresentationHandle handle) override;
  void open_url(std::string_view url) override;
  // No anchor is expressed by an empty optional, which is distinct from a handle of 0.
  void share(const orv_core::ShareItems& items, std::optional<orv_core::NativeHandle> anchor) override;
  // Two numbers with separate roles: one names this request, the other the image. The bytes are
  // taken by value, so the caller's buffer need not outlive the call.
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

 private:
  // A new element may reuse the address of a closed window's root. That address has to leave
  // closed_roots, or window_or_main would keep answering null for the new element.
  orv_core::NativeHandle make_view(std::string_view kind, const orv_core::AnyValue& props,
                                   std::uint64_t context);
  orv_spec::RendererMap renderers_;
};

}  // namespace orv_toolkit_winui
