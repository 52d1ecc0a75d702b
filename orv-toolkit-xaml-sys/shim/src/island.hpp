#pragma once
// The element skeleton every top-level window hosts: a root canvas that
// fills the window and carries its theme, and the content canvas the
// element tree attaches under.

#include <chrono>

#include "orv/ui/element.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/window.hpp"

namespace orv_toolkit_xaml_sys::shim {

// "dark" or "light" in ORV_THEME, exactly; else none.
enum class ThemeOverride { none, light, dark };
ThemeOverride theme_override_from(const char* value);
ThemeOverride theme_override();

[[noreturn]] void fail(const orv_ui::UiError& error);

// A canvas filling the window, in the application's theme and language.
orv_ui::Ref<orv_ui::Element> make_root_canvas();
// A canvas at (0, 0) appended to `root`.
orv_ui::Ref<orv_ui::Element> append_content_canvas(orv_ui::Element& root);
// Opens a window on the host's loop showing `root`, and waits at most
// `wait` for the root to load; a root that never loads only ends the wait.
std::unique_ptr<orv_ui::Window> open_island(const char* title, int32_t width, int32_t height,
                                            const orv_ui::Ref<orv_ui::Element>& root,
                                            std::chrono::milliseconds wait);

}  // namespace orv_toolkit_xaml_sys::shim
