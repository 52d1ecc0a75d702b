#include "orv/toolkit_winui/windows.hpp"

#include <algorithm>
#include <array>

#include "orv/core/windows/window_registry.hpp"
#include "orv/spec/app_config.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

// Secondary windows: opening one with its chrome, and the operations that
// address a window by its root element (falling back to the main window
// where closing is not what is asked).

namespace orv_toolkit_winui {

OrvXamlChrome chrome_record(const WindowChrome& chrome) {
  const orv_spec::BackdropChoice backdrop = orv_spec::backdrop_choice(chrome.material);
  OrvXamlChrome record{};
  record.frame_mode = chrome.frame_mode;
  record.backdrop_kind = backdrop.kind;
  record.backdrop_type = backdrop.type;
  record.shadow = chrome.shadow;
  record.resizable = chrome.resizable;
  record.placement = chrome.placement;
  if (chrome.placement == 2) {
    record.x = chrome.x;
    record.y = chrome.y;
  }
  return record;
}

const SecondaryWindow* WinuiBackend::secondary_window(ElementHandle* root) const {
  const auto it = std::ranges::find(windows, root, &SecondaryWindow::root);
  return it == windows.end() ? nullptr : &*it;
}

void* WinuiBackend::window_or_main(ElementHandle* root) const {
  if (const SecondaryWindow* window = secondary_window(root)) return window->window;
  return main_window;
}

std::expected<orv_core::NativeHandle, std::string> WinuiBackend::open_window(
    orv_core::tree::NodeId root, const orv_core::WindowSpec& spec, bool without_menu_bar) {
  const WindowChrome* given = spec.chrome.get_if<WindowChrome>();
  const WindowChrome chrome = given != nullptr ? *given : WindowChrome{};
  const OrvXamlChrome record = chrome_record(chrome);
  const std::string title = to_shim_text(spec.title);
  OrvWindow2* window = orv_xaml_window_new2(title.c_str(), to_shim_int(spec.width), to_shim_int(spec.height),
                                            root.to_word(), without_menu_bar ? 1 : 0, &record);
  if (window == nullptr) return std::unexpected(std::string("orv-toolkit-winui: could not create the window"));
  if (spec.min_width || spec.min_height || chrome.max_size) {
    orv_xaml_window_set_limits(window, spec.min_width.value_or(0), spec.min_height.value_or(0),
                               chrome.max_size ? chrome.max_size->width : 0,
                               chrome.max_size ? chrome.max_size->height : 0);
  }
  ElementHandle* content = orv_xaml_window_core_root(window);
  if (!without_menu_bar && !menu_bar_text.empty()) orv_xaml_window_set_menu(window, menu_bar_text.c_str());
  windows.push_back({window, content, without_menu_bar});
  return handle_of(content);
}

void WinuiBackend::request_window_close(orv_core::NativeHandle view) {
  // Only a secondary window closes this way; the main window's close is the
  // user's, never a root that happens not to be listed.
  if (const SecondaryWindow* window = secondary_window(element_of(view)))
    orv_xaml_window_request_close(window->window);
}

void WinuiBackend::raise_window(orv_core::NativeHandle view) {
  if (void* window = window_or_main(element_of(view))) orv_xaml_window_raise(window);
}

void WinuiBackend::set_window_title(orv_core::NativeHandle view, std::string_view title) {
  void* window = window_or_main(element_of(view));
  if (window == nullptr) return;
  const std::string text = to_shim_text(title);
  orv_xaml_window_set_title(window, text.c_str());
}

void WinuiBackend::apply_window_update(orv_core::NativeHandle view, const orv_core::WindowUpdate& update) {
  namespace windows = orv_core::windows;
  void* window = window_or_main(element_of(view));
  const auto* change = update.get_if<windows::WindowChange>();
  if (window == nullptr || change == nullptr) return;
  if (const auto* state = std::get_if<windows::StateChange>(change)) {
    orv_xaml_window_set_state(window, static_cast<std::uint32_t>(state->state));
  } else if (const auto* size = std::get_if<windows::ContentSizeChange>(change)) {
    const auto [x, y] = size->position.value_or(std::pair(0.0, 0.0));
    orv_xaml_window_set_content_size(window, size->position ? 1 : 0, x, y, 1, size->width, size->height);
  }
}

std::optional<orv_core::layout::Rect> WinuiBackend::window_frame(orv_core::NativeHandle view) {
  void* window = window_or_main(element_of(view));
  if (window == nullptr) return std::nullopt;
  std::array<double, 4> frame{};
  if (orv_xaml_window_frame(window, frame.data()) == 0) return std::nullopt;
  return orv_core::layout::Rect{frame[0], frame[1], frame[2], frame[3]};
}

}  // namespace orv_toolkit_winui
