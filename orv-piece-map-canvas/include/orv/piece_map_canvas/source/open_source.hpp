#pragma once
// Opening one source of a style: a PMTiles archive when its "url" names one
// ("pmtiles://…" or a path ending in ".pmtiles"), else tile templates.

#include <optional>
#include <string>
#include <string_view>

#include "orv/http/client/client.hpp"
#include "orv/piece_map/source/pmtiles_source.hpp"
#include "orv/piece_map/style/style.hpp"
#include "orv/piece_map_canvas/source/tile_source.hpp"

namespace orv_piece_map_canvas::source {

using orv_part_http::client::HttpClient;

// The archive address a source URL names, or none.
std::optional<std::string> archive_url(std::string_view url);

// A source of another type than vector fails with "unsupported: {type} sources".
Async<OpenResult> open_source(HttpClient client, orv_piece_map::style::StyleSource record);

// An archive read by ranges through the client: one request to open when
// the header, root and metadata lie in the first 16 KiB.
Async<OpenResult> open_pmtiles(HttpClient client, std::string url);
Async<TileFetch> fetch_pmtiles_tile(std::shared_ptr<orv_piece_map::source::PmtilesSource> archive, TileId tile);

}  // namespace orv_piece_map_canvas::source
