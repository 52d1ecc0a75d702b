#pragma once
// The window state machine (normal, minimised, maximised, full screen) as a
// pure rule over a window's placement and styles. Full screen saves the
// placement and styles it replaces and leaving it puts them back shown
// normally, so a window maximised before full screen comes back normal.

#include <cstdint>
#include <optional>

#include "chrome.hpp"

namespace orv_toolkit_xaml_sys::shim::window_state {

using chrome::IntRect;
using chrome::ShowState;

// Style bits of a top-level window.
enum Style : uint32_t {
  kCaption = 1u << 0, kSystemMenu = 1u << 1, kSizingFrame = 1u << 2, kMinimiseBox = 1u << 3,
  kMaximiseBox = 1u << 4, kPopup = 1u << 5,
  kOverlapped = kCaption | kSystemMenu | kSizingFrame | kMinimiseBox | kMaximiseBox,
};
enum ExtendedStyle : uint32_t {
  kDialogFrame = 1u << 0, kWindowEdge = 1u << 1, kClientEdge = 1u << 2, kStaticEdge = 1u << 3,
};

// The values reported to the backend.
enum Reported : uint32_t { kNormal = 0, kMinimised = 1, kMaximised = 2, kFullScreen = 3 };

struct Placement {
  IntRect normal;  // the restored rectangle
  ShowState show = ShowState::normal;
  bool restores_to_maximised = false;  // a minimised window that was maximised
  friend bool operator==(const Placement&, const Placement&) = default;
};

struct Window {
  Placement placement;
  IntRect rect;  // where the window is now
  uint32_t style = kOverlapped;
  uint32_t extended_style = kWindowEdge;
};

// Kept per window from its first state change on.
struct Record {
  std::optional<uint32_t> last_reported;
  bool full_screen = false;
  Placement saved_placement;
  uint32_t saved_style = 0;
  uint32_t saved_extended_style = 0;
};

// The state to report: 1 minimised, 3 full screen, 2 maximised, else 0.
uint32_t current(const Window& window, const Record& record);

// Applies a requested state (0..3; larger values change nothing) on the
// monitor whose bounds and work area are given; answers the resulting state.
uint32_t request(Window& window, Record& record, uint32_t state, IntRect monitor_bounds,
                 IntRect monitor_work);

// Whether `state` is to be reported: a change from the last report, or any
// result when `forced`. Updates the record.
bool should_report(Record& record, uint32_t state, bool forced);

}  // namespace orv_toolkit_xaml_sys::shim::window_state
