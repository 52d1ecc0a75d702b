/*
 * Picks the display driver: a non-empty ORV_DISPLAY_DRIVER decides, else a non-empty DISPLAY or
 * WAYLAND_DISPLAY selects SDL, and with neither it is headless.
 */
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "orv/ui/driver.hpp"
#include "orv/ui/headless_driver.hpp"

namespace orv_ui {

std::expected<std::unique_ptr<Driver>, UiError> make_driver_from_environment() {
  const char* chosen = std::getenv("ORV_DISPLAY_DRIVER");
  // A string_view must not be built from null, so an unset variable becomes empty and counts as no
  // choice.
  std::string_view name = chosen ? chosen : "";
  if (name.empty()) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    name = (display && *display) || (wayland && *wayland) ? "sdl" : "headless";
  }
  if (name == "headless") return std::unique_ptr<Driver>(make_headless_driver());
  if (name == "sdl") return make_sdl_driver();
  return std::unexpected(
      UiError{kInvalidArgument, fmt::format("ORV_DISPLAY_DRIVER must be \"headless\" or \"sdl\", not \"{}\"", name)});
}

}  // namespace orv_ui
