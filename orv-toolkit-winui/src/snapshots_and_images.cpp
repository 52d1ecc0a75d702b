/*
 * Gets pictures out of the shim by two routes. A snapshot is written by the shim to a file, read
 * back and returned directly, with the file and its directory removed afterwards. Exports and
 * drawings are keyed by image id and answered by an event carrying the caller's request id, on
 * success and on failure alike. A drawing that succeeds is also noted in the image records before
 * its event goes out.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "orv/core/image/export_request.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/spec/image/image_error.hpp"
#include "orv/spec/image/image_format.hpp"
#include "orv/toolkit_winui/canvas_items.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/registry_operations.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "platform/os/temp_directory.hpp"

// Pixels between the framework and the shim: window snapshots as PNG
// bytes (answered at once), and encoding and rendering registered images
// (answered later as events to no node).

namespace orv_toolkit_winui {
namespace {

namespace fs = std::filesystem;

std::string os_error(int code) { return std::strerror(code); }

// The whole file, read through a descriptor that refuses to follow a link.
std::expected<std::vector<std::uint8_t>, std::string> read_private_file(const fs::path& path) {
  // O_NOFOLLOW covers the last path component only; the private directory protects the part before
  // it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error(errno));
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal has lost nothing and is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first, since close may overwrite errno.
      const int code = errno;
      ::close(fd);
      return std::unexpected(os_error(code));
    }
    // Zero marks the end of the file. Short reads before that are normal and are just appended.
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  ::close(fd);
  return bytes;
}

// The shim writes the picture to a file. It goes into a directory made for
// this one snapshot that only this user can enter, so no other user can
// plant a link or a picture of their own where it is read; both are gone
// when the snapshot is answered.
template <class Capture>
orv_core::PngResult snapshot_through_file(Capture capture) {
  // mkdtemp writes the chosen name over the trailing X characters, so the string must be writable
  // and holds the real path afterwards.
  std::string directory = (platform_os::temp_directory() / "orv-xaml-snap-XXXXXX").string();
  if (::mkdtemp(directory.data()) == nullptr) return std::unexpected(os_error(errno));
  const fs::path file = fs::path(directory) / fmt::format("orv-xaml-snap-{}.png", ::getpid());
  const std::int32_t code = capture(file.c_str());
  // The file is read into memory before it is unlinked, and unlinked before rmdir, which removes
  // only an empty directory. A failed capture takes the same way out, so a partly written file
  // goes too.
  orv_core::PngResult answer =
      code != 0 ? orv_core::PngResult(std::unexpected(fmt::format("snapshot failed (rc={})", code)))
                : read_private_file(file);
  ::unlink(file.c_str());
  ::rmdir(directory.c_str());
  return answer;
}

}  // namespace

orv_core::PngResult WinuiBackend::snapshot_view() {
  if (main_window == nullptr) return std::unexpected(std::string("no window"));
  return snapshot_through_file([&](const char* path) { return orv_xaml_snapshot_window(main_window, path); });
}

// A view that has no secondary window of its own is answered with the main window's picture.
orv_core::PngResult WinuiBackend::snapshot_window(orv_core::NativeHandle view) {
  const SecondaryWindow* window = secondary_window(element_of(view));
  if (window == nullptr) return snapshot_view();
  return snapshot_through_file([&](const char* path) { return orv_xaml_snapshot_window2(window->window, path); });
}

void WinuiBackend::export_image(std::uint64_t request_id, std::uint64_t image_id,
                                const orv_core::ExportOptions& options) {
  namespace kind = orv_core::tree::event_kind;
  const auto* given = options.get_if<orv_core::image::ExportRequest>();
  // Options of another type, or none, count as a default request.
  const orv_core::image::ExportRequest request = given != nullptr ? *given : orv_core::image::ExportRequest{};
  auto fail = [&](orv_spec::ImageError error) {
    emit_native_event(kNoNode, native_event(kind::image_exported, std::pair{request_id, error}));
  };
  // Format 0 is the only one accepted, in step with export_formats.
  if (request.format != 0) return fail(orv_spec::ImageError::Unsupported);
  std::int32_t length = 0;
  // Without a requested size both sides are passed as 0.
  std::uint8_t* encoded = orv_xaml_encode_image(image_id, request.size ? to_shim_int(request.size->width) : 0,
                                                request.size ? to_shim_int(request.size->height) : 0, &length);
  if (encoded == nullptr) return fail(orv_spec::ImageError::CannotEncode);
  // The encoded buffer belongs to this code once returned: it is copied, then freed with
  // std::free. A negative length is treated as an empty buffer.
  std::vector<std::uint8_t> bytes(encoded, encoded + std::max(length, 0));
  std::free(encoded);
  emit_native_event(kNoNode, native_event(kind::image_exported, std::pair{request_id, std::move(bytes)}));
}

std::vector<std::uint8_t> WinuiBackend::export_formats() { return {0}; }

// Renders canvas items into the registered image image_id at the pixel size that width, height and
// scale give.
void WinuiBackend::render_drawing(std::uint64_t request_id, std::uint64_t image_id,
                                  std::vector<orv_spec::DrawItem> items, double width, double height,
                                  double scale) {
  namespace kind = orv_core::tree::event_kind;
  const orv_spec::PixelSize pixels = orv_spec::pixel_size_for_scale(width, height, scale);
  // Kept in a local because the call below takes raw pointers into its commands and texts.
  const ShimDrawing drawing = shim_drawing(prepare_canvas_items(std::move(items)));
  const std::int32_t code =
      orv_xaml_canvas_bitmap(image_id, drawing.lowered.commands.data(), drawing.number_count, drawing.texts.c_str(),
                             to_shim_int(pixels.width), to_shim_int(pixels.height), scale);
  // Here a nonzero result means failure, the reverse of orv_xaml_image_register. An earlier record
  // for the image is left untouched.
  if (code != 0) {
    const auto error = orv_spec::ExportError::failed(fmt::format("Win2D bitmap rendering failed ({})", code));
    emit_native_event(kNoNode, native_event(kind::drawing_rendered, std::pair{request_id, error}));
    return;
  }
  const orv_core::ImageInfo info{pixels.width, pixels.height, scale, 255, true};
  // Recorded before the event, so a handler that asks for the image's info already finds it.
  note_image(image_id, info);
  emit_native_event(kNoNode, native_event(kind::drawing_rendered, std::pair{request_id, info}));
}

}  // namespace orv_toolkit_winui
