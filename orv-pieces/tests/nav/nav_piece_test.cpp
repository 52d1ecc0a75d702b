/*
 * Whole navigations are built over a test backend, driven from outside and checked by what reaches
 * the element tree. Input comes as writes to the path signal, events sent to the element or its
 * menu, routed links, and changes of capabilities or size classes. The results are read from
 * props, from the updates an element has received, and from the route table. Those update lists
 * only grow, so a test either takes the last entry or remembers the count before its step.
 * Capabilities, stores and pinned size classes are set before the build, which reads them to
 * choose the first mode and page. Two smaller tests check split positions by numbers alone.
 */
#include "orv/pieces/nav/nav_piece.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <charconv>
#include <map>

#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/nav/nav_store.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/cover.hpp"
#include "orv/pieces/nav/nav_page.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_pieces::nav {

// Equality compares kind and index, but destinations are found by the key that path() makes. Two
// values can therefore differ and still name one destination: {Trip, 0} and {Trip, 1} both have
// the key "trip". A default-made value is Discover, the route shown when the path is empty.
struct TripRoute {
  enum Kind : std::uint8_t { Discover, City, Trip } kind = Discover;
  int index = 0;
  bool operator==(const TripRoute&) const = default;
};

template <>
struct NavRouteTraits<TripRoute> {
  // Only a city's index goes into the key, so City 3 becomes "city-3", while an index on Discover
  // or Trip is dropped.
  static std::string path(const TripRoute& r) {
    switch (r.kind) {
      case TripRoute::Discover: return "discover";
      case TripRoute::City: return fmt::format("city-{}", r.index);
      case TripRoute::Trip: return "trip";
    }
    // Reached only for a kind outside the three enumerators, which a byte-sized enum can hold. It
    // keeps the function from running off its end.
    return "";
  }
  // The whole text has to match. "city-99" parses although no destination has that key, so an
  // unknown city is turned down later, by the navigation. "city-5?x=1" is already turned down
  // here, because text follows the number.
  static std::optional<TripRoute> parse(std::string_view text) {
    if (text == "discover") return TripRoute{};
    if (text == "trip") return TripRoute{TripRoute::Trip};
    int index = 0;
    if (text.starts_with("city-")) {
      const auto digits = text.substr(5);
      // Both checks below are needed: the error covers missing digits and a number too large for
      // int, and the end pointer covers text left over after a valid number. from_chars reports
      // these through its result and throws nothing.
      auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      if (error == std::errc() && end == digits.data() + digits.size()) return TripRoute{TripRoute::City, index};
    }
    return std::nullopt;
  }
};

namespace {

namespace tree = orv_core::tree;
namespace shell = orv_core::shell;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;
using Path = Signal<std::vector<TripRoute>>;

// A fixed title, unlike the computed ones further down: it never changes, so it sends no header
// update by itself.
NavDestination titled(std::string title) {
  NavDestination d;
  d.title = sources::TextSource(std::string_view(title));
  return d;
}

// Makes 31 destinations: Discover, 28 cities, Trip and Settings. Menu rows follow this order, so
// Discover is row 0 and city i is row i + 1. Tests that pick rows by number count on it: row 5 is
// City 4.
NavPiece<TripRoute> travel(Path path) {
  NavPiece<TripRoute> piece("Travel", std::move(path));
  // The builder methods are called on an rvalue and return the piece, so it is moved out and
  // assigned back at each step. Using it after the move without the assignment would work on a
  // moved-from piece.
  piece = std::move(piece).destination(TripRoute{}, titled("Discover"));
  for (int i = 0; i < 28; ++i)
    piece = std::move(piece).destination({TripRoute::City, i}, titled(fmt::format("City {}", i)));
  return std::move(piece)
      .destination({TripRoute::Trip}, titled("Trip"))
      .destination({TripRoute::Trip, 1}, titled("Settings"))  // formats as "trip" too: a repeat key
      .screen([](const TripRoute& r) -> AnyPiece {
        // The label spells the route's key, so a test can tell from the page's content which route
        // it was built for, such as "screen city-3".
        return leaves::LabelPiece(sources::TextSource(std::string_view("screen " + NavRouteTraits<TripRoute>::path(r))));
      })
      .style(NavStyle::Sidebar)
      .sidebar_width(300)
      .display_flag(true);
}

// Discover, two cities and the trip.
NavPiece<TripRoute> four_destinations(Path path) {
  // The cities are numbered 1 and 2 so that a city's number is also its menu row; Trip is row 3.
  // No style, mode or screen is set here, so a test adds what it needs before building.
  return NavPiece<TripRoute>("Travel", std::move(path))
      .destination(TripRoute{}, titled("Discover"))
      .destination({TripRoute::City, 1}, titled("City 1"))
      .destination({TripRoute::City, 2}, titled("City 2"))
      .destination({TripRoute::Trip}, titled("Trip"));
}

// A backend whose navigation splits, and turns into tabs when the window
// is short.
void allow_adaptive_tabs(PieceHarness& h) {
  // Call this before the piece is built. In a window pinned to Large width, the navigation is then
  // a split at Expanded height and tabs at Compact height.
  for (const auto cap : {orv_core::Cap::NavRepresent, orv_core::Cap::NavSplit, orv_core::Cap::NavTabsAdaptive})
    h.backend->set_capability(cap, orv_core::Support::Supported);
}

// A wide window of `height`, as if resized to it.
void pin_height(orv_core::ambient::HeightClass height) {
  // The batch has run the effects that follow the size class by the time it returns, so the next
  // line can check the new mode, and a fault in a page built on the way comes out of this call.
  // The pin stays until unpin_size_class.
  orv_reactive::batch([&] { orv_core::ambient::pin_size_class({orv_core::ambient::WidthClass::Large, height}); });
}

// Looks at direct children only, so the pages of a navigation nested in a page are not counted.
// The sidebar is a page too and comes first: a split showing one route has two pages, with the
// content at index 1 or at the back.
std::vector<NodeId> pages_of(const PieceHarness& h, NodeId nav) {
  std::vector<NodeId> pages;
  for (NodeId child : h.children(nav))
    if (h.kind(child) == "orv.nav_page") pages.push_back(child);
  return pages;
}

// The path starts empty, which shows the first destination. A write to the path then has to
// replace the page, report the new route and select its row, with one content page before and
// after.
TEST(NavPiece, ASidebarOfThirtyOneDestinationsSplitsAndFollowsThePath) {
  on_fresh_thread([] {
    PieceHarness h;
    auto path = Path::create({});
    const NodeId nav = h.build(travel(path));
    ASSERT_EQ(h.kind(nav), "orv.nav");
    const auto& props = h.props_of<tree::NavProps>(nav);
    EXPECT_EQ(props.mode, std::uint8_t(NavMode::Split));
    EXPECT_EQ(props.sidebar_width, 300);
    EXPECT_EQ(props.automatic, 1);
    EXPECT_EQ(props.display_flag, 1);

    const std::vector<NodeId> pages = pages_of(h, nav);
    ASSERT_EQ(pages.size(), 2u) << "the sidebar and the default route's page";
    EXPECT_EQ(h.props_of<tree::NavPageProps>(pages[1]).title, "Discover");
    const NodeId menu = shell::tree_find_element({"nav_menu"}).value_or(NodeId{});
    ASSERT_EQ(h.kind(menu), "orv.nav_menu");
    // Settings repeats the key of Trip but still has a row of its own, so the menu shows all 31
    // titles.
    EXPECT_EQ(h.props_of<tree::NavMenuItems>(menu).titles.size(), 31u);

    // Counted after the build and before the write, so the check below sees only what the new
    // route sends: a single menu update.
    const std::size_t selections = h.updates_of<tree::NavMenuUpdate>(menu).size();
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 3}});
    const std::vector<NodeId> now = pages_of(h, nav);
    ASSERT_EQ(now.size(), 2u) << "exactly one content page beside the sidebar";
    EXPECT_EQ(h.props_of<tree::NavPageProps>(now[1]).title, "City 3");
    EXPECT_EQ(h.label_props(h.children(now[1])[0]).text, "screen city-3");
    EXPECT_EQ(orv_core::nav::current_route_path(), "city-3");
    EXPECT_EQ(h.updates_of<tree::NavMenuUpdate>(menu).size(), selections + 1) << "the row is selected";
  });
}

// The native navigation view keeps the pane it was made with, and its
// backend does not re-present a split, so no window width changes the mode:
// a window narrowed to its 320 minimum keeps the sidebar's column, which
// the user hides with the sidebar toggle.
TEST(NavPiece, OnTheNativeBackendsAnswersTheSplitStaysAtEveryWidth) {
  // Three widths at two heights make six windows. None of them may change the mode, and the
  // sidebar has to keep its column even in the narrowest.
  on_fresh_thread([] {
    namespace ambient = orv_core::ambient;
    PieceHarness h;
    const NodeId nav = h.build(travel(Path::create({})));
    ASSERT_EQ(h.props_of<tree::NavProps>(nav).mode, std::uint8_t(NavMode::Split));
    const std::pair<double, ambient::WidthClass> widths[] = {
        {320, ambient::WidthClass::Compact}, {700, ambient::WidthClass::Medium}, {1040, ambient::WidthClass::Expanded}};
    for (const ambient::HeightClass height : {ambient::HeightClass::Compact, ambient::HeightClass::Medium}) {
      for (const auto& [width, width_class] : widths) {
        SCOPED_TRACE(::testing::Message() << width << " wide, height class " << int(height));
        // The size class and the laid-out width are set separately. Both have to change together
        // for the step to describe one real window.
        orv_reactive::batch([&] { ambient::pin_size_class({width_class, height}); });
        PieceHarness::lay_out(width, 400);
        const std::vector<NodeId> pages = pages_of(h, nav);
        ASSERT_EQ(pages.size(), 2u) << "the sidebar and the shown page";
        EXPECT_EQ(h.frame(pages[0]).value_or(orv_core::layout::Rect{}).width, 240);
        // The page gets what the 240 of the sidebar and 1 of gap leave: 79 in a window of 320, and
        // 459 in one of 700.
        EXPECT_EQ(h.frame(pages[1]).value_or(orv_core::layout::Rect{}).width, width - 241) << "beside the sidebar";
      }
    }
    // The update list covers the whole test, so one pass after the loops checks the six windows
    // together.
    for (const auto& update : h.updates_of<tree::NavUpdate>(nav))
      EXPECT_FALSE(std::holds_alternative<tree::NavUpdate::Mode>(update.change));
    orv_reactive::batch([] { ambient::unpin_size_class(); });
  });
}

