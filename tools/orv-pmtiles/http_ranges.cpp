#include "http_ranges.hpp"

orv_piece_map::source::RangeGet http_ranges(orv_part_http::client::HttpClient client) {
  return [client](const std::string& url, const std::string& range)
             -> std::expected<orv_piece_map::source::HttpAnswer, orv_piece_map::MapError> {
    auto future = client.send(orv_part_http::client::HttpRequest::get(url).with_header("Range", range));
    auto response = orv_part_http::client::wait_for_result(future);
    if (!response) return std::unexpected(orv_piece_map::MapError::request(response.error().message()));
    return orv_piece_map::source::HttpAnswer{response->status, std::move(response->body)};
  };
}
