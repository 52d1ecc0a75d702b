// Fuzz entry for the drag-payload decoder: bytes a foreign application hands
// to a drop. Besides "never crash, never read out of bounds", the container
// has exactly one encoding per payload, so anything that decodes must
// encode back to the very same bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/spec/drag_payload.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put_u32(Bytes& out, std::uint32_t v) {
  for (int s = 0; s < 32; s += 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}
void put_text(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

Bytes container(const std::vector<std::vector<std::pair<std::string, std::string>>>& items) {
  Bytes out;
  put_text(out, std::string_view("ORVDND\x00\x01", 8));
  put_u32(out, static_cast<std::uint32_t>(items.size()));
  for (const auto& item : items) {
    put_u32(out, static_cast<std::uint32_t>(item.size()));
    for (const auto& [name, data] : item) {
      put_u32(out, static_cast<std::uint32_t>(name.size()));
      put_u32(out, static_cast<std::uint32_t>(data.size()));
      put_text(out, name);
      put_text(out, data);
    }
  }
  return out;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      container({{{"text/plain", "hello"}}}),
      container({{{"text/plain", "a"}, {"text/uri-list", "https://example.org"}}, {{"image/png", "\x89PNG"}}}),
      container({{{"application/x-orv-trip", std::string(300, 'x')}}}),
      container({{{"a/b", ""}}, {{"a/b", ""}}, {{"c/d", "1"}}}),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto payload = orv_spec::decode_drag_payload(bytes);
  if (!payload) return 0;
  const auto encoded = orv_spec::encode_drag_payload(*payload);
  if (!encoded || !std::equal(encoded->begin(), encoded->end(), bytes.begin(), bytes.end()))
    orv_fuzz::fail("decoded container does not encode back to the same bytes");
  for (const auto& name : payload->type_names())
    if (!orv_spec::is_valid_type_name(name)) orv_fuzz::fail("a decoded container names an invalid type", name);
  return 0;
}
