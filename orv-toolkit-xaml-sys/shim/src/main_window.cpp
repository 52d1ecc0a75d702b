#include "main_window.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "host.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/settings.hpp"
#include "orv/xaml_sys/entry_guard.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;
using orv_ui::Ref;

// A root that never loads ends the wait, not the start-up.
constexpr std::chrono::milliseconds kLoadWait{4000};

[[noreturn]] void fail(const orv_ui::UiError& error) {
  throw entry_guard::PlatformError(static_cast<uint32_t>(error.code), error.message);
}

Ref<Element> make_root_canvas(ThemeOverride theme) {
  Ref<Element> root = Element::make(Kind::canvas);
  root->set(Prop::horizontal_alignment, orv_ui::enum_value(orv_ui::HorizontalAlignment::stretch));
  root->set(Prop::vertical_alignment, orv_ui::enum_value(orv_ui::VerticalAlignment::stretch));
  bool dark = theme == ThemeOverride::dark ||
              (theme == ThemeOverride::none && orv_ui::system_settings().dark);
  if (theme != ThemeOverride::none)
    root->set(Prop::requested_theme,
              orv_ui::enum_value(dark ? orv_ui::Theme::dark : orv_ui::Theme::light));
  uint8_t level = dark ? 0x20 : 0xF3;
  root->set(Prop::background, orv_ui::solid({0xFF, level, level, level}));
  return root;
}

// Runs the window's own messages and layout, but no posted work, until the
// root has loaded or the wait is over. A virtual clock never moves here, so
// one pass is all there is.
void wait_for_load(orv_ui::Loop& loop, orv_ui::Window& window, Element& root) {
  bool loaded = false;
  auto token = root.add_handler(orv_ui::Event::loaded,
                                [&](Element&, orv_ui::EventArgs&) { loaded = true; });
  const int64_t deadline = loop.clock().now_ns() +
                           std::chrono::duration_cast<std::chrono::nanoseconds>(kLoadWait).count();
  while (true) {
    loop.pump_excluding_posts();
    window.update_layout();
    if (loaded || loop.clock().is_virtual() || loop.clock().now_ns() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  root.remove_handler(token);
}

}  // namespace

ThemeOverride theme_override_from(const char* value) {
  if (!value) return ThemeOverride::none;
  if (std::strcmp(value, "dark") == 0) return ThemeOverride::dark;
  if (std::strcmp(value, "light") == 0) return ThemeOverride::light;
  return ThemeOverride::none;
}

OrvHostWindow* open_main_window(const char* title, int32_t width, int32_t height,
                                int32_t min_width, int32_t min_height, const OrvXamlChrome* chrome) {
  Host& h = host();
  if (h.main_record) {
    throw entry_guard::PlatformError(static_cast<uint32_t>(orv_ui::kInvalidOperation),
                                     "the main window exists already");
  }
  h.min_client_width = min_width;
  h.min_client_height = min_height;
  ThemeOverride theme = theme_override_from(std::getenv("ORV_THEME"));
  (void)chrome;

  orv_ui::WindowOptions options;
  options.title = title ? title : "";
  options.size = {double(std::max(width, 1)), double(std::max(height, 1))};
  auto opened = orv_ui::Window::open(*h.loop, options);
  if (!opened) fail(opened.error());

  auto record = std::make_unique<OrvHostWindow>();
  record->owned = std::move(*opened);
  record->window = record->owned.get();
  record->root_canvas = make_root_canvas(theme);
  record->window->set_content(record->root_canvas);
  wait_for_load(*h.loop, *record->window, *record->root_canvas);

  record->content_canvas = Element::make(Kind::canvas);
  record->content_canvas->set(Prop::canvas_left, 0.0);
  record->content_canvas->set(Prop::canvas_top, 0.0);
  if (auto added = record->root_canvas->append_child(record->content_canvas); !added)
    fail(added.error());

  record->focus_sink = Element::make(Kind::content_control);
  record->focus_sink->set(Prop::width, 1.0);
  record->focus_sink->set(Prop::height, 1.0);
  record->focus_sink->set(Prop::opacity, 0.0);
  record->focus_sink->set(Prop::is_tab_stop, false);
  record->focus_sink->set(Prop::canvas_left, -100.0);
  record->focus_sink->set(Prop::canvas_top, -100.0);
  if (auto added = record->root_canvas->append_child(record->focus_sink); !added)
    fail(added.error());

  OrvHostWindow* published = record.get();
  h.main_record = std::move(record);
  {
    // One hold of the lock: a post sees the window fully published or not
    // at all, and the work held until now goes first, in order.
    std::lock_guard lock(h.post_lock);
    h.main = published;
    h.main_created = true;
    h.loop->publish(*published->window);
  }
  return published;
}

void destroy_main_window() {
  Host& h = host();
  if (!h.main_record || !h.main_record->window) return;
  {
    std::lock_guard lock(h.post_lock);
    h.main_record->window = nullptr;
    h.main = nullptr;
    h.main_gone = true;
  }
  // The record stays for the rest of the process; its window goes.
  h.main_record->owned.reset();
}

void content_size(OrvHostWindow* window, double* out_width, double* out_height) {
  orv_ui::Window* native = native_window(window ? window : host().main_record.get());
  if (!native) return;
  orv_ui::Size size = native->client_size();
  if (out_width) *out_width = size.width;
  if (out_height) *out_height = size.height;
}

}  // namespace orv_toolkit_xaml_sys::shim