// The default route is written as an empty path, never as a path holding Discover. Row 5 leads to
// City 4, because Discover takes row 0.
TEST(NavPiece, SelectingTheDefaultRowEmptiesThePathAndAnUnknownKeyKeepsThePage) {
  on_fresh_thread([] {
    PieceHarness h;
    auto path = Path::create({{TripRoute::City, 2}});
    const NodeId nav = h.build(travel(path));
    const NodeId menu = *shell::tree_find_element({"nav_menu"});
    PieceHarness::send(menu, event_kind::selected, tree::AnyValue::of(std::int64_t{0}));
    EXPECT_TRUE(path.get_untracked().empty());
    PieceHarness::send(menu, event_kind::selected, tree::AnyValue::of(std::int64_t{5}));
    EXPECT_EQ(path.get_untracked(), (std::vector<TripRoute>{{TripRoute::City, 4}}));

    // Node ids are compared rather than titles: a page built again with the same title would have
    // a new id, so an equal id shows that the page itself stayed.
    const NodeId shown = pages_of(h, nav).back();
    EXPECT_FALSE(orv_core::nav::route_url("city-99")) << "no destination has the key";
    EXPECT_EQ(pages_of(h, nav).back(), shown) << "the page on screen stays";
  });
}

// The page that a key naming no destination left on screen gets its row
// back when its route returns, however it returns.
TEST(NavPiece, ThePageAnUnknownKeyKeptIsSelectedAgainWhenItsRouteReturns) {
  // Both ways back lead to the same route but enter at different places: one writes the signal
  // directly, the other goes through the route table, which has to find the destination by its key
  // first. The second ignores the path it is given.
  const std::vector<std::pair<const char*, std::function<void(Path)>>> returns{
      {"the path is written",
       [](Path path) { PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 2}}); }},
      {"a link is routed",
       [](Path) { orv_reactive::batch([] { EXPECT_TRUE(orv_core::nav::route_url("city-2")); }); }},
  };
  for (const auto& [how, back] : returns) {
    on_fresh_thread([how = how, back = back] {
      PieceHarness h;
      auto path = Path::create({{TripRoute::City, 2}});
      const NodeId nav = h.build(four_destinations(path));
      const NodeId menu = *shell::tree_find_element({"nav_menu"});
      const NodeId shown = pages_of(h, nav).back();
      // Gives three different answers: a row, nullopt for a cleared selection, and -1 when there
      // is no update or the last one is not a selection. Without the -1, a menu that was told
      // nothing would pass for one whose row was cleared.
      const auto last_selection = [&] {
        const auto updates = h.updates_of<tree::NavMenuUpdate>(menu);
        const auto* selection =
            updates.empty() ? nullptr : std::get_if<tree::NavMenuUpdate::Selection>(&updates.back().change);
        return selection ? selection->index : std::optional<std::int64_t>(-1);
      };
      // City 99 has a valid key but no destination. The page of City 2 stays on screen and only
      // its row is cleared.
      PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 99}});
      EXPECT_EQ(last_selection(), std::nullopt) << how;
      back(path);
      EXPECT_EQ(pages_of(h, nav).back(), shown) << how << ": the page is kept, not built again";
      EXPECT_EQ(last_selection(), 2) << how << ": its row is selected again";
    });
  }
}

// A destination titled in English or in French, as `language` says.
NavDestination in_language(Signal<std::string> language, std::string en, std::string fr) {
  // The title reads the signal each time it is computed, so a write to `language` changes the
  // title of a page that is already built.
  NavDestination d;
  d.title = sources::TextSource::computed([language, en, fr] { return language.get() == "fr" ? fr : en; });
  return d;
}

// The titles the navigation sent for its shared header, in order.
std::vector<std::string> header_titles(PieceHarness& h, NodeId nav) {
  // The title a page is built with is in its props and not in this list. An empty result means
  // that no title was sent since the page was shown, not that the header is empty.
  std::vector<std::string> out;
  for (const auto& u : h.updates_of<tree::NavUpdate>(nav))
    if (const auto* title = std::get_if<tree::NavUpdate::Title>(&u.change)) out.push_back(title->title);
  return out;
}

// Follows one header through a change of language, a change of page and another change of
// language. Each language write may send one title, that of the page on screen at the time.
TEST(NavPiece, TheShownPagesHeaderFollowsItsComputedTitleWhileThePageLives) {
  on_fresh_thread([] {
    PieceHarness h;
    auto path = Path::create({{TripRoute::City, 3}});
    auto language = Signal<std::string>::create("en");
    const NodeId nav = h.build(NavPiece<TripRoute>("Travel", path)
                                   .destination(TripRoute{}, in_language(language, "Discover", "Découvrir"))
                                   .destination({TripRoute::City, 3}, in_language(language, "London", "Londres"))
                                   .screen([](const TripRoute&) -> AnyPiece { return leaves::LabelPiece("screen"); }));
    const auto titles = [&] { return header_titles(h, nav); };
    EXPECT_EQ(h.props_of<tree::NavPageProps>(pages_of(h, nav).back()).title, "London");
    EXPECT_TRUE(titles().empty()) << "the page was shown with its title";
    PieceHarness::write(language, std::string("fr"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Londres"}));
    // Going home shows Discover, built with its French title, so the move itself sends nothing.
    // City 3's page is gone by then, and the next language write sends "Discover" alone.
    PieceHarness::write(path, std::vector<TripRoute>{});
    PieceHarness::write(language, std::string("en"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Londres", "Discover"})) << "only the page on screen names the header";
  });
}

// In tabs a page stays alive when another is shown, so two computed titles change with one
// language write. Only the shown tab's title may reach the shared header.
TEST(NavPiece, AHiddenTabsTitleLeavesTheHeaderToTheShownTab) {
  on_fresh_thread([] {
    PieceHarness h;
    // A forced Tabs mode turns into a split on a backend without tabs, so the capability is set
    // before the build.
    h.backend->set_capability(orv_core::Cap::NavTabs, orv_core::Support::Supported);
    auto path = Path::create({});
    auto language = Signal<std::string>::create("en");
    NavPiece<TripRoute> piece("Travel", path);
    const NodeId nav = h.build(std::move(piece)
                                   .mode(NavMode::Tabs)
                                   .destination(TripRoute{}, in_language(language, "Discover", "Découvrir"))
                                   .destination({TripRoute::City, 3}, in_language(language, "London", "Londres"))
                                   .screen([](const TripRoute&) -> AnyPiece { return leaves::LabelPiece("screen"); }));
    ASSERT_EQ(h.props_of<tree::NavProps>(nav).mode, std::uint8_t(NavMode::Tabs));
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 3}});
    ASSERT_EQ(pages_of(h, nav).size(), 3u) << "the sidebar and both tabs";
    const auto titles = [&] { return header_titles(h, nav); };
    // Remembers what was sent up to here. Those entries are cut off the front below, which leaves
    // the titles sent by the language write alone.
    const std::vector<std::string> before = titles();
    PieceHarness::write(language, std::string("fr"));
    std::vector<std::string> sent = titles();
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before.size()));
    EXPECT_EQ(sent, (std::vector<std::string>{"Londres"})) << "the hidden tab's new title is not the header's";
    // A route with no destination keeps the tab on screen, and the header its.
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 3}, {TripRoute::City, 9}});
    // The path now ends in City 9, which has no destination, so City 3's tab is still the one
    // shown. Its title is the last to arrive, although the path no longer ends in its route.
    PieceHarness::write(language, std::string("en"));
    ASSERT_FALSE(titles().empty());
    EXPECT_EQ(titles().back(), "London") << "the tab on screen names the header";
  });
}

// The header has two phases. Until a tab's title changes while shown, switching tabs sends no
// title. After the first such change, each switch has to send the title of the tab shown, or the
// header would keep the old tab's name.
TEST(NavPiece, AHeaderATabsTitleNamedGoesOnNamingTheTabShown) {
  on_fresh_thread([] {
    PieceHarness h;
    h.backend->set_capability(orv_core::Cap::NavTabs, orv_core::Support::Supported);
    auto path = Path::create({});
    auto language = Signal<std::string>::create("en");
    const NodeId nav = h.build(NavPiece<TripRoute>("Travel", path)
                                   .mode(NavMode::Tabs)
                                   .destination(TripRoute{}, in_language(language, "Discover", "Découvrir"))
                                   .destination({TripRoute::City, 3}, titled("London"))
                                   .destination({TripRoute::Trip}, titled("Trip"))
                                   .screen([](const TripRoute&) -> AnyPiece { return leaves::LabelPiece("screen"); }));
    const auto titles = [&] { return header_titles(h, nav); };
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 3}});
    EXPECT_TRUE(titles().empty()) << "no tab has named the shared header yet";
    PieceHarness::write(path, std::vector<TripRoute>{});
    // Discover is on screen and its title is computed, so this write is the first to name the
    // shared header. London and Trip have fixed titles and could not have started it.
    PieceHarness::write(language, std::string("fr"));
    ASSERT_EQ(titles(), (std::vector<std::string>{"Découvrir"}));
    // From now on the header names whichever tab is shown, built before or not.
    const struct {
      // City 3 was visited before the header was named, Trip is built for the first time in this
      // loop, and the empty path returns to a tab with a computed title. Together they cover a tab
      // from before, a new one and the one that began it.
      std::vector<TripRoute> path;
      const char* header;
    } kShown[] = {{{{TripRoute::City, 3}}, "London"}, {{{TripRoute::Trip}}, "Trip"}, {{}, "Découvrir"}};
    for (const auto& shown : kShown) {
      PieceHarness::write(path, shown.path);
      ASSERT_FALSE(titles().empty());
      EXPECT_EQ(titles().back(), shown.header) << "the header names the tab shown";
    }
  });
}

// A destination titled by `title`, whatever it reads at the time.
NavDestination titled_by(Signal<std::string> title) {
  NavDestination d;
  d.title = sources::TextSource::computed([title] { return title.get(); });
  return d;
}

// The city page's content answers its creation with an event whose handler
// renames the city: the header ends up with the new name, sent once.
TEST(NavPiece, ATitleChangedWhileThePageIsBuiltNamesTheHeader) {
  // A stack builds a page with its title, while tabs share one header. The rename arrives in the
  // middle of the build in both, and both have to send the new name exactly once.
  for (const NavMode mode : {NavMode::Stack, NavMode::Tabs}) {
    on_fresh_thread([mode] {
      SCOPED_TRACE(mode == NavMode::Stack ? "stack" : "tabs");
      PieceHarness h;
      h.backend->set_capability(orv_core::Cap::NavTabs, orv_core::Support::Supported);
      auto path = Path::create({});
      auto language = Signal<std::string>::create("en");
      auto city = Signal<std::string>::create("London");
      // This node stands outside the navigation. Its handler renames the city, so the event it
      // receives changes a title that the page under construction has already been given.
      const NodeId reporter = build_native_node(h.root_ctx(), "orv.probe", tree::AnyValue{});
      bind_node_handler(reporter, [city](const tree::NativeEvent&) { city.set("Londres"); });
      // Once armed, the next create_view call on the backend raises an event at the reporter.
      // Until then views are created without any event, so the first build is undisturbed.
      testing::EventOnNextCall view(h, "create_view", reporter);
      const NodeId nav = h.build(NavPiece<TripRoute>("Travel", path)
                                     .mode(mode)
                                     .destination(TripRoute{}, in_language(language, "Discover", "Découvrir"))
                                     .destination({TripRoute::City, 3}, titled_by(city))
                                     .screen([&view](const TripRoute& route) -> AnyPiece {
                                       // Armed only for the city and from inside its screen, so
                                       // the event falls within the building of that page and not
                                       // in that of Discover.
                                       if (route.kind == TripRoute::City) view.arm();
                                       return leaves::LabelPiece("screen");
                                     }));
      // A shown tab names the shared header only once a tab has named it.
      if (mode == NavMode::Tabs) PieceHarness::write(language, std::string("fr"));
      // Taken after the optional language write above, which itself sends a title in tabs. The
      // comparison below then holds only what opening the city sent.
      const std::size_t before = header_titles(h, nav).size();
      PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 3}});
      EXPECT_TRUE(view.raised()) << "building the page raised the event";
      std::vector<std::string> sent = header_titles(h, nav);
      sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
      EXPECT_EQ(sent, (std::vector<std::string>{"Londres"}));
    });
  }
}

