/*
 * Sends map requests through map_http_get and wraps it as the range getter that archive reading
 * takes. A failed request becomes a MapError, but a response of any status counts as a success
 * here, so the callers have to check the status.
 */
#include "orv/piece_map_canvas/source/http_get.hpp"

#include "orv/http/client/headers.hpp"
#include "orv/url/redacted.hpp"

namespace orv_piece_map_canvas::source {
namespace {

using orv_piece_map::source::AnswerFuture;
using orv_piece_map::source::HttpAnswer;

// The arguments are taken by value, because the coroutine may resume after the caller's strings
// are gone.
AnswerFuture get_range(HttpClient client, std::string url, std::string range) {
  auto response_future = map_http_get(HttpRequest::get(std::move(url)).with_header("Range", range), client);
  auto response = co_await std::move(response_future);
  if (!response) co_return std::unexpected(response.error());
  HttpAnswer answer{response->status, std::move(response->body), std::nullopt};
  // Without this header the field stays empty and the answer is still returned.
  if (auto content_range = orv_part_http::client::find_header(response->headers, "Content-Range"))
    answer.content_range = std::string(*content_range);
  co_return answer;
}

}  // namespace

Async<HttpResult> map_http_get(HttpRequest request, HttpClient client) {
  // Maps load on metered and data-saving networks too; cellular is left to
  // the client's policy.
  request.allow_expensive = true;
  request.allow_constrained = true;
  auto result_future = client.send(std::move(request));
  auto result = co_await std::move(result_future);
  if (!result) co_return std::unexpected(MapError::request(result.error().message()));
  co_return std::move(*result);
}

// The URL is redacted before it enters the error.
MapError status_error(std::string_view url, std::uint16_t status) {
  return MapError::status(orv_url::redacted(url), status);
}

orv_piece_map::source::RangeGet http_range_get(HttpClient client) {
  return [client = std::move(client)](const std::string& url, const std::string& range) {
    return get_range(client, url, range);
  };
}

}  // namespace orv_piece_map_canvas::source
