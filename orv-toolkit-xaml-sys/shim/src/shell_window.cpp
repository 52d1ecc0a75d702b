#include "shell_window.hpp"

#include <memory>

#include "host.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

std::unique_ptr<orv_ui::Window> hidden;

}  // namespace

orv_ui::Window* shell_window() {
  if (hidden) return hidden.get();
  auto opened = orv_ui::Window::open(*host().loop, {"", {1, 1}, 1.0});
  if (!opened) return nullptr;
  hidden = std::move(*opened);
  orv_ui::WindowFrame frame = hidden->frame();
  frame.visible = false;
  hidden->set_frame(frame);
  return hidden.get();
}

// Off changes nothing: a shell window once made stays for the process.
void set_keep_running(int32_t on) {
  if (!on || hidden || !shell_window()) return;
  // The main window may be gone already: the posts resume here.
  Host& h = host();
  std::lock_guard lock(h.post_lock);
  if (h.main_gone && !h.shell_running) h.shell_running = shell_takes_over_posts();
}

bool shell_takes_over_posts() {
  if (!hidden) return false;
  host().loop->publish(*hidden);
  return true;
}

void close_shell_window() { hidden.reset(); }

}  // namespace orv_toolkit_xaml_sys::shim
