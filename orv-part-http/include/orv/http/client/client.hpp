#pragma once
// The handle through which the system sends HTTP requests: built once from
// a ClientConfig, shared by reference count, never changed afterwards.
//
//   HttpClient client;                       // the defaults
//   ResponseFuture future = client.send(HttpRequest::get(url));
//   ... poll the future with the task's waker until it is ready.

#include <memory>
#include <string_view>

#include "orv/http/client/config.hpp"
#include "orv/http/client/credentials.hpp"
#include "orv/http/client/future.hpp"
#include "orv/http/client/request.hpp"
#include "orv/http/client/simulation_slot.hpp"
#include "orv/http/client/transport.hpp"

namespace orv_part_http::client {

// The immutable record behind a client, and the per-request copy each
// exchange works with. Shared members (jars, cache, handlers, slot) are the
// client's own, so what one request stores, later requests see.
struct ClientInner {
  TransportSettings transport_settings;
  std::shared_ptr<CookieJar> spare_cookie_jar;
  std::shared_ptr<CookieJar> cookie_jar;
  HeaderList default_headers;
  RedirectPolicy redirect_policy;
  Duration operation_timeout{};
  Duration decision_timeout{};
  std::optional<Duration> total_timeout;
  std::shared_ptr<TransportCache> transport_cache;
  std::shared_ptr<Transport> transport;
  std::shared_ptr<SimulationSlot> simulation_slot;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<const RedirectHook> redirect_hook;
  std::shared_ptr<CredentialProvider> credential_provider;
  // Credentials that worked, one cache per client: copies made for single
  // requests share it.
  std::shared_ptr<CredentialCache> credential_cache = std::make_shared<CredentialCache>();
  std::shared_ptr<TrustCheck> trust_check;
  std::vector<KeyPin> pinned_keys;
  // In a per-request copy the chosen transport's record; in the client, the
  // record of the application's own transport, or none for the platform's.
  TransportCapabilities capabilities;

  // The copy for one exchange: the transport (wrapped for recording), clock
  // and capability record chosen for this method and URL, and the spare jar
  // when the client has none and the chosen transport keeps no cookies.
  std::shared_ptr<const ClientInner> for_request(std::string_view method,
                                                 std::string_view url) const;
};

class HttpClient {
 public:
  // A client with every setting at its default.
  HttpClient();
  static HttpClient from_config(ClientConfig config);

  ResponseFuture send(HttpRequest request) const;

  const ClientInner& inner() const { return *inner_; }

 private:
  explicit HttpClient(std::shared_ptr<const ClientInner> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<const ClientInner> inner_;
};

}  // namespace orv_part_http::client
