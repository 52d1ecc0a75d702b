#include "orv/toolkit_winui/winui_backend.hpp"

// The operations whose native side arrives with the later view modules
// (menus and toolbars, windows, snapshots, presentations, sharing and image
// export); until then the backend answers as one without them: nothing
// changes and reads answer empty.

namespace orv_toolkit_winui {
namespace {
constexpr std::string_view kNotYet = "orv-toolkit-winui: this operation is not available yet";
}  // namespace

orv_core::NativeVisualState WinuiBackend::query_view(orv_core::NativeHandle /*view*/) { return {}; }
bool WinuiBackend::dismiss_toolbar_flyout() { return false; }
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
orv_core::PngResult WinuiBackend::snapshot_view() { return std::unexpected(std::string(kNotYet)); }
orv_core::PngResult WinuiBackend::snapshot_window(orv_core::NativeHandle /*view*/) {
  return std::unexpected(std::string(kNotYet));
}
void WinuiBackend::set_app_progress(orv_core::AppProgressKind /*kind*/, double /*value*/) {}
void WinuiBackend::set_status_items(const orv_core::StatusItems& /*items*/) {}
void WinuiBackend::set_jump_list(const orv_core::LauncherShortcutItems& /*items*/) {}
void WinuiBackend::present(std::uint64_t /*presentation_id*/,
                           const orv_core::PresentationRequest& /*request*/) {}
void WinuiBackend::dismiss_presented(orv_core::PresentationHandle /*handle*/) {}
void WinuiBackend::share(const orv_core::ShareItems& /*items*/,
                         std::optional<orv_core::NativeHandle> /*anchor*/) {}
void WinuiBackend::export_image(std::uint64_t /*request_id*/, std::uint64_t /*image_id*/,
                                const orv_core::ExportOptions& /*options*/) {}
std::vector<std::uint8_t> WinuiBackend::export_formats() { return {}; }
void WinuiBackend::render_drawing(std::uint64_t /*request_id*/, std::uint64_t /*image_id*/,
                                  std::vector<orv_spec::DrawItem> /*items*/, double /*width*/,
                                  double /*height*/, double /*scale*/) {}

}  // namespace orv_toolkit_winui
