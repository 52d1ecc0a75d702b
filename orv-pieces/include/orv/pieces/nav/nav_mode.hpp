#pragma once
// How a navigation piece presents its destinations: the style the
// application asks for, adjusted to what the backend can show and to the
// number of destinations, and the mode the element shows, which follows the
// window's size classes unless the application forces one.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/backend/capability.hpp"

namespace orv_pieces::nav {

using orv_core::Support;

enum class NavStyle : std::uint8_t { Adaptive = 0, Tabs = 1, Sidebar = 2 };
enum class NavMode : std::uint8_t { Split = 0, Stack = 1, Tabs = 2, Rail = 3 };

// The backend's answers the navigation asks for, in the order it asks them.
struct NavCapabilities {
  Support split = Support::Unsupported;
  Support tabs = Support::Unsupported;
  Support tabs_adaptive = Support::Unsupported;
  Support represent = Support::Unsupported;
  Support content_list = Support::Unsupported;
  Support drawer = Support::Unsupported;

  // Asks the installed backend.
  static NavCapabilities query();
};

// Where the backend draws a drawer, more than five destinations turn tabs
// into a sidebar (unless document tabs keep the declared style).
NavStyle resolve_nav_style(NavStyle requested, const NavCapabilities& caps, std::size_t routes,
                           bool document_tabs);

struct NavModes {
  NavMode native;     // what the element is created with
  NavMode logical;    // what the piece lays out and works in
  bool automatic;     // follows the size classes
  friend bool operator==(const NavModes&, const NavModes&) = default;
};

// `mode_override` is the forced mode byte (0 to 3), if any.
NavModes resolve_nav_mode(NavStyle style, std::optional<std::uint8_t> mode_override,
                          const NavCapabilities& caps, const orv_core::ambient::MaybeSizeClass& size);

// The display mode the size-class effect sends, from the piece's display
// style and flags: styles 0 to 3 pin a mode family, any other follows the
// window.
struct NavDisplayFlags {
  std::uint8_t a = 0;  // 0: no split to show
  std::uint8_t b = 0;  // the pinned style's own mode is available
  std::uint8_t c = 0;  // a split stays a split whatever the width
  std::uint8_t d = 0;  // follow the width class
  std::uint8_t e = 0;  // added to the stacked mode (0 stack, 1 tabs)
  std::uint8_t f = 0;  // 1: tabs only; other non-zero: split unless compact
};
std::uint8_t nav_display_mode(std::uint8_t style, const NavDisplayFlags& flags,
                              const orv_core::ambient::MaybeSizeClass& size);

}  // namespace orv_pieces::nav
