#include "orv/http/client/error.hpp"

#include <fmt/format.h>

#include "orv/url/redacted.hpp"

namespace orv_part_http::client {

std::string_view network_cost_name(NetworkCost cost) {
  switch (cost) {
    case NetworkCost::Expensive: return "Expensive";
    case NetworkCost::Constrained: return "Constrained";
    case NetworkCost::Cellular: return "Cellular";
  }
  return "Expensive";
}

std::string HttpError::message() const {
  switch (kind_) {
    case Kind::BadUrl: return fmt::format("bad url: {}", orv_url::redacted(text()));
    case Kind::TimedOut: return "request timed out";
    case Kind::ResolveFailed: return "host name resolution failed";
    case Kind::ConnectFailed: return "connection failed";
    case Kind::NetworkRestricted:
      return fmt::format("network restricted ({})",
                         network_cost_name(static_cast<NetworkCost>(number_)));
    case Kind::Tls: return fmt::format("TLS failure: {}", text());
    case Kind::Transport: return std::string(text());
    case Kind::Cancelled: return "request cancelled";
    case Kind::Unsupported: return "not supported on this platform";
    case Kind::TooManyRedirects: return "too many redirects";
    case Kind::Status: return fmt::format("unexpected status {}", number_);
    case Kind::TooLarge:
      return fmt::format("response exceeds {} bytes", number_);
  }
  return {};
}

}  // namespace orv_part_http::client
