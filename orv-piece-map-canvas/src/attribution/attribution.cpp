/*
 * Turns the credit markup of map sources into entries of text and link, merges the entries of
 * several sources into one list, and shows a list as joined text or as a strip of labels.
 * parse_attribution cuts the markup at its links and sends each piece to push_attribution_entry,
 * which tidies it and gives the known OpenStreetMap spellings one common form. Pieces must be
 * pushed in the order of the text, because a piece is judged against the entry pushed just before
 * it. Sorting therefore comes only after the last piece.
 */
#include "orv/piece_map_canvas/attribution/attribution.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

#include "orv/base/utf8.hpp"
#include "orv/piece_map/view/orderings.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/decorators/layout_decorators.hpp"
#include "orv/pieces/decorators/surface_decorators.hpp"
#include "orv/spec/styled_text.hpp"

namespace orv_piece_map_canvas::attribution {
namespace {

// Spellings that are all replaced by kCanonicalCredit. They are compared whole and by case after
// trimming, so "openstreetmap" stays a credit of its own.
constexpr std::array<std::string_view, 4> kOsmVariants = {"OpenStreetMap", "© OpenStreetMap",
                                                          "OpenStreetMap contributors", kCanonicalCredit};
// Words that may stand before an OpenStreetMap link. In "© <a>OpenStreetMap</a>" the sign is
// pushed as its own entry first, and is removed again once the linked name follows.
constexpr std::array<std::string_view, 3> kCreditPrefixes = {"©", "Data from", "© Data from"};
// Two bytes in UTF-8, hence a string and not a character: trimming has to remove both at once.
constexpr std::string_view kMiddleDot = "\xC2\xB7";

// Spaces, vertical bars and middle dots are separators, never credits.
std::string_view trim_separators(std::string_view text) {
  // Each round takes one separator off, and the loop ends when neither end has one: "| · A |"
  // becomes "A". Separators inside the text stay. Empty text fails every test and is returned as
  // it is.
  while (true) {
    if (text.starts_with(' ') || text.starts_with('|')) text.remove_prefix(1);
    else if (text.starts_with(kMiddleDot)) text.remove_prefix(kMiddleDot.size());
    else if (text.ends_with(' ') || text.ends_with('|')) text.remove_suffix(1);
    else if (text.ends_with(kMiddleDot)) text.remove_suffix(kMiddleDot.size());
    else return text;
  }
}

// The scheme is matched by case, and other schemes and relative links are refused.
bool is_web_address(std::string_view link) { return link.starts_with("https://") || link.starts_with("http://"); }

std::string plain_text(std::string_view markup) { return orv_spec::StyledText::from_markup(markup, {}).text; }

// The fragment with every "&copy;" written as "©", in one pass: replacing in
// place moves the rest of the text each time, quadratic work for a fragment
// made of many entities.
std::string with_copyright_signs(std::string_view fragment) {
  constexpr std::string_view kEntity = "&copy;";
  std::string markup;
  markup.reserve(fragment.size());
  // Each round copies the text before an entity, writes the sign and cuts the fragment behind it.
  // For "a&copy;b" the loop writes "a©", and the "b" left over is appended after it.
  for (std::size_t at; (at = fragment.find(kEntity)) != std::string_view::npos;) {
    markup.append(fragment.substr(0, at)).append("©");
    fragment.remove_prefix(at + kEntity.size());
  }
  return markup.append(fragment);
}

}  // namespace

// The environment variable is read anew at each call, so a link stored in an entry matches the one
// given to the sort only while the variable stays the same. A value that is not a web address or
// not valid UTF-8 counts as unset.
std::string attribution_link() {
  const char* value = std::getenv("ORV_MAP_ATTRIBUTION_LINK");
  if (value && is_web_address(value) && orv::utf8::is_valid(value)) return value;
  return "https://www.openstreetmap.org/copyright";
}

void push_attribution_entry(std::vector<AttributionEntry>& entries, std::string_view text,
                            std::optional<std::string_view> link) {
  const std::string collapsed = orv::utf8::collapse_white_space(text);
  // The credit is a view into the collapsed string, which must therefore live until the entry has
  // been built.
  const std::string_view credit = trim_separators(collapsed);
  if (credit.empty()) return;
  // In "<a>OpenStreetMap</a> contributors" the linked name has already become the canonical
  // credit, so the word after it would be a stray entry.
  if (credit == "contributors" && !entries.empty() && entries.back().text == kCanonicalCredit) return;
  if (std::ranges::find(kOsmVariants, credit) != kOsmVariants.end()) {
    // Only an entry without a link that consists of nothing but a prefix is removed. "Data from"
    // with a link of its own, or "Data from X", stays.
    if (!entries.empty() && !entries.back().link &&
        std::ranges::find(kCreditPrefixes, entries.back().text) != kCreditPrefixes.end())
      entries.pop_back();
    // The link from the markup is ignored here. With the same text and link for every spelling,
    // such credits compare equal and can be recognised as duplicates.
    entries.push_back({std::string(kCanonicalCredit), attribution_link()});
    return;
  }
  std::optional<std::string> target;
  // A link that is not a web address is left out, but its credit is still listed as plain text.
  if (link && is_web_address(*link)) target = plain_text(*link);
  entries.push_back({std::string(credit), std::move(target)});
}

std::vector<AttributionEntry> parse_attribution(std::string_view fragment) {
  const std::string markup = with_copyright_signs(fragment);
  const orv_spec::StyledText styled = orv_spec::StyledText::from_markup(markup, {});
  // A view into the styled text, whose run offsets are used to cut it below.
  const std::string_view text = styled.text;
  std::vector<AttributionEntry> entries;
  const auto& runs = styled.runs;
  std::size_t p = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto& run = runs[i];
    // Runs without a link are left for the text between links. The range tests keep the
    // subtractions below from wrapping and substr from throwing: p never passes the text's end,
    // and a run may not start before it.
    if (!run.style.link || run.start < p || run.end > text.size() || run.end < run.start) continue;
    // A link around formatted text or line breaks comes as one run per style
    // and line, and is one credit.
    std::size_t end = run.end;
    // Runs join only if they have the same link and nothing but white space between them. Two runs
    // "Big" and "Map" parted by a space give the credit "Big Map", while a comma between them
    // keeps them apart. Advancing i here makes the outer loop go on after the last joined run.
    while (i + 1 < runs.size() && runs[i + 1].style.link == run.style.link && runs[i + 1].start >= end &&
           runs[i + 1].end >= runs[i + 1].start && runs[i + 1].end <= text.size() &&
           orv::utf8::trim_white_space(text.substr(end, runs[i + 1].start - end)).empty())
      end = runs[++i].end;
    // The text before the link goes first, so that a prefix such as "©" is the last entry when the
    // linked name arrives.
    push_attribution_entry(entries, text.substr(p, run.start - p), std::nullopt);
    push_attribution_entry(entries, text.substr(run.start, end - run.start), *run.style.link);
    p = end;
  }
  // The rest after the last link. Markup without links comes here whole and gives at most one
  // entry.
  push_attribution_entry(entries, text.substr(p), std::nullopt);
  const std::string canonical_link = attribution_link();
  orv_piece_map::view::sort_attribution_entries(entries, canonical_link, [](const AttributionEntry& e) {
    return e.link ? std::optional<std::string_view>(*e.link) : std::nullopt;
  });
  // std::unique removes only equal neighbours, so it works on the order the sort has left.
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  return entries;
}

