/*
 * Adapts an HTTP client to the callback through which the archive source asks for ranges: the
 * callable holds its own copy of the client and turns a transport failure into a request error.
 */
#include "http_ranges.hpp"

#include "orv/http/client/headers.hpp"

orv_piece_map::source::RangeGet http_ranges(orv_part_http::client::HttpClient client) {
  return orv_piece_map::source::immediate_range_get(
      [client](const std::string& url, const std::string& range)
          -> std::expected<orv_piece_map::source::HttpAnswer, orv_piece_map::MapError> {
        auto future = client.send(orv_part_http::client::HttpRequest::get(url).with_header("Range", range));
        auto response = orv_part_http::client::wait_for_result(future);
        if (!response) return std::unexpected(orv_piece_map::MapError::request(response.error().message()));
        // The status is passed on unjudged, so a 200 with the whole file gets through like a 206.
        orv_piece_map::source::HttpAnswer answer{response->status, std::move(response->body), std::nullopt};
        if (auto content_range = orv_part_http::client::find_header(response->headers, "Content-Range"))
          answer.content_range = std::string(*content_range);
        return answer;
      });
}
