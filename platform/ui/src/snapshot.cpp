/*
 * Saves a window's picture as a PNG in one of two ways. A named snapshot goes into a directory
 * made once per process and must be a new file there; a snapshot to a path goes through a
 * temporary file that replaces what the path held. Both take the picture from the window first and
 * report failures as UiError.
 */
#include "orv/ui/snapshot.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "orv/base/private_file.hpp"
#include "orv/ui/failure.hpp"
#include "orv/ui/png.hpp"
#include "orv/ui/window.hpp"
#include "platform/os/temp_directory.hpp"

namespace orv_ui {
namespace {

std::unexpected<UiError> failure(std::string message) { return std::unexpected(UiError{kFailure, std::move(message)}); }

// The name becomes a single path component: with no slash and neither dot name let through, it
// cannot lead out of the directory. The cap of 200 leaves room for ".png" within the usual limit
// of 255 bytes.
bool valid_name(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

// Encodes the window's picture into `fd` and closes it.
std::expected<void, UiError> write_to(int fd, Window& window, const std::string& shown) {
  Bitmap pixels = window.snapshot();
  auto written = write_png(fd, pixels);
  // Closed whatever the encoder answered, but a failing close is reported only when the writing
  // succeeded, so the first error is the one passed on.
  if (::close(fd) != 0 && written) return failure(fmt::format("closing {} failed: {}", shown, std::strerror(errno)));
  if (!written) return failure(fmt::format("{}: {}", shown, written.error().message));
  return {};
}

}  // namespace

std::expected<std::filesystem::path, UiError> snapshot_directory() {
  static std::mutex mutex;
  static std::filesystem::path directory;
  std::lock_guard lock(mutex);
  // Only a success is remembered. After a failed mkdtemp the path is still empty, and the next
  // call tries again.
  if (!directory.empty()) return directory;
  const std::string base = platform_os::temp_directory().string();
  std::string pattern = base + "/orv-snapshots-XXXXXX";
  // mkdtemp creates the directory with mode 0700 under a name nobody can predict.
  if (!::mkdtemp(pattern.data()))
    return failure(fmt::format("cannot create a snapshot directory in {}: {}", base, std::strerror(errno)));
  // mkdtemp has replaced the X's in place, so the pattern now holds the real path.
  directory = pattern;
  return directory;
}

std::expected<std::filesystem::path, UiError> take_snapshot(Window& window, std::string_view name) {
  if (!valid_name(name)) return failure(fmt::format("snapshot name \"{}\" is not allowed", name));
  if (should_fail("Snapshot.write")) return failure("Snapshot.write failed");
  auto directory = snapshot_directory();
  if (!directory) return std::unexpected(directory.error());
  std::filesystem::path path = *directory / (std::string(name) + ".png");
  // O_EXCL makes a name usable once: a second snapshot called "main" fails here and leaves the
  // first untouched.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return failure(fmt::format("cannot create {}: {}", path.string(), std::strerror(errno)));
  // The descriptor belongs to write_to from here on and is closed on both outcomes, which leaves
  // just the file to remove.
  if (auto r = write_to(fd, window, path.string()); !r) {
    ::unlink(path.c_str());  // a half-written picture would also block the name for good
    return std::unexpected(r.error());
  }
  return path;
}

std::expected<void, UiError> write_snapshot(Window& window, const std::filesystem::path& path) {
  if (should_fail("Snapshot.write")) return failure("Snapshot.write failed");
  Bitmap pixels = window.snapshot();
  const auto encode = [&pixels](int fd) -> std::expected<void, std::string> {
    if (auto written = write_png(fd, pixels); !written) return std::unexpected(written.error().message);
    return {};
  };
  // Beside the old file under a name of fixed length, so it fits wherever
  // the path fits.
  const std::string temp_prefix = (path.parent_path() / ".orv-snapshot-").string();
  if (auto replaced = orv::file::replace_file_with(path, temp_prefix, ".png", {0644, true}, encode); !replaced)
    return failure(fmt::format("{}: {}", path.string(), replaced.error()));
  return {};
}

}  // namespace orv_ui
