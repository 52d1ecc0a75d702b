#pragma once
// What a drag carries: items, each offered in typed representations, and the
// flat "ORVDND" container in which payloads cross the native boundary.
//
// Container (integers unsigned 32-bit little-endian, no padding):
//   "ORVDND" 00 01, item count (1 to 256), then per item a representation
//   count (1 to 32), then per representation the type-name length (0 to 255),
//   the data length, the name bytes and the data bytes. Nothing may follow
//   the last representation, and the whole is at most 64 MiB.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_spec {

inline constexpr std::string_view kDragMagic{"ORVDND\x00\x01", 8};
inline constexpr std::size_t kDragPayloadLimit = 67108864;
inline constexpr std::uint32_t kDragItemLimit = 256;
inline constexpr std::uint32_t kDragRepresentationLimit = 32;
inline constexpr std::size_t kDragTypeNameLimit = 255;
// The type under which the container itself travels; never a representation.
inline constexpr std::string_view kInAppDragType = "application/vnd.orv.transfer";

using DragBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct DragRepresentation {
  std::string type_name;
  DragBytes data;  // shared, so payloads and the events built on them copy cheaply

  friend bool operator==(const DragRepresentation& a, const DragRepresentation& b);
};

struct DragItem {
  std::vector<DragRepresentation> representations;  // no two with the same type
  friend bool operator==(const DragItem&, const DragItem&) = default;
};

struct DragPayload {
  std::vector<DragItem> items;

  // Distinct type names of all representations in first-seen order.
  std::vector<std::string> type_names() const;
  friend bool operator==(const DragPayload&, const DragPayload&) = default;
};

DragBytes make_drag_bytes(std::string_view bytes);

// A MIME-like name: "type/subtype" with exactly one "/", both parts non-empty,
// at most 255 bytes of letters, digits and ! # $ & + - . ^ _.
bool is_valid_type_name(std::string_view name);

// Nothing when the payload breaks a container rule.
std::optional<std::vector<std::uint8_t>> encode_drag_payload(const DragPayload& payload);
// Nothing when the bytes are not exactly one valid container; reads nothing
// outside `bytes`.
std::optional<DragPayload> decode_drag_payload(std::span<const std::uint8_t> bytes);

}  // namespace orv_spec
