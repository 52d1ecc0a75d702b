#include "orv/piece_map/mvt/wire_reader.hpp"

#include <limits>

#include "varint.hpp"

namespace orv_piece_map::mvt {

std::expected<std::uint64_t, std::string> WireReader::read_long_varint() {
  const auto value = read_varint_at(data_, pos_);
  if (value) return *value;
  return std::unexpected(value.error() == VarintFault::Truncated ? "truncated varint" : "varint longer than ten bytes");
}

std::expected<std::optional<FieldKey>, std::string> WireReader::read_long_key() {
  auto key = read_varint();
  if (!key) return std::unexpected(key.error());
  const std::uint64_t wire = *key & 7;
  FieldKey field{*key >> 3, WireType::Varint};
  switch (wire) {
    case 0: field.type = WireType::Varint; break;
    case 1: field.type = WireType::Fixed64; break;
    case 2: field.type = WireType::LengthDelimited; break;
    case 5: field.type = WireType::Fixed32; break;
    default: return std::unexpected("wire type " + std::to_string(wire));
  }
  return field;
}

std::expected<void, std::string> WireReader::advance(std::uint64_t n) {
  if (n > std::numeric_limits<std::uint64_t>::max() - pos_) return std::unexpected("length overflow");
  if (pos_ + n > data_.size()) return std::unexpected("truncated field");
  pos_ += static_cast<std::size_t>(n);
  return {};
}

std::expected<std::span<const std::uint8_t>, std::string> WireReader::read_long_length_delimited() {
  auto length = read_varint();
  if (!length) return std::unexpected(length.error());
  const std::size_t start = pos_;
  if (auto moved = advance(*length); !moved) return std::unexpected(moved.error());
  return data_.subspan(start, pos_ - start);
}

std::expected<void, std::string> WireReader::skip_field(WireType type) {
  switch (type) {
    case WireType::Varint: {
      auto v = read_varint();
      if (!v) return std::unexpected(v.error());
      return {};
    }
    case WireType::LengthDelimited: {
      auto bytes = read_length_delimited();
      if (!bytes) return std::unexpected(bytes.error());
      return {};
    }
    case WireType::Fixed64: return advance(8);
    case WireType::Fixed32: return advance(4);
  }
  return {};
}

std::expected<std::uint32_t, std::string> WireReader::read_fixed32() {
  const std::size_t start = pos_;
  if (auto moved = advance(4); !moved) return std::unexpected(moved.error());
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[start + i];
  return v;
}

std::expected<std::uint64_t, std::string> WireReader::read_fixed64() {
  const std::size_t start = pos_;
  if (auto moved = advance(8); !moved) return std::unexpected(moved.error());
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | data_[start + i];
  return v;
}

std::expected<void, std::string> WireReader::read_packed_uint32(WireType type, std::vector<std::uint32_t>& out) {
  if (type == WireType::Varint) {
    auto v = read_varint();
    if (!v) return std::unexpected(v.error());
    if (*v > std::numeric_limits<std::uint32_t>::max()) return std::unexpected("uint32 out of range");
    out.push_back(static_cast<std::uint32_t>(*v));
    return {};
  }
  if (type != WireType::LengthDelimited) return std::unexpected("repeated uint32 with a fixed-size wire type");
  auto bytes = read_length_delimited();
  if (!bytes) return std::unexpected(bytes.error());
  // Packed tags and geometry are most of a tile: read them in one tight
  // loop, one-byte varints first, and fall back to the general reader for
  // longer ones and for the errors.
  const std::uint8_t* p = bytes->data();
  const std::uint8_t* const end = p + bytes->size();
  while (p != end) {
    if (*p < 0x80) {
      out.push_back(*p++);
      continue;
    }
    WireReader rest(std::span(p, end));
    auto v = rest.read_varint();
    if (!v) return std::unexpected(v.error());
    if (*v > std::numeric_limits<std::uint32_t>::max()) return std::unexpected("uint32 out of range");
    out.push_back(static_cast<std::uint32_t>(*v));
    p += rest.position();
  }
  return {};
}

}  // namespace orv_piece_map::mvt
