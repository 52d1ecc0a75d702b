#include "orv/http/client/credentials.hpp"

#include <algorithm>

namespace orv_part_http::client {

CredentialRequest make_credential_request(const orv_url::Url& url, const Challenge& challenge,
                                          bool proxy, std::uint32_t attempt) {
  CredentialRequest request;
  request.url = url.href();
  request.host = url.host_text();
  request.port = url.port_or_default().value_or(0);
  if (auto realm = challenge.param("realm")) request.realm = std::string(*realm);
  request.scheme = challenge.scheme;
  request.proxy = proxy;
  request.attempt = attempt;
  return request;
}

std::string credential_origin_key(const orv_url::Url& url) { return url.origin().serialize(); }

std::optional<Credentials> CredentialCache::find(std::string_view origin_key,
                                                 const std::optional<std::string>& realm) const {
  std::lock_guard lock(mutex_);
  for (const Entry& entry : entries_) {
    if (entry.origin_key == origin_key && entry.realm == realm) return entry.credentials;
  }
  return std::nullopt;
}

void CredentialCache::remember(std::string origin_key, std::optional<std::string> realm,
                               Credentials credentials) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& entry) {
    return entry.origin_key == origin_key && entry.realm == realm;
  });
  entries_.push_back({std::move(origin_key), std::move(realm), std::move(credentials)});
}

}  // namespace orv_part_http::client
