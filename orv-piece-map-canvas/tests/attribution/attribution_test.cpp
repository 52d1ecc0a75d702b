/*
 * Checks how credit markup from map sources becomes entries of text and optional link, how entries
 * of several sources merge, and how the strip shows them. Fixed tables and large inputs pin exact
 * results, while a seeded generator checks rules that must hold for arbitrary fragments. The
 * random checks run each fragment through parsing and then merging, so they cover the two steps
 * together.
 */
#include "orv/piece_map_canvas/attribution/attribution.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/testing/scoped_env.hpp"

namespace orv_piece_map_canvas::attribution {
namespace {

using orv_pieces::testing::on_fresh_thread;
using orv_pieces::testing::PieceHarness;

// The link expected when no setting replaces it. Tests that compare with it fail if
// ORV_MAP_ATTRIBUTION_LINK holds another web address in the environment.
const std::string kLink = "https://www.openstreetmap.org/copyright";
using Entries = std::vector<AttributionEntry>;

TEST(Attribution, FragmentsBecomeEntries) {
  struct Case {
    std::string fragment;
    Entries entries;
  };
  // The map data credit moves to the front and takes the canonical link, whatever address its
  // markup gave. Bars and dots between links vanish, but a bar inside plain text stays. A relative
  // or ftp address is dropped while its text is kept. Entities are replaced once without
  // rescanning, so "&&copy;copy;" gives "&©copy;", and one lacking its semicolon stays as written.
  const Case cases[] = {
      {R"(&copy; <a href="https://osm.example/">OpenStreetMap</a> contributors)", {{"© OpenStreetMap contributors", kLink}}},
      {"Tiles by Example © OpenStreetMap contributors", {{"Tiles by Example © OpenStreetMap contributors", std::nullopt}}},
      {R"(<a href="/about">About</a> | <a href="ftp://x/">Files</a>)", {{"About", std::nullopt}, {"Files", std::nullopt}}},
      {R"(<a href="https://t.example/?a=1&amp;b=2">Tiles</a> · Data from <a href="https://osm.example/">OpenStreetMap</a>)",
       {{"© OpenStreetMap contributors", kLink}, {"Tiles", "https://t.example/?a=1&b=2"}}},
      {" | ", {}},
      {"· \u00B7 |", {}},
      {"  Mapped \n\t by   us  ", {{"Mapped by us", std::nullopt}}},
      {"\u00a0Mapped\u00a0by\u3000us\u2028", {{"Mapped by us", std::nullopt}}},
      {"©\u00a0OpenStreetMap\u00a0contributors", {{"© OpenStreetMap contributors", kLink}}},
      {"OpenStreetMap | © OpenStreetMap", {{"OpenStreetMap | © OpenStreetMap", std::nullopt}}},
      {"<b>OpenStreetMap</b>", {{"© OpenStreetMap contributors", kLink}}},
      {R"(<a href="https://a.example/">A</a> | <a href="https://a.example/">A</a>)", {{"A", "https://a.example/"}}},
      {R"(<a href="https://b.example/">unclosed)", {{"unclosed", "https://b.example/"}}},
      {"&&copy;copy; &copy", {{"&©copy; &copy", std::nullopt}}},
      // A link around formatted text is one credit, however many styles it spans.
      {R"(<a href="https://m.example/">Map<b>Tiler</b> maps</a>)", {{"MapTiler maps", "https://m.example/"}}},
      {R"(<a href="https://b.example/">un<i>clo</i>sed)", {{"unclosed", "https://b.example/"}}},
      {R"(<a href="https://m.example/">Maps<br>and <b>tiles</b></a>)", {{"Maps and tiles", "https://m.example/"}}},
      {R"(<a href="https://m.example/"><b>Open</b>Street<i>Map</i></a>)", {{"© OpenStreetMap contributors", kLink}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_attribution(c.fragment), c.entries) << c.fragment;
}

// Entities were replaced in place, moving the rest of the text each time: a
// megabyte of them from a server took most of a minute.
TEST(Attribution, AFragmentOfManyEntitiesIsReadInOnePass) {
  // At six bytes per entity the input is about 1.2 million bytes, enough for repeated shifting of
  // the remaining text to show as a very slow test.
  constexpr std::size_t kEntities = 200'000;
  std::string fragment = "Data ";
  for (std::size_t i = 0; i < kEntities; ++i) fragment += "&copy;";
  const Entries entries = parse_attribution(fragment);
  ASSERT_EQ(entries.size(), 1u);
  // "Data " is 5 bytes and the sign takes 2 in UTF-8, so the text must be 400005 bytes long.
  EXPECT_EQ(entries[0].text.size(), 5 + kEntities * std::string_view("©").size());
  EXPECT_TRUE(entries[0].text.ends_with("©©"));
}

TEST(Attribution, TheCanonicalLinkIsASetting) {
  orv::testing::ScopedEnv env;
  env.set("ORV_MAP_ATTRIBUTION_LINK", "https://licence.example/");
  EXPECT_EQ(parse_attribution("OpenStreetMap"), (Entries{{"© OpenStreetMap contributors", "https://licence.example/"}}));
  // The second value has to take effect after the first was already used, so the setting cannot be
  // cached at first use.
  env.set("ORV_MAP_ATTRIBUTION_LINK", "javascript:alert(1)");
  EXPECT_EQ(attribution_link(), kLink) << "only web addresses replace the default";
}

TEST(Attribution, SourcesMergeInOrderWithoutRepeats) {
  Entries list;
  merge_attribution(list, parse_attribution("OpenStreetMap"));
  // Only Roads is new here: the credit after the bar becomes the same entry the first source gave.
  merge_attribution(list, parse_attribution(R"(<a href="https://r.example/">Roads</a> | © OpenStreetMap)"));
  merge_attribution(list, parse_attribution("OpenStreetMap contributors"));
  EXPECT_EQ(list, (Entries{{"© OpenStreetMap contributors", kLink}, {"Roads", "https://r.example/"}}));
  // Joining uses the texts alone, and an empty list gives an empty string rather than a stray
  // separator.
  EXPECT_EQ(joined_attribution(list), "© OpenStreetMap contributors · Roads");
  EXPECT_EQ(joined_attribution({}), "");
}

// Each entry was looked for in the whole list: a credit of tens of
// thousands of links took most of a minute to merge.
TEST(Attribution, ALongCreditMergesInOnePass) {
  // Texts repeat after half the links while addresses do not: entries 1 and 25001 are both "Part
  // 1" with different links. All 50000 are therefore distinct, and comparing by text alone would
  // lose half of them.
  constexpr int kLinks = 50'000;
  Entries entries;
  for (int i = 0; i < kLinks; ++i)
    entries.push_back({"Part " + std::to_string(i % (kLinks / 2)), "https://p.example/" + std::to_string(i)});
  // Equal to entry 1, so the first merge adds 49999 to this one and the second adds none. It also
  // keeps its place at the front, which puts "Part 0" at index 1.
  Entries list{{"Part 1", "https://p.example/1"}};
  merge_attribution(list, entries);
  merge_attribution(list, entries);
  ASSERT_EQ(list.size(), static_cast<std::size_t>(kLinks));
  EXPECT_EQ(list[1], (AttributionEntry{"Part 0", "https://p.example/0"}));
  EXPECT_EQ(list.back(), (AttributionEntry{"Part 24999", "https://p.example/49999"}));
}

TEST(Attribution, TheStripIsOneRowOfLabelsOnTranslucentWhite) {
  on_fresh_thread([] {
    PieceHarness h;
    const auto strip = h.build(attribution_strip({{"© OpenStreetMap contributors", kLink}, {"Roads", std::nullopt}}));
    // The row of labels sits two levels below the strip, so a change in nesting breaks this lookup
    // before any label is checked.
    const auto row = h.children(h.children(strip).at(0)).at(0);
    ASSERT_EQ(h.children(row).size(), 2u);
    EXPECT_EQ(h.label_props(h.children(row)[0]).text, "© OpenStreetMap contributors");
    // The link is carried by the style of the label's first text run, not by the label as a whole.
    EXPECT_EQ(h.label_props(h.children(row)[0]).runs.at(0).style.link, kLink);
    EXPECT_EQ(h.label_props(h.children(row)[1]).text, "Roads");
    const std::string tree = h.dump(strip);
    EXPECT_NE(tree.find("padding"), std::string::npos) << tree;
  });
}

// Random credit fragments from servers, made of ordinary words, map-data
// credit variants, separators, entities, stray and broken markup and links
// of every scheme: what the strip shows keeps the shape the credits are
// promised to have, and merging sources never repeats an entry.
const char* const kTexts[] = {
    "Tiles", "Data from", "©", "&copy;", "OpenStreetMap", "© OpenStreetMap", "OpenStreetMap contributors",
    "contributors", " | ", " · ", "\u00B7", "  \n\t", "\u00a0", "<b>", "</b>", "<", ">", "&amp;", "&lt;script&gt;",
    "&#169;", "&bogus;", "<br/>", "<i>Relief</i>", "\"quoted\"", "Ünïcödé", "",
};
// Addresses to keep, to drop and to stumble over: the last one closes its attribute early with its
// own quote, and the canonical address appears with arbitrary text around it.
const char* const kHrefs[] = {
    "https://a.example/", "http://b.example/?x=1&amp;y=2", "/relative", "javascript:alert(1)", "file:///etc/passwd",
    "ftp://c.example/", "", "HTTPS://upper.example/", "https://www.openstreetmap.org/copyright", "\" onclick=\"x",
};

// Joins zero to seven pieces, about a third of them links, and leaves one link in five open. All
// choices come from the generator passed in, so a failing seed can be run again.
std::string random_fragment(std::mt19937& rng) {
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  std::string out;
  for (std::size_t i = 0, n = pick(8); i < n; ++i) {
    if (pick(3) == 0) {
      out += std::string("<a href=\"") + kHrefs[pick(std::size(kHrefs))] + "\">" + kTexts[pick(std::size(kTexts))];
      if (pick(5) != 0) out += "</a>";  // sometimes left open
    } else {
      out += kTexts[pick(std::size(kTexts))];
    }
    // Half the pieces run straight into the next, which puts entities, tags and words side by side
    // without a space.
    if (pick(2)) out += ' ';
  }
  return out;
}

// No separator or blank at either end and no double space within: "A | B" passes and "A |" does
// not. Empty text passes too, so callers must check for it separately.
bool trimmed(std::string_view text) {
  for (std::string_view edge : {" ", "|", "\u00B7", "\n", "\t"})
    if (text.starts_with(edge) || text.ends_with(edge)) return false;
  return text.find("  ") == std::string_view::npos;
}

// Each seed yields three fragments from one generator, which stand for three sources merged into
// one list.
TEST(AttributionRandom, EveryFragmentGivesTrimmedCreditsWithWebLinksOnly) {
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    std::mt19937 rng(seed);
    std::vector<AttributionEntry> merged;
    for (int source = 0; source < 3; ++source) {
      const std::string fragment = random_fragment(rng);
      const auto entries = parse_attribution(fragment);
      // Entries with the canonical link must come first: once another entry is seen, a later
      // canonical one fails. The link decides, not the text, since a random anchor may carry that
      // address with other words.
      bool past_canonical = false;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const AttributionEntry& e = entries[i];
        SCOPED_TRACE("seed " + std::to_string(seed) + " fragment [" + fragment + "] entry [" + e.text + "]");
        ASSERT_FALSE(e.text.empty());
        EXPECT_TRUE(trimmed(e.text));
        if (e.link) {
          // The prefix is compared in lower case, so an address with an upper case scheme must be
          // dropped or normalised.
          EXPECT_TRUE(e.link->starts_with("https://") || e.link->starts_with("http://")) << *e.link;
        }
        if (e.text == "© OpenStreetMap contributors") {
          EXPECT_EQ(e.link, kLink);
        }
        // The map data's credit leads; the rest keep their order.
        if (e.link != kLink) {
          past_canonical = true;
        } else {
          EXPECT_FALSE(past_canonical);
        }
        // Within one fragment only neighbours are compared; the merged list below is checked for
        // repeats anywhere.
        if (i > 0) {
          EXPECT_FALSE(entries[i - 1] == e) << "a repeat right after itself";
        }
      }
      const std::size_t before = merged.size();
      merge_attribution(merged, entries);
      EXPECT_GE(merged.size(), before) << "a credit shown is never taken back";
      std::set<std::pair<std::string, std::optional<std::string>>> seen;
      // Text and link together identify a credit, so the same words with two addresses are two
      // entries and not a repeat.
      for (const AttributionEntry& e : merged) EXPECT_TRUE(seen.emplace(e.text, e.link).second) << e.text;
      for (const AttributionEntry& e : entries)
        EXPECT_TRUE(seen.contains({e.text, e.link})) << "every source's credit is shown: " << e.text;
    }
    // The copy is both the input and the expected result, so the list is not read while it is
    // being changed. Merging credits that are all present must leave content and order as they
    // were.
    const auto again = merged;
    merge_attribution(merged, again);
    EXPECT_EQ(merged, again) << "seed " << seed;
  }
}

}  // namespace
}  // namespace orv_piece_map_canvas::attribution
