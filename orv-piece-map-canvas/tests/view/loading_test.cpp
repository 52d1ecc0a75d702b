// A whole map loaded over the simulated network: the style, an archive
// source, a TileJSON source and the sprite, then every tile decoded on the
// pool; and the texts the loading leaves when something is missing.

#include "orv/piece_map_canvas/view/loading.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "orv/testing/log_capture.hpp"
#include "support/view_harness.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::MapStatus;
using orv_pieces::testing::on_fresh_thread;
using testing::MapFiles;
using testing::ViewHarness;
using State = TileSlot::State;
using namespace std::chrono_literals;

// The requests whose URL begins with `prefix`.
std::size_t requests_to(const testing::MapNetwork& net, std::string_view prefix) {
  std::size_t n = 0;
  // Each range read of an archive is a request of its own and counts separately, even though the
  // URL is the same.
  for (const auto& r : net.files->requests()) n += r.url.starts_with(prefix);
  return n;
}

TEST(MapLoading, AStyleWithAnArchiveATileJsonSourceAndASpriteLoadsWhole) {
  on_fresh_thread([] {
    ViewHarness h;
    MapFiles::write(h.net);
    orv::testing::LogCapture log;
    h.load(std::string(MapFiles::kStyle));
    // Waits for the end of Loading and not for ready, so that a failed load shows its status in
    // the next check instead of running out the wait.
    ASSERT_TRUE(h.settle([&] { return h.status().kind != MapStatus::Kind::Loading; }));

    EXPECT_EQ(h.status(), MapStatus::ready());
    EXPECT_EQ(h.map.attribution.get_untracked(), "© OpenStreetMap contributors · Roads a");
    EXPECT_EQ(h.view->attribution_entries.get_untracked(),
              (std::vector<AttributionEntry>{{"© OpenStreetMap contributors", "https://www.openstreetmap.org/copyright"},
                                             {"Roads a", "https://roads.example/"}}));
    EXPECT_EQ(requests_to(h.net, "https://map.test/world-a.pmtiles"), 1u) << "one request opens the archive";
    EXPECT_EQ(h.net.files->requests().front().range, std::nullopt) << "the style is a plain GET";

    // Forgets the requests of the loading, so that the counts below are of tile requests only.
    h.net.files->clear_requests();
    h.request_all();
    // Two sources with 21 tiles each: 1 + 4 + 16 at the zooms 0 to 2. The count rises with the
    // requests, before any answer.
    EXPECT_EQ(h.view->options.pending_tiles.get_untracked(), 42u);
    ASSERT_TRUE(h.settle_tiles());
    EXPECT_EQ(h.count(State::Loaded), 42u);
    EXPECT_EQ(h.view->options.pending_tiles.get_untracked(), 0u);
    // 21 tiles in 6 leaves of up to 4 entries (ids 0..3, 4..7, …, 20).
    EXPECT_EQ(requests_to(h.net, "https://map.test/world-a.pmtiles"), 21u + 6u);
    EXPECT_EQ(requests_to(h.net, "https://map.test/roads-a/"), 21u);
    // A request with a range must be answered in part, one without it in full.
    for (const auto& r : h.net.files->requests()) EXPECT_EQ(r.status, r.range ? 206 : 200) << r.url;

    const SharedTile tile = h.view->loaded_tile("base", {2, 3, 1});
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->layers().at(0).name, "water-a");
    EXPECT_EQ(tile->cached_filters(), 1u) << "the decode job warmed the water layer's filter";
    // The result lists indexes of features, so the expected vector holds one element, the index 0;
    // it is not an empty one.
    EXPECT_EQ(*tile->matching_features(1, h.view->inner.borrow()->style->layers[1], tile->layers()[0]),
              std::vector<std::size_t>{0});
    EXPECT_EQ(h.view->loaded_tile("Base", {2, 3, 1}), nullptr) << "source names are exact";

    const auto sprite = h.view->inner.borrow()->sprite;
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->image.has_value());
    EXPECT_EQ(sprite->index.get("pin"), (orv_piece_map::render::SpriteImage{0, 0, 3, 2, 2}));
    const auto tile_lines = log.messages("orv_piece_map_canvas::view");
    // Must stop the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(tile_lines.empty());
    EXPECT_TRUE(tile_lines.back().find("decoded and bucketed in") != std::string::npos &&
                tile_lines.back().ends_with(" ms off the UI thread"))
        << tile_lines.back();
  });
}

