#pragma once
// Messages a driver or the system sends to a window.

#include "orv/ui/geometry.hpp"

namespace orv_ui {

struct WindowMessage {
  enum class Type { close_requested, resized, activated, deactivated, settings_changed, scale_changed };
  Type type = Type::close_requested;
  Size size;         // resized: the new client size
  double scale = 0;  // scale_changed: device pixels per layout pixel on the new monitor
};

}  // namespace orv_ui
