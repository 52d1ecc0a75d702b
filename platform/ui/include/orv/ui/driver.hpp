#pragma once
// A window driver: where windows appear and where their input comes from.
// `headless` keeps everything in memory on a virtual clock; `sdl` opens real
// windows. ORV_DISPLAY_DRIVER picks one ("headless" or "sdl"); without it the
// choice is sdl when DISPLAY or WAYLAND_DISPLAY is set, else headless.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "orv/ui/clock.hpp"
#include "orv/ui/error.hpp"
#include "orv/ui/geometry.hpp"
#include "orv/ui/window_frame.hpp"

namespace orv_ui {

class Loop;
class Window;

struct Monitor {
  std::string name;
  Rect bounds;        // in pixels
  Rect work_area;
  double scale = 1.0;
  bool primary = false;
};

class Driver {
 public:
  virtual ~Driver() = default;
  virtual std::string_view name() const = 0;
  virtual Clock& clock() = 0;

  virtual std::expected<void, UiError> open_window(Window& window) = 0;
  virtual void close_window(Window& window) = 0;
  // Shows the window's freshly painted surface.
  virtual void present(Window& window) = 0;

  // Waits at most `timeout` (negative: without limit) for input or a wake,
  // handing whatever arrives to the windows' queues.
  virtual void wait(Loop& loop, std::chrono::nanoseconds timeout) = 0;
  // Any thread: ends a wait early.
  virtual void wake() = 0;

  virtual std::vector<Monitor> monitors() const = 0;

  // The window's title, frame or hit-test hook changed.
  virtual void update_window(Window&) {}
  virtual void raise_window(Window&) {}
  virtual void request_attention(Window&, bool /*until_active*/) {}
  virtual void show_cursor(Window&, Cursor) {}
  // Keeps `window` above `owner` (null: none); a modal one is the owner's
  // dialog as far as the desktop is concerned.
  virtual void set_owner(Window& /*window*/, Window* /*owner*/, bool /*modal*/) {}
  // The modifier keys held now (kModShift, kModControl, kModAlt, kModMeta).
  virtual std::uint32_t held_modifiers() const = 0;
  // The desktop's clipboard, as text: what text boxes copy and paste.
  virtual std::string clipboard_text() const = 0;
  virtual void set_clipboard_text(std::string text) = 0;
};

struct HeadlessOptions {
  bool virtual_clock = true;
  std::vector<Monitor> monitors{{"display-0", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true}};
};

class HeadlessDriver;
std::unique_ptr<HeadlessDriver> make_headless_driver(HeadlessOptions options = {});
std::expected<std::unique_ptr<Driver>, UiError> make_sdl_driver();

// The driver ORV_DISPLAY_DRIVER names; an unknown name is an error.
std::expected<std::unique_ptr<Driver>, UiError> make_driver_from_environment();

}  // namespace orv_ui
