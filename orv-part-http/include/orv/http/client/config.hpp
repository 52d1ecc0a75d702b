#pragma once
// The settings of an HTTP client, with their defaults. A client is built
// once from them and never changes.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orv/http/client/cookie_jar.hpp"
#include "orv/http/client/decision.hpp"
#include "orv/http/client/headers.hpp"
#include "orv/http/client/metrics.hpp"
#include "orv/http/client/reader.hpp"

namespace orv_part_http::client {

class Transport;
class SimulationSlot;
class CredentialProvider;

struct RedirectFollow {
  std::uint32_t max = 10;
};
struct RedirectNever {};
using RedirectPolicy = std::variant<RedirectFollow, RedirectNever>;

// A client certificate with its key, as a PKCS #12 block and its password.
struct ClientIdentity {
  SharedBytes pkcs12;
  std::string password;
};

// A host pattern and the SHA-256 digest of a server's SubjectPublicKeyInfo.
// A pin without a digest matches no key: its hosts fail every chain.
struct KeyPin {
  std::string host_pattern;
  std::optional<std::array<std::uint8_t, 32>> digest;
};

inline constexpr std::uint64_t kDefaultByteLimitSmall = 8'388'608;   // 8 MiB
inline constexpr std::uint64_t kDefaultByteLimitLarge = 67'108'864;  // 64 MiB

struct ClientConfig {
  HeaderList default_headers;
  std::shared_ptr<CookieJar> cookie_jar = std::make_shared<CookieJar>();
  RedirectPolicy redirect_policy = RedirectFollow{10};
  Duration operation_timeout = std::chrono::seconds(30);
  Duration decision_timeout = std::chrono::seconds(120);
  std::optional<Duration> total_timeout;
  std::optional<std::uint32_t> max_connections_per_host;
  std::optional<ClientIdentity> client_identity;
  std::vector<KeyPin> pinned_keys;
  std::shared_ptr<TrustCheck> trust_check;
  std::shared_ptr<CredentialProvider> credential_provider;
  std::shared_ptr<const RedirectHook> redirect_hook;
  std::shared_ptr<Transport> transport;
  std::shared_ptr<SimulationSlot> simulation_slot;
  // The largest response body a client collects: a longer one fails with
  // TooLarge instead of growing memory without bound.
  std::uint64_t byte_limit_small = kDefaultByteLimitSmall;
  std::uint64_t byte_limit_large = kDefaultByteLimitLarge;
  bool transport_flag_a = false;
  bool transport_flag_b = false;
};

// What a real transport is built from.
struct TransportSettings {
  bool flag_a_inverted = true;
  std::uint64_t byte_limit_small = kDefaultByteLimitSmall;
  std::uint64_t byte_limit_large = kDefaultByteLimitLarge;
  std::optional<ClientIdentity> client_identity;
  RedirectPolicy redirect_policy = RedirectFollow{10};
  std::optional<std::uint32_t> max_connections_per_host;
  Duration operation_timeout = std::chrono::seconds(30);
  std::optional<Duration> total_timeout;
  bool no_cookie_jar = false;
  bool has_credential_provider = false;
  bool checks_certificates = false;  // a trust check or pinned keys
  bool flag_b = false;
};

}  // namespace orv_part_http::client
