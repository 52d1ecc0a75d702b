#include "orv/script/connection.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace orv_script {
namespace {

constexpr std::size_t kReadBuffer = 8192;

// Whether `fd` has bytes or its end to read before `deadline`.
bool readable_before(int fd, std::chrono::steady_clock::time_point deadline) {
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wait{fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

}  // namespace

ConnectionWriter::~ConnectionWriter() { ::close(fd_); }

bool ConnectionWriter::write_line(std::string_view line, bool at_once) {
  std::lock_guard lock(mutex_);
  if (ended_) return false;
  // MSG_NOSIGNAL: a peer that has gone away is an error here, not a signal
  // that ends the process.
  const int flags = MSG_NOSIGNAL | (at_once ? MSG_DONTWAIT : 0);
  while (!line.empty()) {
    const ssize_t sent = ::send(fd_, line.data(), line.size(), flags);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) {
      // Gone, timed out, or nothing accepted. Part of the line may be out
      // already, and any later line would continue it: the connection
      // ends here, for the other writer and the read half too.
      ended_ = true;
      ::shutdown(fd_, SHUT_RDWR);
      return false;
    }
    line.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void ConnectionWriter::end_writing() {
  std::lock_guard lock(mutex_);
  if (ended_) return;
  ended_ = true;
  ::shutdown(fd_, SHUT_WR);
}

LineReader::Result LineReader::read_line(std::string& line,
                                         std::optional<std::chrono::steady_clock::time_point> deadline) {
  line.clear();
  while (true) {
    // Only the bytes that came since the last search are searched: searching
    // the whole line again after every read made a long line that arrives in
    // small pieces cost time quadratic in its length.
    const std::size_t newline = buffer_.find('\n', searched_);
    if (newline != std::string::npos) {
      if (newline - start_ > max_line_) return Result::TooLong;
      line.assign(buffer_, start_, newline - start_);
      start_ = searched_ = newline + 1;
      return Result::Line;
    }
    searched_ = buffer_.size();
    if (buffer_.size() - start_ > max_line_) return Result::TooLong;
    // Keep only the unread part, so the buffer never holds more than a line.
    buffer_.erase(0, start_);
    searched_ -= start_;
    start_ = 0;
    if (deadline && !readable_before(fd_, *deadline)) return Result::End;
    char chunk[kReadBuffer];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Result::End;
    if (got == 0) {
      // The peer stopped sending: a last line without "\n" is still served.
      if (buffer_.empty()) return Result::End;
      line = std::move(buffer_);
      buffer_.clear();
      searched_ = 0;
      return Result::Line;
    }
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
}

void LineReader::discard(std::chrono::steady_clock::time_point deadline, std::size_t limit) {
  buffer_.clear();
  start_ = searched_ = 0;
  char chunk[kReadBuffer];
  for (std::size_t dropped = 0; dropped < limit && readable_before(fd_, deadline);) {
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    dropped += static_cast<std::size_t>(got);
  }
}

}  // namespace orv_script
