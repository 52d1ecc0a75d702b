/*
 * Serves bytes from memory, from an open file or from several sources in a row, through one read
 * call that gives a count, zero at the end, or an error. A chain drains its front reader before it
 * moves to the next, and the collecting loop relies on zero meaning the end.
 */
#include "orv/http/client/reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace orv_part_http::client {

namespace {
ReadError system_error(int error) { return {std::generic_category().message(error)}; }
}  // namespace

std::expected<std::size_t, ReadError> MemoryReader::read(std::span<std::uint8_t> buffer) {
  const std::size_t count = std::min(buffer.size(), bytes_.size() - position_);
  if (count > 0) std::memcpy(buffer.data(), bytes_.data() + position_, count);
  position_ += count;
  return count;
}

std::expected<std::unique_ptr<FileReader>, ReadError> FileReader::open(
    const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(system_error(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved first, since close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return std::unexpected(system_error(error));
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return std::unexpected(system_error(EISDIR));
  }
  return std::unique_ptr<FileReader>(new FileReader(fd, static_cast<std::uint64_t>(info.st_size)));
}

FileReader::~FileReader() { ::close(fd_); }

std::expected<std::size_t, ReadError> FileReader::read(std::span<std::uint8_t> buffer) {
  // Capped at the length taken on opening, so a file that grows meanwhile yields no extra bytes:
  // with length 10 and position 8, a 16-byte buffer asks for 2.
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length_ - position_));
  if (wanted == 0) return 0;
  for (;;) {
    const ssize_t count = ::read(fd_, buffer.data(), wanted);
    if (count >= 0) {
      position_ += static_cast<std::uint64_t>(count);
      return static_cast<std::size_t>(count);
    }
    // A signal interrupted the read before any byte came, so it is tried again.
    if (errno != EINTR) return std::unexpected(system_error(errno));
  }
}

std::expected<std::size_t, ReadError> ReaderChain::read(std::span<std::uint8_t> buffer) {
  if (buffer.empty()) return 0;
  while (!readers_.empty()) {
    auto count = readers_.front()->read(buffer);
    // An error leaves the failing reader at the front; only a zero count drops it and goes on to
    // the next.
    if (!count || *count > 0) return count;
    readers_.pop_front();
  }
  return 0;
}

std::expected<Bytes, ReadError> read_all(Reader& reader) {
  Bytes out;
  std::array<std::uint8_t, 16384> buffer;
  for (;;) {
    auto count = reader.read(buffer);
    if (!count) return std::unexpected(count.error());
    if (*count == 0) return out;
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*count));
  }
}

}  // namespace orv_part_http::client
