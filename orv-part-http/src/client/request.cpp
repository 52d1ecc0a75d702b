/*
 * Builds requests by value and reads a response body as text.
 */
#include "orv/http/client/request.hpp"

#include "orv/base/utf8.hpp"

namespace orv_part_http::client {

HttpRequest HttpRequest::get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

// Takes only a temporary or moved request, whose contents move into the result; a repeated name
// adds a second entry.
HttpRequest HttpRequest::with_header(std::string_view name, std::string_view value) && {
  headers.push_back({std::string(name), std::string(value)});
  return std::move(*this);
}

std::string HttpResponse::text() const {
  return orv::utf8::sanitize(
      std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

}  // namespace orv_part_http::client