// A navigation whose one page holds another navigation with two pages.
NavPiece<TripRoute> nested_navigations(Path outer_path, Path inner_path) {
  // The inner navigation is built by the outer one's screen. Its path signal comes from the
  // caller, so a test can set or read the inner route without searching for it in the tree.
  return NavPiece<TripRoute>("Outer", outer_path)
      .destination(TripRoute{}, titled("Home"))
      .screen([inner_path](const TripRoute&) -> AnyPiece {
        return NavPiece<TripRoute>("Inner", inner_path)
            .destination(TripRoute{}, titled("A"))
            .destination({TripRoute::City, 1}, titled("B"));
      });
}

// The inner path starts at City 1, so a router registered by the inner navigation would show as
// "city-1" here. "trip" parses as a route, but the outer navigation has no such destination and
// refuses it.
TEST(NavPiece, ANestedNavigationRegistersNoRouter) {
  on_fresh_thread([] {
    PieceHarness h;
    h.build(nested_navigations(Path::create({}), Path::create({{TripRoute::City, 1}})));
    EXPECT_EQ(orv_core::nav::current_route_path(), "discover")
        << "only the outer navigation's router shows its route";
    EXPECT_TRUE(orv_core::nav::route_url("trip") == false);
  });
}

// Works on a single page node and its shared layout state, without a navigation around it. Size
// reports arrive as resized events, as they would from the shell.
TEST(NavPages, ASizeReportLaysOutOnlyWhenItChanges) {
  on_fresh_thread([] {
    PieceHarness h;
    auto state = std::make_shared<NavLayoutState>();
    const NodeId page = nav_page_node_new(h.root_ctx(), {"Page", 0, 0}, state);
    const auto report = [&](double w, double hgt) {
      PieceHarness::send(page, event_kind::resized, tree::AnyValue::of(tree::SizeReport{w, hgt}));
    };
    // Counts frames set on the backend, which stands for layout work: an unchanged count means
    // that nothing was laid out again.
    const auto passes = [&] { return h.backend->calls_of("set_frame").size(); };
    report(320, 200);
    EXPECT_EQ(state->page_sizes.at(page), (orv_core::layout::Size{320, 200}));
    const auto after_first = passes();
    report(320, 200);
    EXPECT_EQ(passes(), after_first) << "an equal report lays out nothing";
    // Width 0 makes the report empty, so the stored 320 has to survive it.
    report(0, 200);
    EXPECT_EQ(state->page_sizes.at(page).width, 320) << "an empty size is no report";
  });
}

// Without a first width the panes share what the gap leaves: (1000 - 1) / 2 = 499.5, and the
// second starts at 500.5. A first pane of 300 in a width of 200 is cut to 199, so the gap still
// fits. A gap of 8 in a width of 4 shrinks to 4 and leaves the first pane nothing.
TEST(NavPages, SplitPositions) {
  EXPECT_EQ(nav_split_positions({std::nullopt, 1}, 1000), (SplitPositions{499.5, 500.5}));
  EXPECT_EQ(nav_split_positions({300, 1}, 1000), (SplitPositions{300, 301}));
  EXPECT_EQ(nav_split_positions({300, 1}, 200), (SplitPositions{199, 200})) << "the first pane leaves the gap";
  EXPECT_EQ(nav_split_positions({std::nullopt, 8}, 4), (SplitPositions{0, 4})) << "the gap is at most the width";
}

}  // namespace
}  // namespace orv_pieces::nav

namespace orv_pieces::nav {
namespace {

// current() is always false, so a route behind this gate stays held unless the gate blocks.
// Answers are only recorded and change no state, which lets a test count them.
class HeldGate final : public NavGate {
 public:
  // A plain member and not a signal: setting it notifies nobody, and it counts the next time the
  // navigation asks, for instance on a path write.
  bool blocking = false;
  std::vector<std::uint8_t> answers;
  bool current() const override { return false; }
  bool blocks() const override { return blocking; }
  void answer(std::uint8_t choice) override { answers.push_back(choice); }
};

// Lists the hold updates in the order sent: 1 for held, 0 for released. Repeats are kept, so a
// test can also see that a hold was sent twice.
std::vector<std::uint8_t> holds(const PieceHarness& h, NodeId nav) {
  std::vector<std::uint8_t> out;
  for (const auto& u : h.updates_of<tree::NavUpdate>(nav))
    if (const auto* hold = std::get_if<tree::NavUpdate::Hold>(&u.change)) out.push_back(hold->hold);
  return out;
}

// Walks one navigation through a held route, its release and a blocking gate. The update list is
// carried along, so each step's expected list contains that of the step before.
TEST(NavGates, AGateThatDoesNotBlockHoldsNavigationOnGatedRoutes) {
  on_fresh_thread([] {
    PieceHarness h;
    // With the content list noted, the navigation has a second page beside the sidebar. The hold
    // updates below are those of a navigation that has this pane.
    h.backend->set_capability(orv_core::Cap::NavContentList, orv_core::Support::Noted);
    auto path = Path::create({});
    auto gate = std::make_shared<HeldGate>();
    const NodeId nav = h.build(travel(path)
                                   .mode(NavMode::Stack)
                                   .gate(GateSignal::create(gate),
                                         [](const TripRoute& r) { return r.kind == TripRoute::Trip; })
                                   .gate_placeholder([](const TripRoute&) -> AnyPiece { return leaves::LabelPiece("held"); }));
    ASSERT_EQ(h.props_of<tree::NavProps>(nav).second_page, 1);
    const std::size_t before = pages_of(h, nav).size();  // sidebar, second pane, discover

    // Discover's page goes and the gated page is not built, which leaves the sidebar and the
    // second pane: two pages, where there were three.
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::Trip}});
    EXPECT_EQ(holds(h, nav), (std::vector<std::uint8_t>{1, 1})) << "held, and told again for the open gate";
    EXPECT_EQ(pages_of(h, nav).size(), before - 1) << "the old page goes, no page is built while held";

    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 1}});
    EXPECT_EQ(holds(h, nav), (std::vector<std::uint8_t>{1, 1, 0})) << "released exactly once";
    EXPECT_EQ(pages_of(h, nav).size(), before);

    // The same route now opens a page, because the gate blocks instead of holding the navigation.
    // The count is again the sidebar, the second pane and one page.
    gate->blocking = true;
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::Trip}});
    EXPECT_EQ(pages_of(h, nav).size(), before) << "a blocking gate lets the page open";
    PieceHarness::send(nav, event_kind::back_requested, tree::AnyValue::of(std::uint8_t{0}));
    EXPECT_EQ(gate->answers, (std::vector<std::uint8_t>{0})) << "back on that page dismisses the gate";
  });
}


// No predicate is given, so City 1 is behind the gate without being named. The event's payload
// matters: 0 answers the gate and 1 does not.
TEST(NavGates, BackOnAGatedRouteWithOnePageAnswersTheGate) {
  on_fresh_thread([] {
    PieceHarness h;  // no content list: no second page, and the route counts as gated
    h.backend->set_capability(orv_core::Cap::NavContentList, orv_core::Support::Unsupported);
    auto gate = std::make_shared<HeldGate>();
    const NodeId nav = h.build(travel(Path::create({{TripRoute::City, 1}})).gate(GateSignal::create(gate)));
    // The gate does not block here, and the back event answers it even so. The route table's
    // nav_back() is stricter and answers only a gate that blocks.
    PieceHarness::send(nav, event_kind::back_requested, tree::AnyValue::of(std::uint8_t{0}));
    EXPECT_EQ(gate->answers, (std::vector<std::uint8_t>{0}));
    PieceHarness::send(nav, event_kind::back_requested, tree::AnyValue::of(std::uint8_t{1}));
    EXPECT_EQ(gate->answers, (std::vector<std::uint8_t>{0})) << "only the plain back event";
  });
}

TEST(NavGates, BackOnAGatedRouteWithNoPendingPageAnswersTheGate) {
  on_fresh_thread([] {
    PieceHarness h;  // tabs push no back actions: the pending list stays empty
    auto gate = std::make_shared<HeldGate>();
    const NodeId nav =
        h.build(travel(Path::create({{TripRoute::City, 1}})).mode(NavMode::Tabs).gate(GateSignal::create(gate)));
    // Checked first because tabs could have fallen back to a split, and the rest would then test a
    // navigation with other back actions.
    ASSERT_EQ(h.props_of<tree::NavProps>(nav).mode, std::uint8_t(NavMode::Tabs));
    PieceHarness::send(nav, event_kind::back_requested, tree::AnyValue::of(std::uint8_t{0}));
    EXPECT_EQ(gate->answers, (std::vector<std::uint8_t>{0}));
  });
}

}  // namespace
}  // namespace orv_pieces::nav

namespace orv_pieces::nav {
namespace {

// A gate whose state is a signal, so the navigation follows it.
class SignalGate final : public NavGate {
 public:
  // current() reads this with get(), so the navigation follows it and a write to the signal
  // reaches the held route at once. blocks() is constant, and answers are ignored.
  Signal<bool> open = Signal<bool>::create(false);
  bool current() const override { return open.get(); }
  bool blocks() const override { return false; }
  void answer(std::uint8_t) override {}
};

// Looks at the kind only, so {Trip, 1} is behind the gate as well as {Trip, 0}.
bool is_trip(const TripRoute& r) { return r.kind == TripRoute::Trip; }

// Plays a held route to both its ends. An opening gate releases it and builds its page; an answer
// that leaves the gate closed releases it and restores the route before it.
TEST(NavGates, AnOpeningGateLetsTheHeldRouteOpenAndAClosedOneGoesBack) {
  on_fresh_thread([] {
    PieceHarness h;
    h.backend->set_capability(orv_core::Cap::NavContentList, orv_core::Support::Noted);
    auto path = Path::create({{TripRoute::City, 1}});
    auto gate = std::make_shared<SignalGate>();
    const NodeId nav = h.build(travel(path).mode(NavMode::Stack).gate(GateSignal::create(gate), is_trip).gate_placeholder(
        [](const TripRoute&) -> AnyPiece { return leaves::LabelPiece("held"); }));
    // Looks the page up anew on each call, since a step may replace the page and an id kept from
    // before would then be stale.
    const auto top_title = [&] { return h.props_of<tree::NavPageProps>(pages_of(h, nav).back()).title; };
    ASSERT_EQ(top_title(), "City 1");

    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::Trip}});
    ASSERT_EQ(holds(h, nav), (std::vector<std::uint8_t>{1, 1}));
    // The write goes to the gate and not to the path: the held Trip opens because the navigation
    // follows the gate's signal.
    PieceHarness::write(gate->open, true);
    EXPECT_EQ(holds(h, nav), (std::vector<std::uint8_t>{1, 1, 0})) << "released";
    EXPECT_EQ(top_title(), "Trip") << "the held route's page opens";

