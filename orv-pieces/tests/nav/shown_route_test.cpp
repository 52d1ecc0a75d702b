// Every kind of router, asked for the route it shows, leaves everything as
// it was: no page built, no element told anything, the path that led there
// kept. Asked for another route, it goes there.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "orv/core/nav/route_table.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/cover.hpp"
#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "town_route.hpp"

namespace orv_pieces::nav {

namespace {

using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;
using TownPath = Signal<std::vector<Town>>;
using Built = std::shared_ptr<std::vector<std::string>>;

// What routing may change.
struct SeenRouting {
  std::vector<std::string> built;  // the pages and cover contents built, in order
  std::size_t updates = 0;         // what the elements were told since they were made
  std::optional<std::string> route;
  std::string state;  // the navigation's path and the cover's text
  friend bool operator==(const SeenRouting&, const SeenRouting&) = default;
  friend void PrintTo(const SeenRouting& s, std::ostream* out) {
    *out << fmt::format("built [{}], {} updates, route {}, state {}", fmt::join(s.built, ", "), s.updates,
                        s.route.value_or("none"), s.state);
  }
};

AnyPiece logged(const Built& built, std::string what) {
  built->push_back(what);
  return leaves::LabelPiece(sources::TextSource(std::string_view(what)));
}

CoverPiece routed_cover(Presented presented, Built built) {
  CoverPiece cover;
  cover.presented = std::move(presented);
  cover.routed = 1;
  cover.content = [built](const std::string& text) { return logged(built, "cover " + text); };
  return cover;
}

NavPiece<Town> towns(TownPath path, Built built, std::function<AnyPiece(const Town&)> extra = nullptr) {
  return town_navigation("Towns", std::move(path))
      .screen([built, extra](const Town& p) -> AnyPiece {
        AnyPiece page = logged(built, "page " + NavRouteTraits<Town>::path(p));
        if (extra) return extra(p);
        return page;
      });
}

// As the navigate step routes: what the routers change is followed at once.
bool route(std::string_view url) {
  bool accepted = false;
  orv_reactive::batch([&] { accepted = orv_core::nav::route_url(url); });
  return accepted;
}

// City 1 was shown, then City 2 pushed onto it.
TownPath pushed_path() { return TownPath::create({{Town::City, 1}, {Town::City, 2}}); }

TEST(ShownRoute, EveryRouterKindKeepsTheRouteItShowsAndGoesToAnother) {
  enum class Build { Split, Stack, Tabs, Cover, CoverOnAPage };
  struct Case {
    const char* kind;
    Build build;
    const char* shown;  // the route on screen, as the steps ask for it
    const char* other;  // the same kind of route with other parameters
    const char* built_last;  // what going to `other` builds last
  };
  const Case cases[] = {
      {"split", Build::Split, "city-2", "city-1", "page city-1"},
      {"stack", Build::Stack, "city-2", "city-1", "page city-1"},
      {"tabs", Build::Tabs, "city-2", "city-1", "page city-1"},
      {"routed cover", Build::Cover, "sheet", "other", "cover other"},
      {"deep link to a cover on a page", Build::CoverOnAPage, "city-2/sheet", "city-2/other", "cover other"},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&c] {
      PieceHarness h;
      h.backend->set_capability(orv_core::Cap::NavTabs, orv_core::Support::Supported);
      auto built = std::make_shared<std::vector<std::string>>();
      const TownPath path = pushed_path();
      const Presented presented = Presented::create(std::string("sheet"));
      switch (c.build) {
        case Build::Split: h.build(towns(path, built).style(NavStyle::Sidebar)); break;
        case Build::Stack: h.build(towns(path, built).mode(NavMode::Stack)); break;
        case Build::Tabs: h.build(towns(path, built).mode(NavMode::Tabs)); break;
        case Build::Cover: h.build(routed_cover(presented, built)); break;
        case Build::CoverOnAPage:
          h.build(towns(path, built, [&](const Town&) -> AnyPiece { return routed_cover(presented, built); })
                      .style(NavStyle::Sidebar));
          break;
      }
      const auto seen = [&] {
        std::size_t updates = 0;
        for (const auto& [view, list] : h.backend->updates) updates += list.size();
        std::string state;
        for (const Town& p : path.get_untracked()) state += NavRouteTraits<Town>::path(p) + " ";
        state += presented.get_untracked().value_or("-");
        return SeenRouting{*built, updates, orv_core::nav::current_route_path(), state};
      };
      const SeenRouting before = seen();
      ASSERT_EQ(before.route, c.shown) << c.kind;

      EXPECT_TRUE(route(c.shown)) << c.kind;
      EXPECT_EQ(seen(), before) << c.kind << ": the shown route is left as it is";

      EXPECT_TRUE(route(c.other)) << c.kind;
      const SeenRouting after = seen();
      EXPECT_EQ(after.route, c.other) << c.kind;
      ASSERT_GT(after.built.size(), before.built.size()) << c.kind;
      EXPECT_EQ(after.built.back(), c.built_last) << c.kind;
      EXPECT_GT(after.updates, before.updates) << c.kind << ": the elements show the new route";
    });
  }
}

}  // namespace
}  // namespace orv_pieces::nav
