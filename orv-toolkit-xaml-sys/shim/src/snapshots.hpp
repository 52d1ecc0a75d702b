#pragma once
// Window snapshots as PNG files at paths the backend names. There is no
// system capture of a window's frame here: every snapshot renders the
// window's content, which puts the client area at the image's origin.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

// 0 written; 1 no window (or one marked private, which is never captured),
// 2 nothing to draw, 4 the file could not be created or written.
std::int32_t snapshot_window(OrvHostWindow* window, const char* path);
std::int32_t snapshot_window2(OrvWindow2* window, const char* path);
// 0 with the main window's content width and height, as
// orv_xaml_window_content_size reads them; 9 without the window or out.
std::int32_t snapshot_size(OrvHostWindow* window, double* out_size);
// 0 with the client offset of the last snapshot; 1 without a window or out.
std::int32_t snapshot_origin(OrvHostWindow* window, double* out_origin);

}  // namespace orv_toolkit_xaml_sys::shim
