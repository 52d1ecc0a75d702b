#pragma once
// Byte sources read piece by piece: the request body streams a transport
// uploads from. A multipart body is a ReaderChain of small in-memory blocks
// and open files, so file contents are read only as the transport asks.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace orv_part_http::client {

using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

struct ReadError {
  std::string message;  // the system's error text
};

class Reader {
 public:
  virtual ~Reader() = default;
  // Reads up to buffer.size() bytes; 0 means the source is exhausted.
  virtual std::expected<std::size_t, ReadError> read(std::span<std::uint8_t> buffer) = 0;
};

// Reads from a copy of its bytes.
class MemoryReader final : public Reader {
 public:
  explicit MemoryReader(Bytes bytes) : bytes_(std::move(bytes)) {}
  explicit MemoryReader(std::string_view text) : bytes_(text.begin(), text.end()) {}
  std::expected<std::size_t, ReadError> read(std::span<std::uint8_t> buffer) override;

 private:
  Bytes bytes_;
  std::size_t position_ = 0;
};

// An open file read from its start up to the length it had when opened: a
// body announces that length before sending, so bytes the file gains later
// must not push the rest of the body past it. Reads interrupted by a signal
// are retried.
class FileReader final : public Reader {
 public:
  // Opens the file and reads its length from the open descriptor, so the
  // length and the bytes come from the same file even if the path is replaced.
  static std::expected<std::unique_ptr<FileReader>, ReadError> open(const std::filesystem::path& path);
  ~FileReader() override;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  std::uint64_t length() const { return length_; }
  std::expected<std::size_t, ReadError> read(std::span<std::uint8_t> buffer) override;

 private:
  FileReader(int fd, std::uint64_t length) : fd_(fd), length_(length) {}
  int fd_;
  std::uint64_t length_;
  std::uint64_t position_ = 0;
};

// Readers in order, read one after the other. A failing reader stays first,
// so the failure is reported again on the next read.
class ReaderChain final : public Reader {
 public:
  void append(std::unique_ptr<Reader> reader) { readers_.push_back(std::move(reader)); }
  std::expected<std::size_t, ReadError> read(std::span<std::uint8_t> buffer) override;

 private:
  std::deque<std::unique_ptr<Reader>> readers_;
};

// Reads the source to its end.
std::expected<Bytes, ReadError> read_all(Reader& reader);

// The shared holder of a one-shot stream: clones of a request share it, and
// only the first taker gets the reader.
class ReaderSlot {
 public:
  ReaderSlot() = default;
  explicit ReaderSlot(std::unique_ptr<Reader> reader) : reader_(std::move(reader)) {}

  std::unique_ptr<Reader> take() {
    std::lock_guard lock(mutex_);
    return std::move(reader_);
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<Reader> reader_;
};

}  // namespace orv_part_http::client
