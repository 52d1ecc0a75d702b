/*
 * Answers the shim's drag and drop calls by looking up the element in the drag source and drop
 * target tables. A source's payload is encoded into a malloc'd buffer that passes to the shim; a
 * drop travels the other way and is decoded before the target sees it. An element without an entry
 * yields null or false, or is ignored on leave.
 */
#include "orv/toolkit_winui/drag_drop_callbacks.hpp"

#include <cstdlib>
#include <cstring>
#include <span>

#include "orv/process/ffi_guard.hpp"
#include "orv/toolkit_winui/collections.hpp"
#include "orv/toolkit_winui/element_tables.hpp"
#include "orv/toolkit_winui/shim_text.hpp"

namespace orv_toolkit_winui {
namespace {

// The shim only ever offers copying.
orv_spec::DragInfo drag_info(std::vector<std::string> types, double x, double y, bool own_drag) {
  orv_spec::DragInfo info;
  info.offered_types = std::move(types);
  info.allowed_operations = {orv_spec::kDefaultDropOperation};
  info.x = x;
  info.y = y;
  info.flags = own_drag ? 1 : 0;
  return info;
}

// A buffer the shim owns until it hands it back to free_shim_buffer; an
// empty payload still answers a pointer the shim can tell from "none".
std::uint8_t* shim_buffer(const std::vector<std::uint8_t>& bytes) {
  auto* buffer = static_cast<std::uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (buffer != nullptr && !bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  return buffer;
}

}  // namespace

// Null means there is nothing to drag: no provider, a provider that declines, a payload that
// cannot be encoded or a failed allocation. In these cases out_length is left untouched.
extern "C" std::uint8_t* drag_source_payload(ElementHandle* element, double x, double y,
                                             std::uint64_t* out_length) {
  return orv_process::ffi_guard(static_cast<std::uint8_t*>(nullptr), [&]() -> std::uint8_t* {
    const std::optional<DragPayloadProvider> provider = drag_sources().get(element);
    // Both layers are tested, since the table may have no entry and an entry may itself hold no
    // provider.
    if (!provider || !*provider) return nullptr;
    const std::optional<orv_spec::DragPayload> payload = (**provider)(x, y);
    if (!payload) return nullptr;
    const std::optional<std::vector<std::uint8_t>> bytes = orv_spec::encode_drag_payload(*payload);
    if (!bytes) return nullptr;
    std::uint8_t* buffer = shim_buffer(*bytes);
    if (buffer != nullptr && out_length != nullptr) *out_length = bytes->size();
    return buffer;
  });
}

extern "C" bool drop_target_over(ElementHandle* element, double x, double y, const char* types,
                                 bool own_drag) {
  return orv_process::ffi_guard(false, [&] {
    // The offered types arrive as one text with a line for each: "a\nb" becomes two names.
    std::vector<std::string> names = split_text(from_shim_text(types), '\n');
    const std::optional<orv_spec::DropTarget> target = drop_targets().get(element);
    if (!target) return false;
    // Copying is the only operation offered, so any other answer from the target counts as a
    // refusal.
    return target->on_drag_over(drag_info(std::move(names), x, y, own_drag)) ==
           orv_spec::kDefaultDropOperation;
  });
}

// Returns true only when the target's on_drop answers nonzero. Oversized and undecodable data
// share one refusal path, which ends in on_drag_leave instead of on_drop.
extern "C" bool drop_target_drop(ElementHandle* element, double x, double y,
                                 const std::uint8_t* bytes, std::uint64_t length, bool own_drag) {
  return orv_process::ffi_guard(false, [&] {
    const std::optional<orv_spec::DropTarget> target = drop_targets().get(element);
    if (!target) return false;
    std::optional<orv_spec::DragPayload> payload;
    // Null bytes are read as an empty span whatever the length says, since a span over null with a
    // nonzero length would be read through a null pointer.
    if (length <= kMaxDropBytes)  // else refused unread
      payload = orv_spec::decode_drag_payload(bytes == nullptr ? std::span<const std::uint8_t>()
                                                               : std::span(bytes, length));
    // Refused as any drop is: the drag has ended over the target, which
    // would otherwise go on showing it and miss the enter of the next.
    if (!payload) {
      target->on_drag_leave();
      return false;
    }
    // Built in a statement of its own because it reads the payload's type names, and the payload
    // is moved away in the next call.
    orv_spec::DragInfo info = drag_info(payload->type_names(), x, y, own_drag);
    return target->on_drop(std::move(info), std::move(*payload)) != 0;
  });
}

extern "C" void drop_target_leave(ElementHandle* element) {
  orv_process::ffi_guard([&] {
    if (const std::optional<orv_spec::DropTarget> target = drop_targets().get(element))
      target->on_drag_leave();
  });
}

}  // namespace orv_toolkit_winui
