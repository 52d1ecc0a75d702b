#include "orv/base/private_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "orv/base/fd_write.hpp"
#include "orv/base/scope_guard.hpp"
#include "read_to_end.hpp"

namespace orv::file {
namespace {

std::string system_text(int error) { return std::strerror(error); }

// Makes a finished rename durable; a failure here only costs that.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Longer than any save takes, so another process's save in progress keeps
// its temporary file.
constexpr std::time_t kStaleAfterSeconds = 600;

bool is_unique_part(std::string_view part) {
  return std::all_of(part.begin(), part.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// A save killed between creating its temporary file and renaming it leaves
// that file under a name no later save reuses. The first replacement of a
// file in the process removes such leftovers: only old regular files of
// this user named exactly as its temporaries are named.
void remove_stale_temporaries(std::string_view temp_prefix, std::string_view temp_suffix) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> swept;
  {
    std::lock_guard lock(mutex);
    if (!swept.emplace(std::string(temp_prefix) + "XXXXXX" + std::string(temp_suffix)).second) return;
  }
  const std::filesystem::path prefix(temp_prefix);
  const std::string name_prefix = prefix.filename().string();
  const std::filesystem::path folder = prefix.parent_path().empty() ? "." : prefix.parent_path();
  const std::time_t now = std::time(nullptr);
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() != name_prefix.size() + 6 + temp_suffix.size() || !name.starts_with(name_prefix) ||
        !name.ends_with(temp_suffix) || !is_unique_part(std::string_view(name).substr(name_prefix.size(), 6)))
      continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        now - info.st_mtime > kStaleAfterSeconds)
      ::unlink(it->path().c_str());
  }
}

constexpr std::string_view kUniqueCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Opens `name` for writing as a new file (O_CREAT | O_EXCL, never inherited
// by a child started meanwhile) of `mode` less the umask, after putting six
// unguessable characters at `at`, trying names until one is new.
int create_exclusively(std::string& name, std::size_t at, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char noise[6];
    if (::getrandom(noise, sizeof noise, 0) != static_cast<ssize_t>(sizeof noise)) return -1;
    for (std::size_t i = 0; i < sizeof noise; ++i) name[at + i] = kUniqueCharacters[noise[i] % kUniqueCharacters.size()];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::expected<std::string, ReadError> read_regular(const std::filesystem::path& path, std::size_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    return std::unexpected(ReadError{error == ENOENT || error == ENOTDIR, system_text(error)});
  }
  ScopeExit close_file([fd] { ::close(fd); });
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(ReadError{false, system_text(errno)});
  if (!S_ISREG(info.st_mode)) return std::unexpected(ReadError{false, "not a regular file"});
  const auto too_large = [&] { return std::unexpected(ReadError{false, fmt::format("larger than {} bytes", max_bytes)}); };
  if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) return too_large();
  detail::ReadToEnd read = detail::read_to_end(fd, max_bytes);
  if (read.error != 0) return std::unexpected(ReadError{false, system_text(read.error)});
  if (read.over_limit) return too_large();
  return std::move(read.bytes);
}

std::expected<void, std::string> write_regular(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(system_text(errno));
  ScopeExit close_file([fd] { ::close(fd); });
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(system_text(errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(std::string("not a regular file"));
  if (::ftruncate(fd, 0) != 0 || !write_all(fd, bytes)) return std::unexpected(system_text(errno));
  // A network file system may report a full disk or quota only here. An
  // interrupted close has still closed the file, and says nothing of it.
  close_file.dismiss();
  if (::close(fd) != 0 && errno != EINTR) return std::unexpected(system_text(errno));
  return {};
}

std::expected<std::filesystem::path, std::string> replacement_target(const std::filesystem::path& path) {
  constexpr int kMaxLinks = 40;  // as many as the system follows in one path
  std::filesystem::path current = path;
  for (int followed = 0; followed <= kMaxLinks; ++followed) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) return current;  // missing: created there
    const bool link = S_ISLNK(info.st_mode);
    // What a link leads to must be a file: the rename would put one in
    // place of a FIFO or a device (as root, /dev/null), and fail on a folder.
    if (followed > 0 && !link && !S_ISREG(info.st_mode)) return std::unexpected(std::string("not a regular file"));
    if (!link || info.st_uid != ::geteuid()) return current;  // no link, or not ours: replaced where it is
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(current, error);
    if (error) return std::unexpected(error.message());
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return std::unexpected(system_text(ELOOP));
}

std::expected<void, std::string> replace_file_with(const std::filesystem::path& path, std::string_view temp_prefix,
                                                   std::string_view temp_suffix, ReplaceMode mode,
                                                   const ContentWriter& write, RenameFunction rename, bool durable) {
  std::optional<mode_t> kept;
  if (mode.keep_existing) {
    // Never followed nor opened: only its kind and mode are looked at.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
      if (!S_ISREG(existing.st_mode)) return std::unexpected(std::string("not a regular file"));
      kept = existing.st_mode & 0777;
    }
  }
  // Created with its final mode, so nobody can open it for reading before
  // it is narrowed; the umask only narrows it further.
  const mode_t final_mode = kept.value_or(mode.mode);
  std::string temp = std::string(temp_prefix) + "XXXXXX" + std::string(temp_suffix);
  const int fd = create_exclusively(temp, temp_prefix.size(), final_mode);
  if (fd < 0) return std::unexpected("cannot create the temporary file: " + system_text(errno));
  const auto failure = [&](std::string_view step, std::string reason) {
    ::unlink(temp.c_str());
    return std::unexpected(std::string(step) + ": " + reason);
  };
  // Only a new file beside nothing to keep is left with the umask's say.
  const bool moded = (mode.keep_existing && !kept) || ::fchmod(fd, final_mode) == 0;
  std::expected<void, std::string> written;
  try {
    written = moded ? write(fd) : std::unexpected(system_text(errno));
  } catch (...) {
    // A writer that throws fails the save as well: nothing of it stays.
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  if (written && durable && ::fsync(fd) != 0) written = std::unexpected(system_text(errno));
  if (::close(fd) != 0 && written) written = std::unexpected(system_text(errno));
  if (!written) return failure("cannot write the temporary file", written.error());
  if (rename(temp.c_str(), path.c_str()) != 0) return failure("cannot rename it into place", system_text(errno));
  if (durable) sync_folder(path.parent_path());
  remove_stale_temporaries(temp_prefix, temp_suffix);
  return {};
}

std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view temp_prefix,
                                              std::string_view temp_suffix, ReplaceMode mode, std::string_view bytes,
                                              RenameFunction rename, bool durable) {
  const auto write = [bytes](int fd) -> std::expected<void, std::string> {
    if (!write_all(fd, bytes)) return std::unexpected(system_text(errno));
    return {};
  };
  return replace_file_with(path, temp_prefix, temp_suffix, mode, write, rename, durable);
}

std::expected<void, std::string> replace_privately(const std::filesystem::path& path, std::string_view temp_prefix,
                                                   std::string_view temp_suffix, std::string_view text,
                                                   RenameFunction rename, bool durable) {
  return replace_file(path, temp_prefix, temp_suffix, kPrivateMode, text, rename, durable);
}

}  // namespace orv::file