// Entries count as the same only if both text and link agree: one text with two different links is
// listed twice.
void merge_attribution(std::vector<AttributionEntry>& list, const std::vector<AttributionEntry>& entries) {
  // Entries already listed are found by key: searching the list for each
  // entry is quadratic in a long credit. The keys view the listed strings,
  // which the reservation keeps in place.
  using Key = std::pair<std::string_view, std::optional<std::string_view>>;
  const auto key_of = [](const AttributionEntry& e) {
    return Key(e.text, e.link ? std::optional<std::string_view>(*e.link) : std::nullopt);
  };
  // This must come before the first key is taken. If the vector grew later, its strings would
  // move, and a view of a short string kept inside the string object would dangle.
  list.reserve(list.size() + entries.size());
  std::set<Key> listed;
  for (const AttributionEntry& entry : list) listed.insert(key_of(entry));
  for (const AttributionEntry& entry : entries) {
    if (listed.contains(key_of(entry))) continue;
    list.push_back(entry);
    // The key is taken from the copy in the list. Adding it also lets a repeat further on in the
    // same entries be skipped.
    listed.insert(key_of(list.back()));
  }
  // Sources load in any order: the map data's own credit leads wherever it came from.
  orv_piece_map::view::sort_attribution_entries(list, attribution_link(), [](const AttributionEntry& e) {
    return e.link ? std::optional<std::string_view>(*e.link) : std::nullopt;
  });
}

std::string joined_attribution(const std::vector<AttributionEntry>& entries) {
  std::string out;
  for (const AttributionEntry& entry : entries) {
    if (!out.empty()) out.append(kJoinSeparator);
    out.append(entry.text);
  }
  return out;
}

// Built from the inside out: the row of labels, the padding round it, then the background, which
// thus fills the padded area too.
orv_pieces::AnyPiece attribution_strip(const std::vector<AttributionEntry>& entries) {
  using namespace orv_pieces;
  containers::RowPiece row;
  row.items = orv_piece_map::view::attribution_labels(entries, orv_piece_map::view::kAttributionColor);
  row.spacing = 6;
  row.alignment = 1;  // centred across the row
  decorators::PaddingDecorator padded{AnyPiece(std::move(row)),
                                      decorators::InsetsSource(orv_core::EdgeInsets{3, 6, 3, 6})};
  orv_core::tree::ContainerStyle strip;
  strip.fill = orv_spec::Paint(orv_spec::Rgba{1, 1, 1, 0.75});
  return AnyPiece(decorators::BackgroundDecorator{AnyPiece(std::move(padded)), {decorators::StyleSource(strip), false}});
}

}  // namespace orv_piece_map_canvas::attribution
