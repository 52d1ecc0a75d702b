#include "island.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "control_names.hpp"
#include "host.hpp"
#include "languages.hpp"
#include "orv/xaml_sys/entry_guard.hpp"
#include "pointer.hpp"
#include "theme.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// Runs the window's own messages and layout, but no posted work, until the
// root has loaded or the wait is over. A virtual clock never moves here, so
// one pass is all there is.
void wait_for_load(orv_ui::Loop& loop, orv_ui::Window& window, Element& root,
                   std::chrono::milliseconds wait) {
  bool loaded = false;
  auto token = root.add_handler(orv_ui::Event::loaded,
                                [&](Element&, orv_ui::EventArgs&) { loaded = true; });
  const int64_t deadline =
      loop.clock().now_ns() + std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
  while (true) {
    loop.pump_excluding_posts();
    window.update_layout();
    if (loaded || loop.clock().is_virtual() || loop.clock().now_ns() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  root.remove_handler(token);
}

// As the system does with a window larger than every monitor together, a
// requested size is limited to the desktop's extent; the window's pixels are
// held in memory.
orv_ui::Size within_desktop(orv_ui::Size size, const std::vector<orv_ui::Monitor>& monitors) {
  if (monitors.empty()) return size;
  double left = monitors.front().bounds.x, top = monitors.front().bounds.y;
  double right = left, bottom = top;
  for (const orv_ui::Monitor& m : monitors) {
    left = std::min(left, m.bounds.x);
    top = std::min(top, m.bounds.y);
    right = std::max(right, m.bounds.x + m.bounds.width);
    bottom = std::max(bottom, m.bounds.y + m.bounds.height);
  }
  if (right - left >= 1) size.width = std::min(size.width, right - left);
  if (bottom - top >= 1) size.height = std::min(size.height, bottom - top);
  return size;
}

}  // namespace

ThemeOverride theme_override_from(const char* value) {
  if (!value) return ThemeOverride::none;
  if (std::strcmp(value, "dark") == 0) return ThemeOverride::dark;
  if (std::strcmp(value, "light") == 0) return ThemeOverride::light;
  return ThemeOverride::none;
}

ThemeOverride theme_override() { return theme_override_from(std::getenv("ORV_THEME")); }

void fail(const orv_ui::UiError& error) {
  throw entry_guard::PlatformError(static_cast<uint32_t>(error.code), error.message);
}

Ref<Element> make_root_canvas() {
  Ref<Element> root = Element::make(Kind::canvas);
  root->set(Prop::horizontal_alignment, orv_ui::enum_value(orv_ui::HorizontalAlignment::stretch));
  root->set(Prop::vertical_alignment, orv_ui::enum_value(orv_ui::VerticalAlignment::stretch));
  // There are no system backdrops here: the root is always opaque.
  apply_application_theme(*root);
  apply_application_language(*root);
  return root;
}

Ref<Element> append_content_canvas(Element& root) {
  Ref<Element> content = Element::make(Kind::canvas);
  content->set(Prop::canvas_left, 0.0);
  content->set(Prop::canvas_top, 0.0);
  if (auto added = root.append_child(content); !added) fail(added.error());
  return content;
}

std::unique_ptr<orv_ui::Window> open_island(const char* title, int32_t width, int32_t height,
                                            const Ref<Element>& root,
                                            std::chrono::milliseconds wait) {
  Host& h = host();
  orv_ui::WindowOptions options;
  options.title = title ? title : "";
  options.size = within_desktop({double(std::max(width, 1)), double(std::max(height, 1))},
                                h.loop->driver().monitors());
  auto opened = orv_ui::Window::open(*h.loop, options);
  if (!opened) fail(opened.error());
  std::unique_ptr<orv_ui::Window> window = std::move(*opened);
  window->set_content(root);
  watch_pointer(*root);
  wait_for_load(*h.loop, *window, *root, wait);
  return window;
}

}  // namespace orv_toolkit_xaml_sys::shim
