// A link through covers nested on a navigation's page: each cover shows one
// segment, the next goes to the cover below it, whether the page was shown
// already or the link opens it.

#include <gtest/gtest.h>

#include "orv/core/nav/route_table.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/cover.hpp"
#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "town_route.hpp"

namespace orv_pieces::nav {

namespace {

using testing::on_fresh_thread;
using testing::PieceHarness;
using TownPath = orv_reactive::Signal<std::vector<Town>>;
using Shown = std::optional<std::string>;

CoverPiece nested_cover(Presented presented, std::function<AnyPiece(const std::string&)> content) {
  CoverPiece cover;
  cover.presented = std::move(presented);
  cover.routed = 1;
  cover.content = std::move(content);
  return cover;
}

// A city's page presents its days in a cover; a day presents its stops in
// a cover of its own.
NavPiece<Town> legs(TownPath path, Presented days, Presented stops) {
  return town_navigation("Legs", std::move(path))
      .screen([days, stops](const Town& p) -> AnyPiece {
        if (p.kind == Town::Home) return leaves::LabelPiece("home");
        return nested_cover(days, [stops](const std::string&) -> AnyPiece {
          return nested_cover(stops, [](const std::string& stop) -> AnyPiece {
            return leaves::LabelPiece(sources::TextSource(std::string_view(stop)));
          });
        });
      })
      .style(NavStyle::Sidebar);
}

TEST(NestedLink, EachCoverOnThePathShowsItsOwnSegment) {
  struct Case {
    const char* how;
    std::vector<Town> path;  // what the navigation shows before the link
    Shown days, stops;
  };
  const Case cases[] = {
      {"nothing shown", {}, std::nullopt, std::nullopt},
      {"the city shown with another day and stop", {{Town::City, 2}}, "day-1", "stop-1"},
      {"another city shown with its day and stop", {{Town::City, 1}}, "day-1", "stop-1"},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&c] {
      PieceHarness h;
      const TownPath path = TownPath::create(c.path);
      const Presented days = Presented::create(c.days);
      const Presented stops = Presented::create(c.stops);
      h.build(legs(path, days, stops));
      bool accepted = false;
      orv_reactive::batch([&] { accepted = orv_core::nav::route_url("city-2/day-2/stop-3"); });
      EXPECT_TRUE(accepted) << c.how;
      EXPECT_EQ(path.get_untracked(), (std::vector<Town>{{Town::City, 2}})) << c.how;
      EXPECT_EQ(days.get_untracked(), Shown("day-2")) << c.how;
      EXPECT_EQ(stops.get_untracked(), Shown("stop-3")) << c.how;
      EXPECT_EQ(orv_core::nav::current_route_path(), "city-2/day-2/stop-3") << c.how;
    });
  }
}

}  // namespace
}  // namespace orv_pieces::nav
