// A link through covers nested on a navigation's page: each cover shows one
// segment, the next goes to the cover below it, whether the page was shown
// already or the link opens it.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "orv/core/nav/route_table.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/cover.hpp"
#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/pieces/testing/piece_harness.hpp"

namespace orv_pieces::nav {

struct Leg {
  enum Kind : std::uint8_t { Home, City } kind = Home;
  int index = 0;
  bool operator==(const Leg&) const = default;
};

template <>
struct NavRouteTraits<Leg> {
  static std::string path(const Leg& p) { return p.kind == Leg::Home ? "home" : fmt::format("city-{}", p.index); }
  static std::optional<Leg> parse(std::string_view text) {
    if (text == "home") return Leg{};
    for (int i = 1; i <= 2; ++i)
      if (text == fmt::format("city-{}", i)) return Leg{Leg::City, i};
    return std::nullopt;
  }
};

namespace {

using testing::on_fresh_thread;
using testing::PieceHarness;
using LegPath = orv_reactive::Signal<std::vector<Leg>>;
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
NavPiece<Leg> legs(LegPath path, Presented days, Presented stops) {
  auto titled = [](std::string title) {
    NavDestination d;
    d.title = sources::TextSource(std::string_view(title));
    return d;
  };
  return NavPiece<Leg>("Legs", std::move(path))
      .destination(Leg{}, titled("Home"))
      .destination({Leg::City, 1}, titled("City 1"))
      .destination({Leg::City, 2}, titled("City 2"))
      .screen([days, stops](const Leg& p) -> AnyPiece {
        if (p.kind == Leg::Home) return leaves::LabelPiece("home");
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
    std::vector<Leg> path;  // what the navigation shows before the link
    Shown days, stops;
  };
  const Case cases[] = {
      {"nothing shown", {}, std::nullopt, std::nullopt},
      {"the city shown with another day and stop", {{Leg::City, 2}}, "day-1", "stop-1"},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&c] {
      PieceHarness h;
      const LegPath path = LegPath::create(c.path);
      const Presented days = Presented::create(c.days);
      const Presented stops = Presented::create(c.stops);
      h.build(legs(path, days, stops));
      bool accepted = false;
      orv_reactive::batch([&] { accepted = orv_core::nav::route_url("city-2/day-2/stop-3"); });
      EXPECT_TRUE(accepted) << c.how;
      EXPECT_EQ(path.get_untracked(), (std::vector<Leg>{{Leg::City, 2}})) << c.how;
      EXPECT_EQ(days.get_untracked(), Shown("day-2")) << c.how;
      EXPECT_EQ(stops.get_untracked(), Shown("stop-3")) << c.how;
      EXPECT_EQ(orv_core::nav::current_route_path(), "city-2/day-2/stop-3") << c.how;
    });
  }
}

}  // namespace
}  // namespace orv_pieces::nav
