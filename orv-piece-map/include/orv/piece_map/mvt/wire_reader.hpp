#pragma once
// A cursor over the Protocol Buffers wire format, reading in place: nested
// messages are slices of their parent's bytes, never copies.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv_piece_map::mvt {

enum class WireType { Varint, Fixed64, LengthDelimited, Fixed32 };

struct FieldKey {
  std::uint64_t field = 0;
  WireType type = WireType::Varint;
};

// Errors are the bare decoder messages ("truncated varint"); the tile
// decoder adds the "mvt: " context.
class WireReader {
 public:
  explicit WireReader(std::span<const std::uint8_t> data) : data_(data) {}

  bool at_end() const { return pos_ >= data_.size(); }
  std::size_t position() const { return pos_; }

  std::expected<std::uint64_t, std::string> read_varint();
  // None at the end of the message.
  std::expected<std::optional<FieldKey>, std::string> read_key();
  std::expected<std::span<const std::uint8_t>, std::string> read_length_delimited();
  std::expected<void, std::string> skip_field(WireType type);
  std::expected<void, std::string> read_packed_uint32(WireType type, std::vector<std::uint32_t>& out);
  // Fixed-size little-endian fields.
  std::expected<std::uint32_t, std::string> read_fixed32();
  std::expected<std::uint64_t, std::string> read_fixed64();

 private:
  std::expected<void, std::string> advance(std::uint64_t n);
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

}  // namespace orv_piece_map::mvt
