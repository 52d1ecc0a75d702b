#pragma once
// Route paths as text: segments joined by "/", then "?" and key=value pairs
// joined by "&" when there is a query. Only the five characters that give the
// text its structure are escaped, so paths stay readable in logs and scripts.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv_core::nav {

using RouteQuery = std::vector<std::pair<std::string, std::string>>;

struct ParsedUrl {
  std::vector<std::string> segments;
  RouteQuery query;
  friend bool operator==(const ParsedUrl&, const ParsedUrl&) = default;
};

// "%", "&", "/", "=" and "?" as "%XX"; everything else unchanged.
std::string percent_encode_component(std::string_view text);
// Any "%XX" becomes its byte; a "%" without two hex digits is copied. The
// bytes are then read as UTF-8, an invalid sequence becoming U+FFFD.
std::string percent_decode_component(std::string_view text);

// Empty segments stay as empty pieces (parsing drops them again); spaces are
// not encoded; no "?" without pairs.
std::string format_route_path(const std::vector<std::string>& segments, const RouteQuery& query);
// Splits at the first "?"; drops empty segments and empty query pieces; a
// piece without "=" is a key with the empty value; duplicates stay.
ParsedUrl parse_route_url(std::string_view url);

}  // namespace orv_core::nav
