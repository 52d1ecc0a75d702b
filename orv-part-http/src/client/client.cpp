#include "orv/http/client/client.hpp"

#include "body_collector.hpp"
#include "deferred_transport.hpp"
#include "orv/http/client/exchange.hpp"

namespace orv_part_http::client {

namespace {
TransportSettings transport_settings_of(const ClientConfig& config, bool no_cookie_jar) {
  TransportSettings settings;
  settings.flag_a_inverted = !config.transport_flag_a;
  settings.byte_limit_small = config.byte_limit_small;
  settings.byte_limit_large = config.byte_limit_large;
  settings.client_identity = config.client_identity;
  settings.redirect_policy = config.redirect_policy;
  settings.max_connections_per_host = config.max_connections_per_host;
  settings.operation_timeout = config.operation_timeout;
  settings.total_timeout = config.total_timeout;
  settings.no_cookie_jar = no_cookie_jar;
  settings.has_credential_provider = config.credential_provider != nullptr;
  settings.checks_certificates = config.trust_check != nullptr || !config.pinned_keys.empty();
  settings.flag_b = config.transport_flag_b;
  return settings;
}
}  // namespace

HttpClient::HttpClient() : HttpClient(from_config(ClientConfig{})) {}

HttpClient HttpClient::from_config(ClientConfig config) {
  auto inner = std::make_shared<ClientInner>();

  // A client without a transport of its own gets the platform's, made when
  // something first asks it: every request of such a client goes through the
  // simulation slot, which makes its own real transport, so this one is
  // seldom needed. Its record is not read here: the platform's transport
  // never keeps cookies, and only an application's transport can declare
  // that it does.
  std::shared_ptr<Transport> base = config.transport;
  if (base) {
    inner->capabilities = base->capabilities();
  } else {
    base = std::make_shared<DeferredTransport>(
        [settings = transport_settings_of(config, false)] { return make_platform_transport(settings); });
  }

  inner->cookie_jar = config.cookie_jar;
  if (!inner->cookie_jar && !inner->capabilities.has(TransportCapabilities::kKeepsCookies)) {
    inner->cookie_jar = std::make_shared<CookieJar>();
  }
  inner->transport_settings = transport_settings_of(config, inner->cookie_jar == nullptr);

  inner->transport = std::move(base);
  if (!config.transport) {
    inner->simulation_slot =
        config.simulation_slot ? std::move(config.simulation_slot) : default_simulation_slot();
  }
  inner->spare_cookie_jar = std::make_shared<CookieJar>();
  inner->transport_cache = std::make_shared<TransportCache>();

  inner->default_headers = std::move(config.default_headers);
  inner->redirect_policy = config.redirect_policy;
  inner->operation_timeout = config.operation_timeout;
  inner->decision_timeout = config.decision_timeout;
  inner->total_timeout = config.total_timeout;
  inner->redirect_hook = std::move(config.redirect_hook);
  inner->credential_provider = std::move(config.credential_provider);
  inner->trust_check = std::move(config.trust_check);
  inner->pinned_keys = std::move(config.pinned_keys);
  return HttpClient(std::move(inner));
}

std::shared_ptr<const ClientInner> ClientInner::for_request(std::string_view method,
                                                            std::string_view url) const {
  auto copy = std::make_shared<ClientInner>(*this);
  if (simulation_slot) {
    TransportChoice choice =
        choose_transport(*simulation_slot, transport_settings, *transport_cache, method, url);
    copy->transport = std::move(choice.transport);
    copy->clock = std::move(choice.clock);
  } else {
    copy->transport =
        ActivityTransport::wrap(transport, default_simulation_slot()->activity(), false);
    copy->clock = nullptr;
  }
  copy->capabilities = copy->transport->capabilities();
  if (!copy->cookie_jar && !copy->capabilities.has(TransportCapabilities::kKeepsCookies)) {
    copy->cookie_jar = spare_cookie_jar;
  }
  return copy;
}

ResponseFuture HttpClient::send(HttpRequest request) const {
  auto slot = std::make_shared<ResponseSlot>();
  const bool head_request = request.method == Method::Head;
  auto exchange = Exchange::start(
      *inner_, std::move(request),
      SendHeadCallback(slot, inner_->transport_settings.byte_limit_large, head_request));
  return ResponseFuture(std::move(exchange), std::move(slot));
}

}  // namespace orv_part_http::client