    PieceHarness::write(gate->open, false);
    EXPECT_EQ(top_title(), "Trip") << "nothing is held: a closing gate changes nothing";
    // Goes to City 2 first, so the step back below can be told from a return to City 1, where the
    // test started.
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 2}});
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::Trip}});
    ASSERT_EQ(holds(h, nav), (std::vector<std::uint8_t>{1, 1, 0, 1, 1}));
    // The gate is answered and stays closed: back to the city.
    PieceHarness::write(gate->open, false);
    // The signal was already false, so the write above changed no value, but it still told the
    // navigation that the gate had answered. The hold ends, and the path returns to City 2, the
    // route shown before the held one.
    EXPECT_EQ(holds(h, nav).back(), 0);
    EXPECT_EQ(path.get_untracked(), (std::vector<TripRoute>{{TripRoute::City, 2}}));
    EXPECT_EQ(top_title(), "City 2");
  });
}

// Without a second page there is no pane to hold, and the element is told through InUse updates
// instead. They must come in pairs: one 1 when the gated route arrives and one 0 when it leaves.
TEST(NavGates, WithoutAPaneAGatedRouteHoldsTheElementOnce) {
  on_fresh_thread([] {
    PieceHarness h;  // no content list: no second page
    h.backend->set_capability(orv_core::Cap::NavContentList, orv_core::Support::Unsupported);
    auto path = Path::create({});
    const NodeId nav = h.build(travel(path).gate(GateSignal::create(std::make_shared<SignalGate>()), is_trip)
                                   .gate_placeholder([](const TripRoute&) -> AnyPiece { return leaves::LabelPiece("held"); }));
    ASSERT_EQ(h.props_of<tree::NavProps>(nav).second_page, 0);
    const auto in_use = [&] {
      std::vector<std::uint8_t> out;
      for (const auto& u : h.updates_of<tree::NavUpdate>(nav))
        if (const auto* use = std::get_if<tree::NavUpdate::InUse>(&u.change)) out.push_back(use->in_use);
      return out;
    };
    EXPECT_TRUE(in_use().empty());
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::Trip}});
    // This route differs from the one before as a value but has the same key, "trip". The
    // navigation compares keys, so the element is not held a second time.
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::Trip, 1}});  // the same key
    EXPECT_EQ(in_use(), (std::vector<std::uint8_t>{1}));
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 0}});
    EXPECT_EQ(in_use(), (std::vector<std::uint8_t>{1, 0}));
  });
}

// The first pane ends where the chrome's edge falls inside the content. With an edge of 320, a gap
// of 8 and an origin of 100, it ends at 220 and the second starts at 228. Right to left the
// positions are mirrored: 1000 - 320 - 8 = 672, and the second starts at 680.
TEST(NavPages, SplitPositionsLineUpWithTheChromeWhenBothPanesKeepTheirRoom) {
  struct Case {
    const char* what;
    double width;
    SplitChrome chrome;
    // When empty, the inset is taken from the spare width instead: a chrome of 1100 around a
    // content of 1000 gives 100, the same result as an origin of 100.
    std::optional<double> origin;
    SplitPositions expected;
  };
  const Case cases[] = {
      {"left to right, at the window's edge", 1000, {320, 8, 1000, false}, 0.0, {320, 328}},
      {"left to right, inset by the origin", 1000, {320, 8, 1100, false}, 100.0, {220, 228}},
      {"no origin: inset by the spare width", 1000, {320, 8, 1100, false}, std::nullopt, {220, 228}},
      {"right to left", 1000, {320, 8, 1000, true}, 0.0, {672, 680}},
      {"first pane too narrow", 1000, {150, 8, 1000, false}, 0.0, {499.5, 500.5}},
      {"second pane too narrow", 1000, {850, 8, 1000, false}, 0.0, {499.5, 500.5}},
      {"a NaN edge", 1000, {std::nan(""), 8, 1000, false}, 0.0, {499.5, 500.5}},
  };
  // Rows that cannot use the chrome fall back to equal panes with a gap of 1, hence 499.5 and
  // 500.5. An edge of 850 leaves the second pane only 142, and a NaN edge has to fall back as
  // well.
  for (const Case& c : cases)
    EXPECT_EQ(nav_split_positions({std::nullopt, 1}, c.width, c.chrome, c.origin), c.expected) << c.what;

  orv_core::ambient::ChromeMetrics metrics{320, 8, 1000, 0, 0, 0, 1, 1, 0};
  EXPECT_TRUE(nav_split_chrome(metrics, false).has_value());
  // Clearing this one flag is enough to lose the chrome, though the edge, the gap and the width
  // are unchanged. Missing metrics give the same empty result.
  metrics.caption_buttons_leading = 0;
  EXPECT_FALSE(nav_split_chrome(metrics, false).has_value()) << "both flags are needed";
  EXPECT_FALSE(nav_split_chrome(std::nullopt, false).has_value());
}

}  // namespace
}  // namespace orv_pieces::nav

namespace orv_pieces::nav {
namespace {

// Lists the back flags in the order sent, 1 when back is offered and 0 when not. The first one can
// date from the build.
std::vector<std::uint8_t> back_flags(const PieceHarness& h, NodeId nav) {
  std::vector<std::uint8_t> out;
  for (const auto& u : h.updates_of<tree::NavUpdate>(nav))
    if (const auto* flag = std::get_if<tree::NavUpdate::BackFlag>(&u.change)) out.push_back(flag->back);
  return out;
}

// A group of the cities whose numbers the signal holds.
std::function<std::vector<std::pair<TripRoute, NavDestination>>()> city_group(Signal<std::vector<int>> cities) {
  // The group reads the signal with get(), so a write to it changes the destinations of a
  // navigation already built. Their order in the vector is their order in the menu.
  return [cities] {
    std::vector<std::pair<TripRoute, NavDestination>> members;
    for (int i : cities.get()) members.emplace_back(TripRoute{TripRoute::City, i}, titled(fmt::format("City {}", i)));
    return members;
  };
}

// Takes the first destination as the root. With no destinations it answers nullopt, because
// front() on an empty vector is undefined; tests that empty a group depend on this.
std::optional<TripRoute> home(const std::vector<TripRoute>& routes) {
  if (routes.empty()) return std::nullopt;
  return routes.front();
}

// Every effect that updates the element or its menu lets the shell catch up
// afterwards: what the backend raised while applying the update has been
// delivered when the effect returns.
TEST(NavPiece, WhatTheBackendRaisesWhileTheNavigationFollowsIsDeliveredAtOnce) {
  on_fresh_thread([] {
    PieceHarness h;
    auto path = Path::create({});
    using Progress = std::vector<std::pair<TripRoute, std::optional<double>>>;
    auto progress = Signal<Progress>::create({});
    auto marks = Signal<std::vector<TripRoute>>::create({});
    auto cities = Signal<std::vector<int>>::create({1});
    // Discover is fixed and the cities come from a signal, so the steps can reach the group, the
    // progress and the marks as well as the path.
    const NodeId nav = h.build(NavPiece<TripRoute>("Travel", path)
                                   .destination(TripRoute{}, titled("Discover"))
                                   .group(city_group(cities))
                                   .root_route(home)
                                   .row_progress([progress] { return progress.get(); })
                                   .row_marks([marks] { return marks.get(); }));
    const NodeId menu = *shell::tree_find_element({"nav_menu"});
    // Made after the build, so the events of building are not counted. Both the element and its
    // menu are watched, because some steps update only one of them.
    testing::EventProbe probe(h);
    probe.watch(nav);
    probe.watch(menu);
    const struct {
      const char* what;
      std::function<void()> step;
    } steps[] = {
        {"a new route: page, selection and back flag",
         [&] { PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 1}}); }},
        {"the root again", [&] { PieceHarness::write(path, std::vector<TripRoute>{}); }},
        {"a group gains a member", [&] { PieceHarness::write(cities, std::vector<int>{1, 2}); }},
        {"row progress", [&] { PieceHarness::write(progress, Progress{{{TripRoute::City, 2}, 0.5}}); }},
        {"row marks", [&] { PieceHarness::write(marks, std::vector<TripRoute>{{TripRoute::City, 1}}); }},
    };
    for (const auto& s : steps) {
      const std::size_t before = probe.queued();
      s.step();
      // A step that raised nothing would pass the next check with two equal old counts. This one
      // makes sure that there was something to deliver.
      ASSERT_GT(probe.queued(), before) << s.what;
      EXPECT_EQ(probe.received(), probe.queued()) << s.what;
    }
  });
}

// With a root the flags read 0 at the build, 1 at City 3 and 0 at home again. Without a root no 1
// may appear; an empty list passes too.
TEST(NavPiece, BackIsOfferedAwayFromTheRootAndNeverWithoutOne) {
  on_fresh_thread([] {
    PieceHarness h;
    auto path = Path::create({});
    const NodeId nav = h.build(travel(path).root_route(home));
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 3}});
    PieceHarness::write(path, std::vector<TripRoute>{});
    EXPECT_EQ(back_flags(h, nav), (std::vector<std::uint8_t>{0, 1, 0}));
  });
  on_fresh_thread([] {
    PieceHarness h;
    auto path = Path::create({});
    const NodeId nav = h.build(travel(path));  // no root route
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 3}});
    for (std::uint8_t flag : back_flags(h, nav)) EXPECT_EQ(flag, 0) << "no root: nothing to go back to";
  });
}

// The same menu event folds the drawer once in a split and not at all in a stack. Both rows run
// with the drawer supported, so only the mode makes the difference.
TEST(NavPiece, MenuEventsFoldTheDrawerOnlyInASplitThatCollapses) {
  struct Case {
    const char* what;
    std::optional<NavMode> forced;
    std::size_t collapses;
  };
  const Case cases[] = {
      {"a split with a drawer", std::nullopt, 1},
      {"a stack, drawer or not", NavMode::Stack, 0},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      h.backend->set_capability(orv_core::Cap::NavDrawer, orv_core::Support::Supported);
      auto path = Path::create({});
      NavPiece<TripRoute> piece = travel(path);
      if (c.forced) piece = std::move(piece).mode(*c.forced);
      const NodeId nav = h.build(std::move(piece));
      const NodeId menu = *shell::tree_find_element({"nav_menu"});
      PieceHarness::send(menu, event_kind::selected, tree::AnyValue::of(std::int64_t{2}));
      std::size_t folds = 0;
      for (const auto& u : h.updates_of<tree::NavUpdate>(nav))
        folds += std::holds_alternative<tree::NavUpdate::Collapse>(u.change);
      EXPECT_EQ(folds, c.collapses) << c.what;
    });
  }
}


