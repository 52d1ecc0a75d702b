#pragma once
// The values that cross the client's surface: the request a caller builds
// and moves into HttpClient::send, and the response its future yields.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orv/http/client/body.hpp"
#include "orv/http/client/headers.hpp"
#include "orv/http/client/method.hpp"
#include "orv/http/client/metrics.hpp"

namespace orv_part_http::client {

// Called with (bytes of the body sent so far, total bytes when known).
using UploadProgress = std::function<void(std::uint64_t, std::optional<std::uint64_t>)>;

struct HttpRequest {
  std::string url;
  HeaderList headers;
  std::vector<std::string> protocols;  // WebSocket subprotocols only
  RequestBody body = EmptyBody{};
  std::optional<float> transport_float;
  std::optional<Duration> operation_timeout;
  std::optional<Duration> total_timeout;
  std::shared_ptr<const UploadProgress> upload_progress;
  bool allow_expensive = false;
  bool allow_constrained = false;
  bool allow_cellular = false;
  Method method = Method::Get;

  // A GET of `url` with every other field at its default.
  static HttpRequest get(std::string url);

  // Appends the header and returns the request.
  HttpRequest with_header(std::string_view name, std::string_view value) &&;
};

struct HttpResponse {
  std::uint16_t status = 0;
  HeaderList headers;
  std::string url;  // where the final response came from, after redirects
  Bytes body;
  std::optional<TransferMetrics> metrics;

  // The body as UTF-8, each invalid sequence replaced by U+FFFD.
  std::string text() const;
};

}  // namespace orv_part_http::client
