// Template sources and the opening of a style's sources, over the
// simulated network.

#include <gtest/gtest.h>

#include "orv/piece_map_canvas/source/open_source.hpp"
#include "orv/piece_map_canvas/source/template_source.hpp"
#include "support/map_network.hpp"

namespace orv_piece_map_canvas::source {
namespace {

using orv_piece_map::style::StyleSource;
using testing::MapNetwork;

// Fields left unset take the source's defaults, among them zooms 0 and 14. At least one template
// is needed, because an empty list builds no source and value() then has nothing to give.
std::shared_ptr<TemplateSource> templates(const HttpClient& client, std::vector<std::string> tiles,
                                          std::optional<std::string> scheme = std::nullopt) {
  SourceFields fields;
  fields.tiles = std::move(tiles);
  fields.scheme = std::move(scheme);
  return build_template_source(client, std::move(fields)).value();
}

// Either part may be absent, as an empty list or a missing url; the opening tests depend on
// telling these cases apart.
StyleSource vector_source(std::vector<std::string> tiles, std::optional<std::string> url) {
  StyleSource::Vector v;
  v.tiles = std::move(tiles);
  v.url = std::move(url);
  return StyleSource{v};
}

// The expected URLs follow (x + y) modulo the number of templates: {3, 1, 2} sums to 3 and takes
// the second of two, {3, 2, 2} sums to 4 and takes the first.
TEST(TemplateSource, UrlsAlternateTemplatesAndFlipRows) {
  const HttpClient client;
  const auto ab = templates(client, {"a/{z}/{x}/{y}", "b/{z}/{x}/{y}"});
  const auto tms = templates(client, {"{z}/{x}/{y}/{-y}/{y}/{w}"}, "tms");
  const auto upper = templates(client, {"{y}"}, "TMS");
  EXPECT_EQ(expand_tile_url(*ab, {3, 1, 2}), "b/3/1/2");
  EXPECT_EQ(expand_tile_url(*ab, {3, 2, 2}), "a/3/2/2");
  // Zoom 3 has 8 rows, so row 2 flips to 8 - 1 - 2 = 5. Under "tms" both {y} and {-y} give the
  // flipped row, and the unknown {w} is left in place.
  EXPECT_EQ(expand_tile_url(*tms, {3, 1, 2}), "3/1/5/5/5/{w}");
  EXPECT_EQ(expand_tile_url(*upper, {3, 1, 2}), "2") << "only \"tms\" flips";
  // A brace that starts no placeholder is kept, and a placeholder right after it is still found:
  // {{z}} becomes {3}, and {-{y}} becomes {-2}.
  EXPECT_EQ(expand_tile_url(*templates(client, {"{{z}}/{-{y}}/{x/{"}), {3, 1, 2}), "{3}/{-2}/{x/{")
      << "other braces stay as they are";
  EXPECT_EQ(expand_tile_url(*ab, {0, 0xFFFFFFFFu, 1}), "a/0/4294967295/1") << "the sum does not overflow";
  EXPECT_EQ(build_template_source(client, {}).error().to_string(), "invalid: vector source: no tile templates");
  EXPECT_EQ(ab->min_zoom(), 0);
  EXPECT_EQ(ab->max_zoom(), 14);
}

// Placeholders were replaced in place, moving the rest of the URL each time:
// this template took about a minute to expand, for every tile asked for.
TEST(TemplateSource, ATemplateOfManyPlaceholdersIsExpandedInOnePass) {
  // Each group is 13 characters long and expands to zoom 3, column 1, flipped row 5 and row 2,
  // hence "3152". The whole template has 5.2 million characters and its URL 1.6 million.
  constexpr std::size_t kGroups = 400'000;
  std::string many, expanded;
  for (std::size_t i = 0; i < kGroups; ++i) many += "{z}{x}{-y}{y}", expanded += "3152";
  EXPECT_EQ(expand_tile_url(*templates(HttpClient{}, {many}), {3, 1, 2}), expanded);
}

TEST(TemplateSource, FetchOutcomesFollowTheStatus) {
  MapNetwork net;
  net.write("t/1/0/0", orv_piece_map::testing::gzip(Bytes{1, 2, 3}));
  // Just the first of the two bytes that mark gzip, so the body is passed on as it is.
  net.write("t/1/0/1", Bytes{0x1F});
  // Carries the gzip mark 1F 8B and method 8, but its 12 bytes are fewer than the 18 that a gzip
  // header and trailer take. It is therefore treated as gzip and fails, instead of being handed on
  // as tile data.
  net.write("t/1/1/0", Bytes{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  net.write("t/1/1/1", Bytes{});
  // Matches the URL in the form that error messages print. A request arriving here would mean that
  // the key was replaced before sending and not just for display.
  net.network->add_route(orv_part_http::simulation::match_url("https://fail.test/2?key=***"), [](const auto&) {
    ADD_FAILURE() << "the URL was sent redacted";
    return orv_part_http::simulation::SimResponse{};
  });
  net.network->add_route(orv_part_http::simulation::match_url("https://fail.test/2?key=K"), [](const auto&) {
    orv_part_http::simulation::SimResponse r;
    r.status = 500;
    return r;
  });
  SourceFields fields;
  fields.tiles = {"https://map.test/t/{z}/{x}/{y}"};
  // Zooms 1 to 3 are allowed, so the fetches at zooms 0 and 4 further down fall just outside on
  // either side.
  fields.minzoom = 1;
  fields.maxzoom = 3;
  const auto source = build_template_source(net.client, fields).value();
  const auto fetch = [&](TileId tile) { return net.run(source->fetch(tile)); };
  EXPECT_EQ(fetch({1, 0, 0}).value(), (Bytes{1, 2, 3})) << "gunzipped";
  EXPECT_EQ(fetch({1, 0, 1}).value(), Bytes{0x1F}) << "one byte is no gzip member";
  EXPECT_EQ(fetch({1, 1, 0}).error().to_string(), "invalid: gzip: not a gzip member");
  EXPECT_EQ(fetch({1, 1, 1}).value(), Bytes{}) << "an empty tile, not no tile";
  // Zoom 3 is inside the range, so this request is sent; no file was written for the tile, and the
  // 404 becomes an empty optional instead of an error.
  EXPECT_EQ(fetch({3, 0, 0}).value(), std::nullopt) << "404";
  const auto failing = templates(net.client, {"https://fail.test/{z}?key=K"});
  EXPECT_EQ(net.run(failing->fetch({2, 0, 0})).error().to_string(), "https://fail.test/2?key=*** answered 500")
      << "the error shows no query value";
  net.network->add_route(orv_part_http::simulation::match_url("https://empty.test/2"), [](const auto&) {
    orv_part_http::simulation::SimResponse r;
    r.status = 204;
    return r;
  });
  EXPECT_EQ(net.run(templates(net.client, {"https://empty.test/{z}"})->fetch({2, 0, 0})).value(), std::nullopt)
      << "204 is no tile, as 404";
  // Taken after the fetches above, so that the two out of range are measured alone.
  const auto before = net.files->request_count();
  EXPECT_EQ(fetch({0, 0, 0}).value(), std::nullopt);
  EXPECT_EQ(fetch({4, 0, 0}).value(), std::nullopt);
  EXPECT_EQ(net.files->request_count(), before) << "tiles outside the zooms cost no request";
}

TEST(OpenSource, ArchivesAreNamedByTheirScheme_OrAPathEnding) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"pmtiles://https://h/a", "https://h/a"},
      {"https://h/a.pmtiles", "https://h/a.pmtiles"},
      {"https://h/a.pmtiles?key=K", "https://h/a.pmtiles?key=K"},
      {"https://h/a.PMTILES", std::nullopt},
      {"https://h/a.json#x.pmtiles", std::nullopt},
      {"https://h/a.json?x=.pmtiles", std::nullopt},
      {"pmtiles:/", std::nullopt},
  };
  for (const auto& [url, archive] : cases) EXPECT_EQ(archive_url(url), archive) << url;
}

TEST(OpenSource, VectorSourcesOpenFromTheirRecordOrTheirTileJson) {
  MapNetwork net;
  net.write("tj.json", R"({"tiles": ["https://map.test/x/{z}/{x}/{y}"], "maxzoom": 16, "attribution": "TJ"})");
  const auto open = [&](StyleSource record) { return net.run(open_source(net.client, std::move(record))); };

  EXPECT_EQ(open(StyleSource{StyleSource::Other{"raster"}}).error().to_string(), "unsupported: raster sources");
  // The type name goes into the message as it stands, so an empty one leaves two spaces in a row.
  EXPECT_EQ(open(StyleSource{StyleSource::Other{""}}).error().to_string(), "unsupported:  sources");
  EXPECT_EQ(open(vector_source({}, std::nullopt)).error().to_string(), "invalid: vector source: neither tiles nor url");
  EXPECT_EQ(open(vector_source({}, "https://map.test/none.json?key=K")).error().to_string(),
            "https://map.test/none.json?key=*** answered 404");
  // Called directly, without open_source choosing by kind first, the function has to turn down a
  // record of another kind itself.
  EXPECT_EQ(net.run(open_vector_source(net.client, StyleSource{StyleSource::Other{"x"}})).error().to_string(),
            "unsupported: source is not a vector source");

  const auto before = net.files->request_count();
  auto own = open(vector_source({"https://map.test/own/{z}"}, "https://map.test/tj.json"));
  ASSERT_TRUE(own) << own.error().to_string();
  EXPECT_EQ(net.files->request_count(), before) << "tiles win over the url; nothing is fetched";
  EXPECT_EQ(((*own)->min_zoom()), 0);
  // The default of 14, not the 16 in tj.json, which shows that the document was not merged in.
  EXPECT_EQ(((*own)->max_zoom()), 14);

  // Without tiles the TileJSON document is fetched to supply them. The style's maxzoom of 12 beats
  // the document's 16, while the attribution, which the style leaves unset, comes from the
  // document.
  StyleSource record = vector_source({}, "https://map.test/tj.json");
  std::get<StyleSource::Vector>(record.kind).maxzoom = 12;
  auto merged = open(record);
  ASSERT_TRUE(merged) << merged.error().to_string();
  EXPECT_EQ((*merged)->max_zoom(), 12) << "the style's zoom wins";
  EXPECT_EQ((*merged)->attribution(), "TJ");
}

TEST(OpenSource, ArchivesOpenWithOneRequest) {
  MapNetwork net;
  orv_piece_map::testing::ArchiveSpec spec;
  spec.metadata = R"({"attribution": "Archive"})";
  spec.min_zoom = 3;
  spec.max_zoom = 40;
  net.write("w.pmtiles", orv_piece_map::testing::pmtiles_archive(spec));
  auto opened = net.run(open_source(net.client, vector_source({}, "pmtiles://https://map.test/w.pmtiles")));
  ASSERT_TRUE(opened) << opened.error().to_string();
  // The range 0-16383 is the first 16 KiB. The zooms and the attribution checked below must come
  // out of it, as a second request would make this list longer.
  EXPECT_EQ(net.files->requests(), (std::vector<orv_part_http::simulation::ServedRequest>{
                                        {"https://map.test/w.pmtiles", "bytes=0-16383", 206}}));
  EXPECT_EQ((*opened)->attribution(), "Archive");
  EXPECT_EQ((*opened)->min_zoom(), 3);
  EXPECT_EQ((*opened)->max_zoom(), 30) << "zooms are limited to 0..30";
  // This archive is named by its path ending, without the prefix. A 404 is an error when a source
  // is opened, unlike the 404 for a single tile, which means no tile.
  EXPECT_EQ(net.run(open_source(net.client, vector_source({}, "https://map.test/missing.pmtiles"))).error().to_string(),
            "https://map.test/missing.pmtiles answered 404");
}

}  // namespace
}  // namespace orv_piece_map_canvas::source