// Each case is loaded by a view of its own until it is no longer Loading; then the status and the
// whole list of warnings are compared, so a warning too many fails as well as one missing.
TEST(MapLoading, FailuresAndSkipsLeaveExactTexts) {
  struct Case {
    const char* name;
    std::string style;
    MapStatus status;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"a missing style", "https://map.test/style.json", MapStatus::failed("style: https://map.test/style.json answered 404"),
       {"orv-piece-map: style: https://map.test/style.json answered 404"}},
      {"a missing style with a key", "https://map.test/missing.json?key=SECRET",
       MapStatus::failed("style: https://map.test/missing.json?key=*** answered 404"),
       {"orv-piece-map: style: https://map.test/missing.json?key=*** answered 404"}},
      {"a refused address", "ftp://user:pw@map.test/s.json?key=K",
       MapStatus::failed("style: request failed: bad url: ftp://map.test/s.json?key=***"),
       {"orv-piece-map: style: request failed: bad url: ftp://map.test/s.json?key=***"}},
      {"an address that is only white space", "  ", MapStatus::failed("style: request failed: bad url:   "),
       {"orv-piece-map: style: request failed: bad url:   "}},
      {"inline bad JSON", " \n{\"version\": 8,",
       MapStatus::failed("style: invalid: style JSON: EOF while parsing a value at line 2 column 14"),
       {"orv-piece-map: style: invalid: style JSON: EOF while parsing a value at line 2 column 14"}},
      {"a raster source beside nothing else",
       R"({"version": 8, "sources": {"relief": {"type": "raster", "tiles": ["https://map.test/r/{z}.png"]}}, "layers": []})",
       MapStatus::ready(), {}},
      {"a source that cannot open",
       R"({"version": 8, "sources": {"gone": {"type": "vector", "url": "https://map.test/gone.json"},
           "relief": {"type": "raster"}}, "layers": []})",
       MapStatus::failed("source gone: https://map.test/gone.json answered 404"),
       {"orv-piece-map: source gone: https://map.test/gone.json answered 404"}},
      {"a style without sources", R"({"version": 8, "sources": {}, "layers": []})", MapStatus::ready(), {}},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      ViewHarness h;
      // The capture starts before the load, so that a warning logged during the call itself is
      // caught too.
      orv::testing::LogCapture log;
      h.load(c.style);
      // Leaves only this lambda when it fails, so the remaining cases still run.
      ASSERT_TRUE(h.settle([&] { return h.status().kind != MapStatus::Kind::Loading; })) << c.name;
      EXPECT_EQ(h.status(), c.status) << c.name;
      std::vector<std::string> warnings;
      for (const auto& line : log.lines())
        if (line.level == orv::log::warn && line.target == kLogTarget) warnings.push_back(line.message);
      EXPECT_EQ(warnings, c.warnings) << c.name;
    });
  }
}

