#include "snapshots.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "orv/ui/png.hpp"
#include "orv/ui/window.hpp"
#include "orv/xaml_sys/entry_guard.hpp"
#include "host.hpp"
#include "main_window.hpp"
#include "records.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// What a failed system capture reports: it is not supported here.
constexpr int kCaptureUnsupported = 10;
// The size entry's answer when there is no size to read, as when it fails.
constexpr std::int32_t kNoSize = 9;

// Lets the windows lay out and present fresh frames before one is drawn; the
// first capture of a run waits for more of them. Posted work stays queued
// until the capture is over, so it cannot change what is drawn.
void settle_display() {
  Host& state = host();
  const bool first = !state.display_settled;
  state.display_settled = true;
  state.loop->pump_until_presented(first ? 10 : 2, std::chrono::milliseconds(first ? 4000 : 2000));
}

std::int32_t capture_content(orv_ui::Window* window, const char* path) {
  if (!window || window->frame().private_content) return 1;
  entry_guard::report(fmt::format("orv-toolkit-winui: window capture failed ({}); capturing the XAML tree instead\n",
                                  kCaptureUnsupported),
                      false);
  settle_display();
  orv_ui::Bitmap picture = window->snapshot();
  if (picture.width < 1 || picture.height < 1) return 2;
  // A fresh file only: a file or link already at the path is left alone.
  const int fd = ::open(path ? path : "", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return 4;
  const bool written = orv_ui::write_png(fd, picture).has_value();
  const bool closed = ::close(fd) == 0;
  if (written && closed) return 0;
  ::unlink(path);  // no half-written picture stays behind
  return 4;
}

}  // namespace

std::int32_t snapshot_window(OrvHostWindow* window, const char* path) {
  if (!window) return 1;
  window->client_offset[0] = window->client_offset[1] = 0;
  return capture_content(window->window, path);
}

std::int32_t snapshot_window2(OrvWindow2* window, const char* path) {
  return capture_content(window ? window->window : nullptr, path);
}

std::int32_t snapshot_size(OrvHostWindow* window, double* out_size) {
  if (!native_window(window) || !out_size) return kNoSize;
  content_size(window, &out_size[0], &out_size[1]);
  return 0;
}

std::int32_t snapshot_origin(OrvHostWindow* window, double* out_origin) {
  if (!window || !out_origin) return 1;
  out_origin[0] = window->client_offset[0];
  out_origin[1] = window->client_offset[1];
  return 0;
}

}  // namespace orv_toolkit_xaml_sys::shim
