#pragma once
// Messages a driver or the system sends to a window.

#include "orv/ui/geometry.hpp"

namespace orv_ui {

struct WindowMessage {
  enum class Type { close_requested, resized, activated, deactivated, settings_changed };
  Type type = Type::close_requested;
  Size size;  // resized: the new client size
};

}  // namespace orv_ui
