#pragma once
// What a secondary window's spec carries for this backend besides its title
// and sizes (`WindowSpec::chrome`), and the chrome record the shim is given
// for it.

#include <cstdint>
#include <optional>

#include "orv/core/layout/node_layout.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {

struct WindowChrome {
  std::uint8_t placement = 0;  // 0 system, 1 centred, 2 at (x, y)
  double x = 0;
  double y = 0;
  std::optional<orv_core::layout::Size> max_size{};
  std::uint8_t frame_mode = 0;
  // 3 no backdrop, 4 the second kind, any other value that system backdrop.
  std::uint8_t material = 3;
  std::uint8_t shadow = 1;
  std::uint8_t resizable = 1;
};

// The position counts only for placement 2.
OrvXamlChrome chrome_record(const WindowChrome& chrome);

}  // namespace orv_toolkit_winui
