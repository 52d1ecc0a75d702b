#pragma once
// The one HTTP step of every map request: send through the view's client,
// await the response, turn a client failure into MapError::Request.

#include <expected>

#include "orv/http/client/client.hpp"
#include "orv/piece_map/async.hpp"
#include "orv/piece_map/map_error.hpp"
#include "orv/piece_map/source/range_reader.hpp"

namespace orv_piece_map_canvas::source {

using orv_piece_map::Async;
using orv_piece_map::MapError;
using orv_part_http::client::HttpClient;
using orv_part_http::client::HttpRequest;
using orv_part_http::client::HttpResponse;

using HttpResult = std::expected<HttpResponse, MapError>;

// Any status is a response: callers judge it. Dropping the future cancels
// the exchange. Map requests are allowed on expensive and constrained
// networks.
Async<HttpResult> map_http_get(HttpRequest request, HttpClient client);

// MapError::Status with the URL as it may be shown: no user info, no query values.
MapError status_error(std::string_view url, std::uint16_t status);

// Archive ranges over the client: a GET with one "Range" header.
orv_piece_map::source::RangeGet http_range_get(HttpClient client);

}  // namespace orv_piece_map_canvas::source
