#pragma once
// The body of an answer that refuses an upgrade. The upgrade's connection
// reads that answer itself, and the caller reads it as it reads the answer
// to any request: framed by its length, by its chunks (read to the letter,
// as every reply's chunks are) or by the end of the connection.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "handles.hpp"
#include "reply_chunks.hpp"

namespace orv_winhttp_module {

class RefusalBody {
 public:
  // The body the head `head` of an answer of `status` frames, or the error
  // for a head whose framing cannot be read: a field line the caller would
  // read otherwise, or Content-Length values that differ or are no length
  // with no transfer coding beside them, as every reply's head is refused.
  static std::expected<RefusalBody, DWORD> framed_by(long status, std::string_view head);

  // Appends the payload of `bytes`, the next the connection read, to
  // `payload`: 0, or the error the body fails with. Bytes past the body's
  // end are no part of it.
  DWORD feed(std::string_view bytes, std::string& payload);
  // The connection ended: 0 when that ends the body, or the error of a
  // body cut short.
  DWORD end_of_stream();
  bool done() const { return done_; }

 private:
  enum class Framing { Length, Chunks, StreamEnd };
  RefusalBody(Framing framing, std::uint64_t length);

  Framing framing_;
  std::uint64_t remaining_;          // of a body framed by its length
  std::optional<ReplyChunks> chunks_;  // of a chunked one
  bool done_ = false;
};

}  // namespace orv_winhttp_module
