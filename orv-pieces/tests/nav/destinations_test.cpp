#include "orv/pieces/nav/destinations.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>

#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::nav {
namespace {

using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

NavDestination dest(RouteKey route, std::string title) {
  NavDestination d;
  d.route = std::move(route);
  d.title = TextSource(std::string_view(title));
  return d;
}

NavDestination with_section(NavDestination d, std::optional<std::string> id, std::string title) {
  d.section = NavSection{std::move(id), TextSource(std::string_view(title))};
  return d;
}

SharedPageBuilder page_labelled(std::string text) {
  return std::make_shared<const PageBuilder>(
      [text](const RouteKey&) -> AnyPiece { return leaves::LabelPiece(TextSource(std::string_view(text))); });
}

TEST(NavDestinations, GroupsFlattenInPlaceAndKeepTheirMembersPages) {
  on_fresh_thread([] {
    auto count = Signal<int>::create(3);
    NavShared shared({dest("home", "Home"), NavGroup([count] {
                        std::vector<NavDestination> members;
                        for (int i = 0; i < count.get(); ++i) {
                          NavDestination m = dest(fmt::format("city-{}", i), fmt::format("City {}", i));
                          m.page = page_labelled("city page");
                          members.push_back(std::move(m));
                        }
                        return members;
                      })});
    NavColumns columns = nav_group_destinations(shared);
    EXPECT_EQ(columns.routes, (std::vector<RouteKey>{"home", "city-0", "city-1", "city-2"}));
    EXPECT_EQ(columns.titles[2], "City 1");
    EXPECT_EQ(shared.group_page_builders.size(), 3u);
    const auto first = shared.group_page_builders.at("city-0");
    nav_group_destinations(shared);
    EXPECT_EQ(shared.group_page_builders.size(), 3u) << "flattening again replaces, never adds";
    EXPECT_NE(shared.group_page_builders.at("city-0"), first);
  });
}

TEST(NavDestinations, RowsHaveHeadersBeforeSectionsAndParentsBelowThem) {
  on_fresh_thread([] {
    NavDestination glyphless = dest("a", "A");
    glyphless.glyph = TextSource("");
    NavShared shared({glyphless, with_section(dest("trip", "Trip"), std::nullopt, "Plans"),
                      with_section(dest("b", "B"), "more", "More"), dest("c", "C")});
    const std::vector<NavRow> rows = nav_section_rows(nav_group_destinations(shared));
    std::vector<std::pair<std::string, std::optional<std::string>>> keys;
    for (const NavRow& row : rows) keys.emplace_back(row.key, row.parent_key);
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, std::optional<std::string>>>{
                        {"item:a", std::nullopt},
                        {"header:trip", std::nullopt},
                        {"item:trip", "header:trip"},
                        {"header:more", std::nullopt},
                        {"item:b", "header:more"},
                        {"item:c", "header:more"}}));
    EXPECT_EQ(rows[0].glyph, std::nullopt) << "an empty glyph counts as absent";
    EXPECT_EQ(rows[1].title, "Plans");

    const NavSectionLayout from_rows = nav_section_starts_from_rows(rows);
    const NavSectionLayout from_columns = nav_section_starts(nav_group_destinations(shared));
    EXPECT_EQ(from_rows.starts, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(from_rows.starts, from_columns.starts);
    EXPECT_EQ(from_rows.section_ids, from_columns.section_ids);
    EXPECT_TRUE(nav_section_rows({}).empty());
  });
}

TEST(NavDestinations, LookupsByKey) {
  on_fresh_thread([] {
    PieceHarness h;
    NavDestination titled = dest("trip", "Trip");
    titled.page_title = TextSource("My trip");
    titled.page = page_labelled("own page");
    NavDestination hidden = dest("secret", "Secret");
    hidden.page_flag = false;
    NavShared shared({titled, hidden, NavGroup([] {
                        NavDestination member = dest("city-1", "Paris");
                        member.page = page_labelled("member page");
                        NavDestination shadowed = dest("trip", "Other");
                        shadowed.page = page_labelled("member trip");
                        return std::vector<NavDestination>{member, shadowed};
                      }),
                      dest("city-1", "Later")},
                     [](const RouteKey& key) -> AnyPiece { return leaves::LabelPiece(TextSource(std::string_view("screen " + key))); });
    EXPECT_TRUE(shared.items.contains_key("trip"));
    EXPECT_TRUE(shared.items.contains_key("city-1"));
    EXPECT_FALSE(shared.items.contains_key("secret")) << "only flagged destinations count";
    EXPECT_EQ(shared.items.find_by_key("trip")->get_untracked(), "My trip");
    EXPECT_EQ(shared.items.find_by_key("city-1")->get_untracked(), "Later")
        << "a member without page title lets the later destination answer";
    EXPECT_FALSE(shared.items.find_by_key("nowhere"));

    nav_group_destinations(shared);
    const auto text_of = [&](const RouteKey& key) {
      return h.label_props(h.build(nav_page_for_route(shared, key))).text;
    };
    EXPECT_EQ(text_of("trip"), "own page") << "the destination's own page wins";
    EXPECT_EQ(text_of("city-1"), "member page");
    EXPECT_EQ(text_of("settings"), "screen settings");
    NavShared bare({});
    EXPECT_EQ(h.dump(h.build(nav_page_for_route(bare, "x"))), "orv.layout(firstchild)\n");
  });
}

TEST(NavDestinations, ProgressAndChangedRows) {
  const double nan = std::nan("");
  EXPECT_EQ(nav_row_progress({{"b", 1.7}, {"zzz", 0.5}, {"a", nan}, {"a", std::nullopt}, {"b", 0.25}},
                             {"a", "b"}),
            (std::vector<RowProgress>{{1, true, 1.0}, {0, false, 0}, {0, false, 0}, {1, true, 0.25}}));

  NavColumns before;
  before.titles = {"A", "B"};
  before.icons = {std::nullopt, "star"};
  before.glyphs = {std::nullopt, std::nullopt};
  before.second_icons = {std::nullopt, std::nullopt};
  before.icon_tints = {ColorRef::role(orv_spec::ThemeRole::Accent), orv_spec::Rgba{nan, 0, 0, 1}};
  before.second_icon_tints = {std::nullopt, std::nullopt};
  NavColumns after = before;
  EXPECT_EQ(nav_changed_rows(before, after, 0, 2), (std::vector<std::size_t>{1}))
      << "equal roles are equal; a NaN literal never is";
  after.titles[0] = "A2";
  EXPECT_EQ(nav_changed_rows(before, after, 0, 2), (std::vector<std::size_t>{0, 1}));
}

}  // namespace
}  // namespace orv_pieces::nav