TEST(NavPiece, TheOutermostNavigationPublishesASelectedRowWithItsTitle) {
  on_fresh_thread([] {
    PieceHarness h;
    auto path = Path::create({});
    h.build(travel(path));
    std::vector<std::pair<std::string, std::optional<std::string>>> told;
    // Set after the build, so the first route's report is not recorded and front() is what the
    // selected row told. The path and label are copied into strings, so the record does not depend
    // on how long the views last.
    orv_core::nav::set_route_observer([&](std::string_view p, std::optional<std::string_view> label) {
      told.emplace_back(std::string(p), label ? std::optional<std::string>(*label) : std::nullopt);
    });
    const NodeId menu = *shell::tree_find_element({"nav_menu"});
    PieceHarness::send(menu, event_kind::selected, tree::AnyValue::of(std::int64_t{5}));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), (std::pair<std::string, std::optional<std::string>>{"city-4", "City 4"}));
    EXPECT_EQ(orv_core::nav::current_path(), "city-4");
    // The observer holds `told` by reference, so it has to be removed before the vector goes out
    // of scope.
    orv_core::nav::set_route_observer(nullptr);
  });
}


// Visits a node before its children and children in order, so an outer navigation's menu comes
// before that of one nested in its pages. Finding the element by name gives one menu, which is not
// enough to reach the inner one.
std::vector<NodeId> menus_under(const PieceHarness& h, NodeId node) {
  std::vector<NodeId> found;
  if (h.kind(node) == "orv.nav_menu") found.push_back(node);
  for (NodeId child : h.children(node))
    for (NodeId menu : menus_under(h, child)) found.push_back(menu);
  return found;
}

// Row 1 of the inner menu is B, that is City 1. The inner path has to follow the selection, while
// the observer hears nothing and the published route stays that of the outer navigation.
TEST(NavPiece, ASelectionInANestedNavigationPublishesNothing) {
  on_fresh_thread([] {
    PieceHarness h;
    auto inner_path = Path::create({});
    const NodeId nav = h.build(nested_navigations(Path::create({}), inner_path));
    const std::vector<NodeId> menus = menus_under(h, nav);
    ASSERT_EQ(menus.size(), 2u);
    std::size_t told = 0;
    orv_core::nav::set_route_observer([&](std::string_view, std::optional<std::string_view>) { ++told; });
    PieceHarness::send(menus[1], event_kind::selected, tree::AnyValue::of(std::int64_t{1}));
    EXPECT_EQ(inner_path.get_untracked(), (std::vector<TripRoute>{{TripRoute::City, 1}}));
    EXPECT_EQ(told, 0u);
    EXPECT_EQ(orv_core::nav::current_path(), "discover");
    // As `told` is captured by reference, the observer must not outlive this lambda.
    orv_core::nav::set_route_observer(nullptr);
  });
}

// The path is empty and the page is the root's, so the navigation itself has nothing to go back
// to. The back step succeeds only because the routed cover on the page takes it, which empties
// `presented`.
TEST(NavPiece, ARoutedCoverOnAPageOfTheOutermostNavigationTakesTheBackStep) {
  on_fresh_thread([] {
    PieceHarness h;
    auto presented = Presented::create(std::string("sheet"));
    NavPiece<TripRoute> piece("Travel", Path::create({}));
    h.build(std::move(piece)
                .destination(TripRoute{}, titled("Home"))
                .screen([presented](const TripRoute&) -> AnyPiece {
                  CoverPiece cover;
                  cover.presented = presented;
                  cover.routed = 1;
                  cover.content = [](const std::string& text) -> AnyPiece {
                    return leaves::LabelPiece(sources::TextSource(std::string_view(text)));
                  };
                  return cover;
                }));
    EXPECT_TRUE(orv_core::nav::nav_back());
    EXPECT_EQ(presented.get_untracked(), std::nullopt) << "the shown cover was dismissed";
  });
}


// The route table's back step goes where the element's back event goes and
// answers whether it went: a split that folds into a drawer goes back to
// its root, a gated route dismisses a gate that stands in the way, and a
// split that keeps its sidebar has nothing to go back to. A gate that does
// not stand in the way is left alone: nothing went back, and the table
// goes on to the next router (an automation step tries again).
TEST(NavPiece, TheRouteTablesBackStepIsTheBackEvent) {
  struct Case {
    const char* what;
    // Each row sets one capability to the answer beside it, before the build. A split goes back
    // only where the drawer is supported, since it then folds and its sidebar is not always on
    // screen.
    orv_core::Cap cap;
    orv_core::Support answer;
    std::optional<NavMode> mode;
    std::optional<bool> gate_blocks;  // none: no gate
    bool went_back;
    // Empty where the step leads to the root, and otherwise the city the path started with.
    // Dismissing a gate counts as going back but leaves the path as it was.
    std::vector<TripRoute> path_after;
  };
  const std::vector<TripRoute> city{{TripRoute::City, 3}};
  const Case cases[] = {
      {"a split that folds into a drawer", orv_core::Cap::NavDrawer, orv_core::Support::Supported, {}, {}, true, {}},
      {"a split that keeps its sidebar", orv_core::Cap::NavDrawer, orv_core::Support::Unsupported, {}, {}, false, city},
      {"a gated route, the gate blocking", orv_core::Cap::NavContentList, orv_core::Support::Unsupported, {}, true,
       true, city},
      {"a gated route, the gate open", orv_core::Cap::NavContentList, orv_core::Support::Unsupported, {}, false, false,
       city},
      {"tabs without a gate", orv_core::Cap::NavTabs, orv_core::Support::Supported, NavMode::Tabs, {}, false, city},
      {"tabs, the gate blocking", orv_core::Cap::NavTabs, orv_core::Support::Supported, NavMode::Tabs, true, true,
       city},
      {"tabs, the gate open", orv_core::Cap::NavTabs, orv_core::Support::Supported, NavMode::Tabs, false, false, city},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      h.backend->set_capability(c.cap, c.answer);
      auto path = Path::create(city);
      auto gate = std::make_shared<HeldGate>();
      // Set before the build. In rows without a gate the object is never handed to the piece, so
      // the value has no effect there.
      gate->blocking = c.gate_blocks.value_or(false);
      NavPiece<TripRoute> piece = travel(path).root_route(home);
      if (c.mode) piece = std::move(piece).mode(*c.mode);
      if (c.gate_blocks) piece = std::move(piece).gate(GateSignal::create(gate));
      const NodeId nav = h.build(std::move(piece));
      if (c.mode) {
        ASSERT_EQ(h.props_of<tree::NavProps>(nav).mode, std::uint8_t(*c.mode)) << c.what;
      }
      bool went_back = false;
      orv_reactive::batch([&] { went_back = orv_core::nav::nav_back(); });
      EXPECT_EQ(went_back, c.went_back) << c.what;
      EXPECT_EQ(path.get_untracked(), c.path_after) << c.what;
      // Comparing the optional with true is false for a gate that does not block and also for no
      // gate at all. Both rows expect no answer.
      EXPECT_EQ(gate->answers, c.gate_blocks == true ? std::vector<std::uint8_t>{0} : std::vector<std::uint8_t>{})
          << c.what;
      // Leaves only this row's thread function, so the loop goes on with the next row. The checks
      // below are for the row that reached the root.
      if (!c.path_after.empty()) return;
      EXPECT_EQ(h.props_of<tree::NavPageProps>(pages_of(h, nav).back()).title, "Discover") << c.what;
      EXPECT_FALSE(orv_core::nav::nav_back()) << c.what << ": at the root there is nothing more";
    });
  }
}


// Single destinations and a vector are mixed in one call. The vector's cities have to land between
// Discover and Trip, with keys and titles in the same order.
TEST(NavPiece, DestinationsAppendOneOrAListInArgumentOrder) {
  on_fresh_thread([] {
    PieceHarness h;
    using D = NavPiece<TripRoute>::Destination;
    std::vector<D> cities;
    for (int i = 0; i < 3; ++i) cities.push_back({{TripRoute::City, i}, titled(fmt::format("City {}", i))});
    NavPiece<TripRoute> piece("Travel", Path::create({}));
    h.build(std::move(piece).destinations(D{TripRoute{}, titled("Discover")}, std::move(cities),
                                          D{{TripRoute::Trip}, titled("Trip")}));
    const NodeId menu = *shell::tree_find_element({"nav_menu"});
    const auto& items = h.props_of<tree::NavMenuItems>(menu);
    EXPECT_EQ(items.route_keys, (std::vector<std::string>{"discover", "city-0", "city-1", "city-2", "trip"}));
    EXPECT_EQ(items.titles, (std::vector<std::string>{"Discover", "City 0", "City 1", "City 2", "Trip"}));
  });
}


TEST(NavPiece, TurningIntoTabsKeepsTheShownPageAndTurningBackRebuildsIt) {
  on_fresh_thread([] {
    namespace ambient = orv_core::ambient;
    PieceHarness h;
    allow_adaptive_tabs(h);
    // Pinned before the build, so the navigation starts as a split. A piece built at compact
    // height would start as tabs, and nothing would turn into them.
    pin_height(ambient::HeightClass::Expanded);
    auto built = std::make_shared<std::vector<std::string>>();
    auto path = Path::create({{TripRoute::City, 0}});
    NavPiece<TripRoute> piece("Travel", path);
    const NodeId nav = h.build(std::move(piece)
                                   .destination(TripRoute{}, titled("Discover"))
                                   .destination({TripRoute::City, 0}, titled("City 0"))
                                   .destination({TripRoute::Trip}, titled("Trip"))
                                   .screen([built](const TripRoute& r) -> AnyPiece {
                                     // Records each call of the screen in order. A page that is
                                     // kept adds no entry, which is how the checks below tell
                                     // keeping from rebuilding.
                                     built->push_back(NavRouteTraits<TripRoute>::path(r));
                                     return leaves::LabelPiece("page");
                                   }));
    ASSERT_EQ(h.props_of<tree::NavProps>(nav).mode, std::uint8_t(NavMode::Split));
    ASSERT_EQ(*built, (std::vector<std::string>{"city-0"}));

    pin_height(ambient::HeightClass::Compact);
    // City 0 is already built and stays. The other two follow in the order of the destinations,
    // which makes three tabs.
    EXPECT_EQ(*built, (std::vector<std::string>{"city-0", "discover", "trip"})) << "one tab each, the shown page kept";
    EXPECT_EQ(pages_of(h, nav).size(), 4u) << "the sidebar and three tabs";

    pin_height(ambient::HeightClass::Expanded);
    // Going back drops the three tabs, City 0's among them, and builds its page a second time.
    // Hence the repeated last entry.
    EXPECT_EQ(*built, (std::vector<std::string>{"city-0", "discover", "trip", "city-0"}))
        << "a split keeps one page, built for the current route";
    EXPECT_EQ(pages_of(h, nav).size(), 2u);
    orv_reactive::batch([] { ambient::unpin_size_class(); });
  });
}

