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

enum class WireType : std::uint8_t { Varint, Fixed64, LengthDelimited, Fixed32 };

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

  // The one-byte forms that most keys, lengths and integers take are read
  // inline; the rest, and every error, out of line.
  std::expected<std::uint64_t, std::string> read_varint() {
    if (pos_ < data_.size() && data_[pos_] < 0x80) return data_[pos_++];
    return read_long_varint();
  }
  // None at the end of the message.
  std::expected<std::optional<FieldKey>, std::string> read_key() {
    if (at_end()) return std::optional<FieldKey>();
    // The wire type of each low three bits, or -1 for those not allowed.
    static constexpr std::int8_t kTypes[8] = {0, 1, 2, -1, -1, 3, -1, -1};
    if (const std::uint8_t byte = data_[pos_]; byte < 0x80 && kTypes[byte & 7] >= 0) {
      ++pos_;
      return FieldKey{std::uint64_t{byte} >> 3, static_cast<WireType>(kTypes[byte & 7])};
    }
    return read_long_key();
  }
  std::expected<std::span<const std::uint8_t>, std::string> read_length_delimited() {
    if (pos_ < data_.size()) {
      const std::size_t length = data_[pos_];
      if (length < 0x80 && length < data_.size() - pos_) {
        const std::size_t start = pos_ + 1;
        pos_ = start + length;
        return data_.subspan(start, length);
      }
    }
    return read_long_length_delimited();
  }
  std::expected<void, std::string> skip_field(WireType type);
  std::expected<void, std::string> read_packed_uint32(WireType type, std::vector<std::uint32_t>& out);
  // Fixed-size little-endian fields.
  std::expected<std::uint32_t, std::string> read_fixed32();
  std::expected<std::uint64_t, std::string> read_fixed64();

 private:
  std::expected<void, std::string> advance(std::uint64_t n);
  std::expected<std::uint64_t, std::string> read_long_varint();
  std::expected<std::optional<FieldKey>, std::string> read_long_key();
  std::expected<std::span<const std::uint8_t>, std::string> read_long_length_delimited();
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

}  // namespace orv_piece_map::mvt
