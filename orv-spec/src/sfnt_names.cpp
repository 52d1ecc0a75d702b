#include "orv/spec/sfnt_names.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <vector>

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

// Whether a name string holds nothing but white space, answered at once: a
// table can point its thousands of records at long blank strings, and
// decoding and trimming each in turn took time of the square of the table's
// size. For every byte the strings can reach, the offset of the next
// character that is not white space, UTF-16 code units going two bytes at a
// time (no surrogate is white space, nor any character beyond them) and
// single bytes one; each kind made when a string of it is first asked about.
class BlankStrings {
 public:
  BlankStrings(std::span<const std::uint8_t> table, std::size_t storage)
      : table_(table), storage_(storage),
        reach_(storage < table.size() ? std::min(table.size() - storage, std::size_t{2} * 65535) : 0) {}

  // `start` lies at the storage or past it, and the string inside the table.
  bool utf16_blank(std::size_t start, std::size_t length) {
    return solid_from(utf16_, 2, start) >= start - storage_ + length / 2 * 2;  // an odd trailing byte is ignored
  }
  bool single_byte_blank(std::size_t start, std::size_t length) {
    return solid_from(single_byte_, 1, start) >= start - storage_ + length;
  }

 private:
  std::size_t solid_from(std::vector<std::uint32_t>& next, std::size_t step, std::size_t start) {
    if (next.empty()) {
      next.assign(reach_ + 2, static_cast<std::uint32_t>(reach_));
      for (std::size_t at = reach_; at-- > 0;) {
        if (at + step > reach_) continue;  // no whole character begins here
        const std::uint8_t* p = table_.data() + storage_ + at;
        const char32_t c = step == 2 ? char32_t(p[0] << 8 | p[1]) : char32_t(p[0]);
        next[at] = orv::utf8::is_white_space(c) ? next[at + step] : static_cast<std::uint32_t>(at);
      }
    }
    return next[start - storage_];
  }

  std::span<const std::uint8_t> table_;
  std::size_t storage_;
  std::size_t reach_;  // bytes from the storage that strings can reach
  std::vector<std::uint32_t> utf16_, single_byte_;
};

struct Candidate {
  int rank = -1;
  std::string value;
};

