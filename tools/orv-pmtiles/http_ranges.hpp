#pragma once
// Archive ranges read over HTTP: each read is one GET with a Range header
// through the HTTP client, waited for on the calling thread.

#include "orv/http/client/client.hpp"
#include "orv/piece_map/source/range_reader.hpp"

orv_piece_map::source::RangeGet http_ranges(orv_part_http::client::HttpClient client);
