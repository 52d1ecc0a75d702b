#pragma once
// The challenges of a 401 or 407 response ("WWW-Authenticate",
// "Proxy-Authenticate") and the choice among them.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/http/client/transport.hpp"

namespace orv_part_http::client {

enum class ChallengeScheme : std::uint8_t { Basic, Bearer, Digest, Ntlm, Negotiate, Other };

struct Challenge {
  ChallengeScheme scheme = ChallengeScheme::Other;
  std::string scheme_word;  // as received; what names an Other scheme
  // Keys lower case, values unquoted, in the order received. A bare value
  // ("Bearer abc") comes under the key "token68".
  std::vector<std::pair<std::string, std::string>> params;

  // The first parameter of that (lower-case) name.
  std::optional<std::string_view> param(std::string_view key) const;
  friend bool operator==(const Challenge&, const Challenge&) = default;
};

// Appends the challenges of one header value. Commas inside quoted strings
// do not split, so 'Digest realm="a, b", nonce="n"' stays one challenge.
void parse_challenges(std::string_view value, std::vector<Challenge>& challenges);

// The challenge to answer: Digest before Basic before Bearer before the
// rest, the later of equals. A transport that answers connection-level
// schemes itself (capability 5) leaves Basic, Digest, NTLM and Negotiate out.
std::optional<Challenge> choose_challenge(const std::vector<Challenge>& challenges,
                                          const TransportCapabilities& capabilities);

// Every challenge of a response: "www-authenticate" headers for 401,
// "proxy-authenticate" for 407, in order.
std::vector<Challenge> response_challenges(const HeaderList& headers, bool proxy);

}  // namespace orv_part_http::client
