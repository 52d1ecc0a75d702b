#include "orv/ui/snapshot.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <utility>

#include <fmt/format.h>

#include "orv/ui/failure.hpp"
#include "orv/ui/png.hpp"
#include "orv/ui/window.hpp"
#include "platform/os/temp_directory.hpp"

namespace orv_ui {
namespace {

std::unexpected<UiError> failure(std::string message) { return std::unexpected(UiError{kFailure, std::move(message)}); }

bool valid_name(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

// Encodes the window's picture into `fd` and closes it; `durable` waits for
// the disk before closing, for a file that is about to replace another.
std::expected<void, UiError> write_to(int fd, Window& window, const std::string& shown, bool durable) {
  Bitmap pixels = window.snapshot();
  auto written = write_png(fd, pixels);
  if (written && durable && ::fsync(fd) != 0) {
    written = failure(fmt::format("{}: {}", shown, std::strerror(errno)));
    ::close(fd);
    return written;
  }
  if (::close(fd) != 0 && written) return failure(fmt::format("closing {} failed: {}", shown, std::strerror(errno)));
  if (!written) return failure(fmt::format("{}: {}", shown, written.error().message));
  return {};
}

std::uint64_t unguessable_number() {
  std::random_device source;
  return static_cast<std::uint64_t>(source()) << 32 | source();
}

// A new file in the folder of `path`, under a name nobody can guess and of a
// length that fits wherever `path` fits, opened for writing with `mode`
// (less the umask).
std::expected<std::pair<int, std::filesystem::path>, UiError> create_beside(const std::filesystem::path& path,
                                                                           mode_t mode) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::filesystem::path temp = path.parent_path() / fmt::format(".orv-snapshot-{:016x}.png", unguessable_number());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return std::pair{fd, std::move(temp)};
    if (errno != EEXIST) return failure(fmt::format("cannot create a file beside {}: {}", path.string(), std::strerror(errno)));
  }
  return failure(fmt::format("cannot create a file beside {}: no free name", path.string()));
}

}  // namespace

std::expected<std::filesystem::path, UiError> snapshot_directory() {
  static std::mutex mutex;
  static std::filesystem::path directory;
  std::lock_guard lock(mutex);
  if (!directory.empty()) return directory;
  const std::string base = platform_os::temp_directory().string();
  std::string pattern = base + "/orv-snapshots-XXXXXX";
  // mkdtemp creates the directory with mode 0700 under a name nobody can predict.
  if (!::mkdtemp(pattern.data()))
    return failure(fmt::format("cannot create a snapshot directory in {}: {}", base, std::strerror(errno)));
  directory = pattern;
  return directory;
}

std::expected<std::filesystem::path, UiError> take_snapshot(Window& window, std::string_view name) {
  if (!valid_name(name)) return failure(fmt::format("snapshot name \"{}\" is not allowed", name));
  if (should_fail("Snapshot.write")) return failure("Snapshot.write failed");
  auto directory = snapshot_directory();
  if (!directory) return std::unexpected(directory.error());
  std::filesystem::path path = *directory / (std::string(name) + ".png");
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return failure(fmt::format("cannot create {}: {}", path.string(), std::strerror(errno)));
  if (auto r = write_to(fd, window, path.string(), false); !r) {
    ::unlink(path.c_str());  // a half-written picture would also block the name for good
    return std::unexpected(r.error());
  }
  return path;
}

std::expected<void, UiError> write_snapshot(Window& window, const std::filesystem::path& path) {
  if (should_fail("Snapshot.write")) return failure("Snapshot.write failed");
  // Only a regular file is replaced: a link planted at the path is refused
  // rather than followed, and a FIFO or device is never opened.
  struct stat existing {};
  const bool exists = ::lstat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return failure(fmt::format("{} is not a regular file", path.string()));
  // The picture is written beside the old file and renamed over it, so a
  // failure at any step leaves the old file whole. A replaced file keeps its
  // permissions: a private picture stays private.
  auto created = create_beside(path, exists ? existing.st_mode & 0777 : 0644);
  if (!created) return std::unexpected(created.error());
  const auto& [fd, temp] = *created;
  if (exists) ::fchmod(fd, existing.st_mode & 0777);
  auto written = write_to(fd, window, path.string(), true);
  if (written && ::rename(temp.c_str(), path.c_str()) != 0)
    written = failure(fmt::format("cannot put the picture in place at {}: {}", path.string(), std::strerror(errno)));
  if (!written) {
    ::unlink(temp.c_str());
    return written;
  }
  return {};
}

}  // namespace orv_ui
