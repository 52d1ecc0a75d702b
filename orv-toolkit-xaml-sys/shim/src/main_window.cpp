#include "main_window.hpp"

#include "control_names.hpp"
#include "dialogs.hpp"
#include "shell_window.hpp"
#include "window_settings.hpp"

#include <chrono>

#include "host.hpp"
#include "island.hpp"
#include "layout_reports.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/ui/settings.hpp"
#include "theme.hpp"
#include "orv/xaml_sys/entry_guard.hpp"
#include "windows.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr std::chrono::milliseconds kLoadWait{4000};

// Takes programmatic focus when it has to leave every other element.
Ref<Element> append_focus_sink(Element& root) {
  Ref<Element> sink = Element::make(Kind::content_control);
  sink->set(Prop::width, 1.0);
  sink->set(Prop::height, 1.0);
  sink->set(Prop::opacity, 0.0);
  sink->set(Prop::is_tab_stop, false);
  sink->set(Prop::canvas_left, -100.0);
  sink->set(Prop::canvas_top, -100.0);
  if (auto added = root.append_child(sink); !added) fail(added.error());
  return sink;
}

// The minimum client size of start-up (values below 1 mean none); size
// limits set later take its place.
void apply_minimum_client_size(orv_ui::Window& window, int32_t min_width, int32_t min_height) {
  if (min_width < 1 && min_height < 1) return;
  orv_ui::WindowFrame frame = window.frame();
  frame.min_size = {double(std::max(min_width, 0)), double(std::max(min_height, 0))};
  window.set_frame(frame);
}

}  // namespace

void show_main_window(OrvHostWindow* window) {
  orv_ui::Window* native = native_window(window ? window : main_window_record());
  if (!native) return;
  orv_ui::WindowFrame frame = native->frame();
  frame.visible = true;
  frame.show = orv_ui::ShowState::normal;
  native->set_frame(frame);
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

  install_theme_palette();
  h.system_dark_seen = orv_ui::system_settings().dark;
  auto record = std::make_unique<OrvHostWindow>();
  record->root_canvas = make_root_canvas();
  record->owned = open_island(title, width, height, record->root_canvas, kLoadWait);
  record->window = record->owned.get();
  register_window(*record->window, kMainWindowId, chrome);
  // A later step that fails takes the window out of the registry with it.
  orv::ScopeExit unregister([native = record->window] { forget_window(*native); });
  route_window_messages(*record->window);
  route_window_keys(*record->window);
  apply_minimum_client_size(*record->window, min_width, min_height);
  record->content_canvas = append_content_canvas(*record->root_canvas);
  record->focus_sink = append_focus_sink(*record->root_canvas);

  OrvHostWindow* published = record.get();
  unregister.dismiss();
  h.main_record = std::move(record);
  {
    // One hold of the lock: a post sees the window fully published or not
    // at all, and the work held until now goes first, in order.
    std::lock_guard lock(h.post_lock);
    h.main = published;
    h.main_created = true;
    h.loop->publish(*published->window);
  }
  // The first layout reports the caption inset once.
  layout_window(*published->window);
  // A badge or progress set before the window shows now, progress first.
  apply_taskbar_state();
  return published;
}

void destroy_main_window() {
  Host& h = host();
  if (!h.main_record || !h.main_record->window) return;
  // Its dialogs answer as a dismiss does rather than wait for ever.
  end_dialogs_in(*h.main_record->window);
  // A window left open still needs its posts: its own close comes back as
  // one, and without the shell window it would never close.
  if (!h.windows.secondary.empty()) shell_window();
  {
    std::lock_guard lock(h.post_lock);
    h.main_record->window = nullptr;
    h.main = nullptr;
    h.main_gone = true;
    h.shell_running = shell_takes_over_posts();
  }
  forget_window(*h.main_record->owned);
  // The record stays for the rest of the process; its window goes.
  h.main_record->owned.reset();
}

OrvHostWindow* main_window_record() { return host().main_record.get(); }

void content_size(OrvHostWindow* window, double* out_width, double* out_height) {
  orv_ui::Window* native = native_window(window ? window : main_window_record());
  if (!native) return;
  orv_ui::Size size = native->client_size();
  if (out_width) *out_width = size.width;
  if (out_height) *out_height = size.height;
}

}  // namespace orv_toolkit_xaml_sys::shim