// Tabs keep no back actions: the split's page kept as a tab leaves its back
// action behind, so back on that tab does what it does on tabs built as
// tabs; the split built again gets its page's back action anew.
TEST(NavPiece, ThePageKeptAsATabLeavesItsBackActionBehind) {
  on_fresh_thread([] {
    namespace ambient = orv_core::ambient;
    PieceHarness h;
    allow_adaptive_tabs(h);
    // The drawer gives the split a back step to its root, and root_route below names that root.
    // Without them the split would have no back action for the tab to leave behind.
    h.backend->set_capability(orv_core::Cap::NavDrawer, orv_core::Support::Supported);
    pin_height(ambient::HeightClass::Expanded);
    const std::vector<TripRoute> city{{TripRoute::City, 1}};
    auto path = Path::create(city);
    const NodeId nav = h.build(four_destinations(path).root_route(home));
    ASSERT_EQ(h.props_of<tree::NavProps>(nav).mode, std::uint8_t(NavMode::Split));

    pin_height(ambient::HeightClass::Compact);
    ASSERT_EQ(pages_of(h, nav).size(), 5u) << "the sidebar and four tabs";
    // Both ways back are tried on the tab, the event here and the route table two lines on. An
    // action left over from the split would empty the path.
    PieceHarness::send(nav, event_kind::back_requested, tree::AnyValue::of(std::uint8_t{0}));
    EXPECT_EQ(path.get_untracked(), city) << "the tab stays";
    EXPECT_FALSE(orv_core::nav::nav_back());

    pin_height(ambient::HeightClass::Expanded);
    // The split was built again and has its own back action, so the same call now succeeds and
    // leads home.
    orv_reactive::batch([&] { EXPECT_TRUE(orv_core::nav::nav_back()); });
    EXPECT_TRUE(path.get_untracked().empty()) << "back to the root from the split's page";
    orv_reactive::batch([] { ambient::unpin_size_class(); });
  });
}

// A destination whose page faults while the tabs are made is reported,
// and the tab on screen and the row selected are still the current route's.
TEST(NavPiece, APageThatFaultsWhileTheTabsAreMadeLeavesTheCurrentRouteOnScreen) {
  on_fresh_thread([] {
    namespace ambient = orv_core::ambient;
    PieceHarness h;
    allow_adaptive_tabs(h);
    pin_height(ambient::HeightClass::Expanded);
    auto path = Path::create({{TripRoute::Trip}});
    const NodeId nav = h.build(four_destinations(path).screen([](const TripRoute& r) -> AnyPiece {
      // Only City 1 faults, and it lies between other destinations, so the tabs after it show that
      // the rest were still made.
      if (r.kind == TripRoute::City && r.index == 1) throw std::runtime_error("no page");
      return leaves::LabelPiece("page");
    }));
    const NodeId menu = *shell::tree_find_element({"nav_menu"});
    // The tabs are made inside the batch of pin_height, so the page's exception comes out of that
    // call. The checks that follow look at the state it leaves behind.
    EXPECT_THROW(pin_height(ambient::HeightClass::Compact), std::runtime_error);

    std::optional<std::uint64_t> shown;
    for (const auto& u : h.updates_of<tree::NavUpdate>(nav))
      if (const auto* page = std::get_if<tree::NavUpdate::CurrentPage>(&u.change)) shown = page->index;
    // The index counts tabs in the order they were made, without the sidebar. Trip was on screen
    // when the mode changed, so its tab is the first.
    EXPECT_EQ(shown, 0u) << "the trip's tab, the first one made";
    std::vector<std::string> titles;
    for (NodeId page : pages_of(h, nav)) titles.push_back(h.props_of<tree::NavPageProps>(page).title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Travel", "Trip", "Discover", "City 2"}))
        << "the sidebar, then a tab for every destination but the faulting one";
    const auto updates = h.updates_of<tree::NavMenuUpdate>(menu);
    ASSERT_FALSE(updates.empty());
    const auto* selection = std::get_if<tree::NavMenuUpdate::Selection>(&updates.back().change);
    ASSERT_NE(selection, nullptr);
    // Rows keep the order of the destinations, so Trip is row 3 although its tab is number 0. The
    // two numbers must not be mixed up.
    EXPECT_EQ(selection->index, 3) << "the trip's row";
    EXPECT_EQ(orv_core::nav::current_route_path(), "trip");
    orv_reactive::batch([] { ambient::unpin_size_class(); });
  });
}

TEST(NavPiece, TabsOfDestinationsThatLeaveTheGroupAreDisposed) {
  on_fresh_thread([] {
    PieceHarness h;
    h.backend->set_capability(orv_core::Cap::NavTabs, orv_core::Support::Supported);
    auto cities = Signal<std::vector<int>>::create({0, 1, 2});
    auto disposed = std::make_shared<std::vector<std::string>>();
    auto path = Path::create({{TripRoute::City, 0}});
    NavPiece<TripRoute> piece("Travel", path);
    const NodeId nav = h.build(std::move(piece)
                                   .mode(NavMode::Tabs)
                                   .destination(TripRoute{}, titled("Discover"))
                                   .group(city_group(cities))
                                   .screen([disposed](const TripRoute& r) -> AnyPiece {
                                     // Registered in the scope current while the page is built, so
                                     // it runs when that page is disposed. The key is copied at
                                     // registration and names the page later.
                                     orv_reactive::Scope::current().on_cleanup(
                                         [disposed, key = NavRouteTraits<TripRoute>::path(r)] { disposed->push_back(key); });
                                     return leaves::LabelPiece("page");
                                   }));
    ASSERT_EQ(h.props_of<tree::NavProps>(nav).mode, std::uint8_t(NavMode::Tabs));
    // City 0 was opened by the build and Cities 1 and 2 are opened here, so the tabs stand in the
    // order 0, 1, 2. Discover is not visited and has no tab yet.
    for (int i : {1, 2}) PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, i}});
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 1}});
    ASSERT_EQ(pages_of(h, nav).size(), 4u) << "the sidebar and three tabs";
    // The last CurrentPage update tells which tab is shown, counted without the sidebar; nullopt
    // means none was sent. Older ones may name positions that have shifted since.
    const auto shown_index = [&] {
      std::optional<std::uint64_t> index;
      for (const auto& u : h.updates_of<tree::NavUpdate>(nav))
        if (const auto* page = std::get_if<tree::NavUpdate::CurrentPage>(&u.change)) index = page->index;
      return index;
    };
    EXPECT_EQ(shown_index(), 1u);

    // Cities 0 and 2 leave together with their tabs. City 1 moves from position 1 to 0, so the
    // element has to be told a new index although the same page stays on screen.
    PieceHarness::write(cities, std::vector<int>{1});
    EXPECT_EQ(*disposed, (std::vector<std::string>{"city-0", "city-2"})) << "the tabs of the cities that left";
    EXPECT_EQ(pages_of(h, nav).size(), 2u);
    EXPECT_EQ(shown_index(), 0u) << "the shown tab keeps showing where it now stands";
    EXPECT_EQ(orv_core::nav::current_route_path(), "city-1");

    // Now the shown tab leaves as well. Discover is the only destination left and its tab is made
    // here for the first time, so there are still two pages.
    PieceHarness::write(cities, std::vector<int>{});
    EXPECT_EQ(*disposed, (std::vector<std::string>{"city-0", "city-2", "city-1"})) << "also the shown one";
    EXPECT_EQ(pages_of(h, nav).size(), 2u) << "the sidebar and the tab opened instead";
    EXPECT_EQ(h.props_of<tree::NavPageProps>(pages_of(h, nav)[1]).title, "Discover");
  });
}

// Tabs are made on their first visit, each after the ones made before it:
// the one just made is the one shown.
TEST(NavPiece, ATabMadeOnItsFirstVisitIsTheTabShown) {
  on_fresh_thread([] {
    PieceHarness h;
    h.backend->set_capability(orv_core::Cap::NavTabs, orv_core::Support::Supported);
    auto path = Path::create({{TripRoute::City, 0}});
    NavPiece<TripRoute> piece("Travel", path);
    const NodeId nav = h.build(std::move(piece)
                                   .mode(NavMode::Tabs)
                                   .destination(TripRoute{}, titled("Discover"))
                                   .group(city_group(Signal<std::vector<int>>::create({0, 1, 2})))
                                   .screen([](const TripRoute&) -> AnyPiece { return leaves::LabelPiece("page"); }));
    ASSERT_EQ(h.props_of<tree::NavProps>(nav).mode, std::uint8_t(NavMode::Tabs));
    const auto shown_index = [&] {
      std::optional<std::uint64_t> index;
      for (const auto& u : h.updates_of<tree::NavUpdate>(nav))
        if (const auto* page = std::get_if<tree::NavUpdate::CurrentPage>(&u.change)) index = page->index;
      return index;
    };
    EXPECT_EQ(shown_index(), 0u);
    // Discover has no tab, since it is never visited. The tab made for city i therefore stands at
    // position i, after the one that City 0 got at the build.
    for (const std::uint64_t i : {1u, 2u}) {
      PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, static_cast<int>(i)}});
      EXPECT_EQ(shown_index(), i) << "city " << i;
    }
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 0}});
    EXPECT_EQ(shown_index(), 0u) << "made before: shown where it stands";
  });
}

// Selected again when its route returns, the kept page keeps its row when
// the destinations are regrouped afterwards.
TEST(NavPiece, ThePageSelectedAgainKeepsItsRowThroughARegroup) {
  on_fresh_thread([] {
    PieceHarness h;
    auto cities = Signal<std::vector<int>>::create({1, 2});
    auto path = Path::create({{TripRoute::City, 2}});
    NavPiece<TripRoute> piece("Travel", path);
    h.build(std::move(piece).destination(TripRoute{}, titled("Discover")).group(city_group(cities)));
    const NodeId menu = *shell::tree_find_element({"nav_menu"});
    // The unknown key clears the row but keeps the page, and the next write selects it again. Only
    // then does the regroup show whether the new selection was remembered.
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 99}});
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 2}});
    PieceHarness::write(cities, std::vector<int>{0, 1, 2});
    const auto updates = h.updates_of<tree::NavMenuUpdate>(menu);
    ASSERT_FALSE(updates.empty());
    const auto* items = std::get_if<tree::NavMenuUpdate::Items>(&updates.back().change);
    ASSERT_NE(items, nullptr);
    // City 2 was row 2, after Discover and City 1. City 0 now comes before them, which makes it
    // row 3. The new rows and the selection arrive in one update.
    EXPECT_EQ(items->items.selected, 3u) << "city 2's row, after Discover and two cities";
  });
}

