// Fuzz entry for the credits a tile server sends with its sources: the HTML
// fragment of a style source or TileJSON document made into the entries of
// the map's attribution row, and their merging with the entries of sources
// already loaded. Properties:
//   - every entry has text without white space runs or separators at its
//     ends, and a link only to a web address;
//   - the data provider's credit leads and no entry repeats the one before;
//   - text stays in proportion to the fragment, and the entries' copies of
//     a link shared by several of them within what the markup reader may
//     keep for the fragment's styling;
//   - merging keeps what was listed, adds each new entry once and is done
//     after one pass: merging again changes nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "entry_support.hpp"
#include "orv/base/utf8.hpp"
#include "orv/piece_map_canvas/attribution/attribution.hpp"

namespace {

using orv_fuzz::bytes_of;
using orv_fuzz::fail;
namespace attribution = orv_piece_map_canvas::attribution;
using attribution::AttributionEntry;

struct EntryHash {
  std::size_t operator()(const AttributionEntry& entry) const {
    const std::size_t text = std::hash<std::string>{}(entry.text);
    return entry.link ? text ^ (std::hash<std::string>{}(*entry.link) * 31 + 1) : text;
  }
};

bool has_edge_separator(std::string_view text) {
  constexpr std::string_view kMiddleDot = "\xC2\xB7";
  return text.starts_with(' ') || text.ends_with(' ') || text.starts_with('|') || text.ends_with('|') ||
         text.starts_with(kMiddleDot) || text.ends_with(kMiddleDot);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of(R"(&copy; <a href="https://osm.example/">OpenStreetMap</a> contributors)"),
      bytes_of(R"(<a href="https://t.example/?a=1&amp;b=2">Tiles</a> · Data from <a href="https://osm.example/">OpenStreetMap</a>)"),
      bytes_of(R"(<a href="/about">About</a> | <a href="ftp://x/">Files</a> | <a href="https://a.example/">A</a> | <a href="https://a.example/">A</a>)"),
      bytes_of("\u00a0Mapped\u00a0by\u3000us\u2028 | OpenStreetMap | © OpenStreetMap &&copy;copy; &copy"),
      bytes_of(R"(<b>OpenStreetMap</b> <a href="https://b.example/&lt;b&gt;x">un<i>closed)"),
      // A long link resumes after each link inside it closes: every part is an entry with its own copy.
      [] {
        std::string fragment = "<a href=\"https://roads.example/" + std::string(1000, 'r') + "\">Roads";
        for (int i = 0; i < 10; ++i)
          fragment += " <a href=\"https://rail.example/\">Rail</a> Roads " + std::to_string(i);
        return bytes_of(fragment + "</a>");
      }(),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view fragment(reinterpret_cast<const char*>(data), size);
  const std::vector<AttributionEntry> entries = attribution::parse_attribution(fragment);
  const std::string canonical_link = attribution::attribution_link();
  const bool valid_input = orv::utf8::is_valid(fragment);
  std::size_t text_bytes = 0, copied_bytes = 0;
  std::unordered_set<std::string_view> links;
  bool past_credit = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const AttributionEntry& entry = entries[i];
    if (entry.text.empty()) fail("an empty entry", fragment);
    if (has_edge_separator(entry.text)) fail("an entry with a separator at an end", entry.text);
    if (entry.text != orv::utf8::collapse_white_space(entry.text)) fail("an entry with white space left", entry.text);
    if (valid_input && !orv::utf8::is_valid(entry.text)) fail("valid input gave invalid text", entry.text);
    if (entry.link && !entry.link->starts_with("https://") && !entry.link->starts_with("http://"))
      fail("a link to something other than a web address", *entry.link);
    const bool credit = entry.link == canonical_link;
    if (credit && past_credit) fail("the data provider's credit after another entry", fragment);
    past_credit = past_credit || !credit;
    if (i > 0 && entries[i - 1] == entry) fail("an entry repeats the one before", entry.text);
    text_bytes += entry.text.size() + (entry.link && links.insert(*entry.link).second ? entry.link->size() : 0);
    copied_bytes += entry.text.size() + (entry.link ? entry.link->size() : 0);
  }
  // A byte that is no character becomes three; a short credit becomes the
  // canonical one. A link broken by the links inside it is one part of the
  // fragment, however many entries carry it.
  if (text_bytes > 6 * size + 64 * entries.size()) fail("entries out of proportion to the fragment", fragment);
  // Each entry's link is read from a styled run's link, at most three bytes
  // for each of its bytes, and the markup reader keeps at most 64 bytes of
  // styling per input byte, plus a floor.
  if (copied_bytes > 6 * size + 64 * entries.size() + 3 * (64 * size + 256 * 1024))
    fail("entries' copies of their links out of proportion to the fragment", fragment);

  std::vector<AttributionEntry> list = attribution::parse_attribution("Tiles | <a href=\"https://t.example/\">Roads</a>");
  const std::vector<AttributionEntry> before = list;
  attribution::merge_attribution(list, entries);
  // Counted in one pass: searching the list for every entry is quadratic
  // in a long credit, which the merge itself is not.
  std::unordered_map<AttributionEntry, std::size_t, EntryHash> times_listed;
  for (const AttributionEntry& entry : list) ++times_listed[entry];
  for (const AttributionEntry& entry : before)
    if (!times_listed.contains(entry)) fail("merging lost a listed entry", entry.text);
  for (const AttributionEntry& entry : entries) {
    const auto listed = times_listed.find(entry);
    if (listed == times_listed.end() || listed->second != 1) fail("merging did not list an entry once", entry.text);
  }
  const std::vector<AttributionEntry> merged = list;
  attribution::merge_attribution(list, entries);
  if (list != merged) fail("merging the same entries again changed the list", fragment);
  return 0;
}
