/*
 * Writes a drag payload to a flat byte container and reads it back. After the magic bytes comes
 * the item count; each item is a representation count followed by its representations, each laid
 * out as name length, data length, name and data. Numbers are 32 bits, lowest byte first. Both
 * directions hold to the same limits and name rules, and both give nothing at the first broken
 * rule, never a partial result.
 */
#include "orv/spec/drag_payload.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "orv/base/utf8.hpp"

namespace orv_spec {
namespace {

// The slash is let through here; is_valid_type_name checks how many there are and where.
bool is_type_name_byte(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$&+-.^_/").find(c) != std::string_view::npos;
}

bool has_name(const std::vector<DragRepresentation>& seen, std::string_view name) {
  return std::any_of(seen.begin(), seen.end(), [&](const DragRepresentation& r) { return r.type_name == name; });
}

// Bounds-checked reading over the container; every read says whether the
// bytes were there.
class Reader {
 public:
  // Keeps only a view, so the bytes must outlive the reader.
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t remaining() const { return bytes_.size() - pos_; }
  // Lowest byte first: 2C 01 00 00 reads as 300. When fewer than four bytes remain, neither the
  // value nor the position changes.
  bool read_u32(std::uint32_t& value) {
    if (remaining() < 4) return false;
    value = static_cast<std::uint32_t>(bytes_[pos_]) | static_cast<std::uint32_t>(bytes_[pos_ + 1]) << 8 |
            static_cast<std::uint32_t>(bytes_[pos_ + 2]) << 16 | static_cast<std::uint32_t>(bytes_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  // Leaves the length check to the caller, who compares count with remaining() first; a subspan
  // past the end is undefined.
  std::span<const std::uint8_t> take(std::size_t count) {
    auto out = bytes_.subspan(pos_, count);
    pos_ += count;
    return out;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

void write_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

// Missing data equals empty data, matching the encoder, which writes length 0 for both. Without
// this, a payload with missing data would differ from its own decoded copy.
bool operator==(const DragRepresentation& a, const DragRepresentation& b) {
  if (a.type_name != b.type_name) return false;
  if (a.data == b.data) return true;
  if (!a.data || !b.data) return (a.data ? a.data->empty() : true) && (b.data ? b.data->empty() : true);
  return *a.data == *b.data;
}

// The bytes are copied once into a shared constant vector, so copies of a representation share
// them instead of duplicating them.
DragBytes make_drag_bytes(std::string_view bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

std::vector<std::string> DragPayload::type_names() const {
  // Names already listed are found by hash: a payload holds up to thousands
  // of representations, and searching the list for each was quadratic.
  std::vector<std::string> names;
  // The views point at the names inside items, which stay put during the call. Views into the
  // growing names list could dangle when it reallocates and moves its strings.
  std::unordered_set<std::string_view> listed;
  for (const DragItem& item : items)
    for (const DragRepresentation& representation : item.representations)
      if (listed.insert(representation.type_name).second) names.push_back(representation.type_name);
  return names;
}

// Exactly one slash with text on both sides: "text/plain" passes, while "text/", "/plain" and
// "a/b/c" do not.
bool is_valid_type_name(std::string_view name) {
  if (name.size() > kDragTypeNameLimit) return false;
  const std::size_t slash = name.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == name.size()) return false;
  if (name.find('/', slash + 1) != std::string_view::npos) return false;
  return std::all_of(name.begin(), name.end(), is_type_name_byte);
}

std::optional<std::vector<std::uint8_t>> encode_drag_payload(const DragPayload& payload) {
  const std::size_t item_count = payload.items.size();
  // An empty payload is refused here because the decoder refuses a count of zero.
  if (item_count == 0 || item_count > kDragItemLimit) return std::nullopt;
  std::vector<std::uint8_t> out(kDragMagic.begin(), kDragMagic.end());
  write_u32(out, static_cast<std::uint32_t>(item_count));
  for (const DragItem& item : payload.items) {
    const auto& representations = item.representations;
    if (representations.empty() || representations.size() > kDragRepresentationLimit) return std::nullopt;
    write_u32(out, static_cast<std::uint32_t>(representations.size()));
    for (std::size_t i = 0; i < representations.size(); ++i) {
      const DragRepresentation& representation = representations[i];
      const std::string& name = representation.type_name;
      if (!is_valid_type_name(name) || name == kInAppDragType) return std::nullopt;
      // Looks only at earlier representations of the same item; another item may offer the same
      // type again.
      if (std::any_of(representations.begin(), representations.begin() + static_cast<std::ptrdiff_t>(i),
                      [&](const DragRepresentation& r) { return r.type_name == name; }))
        return std::nullopt;
      const std::size_t data_size = representation.data ? representation.data->size() : 0;
      // Checked as a sum that cannot wrap. The item's count may already
      // have taken the bytes written past the limit.
      if (out.size() > kDragPayloadLimit) return std::nullopt;
      const std::size_t room = kDragPayloadLimit - out.size();
      // The 8 is the two length fields. With 100 bytes of room and a 10-byte name, at most 82
      // bytes of data fit. Subtracting step by step, after checking that the fixed part fits,
      // keeps a huge data size from wrapping a sum.
      if (room < 8 + name.size() || room - 8 - name.size() < data_size) return std::nullopt;
      write_u32(out, static_cast<std::uint32_t>(name.size()));
      write_u32(out, static_cast<std::uint32_t>(data_size));
      out.insert(out.end(), name.begin(), name.end());
      if (data_size > 0) out.insert(out.end(), representation.data->begin(), representation.data->end());
    }
  }
  return out;
}

std::optional<DragPayload> decode_drag_payload(std::span<const std::uint8_t> bytes) {
  // The size is compared with the magic's length before memcmp, which would otherwise read past a
  // short input.
  if (bytes.size() > kDragPayloadLimit || bytes.size() < kDragMagic.size() ||
      std::memcmp(bytes.data(), kDragMagic.data(), kDragMagic.size()) != 0)
    return std::nullopt;
  Reader reader(bytes.subspan(kDragMagic.size()));
  std::uint32_t item_count = 0;
  // The count must be bounded before the reserve below, or a damaged count could ask for an
  // enormous allocation. The representation count is treated the same way.
  if (!reader.read_u32(item_count) || item_count == 0 || item_count > kDragItemLimit) return std::nullopt;

  DragPayload payload;
  payload.items.reserve(item_count);
  for (std::uint32_t i = 0; i < item_count; ++i) {
    std::uint32_t representation_count = 0;
    if (!reader.read_u32(representation_count) || representation_count == 0 ||
        representation_count > kDragRepresentationLimit)
      return std::nullopt;
    DragItem item;
    item.representations.reserve(representation_count);
    for (std::uint32_t r = 0; r < representation_count; ++r) {
      std::uint32_t name_length = 0, data_length = 0;
      // One check covers both lengths, which is why the results of the two reads are ignored.
      if (reader.remaining() < 8) return std::nullopt;
      reader.read_u32(name_length);
      reader.read_u32(data_length);
      if (name_length > kDragTypeNameLimit || reader.remaining() < name_length) return std::nullopt;
      const auto name_bytes = reader.take(name_length);
      // Still a view into the input; it becomes a string of its own only once every check has
      // passed.
      const std::string_view name(reinterpret_cast<const char*>(name_bytes.data()), name_bytes.size());
      if (!orv::utf8::is_valid(name) || !is_valid_type_name(name) || name == kInAppDragType ||
          has_name(item.representations, name))
        return std::nullopt;
      if (reader.remaining() < data_length) return std::nullopt;
      const auto data = reader.take(data_length);
      // Name and data are both copied, so the payload does not depend on the input bytes
      // afterwards. A length of 0 gives an empty vector, not a null pointer.
      item.representations.push_back(
          {std::string(name), std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end())});
    }
    payload.items.push_back(std::move(item));
  }
  // Bytes left after the last item make the whole container invalid.
  if (reader.remaining() != 0) return std::nullopt;
  return payload;
}

}  // namespace orv_spec