TEST(MapLoading, ASkippedSourceIsLoggedAndCountedLoaded) {
  on_fresh_thread([] {
    ViewHarness h;
    orv::testing::LogCapture log;
    h.load(R"({"version": 8, "sources": {"relief": {"type": "raster"}, "x": {"type": "vector", "tiles": ["https://map.test/x/{z}"]}}, "layers": []})");
    ASSERT_TRUE(h.settle([&] { return h.status().kind != MapStatus::Kind::Loading; }));
    // The skipped source must not keep the map in Loading: the status becomes ready though only
    // one of the two sources has opened.
    EXPECT_EQ(h.status(), MapStatus::ready());
    EXPECT_TRUE(log.contains("orv-piece-map: source relief skipped: unsupported: raster sources"));
    EXPECT_EQ(h.view->inner.borrow()->sources.count("relief"), 0u);
    EXPECT_EQ(h.view->inner.borrow()->sources.count("x"), 1u);
  });
}

TEST(MapLoading, AStyleNamingThousandsOfSourcesOpensTheFirst64) {
  on_fresh_thread([] {
    ViewHarness h;
    orv::testing::LogCapture log;
    // The text stays open until the loop has added its sources; the two braces added at the load
    // close the sources and the style.
    std::string style = R"({"version": 8, "layers": [], "sources": {)";
    for (int i = 0; i < 5000; ++i)
      style += fmt::format(R"({}"s{:04}": {{"type": "vector", "tiles": ["https://map.test/s{}/{{z}}/{{x}}/{{y}}"]}})",
                           i ? "," : "", i, i);
    h.load(style + "}}");
    ASSERT_TRUE(h.settle([&] { return h.status().kind != MapStatus::Kind::Loading; }));
    EXPECT_EQ(h.status(), MapStatus::ready());
    EXPECT_TRUE(log.contains("orv-piece-map: style names 5000 sources; those after the first 64 are skipped"));
    {
      // The borrow ends with this block, before draw_frame works on the same view.
      const auto in = h.view->inner.borrow();
      EXPECT_EQ(in->sources.size(), 64u);
      EXPECT_TRUE(in->sources.contains("s0000") && in->sources.contains("s0063") && !in->sources.contains("s0064"));
    }
    orv_spec::DrawList list;
    MapView::draw_frame(h.view, list, 1024, 768);
    // 64 sources with at most 16 tiles each allow 1024 slots. Asking all 5000 sources for even one
    // tile would go beyond that.
    EXPECT_LE(h.slots(), 64u * 16) << "a frame asks the opened sources only";
    // No files were written for these addresses, so the tiles settle by failing; what counts is
    // that none stays Pending.
    ASSERT_TRUE(h.settle_tiles());
  });
}

TEST(MapLoading, TilesOfAMissingSourceAndAbsentTilesFailQuietly) {
  on_fresh_thread([] {
    ViewHarness h;
    MapFiles::write(h.net);
    h.load(std::string(MapFiles::kStyle));
    // The sprite can arrive after the status is ready. Waiting for its image keeps whatever its
    // arrival does out of the log and the generation measured below.
    ASSERT_TRUE(h.settle([&] {
      const auto sprite = h.view->inner.borrow()->sprite;
      return h.status() == MapStatus::ready() && sprite && sprite->image;
    }));
    orv::testing::LogCapture log;
    const std::uint64_t content = h.view->inner.borrow()->content_generation;
    // Three ways to fail: a source the style does not have, a zoom the archive does not have, and
    // a tile outside the grid, since x and y end at 3 at zoom 2.
    h.view->request_tile("nowhere", {0, 0, 0});
    h.view->request_tile("base", {3, 0, 0});   // above the archive's zooms
    h.view->request_tile("roads", {2, 9, 9});  // 404
    EXPECT_EQ(h.view->request_tile("nowhere", {0, 0, 0}), 0u) << "a key is asked for once";
    ASSERT_TRUE(h.settle_tiles());
    // Three slots for four requests: the repeated key added none.
    EXPECT_EQ(h.count(State::Failed), 3u);
    EXPECT_EQ(h.view->options.pending_tiles.get_untracked(), 0u);
    // A failed tile raises the content generation just as a change to the picture would, once for
    // each of the three.
    EXPECT_EQ(h.view->inner.borrow()->content_generation, content + 3);
    EXPECT_TRUE(log.messages(kLogTarget).empty());
  });
}

TEST(MapLoading, ATileWhoseSlotWasEvictedIsDroppedYetCounted) {
  on_fresh_thread([] {
    ViewHarness h;
    ASSERT_TRUE(h.load_test_map());
    h.view->request_tile("roads", {1, 1, 1});
    // Clearing the slots directly leaves the pending count at 1. Only the end of the fetch can
    // bring it to 0, so the count must be lowered even when the result finds no slot.
    h.view->inner.borrow_mut()->tiles.clear();  // evicted while it was fetched
    ASSERT_TRUE(h.settle([&] { return h.view->options.pending_tiles.get_untracked() == 0; }));
    EXPECT_EQ(h.slots(), 0u) << "the result found no slot";
  });
}

// The second of the two test styles is the one shown: its attribution, and
// its own tiles, all of them, once asked for.
void expect_style_b_shown(ViewHarness& h) {
  EXPECT_EQ(h.map.attribution.get_untracked(), "© OpenStreetMap contributors · Roads b");
  h.request_all();
  // A failure here returns from this helper only; the calling test goes on.
  ASSERT_TRUE(h.settle_tiles());
  EXPECT_EQ(h.count(State::Loaded), 42u);
  // The count alone would also be met by tiles of the other style, so their layer names are
  // checked too.
  h.expect_tiles_of("-b");
}

TEST(MapLoading, ALanguageChangeDropsTheResultsOfTheStyleBefore) {
  on_fresh_thread([] {
    ViewHarness h;
    MapFiles::write_a_and_b(h.net);
    h.load("https://map.test/style-a.json");
    ASSERT_TRUE(h.settle([&] { return h.status() == MapStatus::ready(); }));
    h.request_all();
    h.net.clock->advance(10ms);  // the tile requests are under way, none answered yet
    h.pieces.backend->run_posted();
    // Taken before the second load, which must raise the generation by exactly one.
    const std::uint64_t before = h.view->generation;

    h.load(std::string(MapFiles::kStyle), "de");
    EXPECT_EQ(h.view->generation, before + 1);
    // Nothing has been run since the load call, so these checks show that the call itself clears
    // the credit, the slots and the pending count, without waiting for the new style to arrive.
    EXPECT_EQ(h.status(), MapStatus::loading());
    EXPECT_EQ(h.map.attribution.get_untracked(), "");
    EXPECT_EQ(h.slots(), 0u);
    EXPECT_EQ(h.view->options.pending_tiles.get_untracked(), 0u);

    // Settling lets the answers to the requests of style a arrive as well. None of them may fill a
    // slot or change the count that style b starts from.
    ASSERT_TRUE(h.settle([&] { return h.status() == MapStatus::ready(); }));
    expect_style_b_shown(h);
  });
}

// The language the view was loaded with is the one its labels speak; a
// feature without a name in it keeps its own.
TEST(MapLoading, TheLoadedLanguageNamesTheLabels) {
  on_fresh_thread([] {
    ViewHarness h;
    // Without sources the map is ready as soon as the style is read, and the label is evaluated on
    // a feature built by hand, without any tile.
    h.load(R"({"version": 8, "sources": {}, "layers": [
      {"id": "towns", "type": "symbol", "layout": {"text-field": "{name}"}}]})",
           "fr");
    ASSERT_TRUE(h.settle([&] { return h.status() == MapStatus::ready(); }));
    const SharedStyle style = h.view->inner.borrow()->style;
    ASSERT_NE(style, nullptr);
    const auto* symbol = style->layers.at(0).kind.get<orv_piece_map::style::SymbolProperties>();
    ASSERT_NE(symbol, nullptr);
    orv_piece_map::mvt::TileFeature feature;
    feature.properties.emplace("name", orv_piece_map::expression::ExprValue("Köln"));
    orv_piece_map::expression::EvaluationContext ctx;
    // The context keeps a pointer to the feature, so the name added further down is seen by the
    // second evaluation without setting it again.
    ctx.feature = &feature;
    EXPECT_EQ(symbol->text_field.evaluate_text(ctx), "Köln");
    feature.properties.emplace("name:fr", orv_piece_map::expression::ExprValue("Cologne"));
    EXPECT_EQ(symbol->text_field.evaluate_text(ctx), "Cologne");
  });
}

