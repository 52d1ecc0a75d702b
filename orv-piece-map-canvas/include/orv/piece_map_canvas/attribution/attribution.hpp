#pragma once
// The credits of a style's sources: HTML fragments turned into short entries
// with optional links, the usual OpenStreetMap variants folded into one
// canonical credit, and the strip of labels the map shows them in.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/piece_map/view/attribution_labels.hpp"
#include "orv/pieces/piece.hpp"

namespace orv_piece_map_canvas::attribution {

using orv_piece_map::view::AttributionEntry;

inline constexpr std::string_view kCanonicalCredit = "© OpenStreetMap contributors";
inline constexpr std::string_view kJoinSeparator = " · ";

// Where the canonical credit links to: the data provider's licence page.
// The setting ORV_MAP_ATTRIBUTION_LINK replaces it when it holds an http or
// https address.
std::string attribution_link();

// The fragment's entries: text between links, then each link with its
// text; canonical credits first, consecutive repeats removed.
std::vector<AttributionEntry> parse_attribution(std::string_view fragment);

// Appends the normalised text as zero or one entry (see parse_attribution).
void push_attribution_entry(std::vector<AttributionEntry>& entries, std::string_view text,
                            std::optional<std::string_view> link);

// Appends the entries not yet in `list`, keeping the order of both.
void merge_attribution(std::vector<AttributionEntry>& list, const std::vector<AttributionEntry>& entries);
// The entries' texts joined with " · ".
std::string joined_attribution(const std::vector<AttributionEntry>& entries);

// One line of small labels on a translucent white strip.
orv_pieces::AnyPiece attribution_strip(const std::vector<AttributionEntry>& entries);

}  // namespace orv_piece_map_canvas::attribution
