#include "orv/toolkit_winui/windows.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

#include "orv/core/windows/window_change.hpp"
#include "orv/spec/app_config.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

// Secondary windows: opening one with its chrome, and the operations that
// address a window by its root element (falling back to the main window
// where closing is not what is asked, but never for a closed window's root).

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
  if (std::ranges::find(closed_roots, root) != closed_roots.end()) return nullptr;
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
  std::erase(closed_roots, content);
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

namespace {

namespace windows = orv_core::windows;

// The shim's behaviour kind for a caption button: tags 4, 6, 7, ... 11 are
// kinds 0 to 6; any other value names no button.
std::optional<std::int32_t> behaviour_kind(windows::CaptionButton button) {
  const auto tag = static_cast<std::int32_t>(button);
  if (tag == 4) return 0;
  if (tag >= 6 && tag <= 11) return tag - 5;
  return std::nullopt;
}

void apply_change(void* window, const windows::WindowChange& change) {
  using orv_geometry::Size;
  std::visit(
      [window](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, windows::StateChange>) {
          orv_xaml_window_set_state(window, static_cast<std::uint32_t>(c.state));
        } else if constexpr (std::is_same_v<C, windows::ContentProtectionChange>) {
          orv_xaml_window_set_private(window, c.on ? 1 : 0);
        } else if constexpr (std::is_same_v<C, windows::ContentSizeChange>) {
          const orv_geometry::Point at = c.position.value_or(orv_geometry::Point{});
          const Size size = c.size.value_or(Size{});
          orv_xaml_window_set_content_size(window, c.position ? 1 : 0, at.x, at.y, c.size ? 1 : 0,
                                           size.width, size.height);
        } else if constexpr (std::is_same_v<C, windows::LimitsChange>) {
          const Size min = c.min.value_or(Size{});
          const Size max = c.max.value_or(Size{});
          orv_xaml_window_set_limits(window, min.width, min.height, max.width, max.height);
        } else if constexpr (std::is_same_v<C, windows::CaptionButtonChange>) {
          if (const auto kind = behaviour_kind(c.button))
            orv_xaml_window_set_behavior(window, *kind, c.on ? 1u : 0u);
        } else if constexpr (std::is_same_v<C, windows::AppearanceChange>) {
          orv_xaml_window_set_appearance(window, c.dark ? std::int32_t{*c.dark} : -1);
          {
            auto themed = winui_state().themed_windows.borrow_mut("themed windows already borrowed");
            if (c.dark) themed->insert(window);
            else themed->erase(window);
          }
          // The window's elements take the colours of its new theme.
          winui_reapply_theme();
        } else if constexpr (std::is_same_v<C, windows::AttentionChange>) {
          orv_xaml_window_attention(window, c.until_active ? 1 : 0);
        }
        // ReservedChange: nothing on this platform.
      },
      change);
}

}  // namespace

void WinuiBackend::apply_window_update(orv_core::NativeHandle view, const orv_core::WindowUpdate& update) {
  void* window = window_or_main(element_of(view));
  const auto* change = update.get_if<orv_core::windows::WindowChange>();
  if (window != nullptr && change != nullptr) apply_change(window, *change);
}

std::optional<orv_core::layout::Rect> WinuiBackend::window_frame(orv_core::NativeHandle view) {
  void* window = window_or_main(element_of(view));
  if (window == nullptr) return std::nullopt;
  std::array<double, 4> frame{};
  if (orv_xaml_window_frame(window, frame.data()) == 0) return std::nullopt;
  return orv_core::layout::Rect{frame[0], frame[1], frame[2], frame[3]};
}

}  // namespace orv_toolkit_winui
