#pragma once
// Server key pinning: for chosen hosts, a certificate chain is accepted
// only when one of its certificates carries a pinned public key, compared
// by the SHA-256 digest of its DER SubjectPublicKeyInfo.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "orv/http/client/config.hpp"
#include "orv/http/client/reader.hpp"

namespace orv_part_http::client {

enum class PinVerdict : std::uint8_t {
  NoPins,    // no pin applies to the host
  Matched,   // a pin of the host matched a key of the chain
  Mismatch,  // pins apply to the host but none matched
};

// "*.example" matches "a.example" and "a.b.example", not "example"; any
// other pattern matches only itself. Both are compared with ASCII letters
// folded and a final dot dropped, so "A.Example." is "a.example".
bool host_matches(std::string_view pattern, std::string_view host);

// The pins that apply to `host`, in their configured order.
std::vector<const KeyPin*> pins_for_host(std::span<const KeyPin> pins, std::string_view host);

// The SHA-256 digest of the subjectPublicKeyInfo element (tag, length and
// content) of a DER certificate; none when the structure cannot be walked.
std::optional<std::array<std::uint8_t, 32>> spki_digest(std::span<const std::uint8_t> certificate);

PinVerdict pin_verdict(std::span<const KeyPin> pins, std::string_view host,
                       const std::vector<Bytes>& chain);

}  // namespace orv_part_http::client
