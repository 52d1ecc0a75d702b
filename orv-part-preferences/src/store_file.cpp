#include "store_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "orv/base/fd_write.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/base/utf8.hpp"

namespace orv_part_preferences {
namespace {

// Makes the rename itself survive a power loss; failure only costs that.
void sync_directory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

RenameFunction& store_rename() {
  static RenameFunction rename = &std::rename;
  return rename;
}

std::string format_store(const PrefsMap& entries) {
  std::string text;
  for (const auto& [key, value] : entries) {
    text += prefs_escape(key);
    text += '=';
    text += prefs_escape(value);
    text += '\n';
  }
  return text;
}

PrefsMap parse_store(std::string_view text) {
  PrefsMap entries;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos) {
      text = {};  // a last line without a line feed keeps a final carriage return
    } else {
      text.remove_prefix(end + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;  // also skips empty lines
    entries.insert_or_assign(prefs_unescape(line.substr(0, equals)),
                             prefs_unescape(line.substr(equals + 1)));
  }
  return entries;
}

std::expected<PrefsMap, StoreUnreadable> read_store(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return PrefsMap{};
    return std::unexpected(StoreUnreadable{std::strerror(errno)});
  }
  orv::ScopeExit close_file([fd] { ::close(fd); });
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(StoreUnreadable{std::strerror(errno)});
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  if (!orv::utf8::is_valid(text)) return std::unexpected(StoreUnreadable{"not valid UTF-8"});
  return parse_store(text);
}

bool write_store(const std::filesystem::path& path, const PrefsMap& entries) {
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);

  std::filesystem::path temp = path;
  temp += ".tmp";
  // Never follow a link planted at the temporary name; the store is private.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool written = ::fchmod(fd, 0600) == 0 && orv::write_all(fd, format_store(entries)) &&
                       ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || store_rename()(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  sync_directory(path.parent_path());
  return true;
}

}  // namespace orv_part_preferences