// When the last destination leaves, the page of the one shown goes with it,
// in a split, a stack and tabs alike; the route the path names shows again
// once it is a destination again.
TEST(NavPiece, TheShownPageLeavesWithTheLastDestinationAndReturnsWithIt) {
  // The empty mode leaves the choice to the backend, which gives a split here. The same steps then
  // run for the two forced modes.
  for (const std::optional<NavMode> mode : {std::optional<NavMode>(), std::optional(NavMode::Stack),
                                            std::optional(NavMode::Tabs)}) {
    on_fresh_thread([mode] {
      PieceHarness h;
      h.backend->set_capability(orv_core::Cap::NavTabs, orv_core::Support::Supported);
      auto cities = Signal<std::vector<int>>::create({1, 2});
      auto disposed = std::make_shared<std::vector<std::string>>();
      auto path = Path::create({{TripRoute::City, 1}});
      NavPiece<TripRoute> piece("Travel", path);
      // The group is the only source of destinations, so emptying it leaves the navigation with
      // none. A fixed Discover would be opened in its place.
      piece = std::move(piece).group(city_group(cities)).screen([disposed](const TripRoute& r) -> AnyPiece {
        orv_reactive::Scope::current().on_cleanup(
            [disposed, key = NavRouteTraits<TripRoute>::path(r)] { disposed->push_back(key); });
        return leaves::LabelPiece("page");
      });
      if (mode) piece = std::move(piece).mode(*mode);
      const NodeId nav = h.build(std::move(piece));
      const std::string what = mode == NavMode::Tabs ? "tabs" : mode ? "stack" : "split";
      ASSERT_EQ(pages_of(h, nav).size(), 2u) << what;

      PieceHarness::write(cities, std::vector<int>{});
      EXPECT_EQ(*disposed, std::vector<std::string>{"city-1"}) << what;
      EXPECT_EQ(pages_of(h, nav).size(), 1u) << what << ": only the sidebar";

      // Nothing writes the path in this test, so it still names City 1. The return of the
      // destination is enough to build its page again.
      PieceHarness::write(cities, std::vector<int>{1});
      const std::vector<NodeId> pages = pages_of(h, nav);
      ASSERT_EQ(pages.size(), 2u) << what;
      EXPECT_EQ(h.props_of<tree::NavPageProps>(pages.back()).title, "City 1") << what;
      EXPECT_EQ(orv_core::nav::current_route_path(), "city-1") << what;
    });
  }
}

// The navigation state kept in memory, as the preferences store keeps it.
class MemoryNavStore final : public orv_core::nav::NavStateStore {
 public:
  // The transparent comparison lets load() look a key up by string_view without making a string.
  // save() needs a real string, because operator[] may insert it.
  std::map<std::string, std::string, std::less<>> values;
  // nullopt means that nothing was saved under the key, which differs from an empty text that was
  // saved.
  std::optional<std::string> load(std::string_view key) override {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  void save(std::string_view key, std::string_view value) override { values[std::string(key)] = value; }
};

// When the shown destination leaves its group, the page opened instead is
// the one the path names: the route reported, the route saved and the back
// button all follow the screen, in a split as in tabs.
TEST(NavPiece, ThePathNamesThePageOpenedWhenTheShownDestinationLeaves) {
  for (const std::optional<NavMode> mode : {std::optional<NavMode>(), std::optional(NavMode::Tabs)}) {
    on_fresh_thread([mode] {
      PieceHarness h;
      h.backend->set_capability(orv_core::Cap::NavTabs, orv_core::Support::Supported);
      auto store = std::make_shared<MemoryNavStore>();
      // Set before the build, because the saved route is read while the navigation is built. The
      // store is empty here, so the path given below decides the first page, and the build saves
      // its key.
      orv_core::nav::set_nav_store(store);
      auto cities = Signal<std::vector<int>>::create({0, 1});
      auto path = Path::create({{TripRoute::City, 1}});
      NavPiece<TripRoute> piece("Travel", path);
      piece = std::move(piece).destination(TripRoute{}, titled("Discover")).group(city_group(cities)).root_route(home);
      if (mode) piece = std::move(piece).mode(*mode);
      const NodeId nav = h.build(std::move(piece).restore_key("nav"));
      const std::string what = mode ? "tabs" : "split";
      ASSERT_EQ(store->values["nav"], "city-1") << what;

      // City 1 is on screen when it leaves the group. Discover opens instead, and since it is the
      // default route the path becomes empty rather than naming it.
      PieceHarness::write(cities, std::vector<int>{0});
      const std::vector<NodeId> pages = pages_of(h, nav);
      ASSERT_FALSE(pages.empty()) << what;
      EXPECT_EQ(h.props_of<tree::NavPageProps>(pages.back()).title, "Discover") << what;
      EXPECT_TRUE(path.get_untracked().empty()) << what << ": the path is back at the root";
      EXPECT_EQ(orv_core::nav::current_route_path(), "discover") << what;
      // The store gets the key of the page shown, even though the path is empty. The next build
      // would otherwise try to restore a city that had left.
      EXPECT_EQ(store->values["nav"], "discover") << what;
      ASSERT_FALSE(back_flags(h, nav).empty()) << what;
      EXPECT_EQ(back_flags(h, nav).back(), 0) << what << ": no back offered on the root";

      // The city that returns is opened by its row as by a link.
      PieceHarness::write(cities, std::vector<int>{0, 1});
      PieceHarness::send(*shell::tree_find_element({"nav_menu"}), event_kind::selected,
                         tree::AnyValue::of(std::int64_t{2}));
      EXPECT_EQ(h.props_of<tree::NavPageProps>(pages_of(h, nav).back()).title, "City 1") << what;
      EXPECT_EQ(orv_core::nav::current_route_path(), "city-1") << what;
    });
  }
}

// The rows a group's change sends select the current route's row where it
// now stands, and none while the path names no destination: a row shown
// selected would not answer a tap on it.
TEST(NavPiece, ARegroupSelectsTheCurrentRoutesRowOrNoneForAKeyWithNoDestination) {
  // The cities start as 1, 2 and are reordered to 2, 1, so City 1 moves from row 1 to row 2. City
  // 99 has no destination, and its case expects no row, although City 1's page is still on screen.
  const std::vector<std::pair<TripRoute, std::optional<std::uint32_t>>> cases{
      {{TripRoute::City, 1}, 2},
      {{TripRoute::City, 99}, std::nullopt},
  };
  for (const auto& [current, selected] : cases) {
    on_fresh_thread([current = current, selected = selected] {
      PieceHarness h;
      auto cities = Signal<std::vector<int>>::create({1, 2});
      auto path = Path::create({{TripRoute::City, 1}});
      NavPiece<TripRoute> piece("Travel", path);
      h.build(std::move(piece)
                  .destination(TripRoute{}, titled("Discover"))
                  .group(city_group(cities))
                  .screen([](const TripRoute&) -> AnyPiece { return leaves::LabelPiece("page"); }));
      const NodeId menu = *shell::tree_find_element({"nav_menu"});
      // The first case writes the route that is already there, so only the regroup moves its row.
      // The second case clears the selection before the regroup.
      PieceHarness::write(path, std::vector<TripRoute>{current});
      PieceHarness::write(cities, std::vector<int>{2, 1});
      const auto updates = h.updates_of<tree::NavMenuUpdate>(menu);
      ASSERT_FALSE(updates.empty());
      const auto* rows = std::get_if<tree::NavMenuUpdate::Items>(&updates.back().change);
      ASSERT_NE(rows, nullptr);
      EXPECT_EQ(rows->items.selected, selected) << NavRouteTraits<TripRoute>::path(current);
    });
  }
}

// The old page is taken away before the new one is built, so a fault leaves neither. The menu must
// then show no row, and the next route has to open normally.
TEST(NavPiece, APageThatFaultsWhileBuildingLeavesNoPageOrBackActionBehind) {
  on_fresh_thread([] {
    PieceHarness h;
    auto path = Path::create({{TripRoute::City, 1}});
    const NodeId nav = h.build(four_destinations(path).screen([](const TripRoute& r) -> AnyPiece {
      if (r.kind == TripRoute::City && r.index == 2) throw std::runtime_error("no page");
      return leaves::LabelPiece("page");
    }));
    ASSERT_EQ(pages_of(h, nav).size(), 2u);
    const NodeId menu = *shell::tree_find_element({"nav_menu"});
    // The exception of the screen comes out of the path write itself, since the page is built
    // before that call returns.
    EXPECT_THROW(PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 2}}), std::runtime_error);
    EXPECT_EQ(pages_of(h, nav).size(), 1u) << "only the sidebar: the failed page is gone with the one it replaced";
    const auto menu_updates = h.updates_of<tree::NavMenuUpdate>(menu);
    ASSERT_FALSE(menu_updates.empty());
    const auto* selection = std::get_if<tree::NavMenuUpdate::Selection>(&menu_updates.back().change);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->index, std::nullopt) << "no row stays highlighted for the page that was replaced";

    // Trip opens beside the sidebar as if nothing had failed. A back action left by the failed
    // page would make nav_back() succeed below.
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::Trip}});
    const std::vector<NodeId> pages = pages_of(h, nav);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(h.props_of<tree::NavPageProps>(pages[1]).title, "Trip");
    EXPECT_FALSE(orv_core::nav::nav_back()) << "one page, one back action: nothing to go back to";
  });
}

// Trip's screen writes the path and City 1's screen routes a link, both while their own page is
// unfinished. The request has to wait until that page is complete, and City 2 asks for nothing
// more, which ends the chain.
TEST(NavPiece, ANavigationAskedForWhileAPageBuildsOpensAfterIt) {
  on_fresh_thread([] {
    PieceHarness h;
    auto path = Path::create({});
    auto built = std::make_shared<std::vector<std::string>>();
    const NodeId nav = h.build(four_destinations(path).screen([path, built](const TripRoute& r) -> AnyPiece {
      built->push_back(NavRouteTraits<TripRoute>::path(r));
      // Pages that send the user on while they are built.
      if (r.kind == TripRoute::Trip) path.set({{TripRoute::City, 1}});
      if (r.kind == TripRoute::City && r.index == 1) orv_core::nav::route_url("city-2");
      return leaves::LabelPiece("page");
    }));
    PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::Trip}});
    // The four entries show that no request was lost and no page was built twice, even though Trip
    // and City 1 were left at once.
    EXPECT_EQ(*built, (std::vector<std::string>{"discover", "trip", "city-1", "city-2"}));
    const std::vector<NodeId> pages = pages_of(h, nav);
    ASSERT_EQ(pages.size(), 2u) << "one content page beside the sidebar";
    EXPECT_EQ(h.props_of<tree::NavPageProps>(pages[1]).title, "City 2");
    EXPECT_EQ(orv_core::nav::current_route_path(), "city-2");
    EXPECT_FALSE(orv_core::nav::nav_back());
  });
}

