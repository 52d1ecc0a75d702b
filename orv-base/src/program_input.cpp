#include "orv/base/program_input.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "orv/base/scope_guard.hpp"
#include "read_to_end.hpp"

namespace orv {

namespace {

std::string size_text(std::size_t bytes) {
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) return fmt::format("{} MiB", bytes >> 20);
  return fmt::format("{} bytes", bytes);
}

std::unexpected<std::string> cannot_read(std::string_view name, int error) {
  return std::unexpected(fmt::format("cannot read {}: {}", name, std::strerror(error)));
}

// `fd` blocks on reads; `name` is what messages call it.
std::expected<std::string, std::string> read_descriptor(int fd, std::string_view name, std::size_t max_bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return cannot_read(name, errno);
  if (S_ISDIR(info.st_mode)) return cannot_read(name, EISDIR);
  const auto too_large = [&] { return std::unexpected(fmt::format("{} is larger than {}", name, size_text(max_bytes))); };
  if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > max_bytes) return too_large();
  detail::ReadToEnd read = detail::read_to_end(fd, max_bytes);
  if (read.error != 0) return cannot_read(name, read.error);
  if (read.over_limit) return too_large();
  return std::move(read.bytes);
}

}  // namespace

std::expected<std::string, std::string> read_program_input(std::string_view path, std::size_t max_bytes) {
  const std::string name(path);
  // A FIFO waits here for its writer, as with any other program that reads
  // one: `mkfifo f; tool f & producer > f` must see what the producer wrote.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return cannot_read(name, errno);
  ScopeExit close_file([fd] { ::close(fd); });
  return read_descriptor(fd, name, max_bytes);
}

std::expected<std::string, std::string> read_standard_input(std::size_t max_bytes) {
  return read_descriptor(STDIN_FILENO, "standard input", max_bytes);
}

std::expected<bool, std::string> read_line(std::FILE* in, std::string& line, std::size_t max_bytes,
                                           std::string_view name) {
  line.clear();
  for (bool any = false;; any = true) {
    const int c = std::getc(in);
    if (c == EOF) {
      if (std::ferror(in)) return cannot_read(name, errno);
      return any;
    }
    if (c == '\n') return true;
    if (line.size() == max_bytes)
      return std::unexpected(fmt::format("{} has a line longer than {}", name, size_text(max_bytes)));
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace orv
