// Fuzz entry for the drag-payload decoder: bytes a foreign application hands
// to a drop. Besides "never crash, never read out of bounds", the container
// has exactly one encoding per payload, so anything that decodes must
// encode back to the very same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "orv/spec/drag_payload.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto payload = orv_spec::decode_drag_payload(bytes);
  if (!payload) return 0;
  const auto encoded = orv_spec::encode_drag_payload(*payload);
  if (!encoded || !std::equal(encoded->begin(), encoded->end(), bytes.begin(), bytes.end())) {
    std::fputs("decoded container does not encode back to the same bytes\n", stderr);
    std::abort();
  }
  for (const auto& name : payload->type_names())
    if (!orv_spec::is_valid_type_name(name)) std::abort();
  return 0;
}
