#pragma once
// The two halves of one client connection. The write half is shared by the
// server and the memory watch: each line goes out whole under its lock, so
// lines never interleave. The read half collects one line at a time, never
// more than a fixed number of bytes, may be given a deadline, and can drop
// what a peer still sends once the server has finished with it.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orv_script {

class ConnectionWriter {
 public:
  // Takes ownership of `fd`.
  explicit ConnectionWriter(int fd) : fd_(fd) {}
  ~ConnectionWriter();
  ConnectionWriter(const ConnectionWriter&) = delete;
  ConnectionWriter& operator=(const ConnectionWriter&) = delete;

  // Writes all of `line` (its "\n" included by the caller); false when the
  // peer is gone, the write timed out or accepted nothing. With `at_once`,
  // only what the connection takes without waiting: a peer that does not
  // read fails the write instead of holding it. A failed write ends the
  // connection: it is shut down both ways and every later write fails.
  bool write_line(std::string_view line, bool at_once = false);
  // Sends the end of the stream after what was written; every later write
  // fails. The read half stays open.
  void end_writing();

 private:
  std::mutex mutex_;
  int fd_;
  bool ended_ = false;
};

class LineReader {
 public:
  enum class Result { Line, End, TooLong };

  // Reads from `fd` (not owned) through a buffer of 8192 bytes.
  LineReader(int fd, std::size_t max_line) : fd_(fd), max_line_(max_line) {}

  // The next line without its "\n"; a last line without one when the peer
  // stops sending. End: closed, failed, or the deadline passed first.
  Result read_line(std::string& line,
                   std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
  // Reads and drops what the peer still sends, until it stops, `limit`
  // bytes have come or `deadline` passes.
  void discard(std::chrono::steady_clock::time_point deadline, std::size_t limit);

 private:
  int fd_;
  std::size_t max_line_;
  std::string buffer_;
  std::size_t start_ = 0;     // where the unread part of the buffer begins
  std::size_t searched_ = 0;  // the unread part holds no "\n" before this
};

}  // namespace orv_script
