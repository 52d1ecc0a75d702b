#pragma once
// What an application's credential provider is asked after a 401 or 407,
// what it answers, and the client's cache of credentials that worked.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orv/http/client/challenge.hpp"
#include "orv/url/url.hpp"

namespace orv_part_http::client {

struct CredentialRequest {
  std::string url;
  std::string host;
  std::uint16_t port = 0;  // explicit, else the scheme's default, else 0
  std::optional<std::string> realm;
  ChallengeScheme scheme = ChallengeScheme::Other;
  bool proxy = false;       // the challenge came with a 407
  std::uint32_t attempt = 0;  // authentications of the exchange so far
};

CredentialRequest make_credential_request(const orv_url::Url& url, const Challenge& challenge,
                                          bool proxy, std::uint32_t attempt);

struct PasswordCredentials {
  std::string user;
  std::string password;
  friend bool operator==(const PasswordCredentials&, const PasswordCredentials&) = default;
};
struct BearerCredentials {
  std::string token;
  friend bool operator==(const BearerCredentials&, const BearerCredentials&) = default;
};
// The exchange fails with Cancelled.
struct CancelCredentials {
  friend bool operator==(const CancelCredentials&, const CancelCredentials&) = default;
};
// The 401 or 407 becomes the exchange's response.
struct NoCredentials {
  friend bool operator==(const NoCredentials&, const NoCredentials&) = default;
};
using Credentials = std::variant<PasswordCredentials, BearerCredentials, CancelCredentials, NoCredentials>;

// Takes the answer to one credential request; call it once, from any thread.
using CredentialAnswer = std::function<void(Credentials)>;

// The application's source of credentials. It may answer at once or later,
// on any thread; an answer that never comes counts as NoCredentials once
// the client's decision time-out has passed.
class CredentialProvider {
 public:
  virtual ~CredentialProvider() = default;
  virtual void request_credentials(const CredentialRequest& request, CredentialAnswer answer) = 0;
};

// The origin a cached credential belongs to ("https://host:8443").
std::string credential_origin_key(const orv_url::Url& url);

// Credentials that worked, per origin and realm. Shared by a client's
// exchanges; an entry is only ever replaced, so a password that stopped
// working is tried first and then the provider is asked again.
class CredentialCache {
 public:
  std::optional<Credentials> find(std::string_view origin_key,
                                  const std::optional<std::string>& realm) const;
  void remember(std::string origin_key, std::optional<std::string> realm, Credentials credentials);

 private:
  struct Entry {
    std::string origin_key;
    std::optional<std::string> realm;
    Credentials credentials;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace orv_part_http::client