// The style asked for first answers last: whether it loads, is missing or
// is no JSON, the map keeps the style asked for after it.
TEST(MapLoading, AStyleOvertakenByTheNextOneChangesNothingWhenItArrives) {
  struct Case {
    const char* name;
    const char* overtaken;
  };
  const Case cases[] = {
      {"loads", "https://map.test/style-a.json"},
      {"is missing", "https://map.test/missing.json"},
      {"is no JSON", "https://map.test/broken.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    on_fresh_thread([&] {
      ViewHarness h;
      MapFiles::write_a_and_b(h.net);
      h.net.write("broken.json", "{\"version\": ");
      // Applies to the first style's request only: the latency is lowered before the second load,
      // so the second answer is due after 20 ms and the first after 800 ms.
      h.net.network->set_latency(800ms);
      h.load(c.overtaken);
      h.net.network->set_latency(20ms);
      h.load(std::string(MapFiles::kStyle));
      ASSERT_TRUE(h.settle([&] { return h.status() == MapStatus::ready(); }));
      ASSERT_LT(h.net.clock->now(), 800ms) << "the first style was still on its way";
      const SharedStyle style = h.view->inner.borrow()->style;

      // The status is ready already and would end the wait at once. Only the end of all tasks
      // shows that the overtaken answer has been dealt with.
      ASSERT_TRUE(h.settle([&] { return live_map_tasks() == 0; }));
      // Proves that the clock went past the late answer. Without this the checks below could pass
      // before it had arrived.
      ASSERT_GE(h.net.clock->now(), 800ms);
      EXPECT_EQ(h.status(), MapStatus::ready());
      EXPECT_EQ(h.view->inner.borrow()->style, style);
      expect_style_b_shown(h);
    });
  }
}

