#include "orv/spec/sfnt_names.hpp"

#include <array>
#include <cstring>

#include "orv/base/utf8.hpp"

namespace orv_spec {
namespace {

// Big-endian reads that fail instead of reading past the bytes.
class BigEndian {
 public:
  explicit BigEndian(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size(); }
  bool fits(std::size_t offset, std::size_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  std::optional<std::uint16_t> u16(std::size_t at) const {
    if (!fits(at, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    if (!fits(at, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(bytes_[at]) << 24 | static_cast<std::uint32_t>(bytes_[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes_[at + 2]) << 8 | bytes_[at + 3];
  }
  bool tag_is(std::size_t at, const char (&tag)[5]) const {
    return fits(at, 4) && std::memcmp(bytes_.data() + at, tag, 4) == 0;
  }
  std::span<const std::uint8_t> slice(std::size_t at, std::size_t length) const {
    return bytes_.subspan(at, length);
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

std::string decode_utf16be(std::span<const std::uint8_t> bytes) {
  std::string out;
  std::size_t i = 0;
  auto unit = [&](std::size_t at) { return static_cast<char32_t>(bytes[at] << 8 | bytes[at + 1]); };
  while (i + 1 < bytes.size()) {  // an odd trailing byte is ignored
    char32_t c = unit(i);
    i += 2;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < bytes.size() && unit(i) >= 0xDC00 && unit(i) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = orv::utf8::kReplacement;
    }
    orv::utf8::append(out, c);
  }
  return out;
}

std::string decode_mac_roman_as_latin1(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (std::uint8_t b : bytes) orv::utf8::append(out, b);
  return out;
}

constexpr std::uint16_t kFamily = 1, kPostScript = 6, kTypographicFamily = 16;

struct Candidate {
  int rank = -1;
  std::string value;
};

}  // namespace

std::optional<FontNames> read_font_names(std::span<const std::uint8_t> data) {
  const BigEndian font(data);
  if (font.size() < 4) return std::nullopt;
  std::size_t offset = 0;
  if (font.tag_is(0, "ttcf")) {
    if (font.size() < 16) return std::nullopt;
    offset = *font.u32(12);
  }
  const bool known_version = font.fits(offset, 4) && (font.tag_is(offset, "\x00\x01\x00\x00") ||
                                                       font.tag_is(offset, "OTTO") || font.tag_is(offset, "true"));
  if (!known_version) return std::nullopt;
  const auto table_count = font.u16(offset + 4);
  if (!table_count || *table_count == 0) return std::nullopt;

  std::optional<std::pair<std::size_t, std::size_t>> name_table;
  const std::size_t record_room = (font.size() - offset) / 16;
  for (std::size_t i = 0; i < *table_count && i < record_room; ++i) {
    const std::size_t record = offset + 12 + 16 * i;
    if (!font.tag_is(record, "name")) continue;
    const auto table_offset = font.u32(record + 8);
    const auto table_length = font.u32(record + 12);
    if (!table_offset || !table_length || !font.fits(*table_offset, *table_length) || *table_length < 6)
      return std::nullopt;
    name_table = {*table_offset, *table_length};
    break;
  }
  if (!name_table) return std::nullopt;

  const BigEndian table(font.slice(name_table->first, name_table->second));
  const std::uint16_t record_count = *table.u16(2);
  const std::uint16_t storage = *table.u16(4);
  std::array<Candidate, 3> kept;  // family, PostScript, typographic family
  for (std::size_t m = 0; m < record_count; ++m) {
    const std::size_t at = 6 + 12 * m;
    if (!table.fits(at, 12)) return std::nullopt;
    const std::uint16_t platform = *table.u16(at), encoding = *table.u16(at + 2), language = *table.u16(at + 4);
    const std::uint16_t name_id = *table.u16(at + 6), length = *table.u16(at + 8), string_offset = *table.u16(at + 10);
    const int slot = name_id == kFamily ? 0 : name_id == kPostScript ? 1 : name_id == kTypographicFamily ? 2 : -1;
    if (slot < 0) continue;
    const std::size_t start = static_cast<std::size_t>(storage) + string_offset;
    if (!table.fits(start, length)) continue;
    const auto bytes = table.slice(start, length);
    std::string value;
    int rank = 0;
    if (platform == 0 || platform == 3) {
      value = decode_utf16be(bytes);
      rank = platform == 0 ? 1 : language == 0x0409 ? 3 : 2;
    } else if (platform == 1 && encoding == 0) {
      value = decode_mac_roman_as_latin1(bytes);
      rank = 0;
    } else {
      continue;
    }
    const std::string_view trimmed = orv::utf8::trim_white_space(value);
    if (trimmed.empty()) continue;
    if (rank > kept[slot].rank) kept[slot] = {rank, std::string(trimmed)};
  }
  const Candidate& family = kept[2].rank >= 0 ? kept[2] : kept[0];
  if (family.rank < 0) return std::nullopt;
  FontNames names{family.value, std::nullopt};
  if (kept[1].rank >= 0) names.postscript_name = kept[1].value;
  return names;
}

}  // namespace orv_spec
