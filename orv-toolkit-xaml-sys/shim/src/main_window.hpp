#pragma once
// The main window: start-up, its fixed skeleton, publication and its end.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

// Opens the main window with a client area of width × height, builds its
// root canvas, content canvas and focus sink, waits for the root to load and
// publishes the window, which releases the work posted before it existed.
// Throws on failure (the entry reports it and answers null).
OrvHostWindow* open_main_window(const char* title, int32_t width, int32_t height,
                                int32_t min_width, int32_t min_height, const OrvXamlChrome* chrome);
void destroy_main_window();
// Shows the window normally (restored, visible).
void show_main_window(OrvHostWindow* window);
void content_size(OrvHostWindow* window, double* out_width, double* out_height);
// The main window's record, or null before it opens.
OrvHostWindow* main_window_record();

}  // namespace orv_toolkit_xaml_sys::shim
