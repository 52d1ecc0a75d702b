#pragma once
// The window registry and the operations that take a window record of
// either kind: chrome, placement, state, limits, behaviours, and the
// secondary windows themselves.

#include <cstdint>
#include <map>
#include <memory>

#include "chrome.hpp"
#include "orv/ui/window.hpp"
#include "orv_xaml.h"
#include "window_state.hpp"

namespace orv_toolkit_xaml_sys::shim {

// The main window's id in reports.
inline constexpr uint64_t kMainWindowId = ~uint64_t{0};

struct WindowSlot {
  chrome::WindowEntry entry;
  window_state::Window placement;
  window_state::Record state;
  bool reports_suppressed = false;  // while a state change of ours runs
};

struct WindowRegistry {
  std::map<const orv_ui::Window*, WindowSlot> slots;
  std::map<const orv_ui::Window*, std::unique_ptr<OrvWindow2>> secondary;
  const orv_ui::Window* active = nullptr;  // the window the user works in, if known
};

WindowSlot* slot_of(const orv_ui::Window* window);

// Creates or resets the window's registry entry from its chrome (null: the
// defaults), applies the frame and places the window.
WindowSlot& register_window(orv_ui::Window& window, uint64_t id, const OrvXamlChrome* chrome);
void forget_window(const orv_ui::Window& window);
// Routes the window's close, activation and size messages to the callbacks.
void route_window_messages(orv_ui::Window& window);
// Gives the window its window-wide keys: menu accelerators before any
// element sees a key, a cover's Escape once no element took it.
void route_window_keys(orv_ui::Window& window);

OrvWindow2* open_secondary_window(const char* title, int32_t width, int32_t height, uint64_t id,
                                  int32_t modal, const OrvXamlChrome* chrome);
void destroy_secondary_window(OrvWindow2* window);
ElementHandle* secondary_core_root(OrvWindow2* window);
// Registers the main window's content-size callback and reports once.
void on_main_content_size(OrvHostWindow* window, OrvXamlContentSizeCallback handler);

// Window operations; a null record means the main window.
void request_close(void* window);
void raise(void* window);
void set_title(void* window, const char* title);
void attention(void* window, int32_t flag);
void set_private(void* window, int32_t flag);
void set_appearance(void* window, int32_t theme);
void set_behavior(void* window, int32_t kind, uint32_t flag);
int32_t window_frame(void* window, double* out_xywh);
void set_content_size(void* window, int32_t has_position, double x, double y, int32_t has_size,
                      double width, double height);
void set_limits(void* window, double min_width, double min_height, double max_width,
                double max_height);
void set_state(void* window, uint32_t state);
int32_t monitors(OrvXamlMonitor* out, int32_t capacity);

}  // namespace orv_toolkit_xaml_sys::shim
