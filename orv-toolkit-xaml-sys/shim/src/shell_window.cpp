#include "shell_window.hpp"

#include <memory>

#include "host.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

bool keep_running = false;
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

void set_keep_running(int32_t on) {
  keep_running = on != 0;
  if (keep_running) shell_window();
}

bool shell_takes_over_posts() {
  if (!keep_running || !hidden) return false;
  host().loop->publish(*hidden);
  return true;
}

void close_shell_window() {
  keep_running = false;
  hidden.reset();
}

}  // namespace orv_toolkit_xaml_sys::shim
