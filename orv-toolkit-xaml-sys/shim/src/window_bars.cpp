/*
 * Keeps window bars in a map keyed by window address; the map does not own the windows, so entries
 * stay until forget_bars or clear_window_bars removes them.
 */
#include "window_bars.hpp"

#include <map>

namespace orv_toolkit_xaml_sys::shim {
namespace {

std::map<const orv_ui::Window*, WindowBars> bars;

}  // namespace

WindowBars* bars_of(const orv_ui::Window* window) {
  auto found = bars.find(window);
  return found == bars.end() ? nullptr : &found->second;
}

// Adds an empty entry on first use, which bars_of then finds.
WindowBars& bars_for(const orv_ui::Window* window) { return bars[window]; }
void forget_bars(const orv_ui::Window* window) { bars.erase(window); }
void clear_window_bars() { bars.clear(); }

}  // namespace orv_toolkit_xaml_sys::shim