// The bytes of a font in memory.
class MemoryFont {
 public:
  explicit MemoryFont(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size(); }
  std::optional<std::span<const std::uint8_t>> bytes(std::size_t at, std::size_t length) {
    if (!BigEndian(bytes_).fits(at, length)) return std::nullopt;
    return bytes_.subspan(at, length);
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// The bytes of a font file, read where they are asked for through a window
// that slides along: the names take a few small parts of a file that may be
// of any size.
class FileFont {
 public:
  explicit FileFont(std::istream& in) : in_(in) {
    in_.seekg(0, std::ios::end);
    const std::streamoff end = in_.tellg();
    size_ = in_ && end > 0 ? static_cast<std::size_t>(end) : 0;
  }
  std::size_t size() const { return size_; }
  std::optional<std::span<const std::uint8_t>> bytes(std::size_t at, std::size_t length) {
    if (at > size_ || length > size_ - at) return std::nullopt;
    if (at < window_at_ || at + length > window_at_ + window_.size()) {
      window_.resize(std::min(std::max(length, kWindow), size_ - at));
      window_at_ = at;
      in_.clear();
      in_.seekg(static_cast<std::streamoff>(at));
      in_.read(reinterpret_cast<char*>(window_.data()), static_cast<std::streamsize>(window_.size()));
      if (!in_ || static_cast<std::size_t>(in_.gcount()) != window_.size()) {
        window_.clear();
        return std::nullopt;
      }
    }
    return std::span<const std::uint8_t>(window_).subspan(at - window_at_, length);
  }

 private:
  static constexpr std::size_t kWindow = 64 << 10;
  std::istream& in_;
  std::size_t size_ = 0;
  std::vector<std::uint8_t> window_;
  std::size_t window_at_ = 0;
};

// The most of a name table its records and strings can reach: 16-bit
// counts and offsets put nothing further than 65535 records from its start.
constexpr std::size_t kNameTableReach = 6 + 12 * std::size_t{65535};

template <class Font>
std::optional<std::uint16_t> u16_at(Font& font, std::size_t at) {
  const auto bytes = font.bytes(at, 2);
  return bytes ? BigEndian(*bytes).u16(0) : std::nullopt;
}

template <class Font>
std::optional<std::uint32_t> u32_at(Font& font, std::size_t at) {
  const auto bytes = font.bytes(at, 4);
  return bytes ? BigEndian(*bytes).u32(0) : std::nullopt;
}

template <class Font>
bool tag_at(Font& font, std::size_t at, const char (&tag)[5]) {
  const auto bytes = font.bytes(at, 4);
  return bytes && BigEndian(*bytes).tag_is(0, tag);
}

std::optional<FontNames> read_name_table(std::span<const std::uint8_t> bytes) {
  const BigEndian table(bytes);
  const std::uint16_t record_count = *table.u16(2);
  const std::uint16_t storage = *table.u16(4);
  std::array<Candidate, 3> kept;  // family, PostScript, typographic family
  BlankStrings blanks(bytes, storage);
  for (std::size_t m = 0; m < record_count; ++m) {
    const std::size_t at = 6 + 12 * m;
    if (!table.fits(at, 12)) return std::nullopt;
    const std::uint16_t platform = *table.u16(at), encoding = *table.u16(at + 2), language = *table.u16(at + 4);
    const std::uint16_t name_id = *table.u16(at + 6), length = *table.u16(at + 8), string_offset = *table.u16(at + 10);
    const int slot = name_id == kFamily ? 0 : name_id == kPostScript ? 1 : name_id == kTypographicFamily ? 2 : -1;
    if (slot < 0) continue;
    const std::size_t start = static_cast<std::size_t>(storage) + string_offset;
    if (!table.fits(start, length)) continue;
    const bool utf16 = platform == 0 || platform == 3;
    if (!utf16 && (platform != 1 || encoding != 0)) continue;
    const int rank = platform == 0 ? 1 : platform == 1 ? 0 : language == 0x0409 ? 3 : 2;
    // Only a higher rank replaces the value kept, and a blank string never
    // does: neither is decoded, so at most a few strings are.
    if (rank <= kept[slot].rank) continue;
    if (utf16 ? blanks.utf16_blank(start, length) : blanks.single_byte_blank(start, length)) continue;
    const auto bytes = table.slice(start, length);
    const std::string value = utf16 ? decode_utf16be(bytes) : decode_mac_roman_as_latin1(bytes);
    kept[slot] = {rank, std::string(orv::utf8::trim_white_space(value))};
  }
  const Candidate& family = kept[2].rank >= 0 ? kept[2] : kept[0];
  if (family.rank < 0) return std::nullopt;
  FontNames names{family.value, std::nullopt};
  if (kept[1].rank >= 0) names.postscript_name = kept[1].value;
  return names;
}

// The name table of the font (the first of a collection), as far as its
// records and strings can reach.
template <class Font>
std::optional<FontNames> read_names(Font& font) {
  if (font.size() < 4) return std::nullopt;
  std::size_t offset = 0;
  if (tag_at(font, 0, "ttcf")) {
    if (font.size() < 16) return std::nullopt;
    // A read of a file may fail, like any other here.
    const auto first = u32_at(font, 12);
    if (!first) return std::nullopt;
    offset = *first;
  }
  const bool known_version = tag_at(font, offset, "\x00\x01\x00\x00") || tag_at(font, offset, "OTTO") ||
                             tag_at(font, offset, "true");
  if (!known_version) return std::nullopt;
  const auto table_count = u16_at(font, offset + 4);
  if (!table_count || *table_count == 0) return std::nullopt;

  const std::size_t record_room = (font.size() - offset) / 16;
  for (std::size_t i = 0; i < *table_count && i < record_room; ++i) {
    const std::size_t record = offset + 12 + 16 * i;
    if (!tag_at(font, record, "name")) continue;
    const auto table_offset = u32_at(font, record + 8);
    const auto table_length = u32_at(font, record + 12);
    if (!table_offset || !table_length || *table_length < 6 || *table_offset > font.size() ||
        *table_length > font.size() - *table_offset)
      return std::nullopt;
    const auto table = font.bytes(*table_offset, std::min<std::size_t>(*table_length, kNameTableReach));
    if (!table) return std::nullopt;
    return read_name_table(*table);
  }
  return std::nullopt;
}

}  // namespace

std::optional<FontNames> read_font_names(std::span<const std::uint8_t> bytes) {
  MemoryFont font(bytes);
  return read_names(font);
}

std::optional<FontNames> read_font_file_names(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  FileFont font(in);
  return read_names(font);
}

}  // namespace orv_spec