// What a session keeps alive: reactive nodes and element-tree nodes.
std::pair<std::size_t, std::size_t> live_counts() {
  // The cast to a reference throws if the operations are not those of a Tree, so a wrong type
  // cannot pass as a count of zero. The two counts are returned together and compared in one
  // check.
  const std::size_t nodes =
      shell::with_tree([](tree::NodeOps& ops) { return dynamic_cast<tree::Tree&>(ops).node_count(); });
  return {orv_reactive::Runtime::current().node_count(), nodes};
}

// Every way of moving at once and out of order, over and over: a session
// keeps one page, and nothing of the pages it left.
TEST(NavPiece, ALongSessionOfNavigationsInAnyOrderKeepsOnlyTheShownPage) {
  on_fresh_thread([] {
    PieceHarness h;
    auto path = Path::create({});
    // This root takes front() without testing for an empty list, which holds because travel()
    // always has destinations.
    const NodeId nav = h.build(travel(path).root_route(
        [](const std::vector<TripRoute>& routes) -> std::optional<TripRoute> { return routes.front(); }));
    const NodeId menu = *shell::tree_find_element({"nav_menu"});
    // One round visits the 28 cities, changing the way of moving with i % 5, and ends at home.
    // Ending where it began makes the counts of two rounds comparable.
    const auto round = [&] {
      for (int i = 0; i < 28; ++i) {
        switch (i % 5) {
          case 0: PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, i}}); break;
          case 1: orv_reactive::batch([&] { EXPECT_TRUE(orv_core::nav::route_url(fmt::format("city-{}", i))); }); break;
          // City i is in row i + 1, after Discover.
          case 2: PieceHarness::send(menu, event_kind::selected, tree::AnyValue::of(std::int64_t{i + 1})); break;
          case 3:
            // Several writes in one turn, one of them back home: only the last opens.
            orv_reactive::batch([&] {
              path.set({{TripRoute::Trip}});
              path.set({});
              path.set({{TripRoute::City, i}});
            });
            break;
          case 4:
            // Out there and back in the same turn: nothing changes.
            orv_reactive::batch([&] {
              // Case 3 has just shown City i - 1, so this turn ends on the route it started from
              // and opens nothing. With i = 4 the path goes 3, 0, 3, and the write after the batch
              // then opens City 4.
              path.set({{TripRoute::City, 0}});
              path.set({{TripRoute::City, i - 1}});
            });
            PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, i}});
            break;
        }
        const std::vector<NodeId> pages = pages_of(h, nav);
        ASSERT_EQ(pages.size(), 2u) << i;
        EXPECT_EQ(h.props_of<tree::NavPageProps>(pages[1]).title, fmt::format("City {}", i));
        EXPECT_EQ(orv_core::nav::current_route_path(), fmt::format("city-{}", i));
        // The page shown asked for again, and back pressed every way: the
        // page stays, built once, and its row is not selected again.
        const std::size_t menu_updates = h.updates_of<tree::NavMenuUpdate>(menu).size();
        // A link to the route already shown is accepted, so the answer is true, but it must
        // neither build a page nor send a menu update.
        orv_reactive::batch([&] { EXPECT_TRUE(orv_core::nav::route_url(fmt::format("city-{}", i))); });
        PieceHarness::send(nav, event_kind::back_requested, tree::AnyValue::of(std::uint8_t{0}));
        EXPECT_FALSE(orv_core::nav::nav_back()) << "a split has one page: nothing to go back to";
        // The ids are the same, so neither the sidebar nor the content page was replaced by the
        // link or by the two back steps.
        EXPECT_EQ(pages_of(h, nav), pages) << i;
        EXPECT_EQ(h.updates_of<tree::NavMenuUpdate>(menu).size(), menu_updates) << i;
      }
      // An empty link leads to the default route, so the route reported is Discover's key.
      orv_reactive::batch([&] { EXPECT_TRUE(orv_core::nav::route_url("")); });
      EXPECT_EQ(orv_core::nav::current_route_path(), "discover");
      PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::Trip}});
      PieceHarness::write(path, std::vector<TripRoute>{});
      EXPECT_EQ(orv_core::nav::current_route_path(), "discover");
    };
    // The first round comes before the count, so what is made once and then kept is part of the
    // baseline. Growth over the ten rounds after it can only come from something that pages leave
    // behind.
    round();
    const auto after_one = live_counts();
    for (int i = 0; i < 10; ++i) round();
    EXPECT_EQ(live_counts(), after_one) << "(reactive nodes, tree nodes) after ten more rounds";
  });
}


// The saved text has to parse, name a destination and not meet a launch link; otherwise the path
// stays as given. "city-99" parses but has no destination, while "city-5?x=1" does not parse at
// all.
TEST(NavPiece, TheSavedRouteReturnsAtTheNextBuildUnlessALaunchLinkOrBadTextStandsInTheWay) {
  struct Case {
    const char* what;
    std::optional<std::string> saved;
    std::optional<std::string> launch_link;
    // Empty in the launch link's row too: the link keeps the saved city from returning, and the
    // build does not write the link's own route into the path.
    std::vector<TripRoute> restored;
  };
  const Case cases[] = {
      {"a saved city", "city-5", std::nullopt, {{TripRoute::City, 5}}},
      {"the default route", "discover", std::nullopt, {}},
      {"no destination", "city-99", std::nullopt, {}},
      {"no route at all", "city-5?x=1", std::nullopt, {}},
      {"a launch link wins", "city-5", "trip", {}},
      {"nothing saved", std::nullopt, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      auto store = std::make_shared<MemoryNavStore>();
      if (c.saved) store->values["orv.main"] = *c.saved;
      // The store and the launch link are both put in place before the build, which is when the
      // saved route is read. Rows without a link set nullopt.
      orv_core::nav::set_nav_store(store);
      orv_core::nav::set_launch_link(c.launch_link);
      auto path = Path::create({});
      h.build(travel(path).restore_key("orv.main"));
      EXPECT_EQ(path.get_untracked(), c.restored) << c.what;

      // Runs for every row, so saving is seen to work also after a text that could not be
      // restored.
      PieceHarness::write(path, std::vector<TripRoute>{{TripRoute::City, 3}});
      EXPECT_EQ(store->values["orv.main"], "city-3") << c.what << ": the route shown is saved";
      PieceHarness::write(path, std::vector<TripRoute>{});
      // Home is an empty path but is saved as "discover", which the second row shows leading back
      // to an empty path.
      EXPECT_EQ(store->values["orv.main"], "discover") << c.what;
    });
  }
}

// The window's size classes and the gate's answer for the first route are
// read while building; an effect that builds the piece must not run again
// when they change (a second run would dispose the navigation it built).
TEST(NavPiece, BuildingInsideAnEffectSubscribesItToNothing) {
  on_fresh_thread([] {
    namespace ambient = orv_core::ambient;
    PieceHarness h;
    h.backend->set_capability(orv_core::Cap::NavContentList, orv_core::Support::Noted);
    // The predicate reads this with get(), so a caller that tracks signals would subscribe to it
    // just by asking the gate. It starts at Discover, so the first route is gated.
    auto gated_kind = Signal<int>::create(TripRoute::Discover);
    int builds = 0;
    NodeId nav;
    orv_reactive::Effect::create([&] {
      // Counts a second run without building again, so the failure shows as a wrong number and not
      // as a navigation replaced in the middle of the test.
      if (++builds > 1) return;
      nav = h.build(travel(Path::create({}))
                  .root_route(home)
                  .gate(GateSignal::create(std::make_shared<HeldGate>()),
                        [gated_kind](const TripRoute& r) { return int(r.kind) == gated_kind.get(); })
                  .gate_placeholder([](const TripRoute&) -> AnyPiece { return leaves::LabelPiece("held"); }));
    });
    ASSERT_EQ(builds, 1);
    // Makes sure that the build read the predicate and the capability, since the check on its
    // signal would otherwise prove little.
    ASSERT_EQ(h.props_of<tree::NavProps>(nav).second_page, 1) << "the gate is asked for the first route";
    PieceHarness::write(gated_kind, int(TripRoute::Trip));
    EXPECT_EQ(builds, 1) << "the gate's answer";
    // Moves the size class after the build. The navigation may follow it through its own effects,
    // but the effect around the build must not run again.
    orv_reactive::batch([] { ambient::pin_size_class({ambient::WidthClass::Large, ambient::HeightClass::Compact}); });
    EXPECT_EQ(builds, 1) << "the size classes";
    orv_reactive::batch([] { ambient::unpin_size_class(); });
  });
}

// A navigation built for another window (a cover's content, say) follows
// that window's size classes, not the main window's.
TEST(NavPiece, TheModeFollowsTheWindowThePieceWasBuiltFor) {
  on_fresh_thread([] {
    namespace ambient = orv_core::ambient;
    PieceHarness h;
    allow_adaptive_tabs(h);
    const ambient::SizeClass wide{ambient::WidthClass::Large, ambient::HeightClass::Expanded};
    const ambient::SizeClass short_window{ambient::WidthClass::Large, ambient::HeightClass::Compact};
    orv_reactive::batch([&] { ambient::pin_size_class(wide); });
    // A plain layout node stands for the other window; size classes are kept per window under its
    // id.
    const NodeId other = build_layout_node(h.root_ctx(), orv_core::layout::first_child_layout());
    orv_reactive::batch([&] { ambient::set_window_size_class(other, wide); });
    // What is built from here on belongs to this window, until the setting is cleared after the
    // build. The class above is set first, so the navigation starts from a known size and as a
    // split.
    ambient::set_build_window(other);
    const NodeId nav = h.build(four_destinations(Path::create({})));
    ambient::set_build_window(std::nullopt);
    const auto modes = [&] {
      // Lists the mode changes sent after the build. The first mode is in the props, so the list
      // starts empty.
      std::vector<std::uint8_t> out;
      for (const auto& u : h.updates_of<tree::NavUpdate>(nav))
        if (const auto* mode = std::get_if<tree::NavUpdate::Mode>(&u.change)) out.push_back(mode->mode);
      return out;
    };
    ASSERT_EQ(h.props_of<tree::NavProps>(nav).mode, std::uint8_t(NavMode::Split));

    const std::vector<std::uint8_t> tabs{std::uint8_t(NavMode::Tabs)};
    const std::vector<std::uint8_t> tabs_then_split{std::uint8_t(NavMode::Tabs), std::uint8_t(NavMode::Split)};
    orv_reactive::batch([&] { ambient::set_window_size_class(other, short_window); });
    EXPECT_EQ(modes(), tabs);
    // The main window turns short and wide again. Either change would add a mode if the navigation
    // followed the wrong window, so the list has to stay as it was.
    orv_reactive::batch([&] { ambient::pin_size_class(short_window); });
    orv_reactive::batch([&] { ambient::pin_size_class(wide); });
    EXPECT_EQ(modes(), tabs) << "the main window is not the piece's";
    // The navigation's own window is wide again, and only now does the split return as the second
    // entry.
    orv_reactive::batch([&] { ambient::set_window_size_class(other, wide); });
    EXPECT_EQ(modes(), tabs_then_split);
    orv_reactive::batch([] { ambient::unpin_size_class(); });
  });
}

}  // namespace
}  // namespace orv_pieces::nav
