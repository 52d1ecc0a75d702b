#pragma once
// The host part of a URL: a registrable domain (already in its ASCII form),
// an IPv4 or IPv6 address, an opaque host of a non-special scheme, or empty.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

namespace orv_url {

struct Domain {
  std::string ascii;  // lower case, IDNA-mapped ("xn--" labels)
  friend bool operator==(const Domain&, const Domain&) = default;
};
struct Ipv4 {
  std::uint32_t address = 0;
  friend bool operator==(const Ipv4&, const Ipv4&) = default;
};
struct Ipv6 {
  std::array<std::uint16_t, 8> pieces{};
  friend bool operator==(const Ipv6&, const Ipv6&) = default;
};
struct OpaqueHost {
  std::string text;  // percent-encoded as given
  friend bool operator==(const OpaqueHost&, const OpaqueHost&) = default;
};
struct EmptyHost {
  friend bool operator==(const EmptyHost&, const EmptyHost&) = default;
};

using Host = std::variant<Domain, Ipv4, Ipv6, OpaqueHost, EmptyHost>;

// "example.com", "192.0.2.1", "[2001:db8::1]", "" for an empty host.
std::string serialize_host(const Host& host);

// A special host longer than this once percent-decoded is refused ("host is
// too long"): IDNA mapping takes time quadratic in the number of labels, and
// no name that resolves comes anywhere near.
inline constexpr std::size_t kMaxDomainInput = 64 * 1024;

// Parses the host of a URL. `special` selects domain and IPv4 parsing with
// IDNA mapping; otherwise the host is opaque. The error is a short reason.
std::expected<Host, std::string> parse_host(std::string_view input, bool special);

// IPv6 text without brackets ("::1").
std::expected<Ipv6, std::string> parse_ipv6(std::string_view input);

}  // namespace orv_url
