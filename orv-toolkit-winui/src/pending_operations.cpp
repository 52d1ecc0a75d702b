#include "orv/toolkit_winui/winui_backend.hpp"

// The native views and the node operations over them arrive with the
// view-creation, update and operation modules; until then the backend
// answers as one without native views: nothing is created or changed, reads
// answer empty and every capability is unsupported.

namespace orv_toolkit_winui {
namespace {
constexpr std::string_view kNotYet = "orv-toolkit-winui: native views are not available yet";
}  // namespace

orv_core::NativeHandle WinuiBackend::create_view(std::string_view /*kind*/,
                                                 const orv_core::AnyValue& /*props*/,
                                                 std::uint64_t /*context_word*/) {
  return 0;
}
void WinuiBackend::attach_native(orv_core::NativeHandle /*parent*/,
                                 orv_core::NativeHandle /*child*/, std::size_t /*position*/) {}
void WinuiBackend::detach_native(orv_core::NativeHandle /*parent*/,
                                 orv_core::NativeHandle /*child*/) {}
void WinuiBackend::update_view(orv_core::NativeHandle /*view*/, std::string_view /*kind*/,
                               const orv_core::AnyValue& /*update*/,
                               const orv_core::Animation& /*animation*/) {}
void WinuiBackend::close_popover(orv_core::NativeHandle /*content*/) {}
orv_core::AccessibilityDescription WinuiBackend::read_accessibility(
    orv_core::NativeHandle /*view*/) {
  return {};
}
orv_core::NativeVisualState WinuiBackend::query_view(orv_core::NativeHandle /*view*/) { return {}; }
bool WinuiBackend::dismiss_toolbar_flyout() { return false; }
void WinuiBackend::set_accessibility(orv_core::NativeHandle /*view*/,
                                     const orv_spec::NodeProps& /*props*/) {}
void WinuiBackend::set_tooltip(orv_core::NativeHandle /*view*/, std::string_view /*text*/) {}
void WinuiBackend::set_focused(orv_core::NativeHandle /*view*/, orv_core::tree::NodeId /*node*/,
                               bool /*focused*/) {}
void WinuiBackend::set_focusable(orv_core::NativeHandle /*view*/, orv_core::tree::NodeId /*node*/,
                                 bool /*focusable*/) {}
orv_core::Rebuild WinuiBackend::set_selectable(orv_core::NativeHandle /*view*/,
                                               bool /*selectable*/) {
  return {};
}
orv_core::Rebuild WinuiBackend::set_secure(orv_core::NativeHandle /*view*/,
                                           const orv_core::TextEntryOptions& /*options*/) {
  return {};
}
void WinuiBackend::set_cursor(orv_core::NativeHandle /*view*/,
                              const orv_core::CursorValue& /*cursor*/) {}
void WinuiBackend::set_window_drag_region(orv_core::NativeHandle /*view*/, bool /*is_region*/) {}
void WinuiBackend::set_hit_slop(orv_core::NativeHandle /*view*/, orv_core::tree::NodeId /*node*/,
                                orv_core::EdgeInsets /*insets*/) {}
void WinuiBackend::set_opacity(orv_core::NativeHandle /*view*/, double /*opacity*/,
                               const orv_core::Animation& /*animation*/) {}
void WinuiBackend::set_transform(orv_core::NativeHandle /*view*/,
                                 const orv_geometry::Transform& /*transform*/, double /*width*/,
                                 double /*height*/, const orv_core::Animation& /*animation*/) {}
void WinuiBackend::set_visible(orv_core::NativeHandle /*view*/, bool /*visible*/) {}
void WinuiBackend::set_enabled(orv_core::NativeHandle /*view*/, orv_core::tree::NodeId /*node*/,
                               bool /*enabled*/) {}
void WinuiBackend::set_canvas_commands(orv_core::NativeHandle /*view*/,
                                       const std::vector<orv_spec::DrawItem>& /*items*/,
                                       double /*width*/, double /*height*/) {}
orv_core::FrameRequest WinuiBackend::request_frame(orv_core::NativeHandle /*view*/,
                                                   orv_core::FrameCallback /*callback*/) {
  return {};
}
void WinuiBackend::show_toast(orv_core::NativeHandle /*view*/, std::string_view /*text*/) {}
void WinuiBackend::enable_gesture(orv_core::NativeHandle /*view*/, orv_core::tree::NodeId /*node*/,
                                  std::uint8_t /*kind*/) {}
void WinuiBackend::announce(std::string_view /*text*/, bool /*assertive*/) {}
bool WinuiBackend::show_popover(orv_core::NativeHandle /*anchor*/,
                                orv_core::NativeHandle /*content*/, double /*width*/,
                                double /*height*/, orv_core::tree::NodeId /*content_node*/) {
  return false;
}
void WinuiBackend::set_menu_bar(const orv_core::menu::MenuItems& /*items*/) {}
void WinuiBackend::set_context_menu(orv_core::NativeHandle /*view*/,
                                    orv_core::tree::NodeId /*node*/,
                                    const orv_core::menu::MenuItems& /*items*/) {}
std::uint32_t WinuiBackend::set_toolbar_items(orv_core::NativeHandle /*view*/,
                                              const orv_core::AnyValue& /*items*/) {
  return 0;
}
void WinuiBackend::set_toolbar(orv_core::NativeHandle /*view*/,
                               const orv_core::AnyValue& /*model*/) {}
orv_core::layout::Size WinuiBackend::native_size(orv_core::NativeHandle /*view*/,
                                                 std::string_view /*kind*/,
                                                 orv_core::layout::Proposal /*proposal*/) {
  return {};
}
std::optional<double> WinuiBackend::native_baseline(orv_core::NativeHandle /*view*/,
                                                    std::string_view /*kind*/, double /*height*/) {
  return std::nullopt;
}
void WinuiBackend::set_view_frame(orv_core::NativeHandle /*view*/, orv_core::layout::Rect /*frame*/,
                                  const orv_core::Animation& /*animation*/) {}
void WinuiBackend::resize_view(orv_core::NativeHandle /*view*/, double /*width*/,
                               double /*height*/) {}
void WinuiBackend::set_content_size(orv_core::NativeHandle /*view*/, double /*width*/,
                                    double /*height*/) {}
void WinuiBackend::scroll_to(orv_core::NativeHandle /*view*/, orv_core::layout::Rect /*rect*/,
                             bool /*animated*/) {}
std::expected<orv_core::NativeHandle, std::string> WinuiBackend::open_window(
    orv_core::tree::NodeId /*root*/, const orv_core::WindowSpec& /*spec*/,
    bool /*without_menu_bar*/) {
  return std::unexpected(std::string(kNotYet));
}
void WinuiBackend::request_window_close(orv_core::NativeHandle /*view*/) {}
void WinuiBackend::raise_window(orv_core::NativeHandle /*view*/) {}
void WinuiBackend::set_window_title(orv_core::NativeHandle /*view*/, std::string_view /*title*/) {}
void WinuiBackend::apply_window_update(orv_core::NativeHandle /*view*/,
                                       const orv_core::WindowUpdate& /*update*/) {}
std::optional<orv_core::layout::Rect> WinuiBackend::window_frame(orv_core::NativeHandle /*view*/) {
  return std::nullopt;
}
std::optional<orv_core::layout::Size> WinuiBackend::main_window_content_size() {
  return std::nullopt;
}
orv_core::PngResult WinuiBackend::snapshot_view() { return std::unexpected(std::string(kNotYet)); }
orv_core::PngResult WinuiBackend::snapshot_window(orv_core::NativeHandle /*view*/) {
  return std::unexpected(std::string(kNotYet));
}
bool WinuiBackend::reduce_motion() { return false; }
void WinuiBackend::set_color_scheme(std::uint8_t /*scheme*/) {}
double WinuiBackend::text_scale() { return 1.0; }
std::uint8_t WinuiBackend::primary_pointer() { return 1; }
orv_core::Support WinuiBackend::capability(orv_core::Cap /*cap*/) {
  return orv_core::Support::Unsupported;
}
std::vector<std::string> WinuiBackend::font_families() { return {}; }
std::optional<orv_spec::TextMetrics> WinuiBackend::measure_text(
    std::string_view /*text*/, double /*width*/, const orv_core::TextStyle& /*style*/) {
  return std::nullopt;
}
std::vector<orv_core::Monitor> WinuiBackend::monitors() { return {}; }
bool WinuiBackend::is_idle() { return false; }
void WinuiBackend::set_app_badge(const orv_core::AppBadge& /*badge*/) {}
void WinuiBackend::set_app_progress(orv_core::AppProgressKind /*kind*/, double /*value*/) {}
void WinuiBackend::set_status_items(const orv_core::StatusItems& /*items*/) {}
void WinuiBackend::set_keep_running(bool /*keep*/) {}
void WinuiBackend::set_jump_list(const orv_core::LauncherShortcutItems& /*items*/) {}
void WinuiBackend::present(std::uint64_t /*presentation_id*/,
                           const orv_core::PresentationRequest& /*request*/) {}
void WinuiBackend::dismiss_presented(orv_core::PresentationHandle /*handle*/) {}
void WinuiBackend::open_url(std::string_view /*url*/) {}
void WinuiBackend::share(const orv_core::ShareItems& /*items*/,
                         std::optional<orv_core::NativeHandle> /*anchor*/) {}
void WinuiBackend::image_decode(std::uint64_t /*request_id*/, std::uint64_t /*image_id*/,
                                std::vector<std::uint8_t> /*bytes*/) {}
std::optional<orv_core::ImageInfo> WinuiBackend::image_record(std::uint64_t /*image_id*/) {
  return std::nullopt;
}
void WinuiBackend::export_image(std::uint64_t /*request_id*/, std::uint64_t /*image_id*/,
                                const orv_core::ExportOptions& /*options*/) {}
std::vector<std::uint8_t> WinuiBackend::export_formats() { return {}; }
void WinuiBackend::release_image(std::uint64_t /*image_id*/) {}
void WinuiBackend::render_drawing(std::uint64_t /*request_id*/, std::uint64_t /*image_id*/,
                                  std::vector<orv_spec::DrawItem> /*items*/, double /*width*/,
                                  double /*height*/, double /*scale*/) {}

}  // namespace orv_toolkit_winui
