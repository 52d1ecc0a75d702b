#pragma once
// The chunked framing of a reply's body, read beside the connection's own
// reading of it. The connection takes a chunk size as far as its hex digits
// go and skips whatever follows them on the line ("0x5" is a last chunk to
// it, the body it began cut off without a word), so the framing it hands on
// is read again here, to the letter: a chunk size, blanks or an extension
// after it, the chunk's data and its line end, then trailer fields to an
// empty line. Bytes past that end are no part of the answer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv_winhttp_module {

class ReplyChunks {
 public:
  // `max_trailer`: the most bytes the trailer fields may take.
  explicit ReplyChunks(std::size_t max_trailer) : max_trailer_(max_trailer) {}

  // Appends the payload of `bytes`, the next of the framed body, to
  // `payload`; false once the framing is broken.
  bool feed(std::string_view bytes, std::string& payload);
  // Whether the framing has reached its end.
  bool done() const { return state_ == State::Done; }
  // Whether the chunks are through and the trailer fields are being read.
  bool in_trailer() const { return state_ >= State::Trailer; }
  // Whether bytes came past the end.
  bool excess() const { return excess_; }

 private:
  // In order: the states of the size line come first.
  enum class State { Size, AfterSize, Extension, SizeLf, Data, DataEnd, DataLf, Trailer, TrailerLf, Done };
  void begin_size_line();
  void end_size_line();
  // False for a field line with no colon after a name.
  bool end_field_line();

  State state_ = State::Size;
  std::uint64_t remaining_ = 0;
  unsigned digits_ = 0;
  std::size_t line_ = 0;  // bytes of the size line so far
  std::size_t trailer_ = 0;  // bytes of the trailer fields so far
  std::size_t field_ = 0;  // bytes of the trailer field line so far
  bool field_colon_ = false;
  const std::size_t max_trailer_;
  bool excess_ = false;
};

}  // namespace orv_winhttp_module