// The sprite of a style no longer shown comes after the next style's: its
// index and its sheet alike stay off the map, whichever of them is late.
TEST(MapLoading, TheSpriteOfTheStyleBeforeNeverReachesTheMap) {
  struct Case {
    const char* name;
    const char* late;  // the file of the old sprite that takes long
  };
  const Case cases[] = {{"the index is late", "@2x.json"}, {"the sheet is late", "@2x.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    on_fresh_thread([&] {
      ViewHarness h;
      MapFiles::write(h.net);  // the sprite the next style names
      // The file exists only after the write above. Its bytes serve as the old sprite's sheet too,
      // so that the old host answers with a real image.
      std::ifstream png(h.net.dir / "sprite@2x.png", std::ios::binary);
      const testing::Bytes sheet{std::istreambuf_iterator<char>(png), {}};
      h.net.network->add_route(
          [](std::string_view, std::string_view url) { return url.starts_with("https://old.test/"); },
          [&](const orv_part_http::client::TransportRequest& request)
              -> std::expected<orv_part_http::simulation::SimResponse, orv_part_http::client::HttpError> {
            // The old index names only "old", while the new one has "pin". Since both sheets have
            // the same bytes, these names are what tells the two sprites apart.
            constexpr std::string_view kIndex = R"({"old": {"x": 0, "y": 0, "width": 1, "height": 1}})";
            orv_part_http::simulation::SimResponse response;
            response.body.push_back(request.url.ends_with("@2x.json") ? testing::Bytes(kIndex.begin(), kIndex.end())
                                                                      : sheet);
            // Delays just the file this case names; the other one comes at the usual latency, so
            // each half of the sprite is tested as the late one.
            if (request.url.ends_with(c.late)) response.extra_delay = 800ms;
            return response;
          });

      h.load(R"({"version": 8, "sprite": "https://old.test/icons", "sources": {}, "layers": []})");
      // Gives the old style 100 ms on the simulated clock to send its sprite requests before the
      // next style replaces it.
      ASSERT_TRUE(h.settle([&] { return h.net.clock->now() >= 100ms; }));
      h.load(R"({"version": 8, "sprite": "https://map.test/sprite", "sources": {}, "layers": []})");
      // Ready is not enough here, since the index and the sheet arrive on their own. The wait is
      // for the new sprite to be whole.
      ASSERT_TRUE(h.settle([&] {
        const auto sprite = h.view->inner.borrow()->sprite;
        return sprite && sprite->image;
      }));
      ASSERT_LT(h.net.clock->now(), 800ms) << "the old sprite was still on its way";

      // Runs on until the delayed file has been handled too; the sprite is then read afresh,
      // because the one seen before could have been replaced.
      ASSERT_TRUE(h.settle([] { return live_map_tasks() == 0; }));
      const auto sprite = h.view->inner.borrow()->sprite;
      ASSERT_NE(sprite, nullptr);
      EXPECT_TRUE(sprite->image.has_value());
      EXPECT_TRUE(sprite->index.get("pin").has_value());
      EXPECT_FALSE(sprite->index.get("old").has_value());
    });
  }
}

TEST(MapLoading, ASheetThatIsMissingLeavesTheIndex) {
  on_fresh_thread([] {
    ViewHarness h;
    h.net.write("icons@2x.json?v=1", "{}");  // never asked for: the suffix goes before the query
    h.net.write("icons@2x.json", R"({"a": {"x": 1, "y": 2, "width": 3, "height": 4}})");
    orv::testing::LogCapture log;
    h.load(R"({"version": 8, "sprite": "https://map.test/icons?v=1", "sources": {}, "layers": []})");
    // The missing sheet leaves no failed status to wait for, so its log line marks the moment when
    // both files have been answered.
    ASSERT_TRUE(h.settle([&] { return log.contains("orv-piece-map: sprite sheet: https://map.test/icons@2x.png?v=*** answered 404"); }));
    const auto sprite = h.view->inner.borrow()->sprite;
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->image.has_value());
    // The first four values are those of the index; the last is the pixel ratio, which is 1
    // because the entry names none.
    EXPECT_EQ(sprite->index.get("a"), (orv_piece_map::render::SpriteImage{1, 2, 3, 4, 1}));
  });
}

// A wait the network never answers.
struct Stalled {
  // Does not keep the waker, so nothing can resume a task that waits here; it ends only when it is
  // cancelled.
  orv_async::Poll<int> poll(const orv_async::Waker&) { return orv_async::pending; }
};

Async<TaskEnd> stalled_fetch() {
  co_await Stalled{};
  // Not reached, as the wait above does not end; it gives the coroutine its result type's value.
  co_return orv_core::shell::done;
}

// Thousands of fetches end while a few stay in flight: the view's list lets
// the ended go, and its end still drops those in flight, however early they
// came.
TEST(MapLoading, TheViewsTaskListLetsEndedTasksGoAndItsEndDropsTheRest) {
  on_fresh_thread([] {
    ViewHarness h;
    constexpr std::size_t kInFlight = 10;
    // These go in first, so a list that made room by dropping its oldest entries would lose them
    // and fail the checks below.
    for (std::size_t i = 0; i < kInFlight; ++i) spawn_view_task(*h.view, stalled_fetch());
    // Each task is cancelled as soon as it is spawned, so only the ten from before stay alive.
    for (int i = 0; i < 10'000; ++i) orv_core::shell::cancel_task(spawn_view_task(*h.view, stalled_fetch()));
    ASSERT_EQ(live_map_tasks(), kInFlight);
    // Some ended tasks may linger, but the list must grow with those in flight, not with all that
    // ever ran: at most 40 entries after 10,010 spawns.
    EXPECT_LE(h.view->inner.borrow()->tasks.size(), 4 * kInFlight) << "ended tasks pile up in the list";

    // Must reach all ten, though thousands of tasks were added and ended after them.
    cancel_view_tasks(*h.view);
    EXPECT_EQ(live_map_tasks(), 0u);
    EXPECT_TRUE(h.view->inner.borrow()->tasks.empty());
  });
}

// A style is inline when its first character after white space is an opening brace; the no-break
// and the ideographic space count as white space. Empty or blank text is not inline, and neither
// is an address with a brace further in. A sprite suffix goes before the query or, without one,
// before the fragment.
TEST(MapLoading, InlineStylesAndSpriteAddresses) {
  EXPECT_TRUE(is_inline_style("{}"));
  EXPECT_TRUE(is_inline_style(" \n\t{\"version\": 8}"));
  EXPECT_TRUE(is_inline_style("\u00A0\u3000{"));
  EXPECT_FALSE(is_inline_style(""));
  EXPECT_FALSE(is_inline_style("   "));
  EXPECT_FALSE(is_inline_style("https://map.test/{style}.json"));
  EXPECT_EQ(sprite_resource("https://s.test/sprite", "@2x.json"), "https://s.test/sprite@2x.json");
  EXPECT_EQ(sprite_resource("https://s.test/sprite?key=K#x", "@2x.png"), "https://s.test/sprite@2x.png?key=K#x");
  EXPECT_EQ(sprite_resource("https://s.test/sprite#x", "@2x.png"), "https://s.test/sprite@2x.png#x");
}

}  // namespace
}  // namespace orv_piece_map_canvas::view
