/*
 * Checks the navigation sidebar in two native forms: a tree whose sections collapse, and a list
 * whose rows move under per-route rules. Most tests build the same sectioned navigation, find the
 * sidebar's node by name, and then play the native side by sending events or calling the list
 * driver. Results are read from the path signal, from the updates the backend recorded, or from
 * what the rules' callbacks were told. The tree addresses rows by hashed "header:" or "item:"
 * keys, the list by row index with headers counted. In both, the selected row has to follow the
 * route held by the path signal.
 */
#include "orv/pieces/nav/nav_sidebar.hpp"

#include <gtest/gtest.h>

#include "orv/core/list/list_registry.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/pieces/structure/row_key.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_native_list.hpp"
#include "orv/testing/fake_native_tree.hpp"

namespace orv_pieces::nav {

// Routes named by their path text; the empty text is the default route.
struct Place {
  std::string name;
  bool operator==(const Place&) const = default;
};
// Path and parse are exact inverses here, so "rome" becomes Place{"rome"} and back. Parsing
// accepts any text, so no route is ever rejected in these tests.
template <>
struct NavRouteTraits<Place> {
  static std::string path(const Place& p) { return p.name; }
  static std::optional<Place> parse(std::string_view text) { return Place{std::string(text)}; }
};

namespace {

namespace tree = orv_core::tree;
namespace list = orv_core::list;
namespace shell = orv_core::shell;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;
using PlacePath = Signal<std::vector<Place>>;

// Passing a section makes the destination its opener. Destinations added after it without one
// belong to the same section.
NavDestination place(std::string title, std::optional<NavSection> section = std::nullopt) {
  NavDestination d;
  d.title = sources::TextSource(std::string_view(title));
  d.section = std::move(section);
  return d;
}

// A harness whose backend notes the reorder list, with posts delivered:
// the list posts its selection.
struct ReorderHarness : PieceHarness {
  // The initialiser reads the base class's backend, which exists by then because bases are
  // constructed before members.
  testing::PostingToBackend posting{*backend};
  // Position in the backend's list updates up to which new_selections has read.
  std::size_t selections_seen = 0;
  ReorderHarness() {
    // Set in the constructor so that the capability is in place before a test builds its
    // navigation.
    backend->set_capability(orv_core::Cap::NavReorder, orv_core::Support::Noted);
  }
  // The selections the list was given since the last call, once the posted
  // tasks have run.
  std::vector<std::vector<std::uint64_t>> new_selections() {
    // The list posts its selections, so they reach list_updates only once the posted tasks have
    // run; reading first would miss them.
    backend->run_posted();
    std::vector<std::vector<std::uint64_t>> out;
    // The position also moves past updates that are not selections, so each update is looked at
    // once and a later call returns only what is new.
    for (const auto& updates = backend->list_updates; selections_seen < updates.size(); ++selections_seen)
      if (const auto* s = std::get_if<list::ListSelection>(&updates[selections_seen].second))
        out.push_back(s->display_indices);
    return out;
  }
};

// home, then the section "cities" (paris, rome), then a section without id
// opened by "trip".
NavPiece<Place> sectioned(PlacePath path) {
  // With headers counted, the list rows are home 0, the cities header 1, paris 2, rome 3, the
  // Plans header 4 and trip 5. The tests below depend on these indices.
  return NavPiece<Place>("Travel", std::move(path))
      .destination({"home"}, place("Home"))
      .destination({"paris"}, place("Paris", NavSection{"cities", "Cities"}))
      .destination({"rome"}, [] {
        // Rome names no section and so joins the one paris opened. It is built in a lambda because
        // its menu has to be set before it is handed over.
        NavDestination rome = place("Rome");
        rome.menu = {orv_core::menu::MenuItem::command({.title = "Pin"})};
        return rome;
      }())
      .destination({"trip"}, place("Trip", NavSection{std::nullopt, "Plans"}));
}

// Only the full prefix "header:" is cut off; "header" without the colon and item keys come back
// whole. The result alone does not tell a header from another key, since "header:" and "" both
// give the empty text.
TEST(NavSidebar, HeaderKeysNameTheirSection) {
  const std::pair<const char*, const char*> cases[] = {
      {"header:cities", "cities"}, {"header:", ""}, {"header", "header"}, {"item:rome", "item:rome"}, {"", ""}};
  for (const auto& [key, section] : cases) EXPECT_EQ(nav_header_section(key), section) << key;
}

TEST(NavSidebar, TheTreeExpandsTheSectionsNotCollapsedAndReportsToggles) {
  on_fresh_thread([] {
    PieceHarness h;
    auto path = PlacePath::create({});
    std::vector<std::pair<std::string, bool>> toggles;
    // The collapsed set names "trip", a route and not a section id, because the second section has
    // no id and goes by its opener.
    h.build(sectioned(path)
                .tree_sidebar()
                .collapsed_sections([] { return std::set<std::string>{"trip"}; })
                .on_section_toggle([&](const std::string& id, bool open) { toggles.emplace_back(id, open); }));
    const NodeId node = shell::tree_find_element({"nav_sections"}).value_or(NodeId{});
    ASSERT_EQ(h.kind(node), "orv.tree");
    EXPECT_FALSE(shell::tree_find_element({"nav_menu"})) << "the tree takes the menu's place";

    std::vector<std::uint64_t> expanded;
    // Only updates that expand a row are collected. A collapsed section therefore shows up as a
    // key missing from the list.
    for (const auto& [view, update] : h.backend->tree_updates)
      if (const auto* e = std::get_if<list::TreeSetExpanded>(&update); e && e->expanded) expanded.push_back(e->key);
    EXPECT_EQ(expanded, (std::vector<std::uint64_t>{structure::key_hash_str("header:cities")}))
        << "the section without id is listed by its opener's key, and collapsed";

    // Cells: a destination leads with its icon, a header is its title; a
    // destination's menu is its row's context menu.
    orv::testing::FakeNativeTree native(h.backend->tree_drivers.at(h.handle(node)));
    const auto images = [&] { return h.backend->calls_of("create_view(orv.image").size(); };
    native.show(structure::key_hash_str("header:cities"), 240);
    // The image count runs over the whole test, so it has to be zero after the header for the next
    // row's single image to be its own.
    EXPECT_EQ(images(), 0u);
    native.show(structure::key_hash_str("item:rome"), 240);
    EXPECT_EQ(images(), 1u);
    const tree::MenuItems menu = native.driver().context_menu(structure::key_hash_str("item:rome"));
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].as_command()->title, "Pin");

    // The second value of RowExpansion is the open state: 0 on the cities header reaches the
    // callback as {"cities", false}. The same event on rome's row must report nothing.
    PieceHarness::send(node, event_kind::row_expanded,
                       tree::AnyValue::of(tree::RowExpansion{structure::key_hash_str("header:cities"), 0}));
    PieceHarness::send(node, event_kind::row_expanded,
                       tree::AnyValue::of(tree::RowExpansion{structure::key_hash_str("item:rome"), 1}));
    EXPECT_EQ(toggles, (std::vector<std::pair<std::string, bool>>{{"cities", false}}))
        << "only header rows are sections";

    // Picking a row in the tree has to open its destination: the empty path becomes {"rome"}, and
    // the published route path follows.
    PieceHarness::send(node, event_kind::tree_selection_changed,
                       tree::AnyValue::of(std::vector<std::uint64_t>{structure::key_hash_str("item:rome")}));
    EXPECT_EQ(path.get_untracked(), (std::vector<Place>{{"rome"}}));
    EXPECT_EQ(orv_core::nav::current_route_path(), "rome");
  });
}

// A section header picked in the native tree opens nothing: the tree goes
// back to the row of the route shown.
TEST(NavSidebar, APickedHeaderOfTheTreeLeavesTheShownRouteSelected) {
  on_fresh_thread([] {
    PieceHarness h;
    auto path = PlacePath::create({{"paris"}});
    h.build(sectioned(path).tree_sidebar());
    const NodeId node = shell::tree_find_element({"nav_sections"}).value_or(NodeId{});
    ASSERT_EQ(h.kind(node), "orv.tree");
    // Reading starts behind the updates sent while building, so the first selection for paris is
    // not taken for an answer to a pick.
    std::size_t seen = h.backend->tree_updates.size();
    // Sends the pick and returns only the selections the tree was sent in answer; other updates
    // are passed over.
    const auto pick = [&](const char* key) {
      PieceHarness::send(node, event_kind::tree_selection_changed,
                         tree::AnyValue::of(std::vector<std::uint64_t>{structure::key_hash_str(key)}));
      std::vector<std::vector<std::uint64_t>> sent;
      for (const auto& updates = h.backend->tree_updates; seen < updates.size(); ++seen)
        if (const auto* s = std::get_if<list::TreeSelection>(&updates[seen].second)) sent.push_back(s->keys);
      return sent;
    };
    using Sent = std::vector<std::vector<std::uint64_t>>;
    // The route does not change here, so the selection has to be sent although the path signal
    // stays the same. Without it the native tree would keep the header highlighted.
    EXPECT_EQ(pick("header:cities"), (Sent{{structure::key_hash_str("item:paris")}})) << "the header's pick goes";
    EXPECT_EQ(path.get_untracked(), (std::vector<Place>{{"paris"}}));
    EXPECT_EQ(pick("item:rome"), (Sent{{structure::key_hash_str("item:rome")}})) << "a destination's pick opens it";
    EXPECT_EQ(path.get_untracked(), (std::vector<Place>{{"rome"}}));
  });
}

TEST(NavSidebar, TheRowsSignalIsWrittenOnlyWhenTheRowsChange) {
  on_fresh_thread([] {
    PieceHarness h;
    auto title = Signal<std::string>::create("Rome");
    // The group below reads this signal without using its value, so a write reruns the group and
    // yields rows equal to the old ones.
    auto unrelated = Signal<int>::create(0);
    std::vector<NavItem> items;
    items.emplace_back(place("Home"));
    items.emplace_back(NavGroup([title, unrelated] {
      unrelated.get();
      NavDestination rome = place("");
      // The route is set by hand because this destination does not go through
      // NavPiece::destination, which takes the route as an argument.
      rome.route = "rome";
      rome.title = sources::TextSource::computed([title] { return title.get(); });
      return std::vector<NavDestination>{std::move(rome)};
    }));
    auto shared = std::make_shared<NavShared>(std::move(items));
    const Signal<std::vector<NavRow>> rows = nav_rows_signal(shared);
    int writes = 0;
    // The effect runs once when it is created, so the count starts at 1. The unrelated write must
    // leave it there, and the new title takes it to 2.
    orv_reactive::Effect::create([&] {
      rows.get();
      ++writes;
    });
    ASSERT_EQ(rows.get_untracked().size(), 2u);
    PieceHarness::write(unrelated, 1);
    EXPECT_EQ(writes, 1) << "equal rows are not written";
    PieceHarness::write(title, std::string("Roma"));
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(rows.get_untracked()[1].title, "Roma");
  });
}

TEST(NavSidebar, TheReorderListChecksMovesWithTheRules) {
  on_fresh_thread([] {
    ReorderHarness h;
    auto path = PlacePath::create({});
    std::vector<std::pair<RouteKey, RouteKey>> told;
    // Home is held in place and every other route may move. The second function is what tells the
    // application about a move, by route keys and not by row indices.
    NavReorderRules rules{
        [](const RouteKey& key) { return key == "home" ? RowPolicy::Fixed : RowPolicy::Movable; },
        [&](const RouteKey& from, const RouteKey& to) { told.emplace_back(from, to); }};
    h.build(sectioned(path).edit_rules(rules));
    const NodeId node = shell::tree_find_element({"nav_reorder_list"}).value_or(NodeId{});
    ASSERT_EQ(h.kind(node), "orv.list");
    const list::ReorderHandler guard = list::reorder_handler_for(node);
    ASSERT_TRUE(guard);
    // Rows: home, header, paris, rome, header, trip.
    EXPECT_EQ((*guard)(0, 2), std::unexpected(std::string("reorder denied: the row is fixed or the target is out of range")));
    // Row 2 onto row 3 is paris onto rome: the guard answers with the target index and tells
    // ("paris", "rome"). The refused move of home before it must leave no entry.
    EXPECT_EQ((*guard)(2, 3), 3u);
    EXPECT_EQ(told, (std::vector<std::pair<RouteKey, RouteKey>>{{"paris", "rome"}}));

    // Activation carries a row index as well, and row 3 opens rome.
    PieceHarness::send(node, event_kind::activated, tree::AnyValue::of(std::uint64_t{3}));
    EXPECT_EQ(path.get_untracked(), (std::vector<Place>{{"rome"}}));
  });
}

// A drag asks the list's move check at its start and over every row it
// passes; only the drop may tell the application.
TEST(NavSidebar, ADragTellsTheApplicationOnlyOfTheMoveItDrops) {
  const RowPolicyFn policy = [](const RouteKey& key) { return key == "home" ? RowPolicy::Fixed : RowPolicy::Movable; };
  // The log is shared by pointer because the rules of both cases write to it, which is also why
  // each case clears it first.
  const auto told = std::make_shared<std::vector<std::string>>();
  // Both kinds of rules get the same drag of paris onto rome's row but report it differently.
  // Reorder names the row at the target, "paris>rome"; regroup names the row that follows the new
  // place, and as nothing follows in the section, that gives "paris>end".
  const struct {
    const char* kind;
    NavEditRules rules;
    std::string dropped;
  } cases[] = {
      {"reorder", NavReorderRules{policy, [told](const RouteKey& from, const RouteKey& to) { told->push_back(from + ">" + to); }},
       "paris>rome"},
      {"regroup", NavRegroupRules{policy, [told](const RegroupMove& m) { told->push_back(m.route + ">" + m.before.value_or("end")); }},
       "paris>end"},
  };
  for (const auto& c : cases) {
    told->clear();
    on_fresh_thread([&] {
      ReorderHarness h;
      auto path = PlacePath::create({});
      h.build(sectioned(path).edit_rules(c.rules));
      const NodeId node = shell::tree_find_element({"nav_reorder_list"}).value_or(NodeId{});
      ASSERT_EQ(h.kind(node), "orv.list") << c.kind;
      orv_core::list::ListDriver& driver = h.backend->list_drivers.at(h.handle(node));
      // Rows: home, header, paris, rome, header, trip.
      EXPECT_EQ(driver.move_target(2, 2), 2) << c.kind << ": the drag starts";
      // move_target only answers a question: the index where the row would land, or -1 for a
      // refusal. Asking must have no side effect, as it happens for every row the drag passes.
      EXPECT_EQ(driver.move_target(2, 3), 3) << c.kind << ": over rome";
      EXPECT_EQ(driver.move_target(2, 0), -1) << c.kind << ": over the fixed home";
      // Asked again after the refusal over home, to show that a refused row does not end the drag.
      EXPECT_EQ(driver.move_target(2, 3), 3) << c.kind << ": back over rome";
      EXPECT_EQ(*told, std::vector<std::string>{}) << c.kind << ": nothing has moved yet";
      // This is the drop, and the one call after which the log may hold an entry.
      driver.move(2, 3);
      EXPECT_EQ(*told, std::vector<std::string>{c.dropped}) << c.kind;
    });
  }
}

// A row its own section holds in place may still be dragged to another
// section: the drag's start, which asks for the row onto itself, lets it go.
TEST(NavSidebar, ARowHeldInItsOwnSectionStartsADragToAnother) {
  const auto told = std::make_shared<std::vector<std::string>>();
  // Two ways to hold rome within its section: its own Sorted policy, or a Fixed paris as the only
  // other row there. The answers must be the same for both.
  const struct {
    const char* name;
    RowPolicyFn policy;
  } cases[] = {
      {"sorted rome", [](const RouteKey& key) { return key == "home" ? RowPolicy::Fixed : key == "rome" ? RowPolicy::Sorted : RowPolicy::Movable; }},
      {"rome beside a fixed paris", [](const RouteKey& key) { return key == "home" || key == "paris" ? RowPolicy::Fixed : RowPolicy::Movable; }},
  };
  for (const auto& c : cases) {
    told->clear();
    on_fresh_thread([&] {
      ReorderHarness h;
      auto path = PlacePath::create({});
      h.build(sectioned(path).edit_rules(NavRegroupRules{
          c.policy, [told](const RegroupMove& m) { told->push_back(m.route + ">" + m.before.value_or("end")); }}));
      const NodeId node = shell::tree_find_element({"nav_reorder_list"}).value_or(NodeId{});
      orv_core::list::ListDriver& driver = h.backend->list_drivers.at(h.handle(node));
      // Rows: home, header, paris, rome, header, trip.
      EXPECT_EQ(driver.move_target(0, 0), -1) << c.name << ": the fixed home stays";
      EXPECT_EQ(driver.move_target(1, 1), -1) << c.name << ": a header stays";
      // A drag starts by asking for the row onto itself. Refusing that because rome cannot move
      // within cities would also block the allowed move to another section.
      EXPECT_EQ(driver.move_target(3, 3), 3) << c.name << ": the drag starts";
      EXPECT_EQ(driver.move_target(3, 2), -1) << c.name << ": not within its own section";
      EXPECT_EQ(driver.move_target(3, 5), 5) << c.name << ": over trip's section";
      // A drop on the starting row is accepted as a question but is not a move, so the application
      // hears nothing.
      driver.move(3, 3);
      EXPECT_EQ(*told, std::vector<std::string>{}) << c.name << ": a drop in place moves nothing";
      // Dropped on trip's row, rome lands behind it at the end of that section, so no following
      // row is named and the log reads "rome>end".
      driver.move(3, 5);
      EXPECT_EQ(*told, std::vector<std::string>{"rome>end"}) << c.name;
    });
  }
}

// The nodes of a kind in the subtree under `node`, depth first.
std::vector<NodeId> nodes_of_kind(const PieceHarness& h, NodeId node, std::string_view kind) {
  std::vector<NodeId> out;
  for (NodeId child : h.children(node)) {
    // A match is added before the search goes below it, so the first entry is the first in tree
    // order. The starting node itself is not tested.
    if (h.kind(child) == kind) out.push_back(child);
    for (NodeId below : nodes_of_kind(h, child, kind)) out.push_back(below);
  }
  return out;
}

TEST(NavSidebar, ReorderListRowsCarryTheirDestinationsMenusAndSecondIcons) {
  on_fresh_thread([] {
    ReorderHarness h;
    auto path = PlacePath::create({});
    NavDestination pinned = place("Lisbon");
    pinned.second_icon = "pin";
    pinned.menu = {orv_core::menu::MenuItem::command({.title = "Unpin"})};
    // Lisbon comes after trip and names no section, so it falls into trip's and becomes row 6.
    h.build(sectioned(path)
                .destination({"lisbon"}, std::move(pinned))
                .edit_rules(NavReorderRules{[](const RouteKey&) { return RowPolicy::Movable; }, nullptr}));
    const NodeId node = shell::tree_find_element({"nav_reorder_list"}).value_or(NodeId{});
    ASSERT_EQ(h.kind(node), "orv.list");

    // Rows: home, header, paris, rome, header, trip, lisbon.
    orv::testing::FakeNativeList native(h.backend->list_drivers.at(h.handle(node)));
    // Cells exist only for rows that have been realised, and cell_at is dereferenced below, so all
    // seven rows are brought up first.
    native.realise(0, 6, 240);
    // Goes from a row index to the native cell and from there to the tree's node for its content.
    // The cast to tree::Tree throws if the shell hands out some other kind of tree.
    const auto cell = [&](std::uint64_t index) {
      return shell::with_tree([&](tree::NodeOps& t) {
        return dynamic_cast<tree::Tree&>(t).list_cell(node, *native.cell_at(index))->cell;
      });
    };
    // The menu is looked up from the title label inside the cell, so it has to be found from a
    // nested node too. A row without a menu gives no builder, and so an empty list.
    const auto menu_titles = [&](std::uint64_t index) {
      const NodeId title = nodes_of_kind(h, cell(index), "orv.label").at(0);
      const auto builder = shell::with_tree([&](tree::NodeOps& t) { return t.context_menu_for(title); });
      std::vector<std::string> titles;
      if (builder)
        for (const auto& item : (**builder)()) titles.push_back(item.as_command()->title);
      return titles;
    };
    using Titles = std::vector<std::string>;
    EXPECT_EQ(menu_titles(3), (Titles{"Pin"}));
    EXPECT_EQ(menu_titles(6), (Titles{"Unpin"}));
    EXPECT_EQ(menu_titles(2), Titles{}) << "a destination without a menu offers none";

    EXPECT_EQ(nodes_of_kind(h, cell(2), "orv.image").size(), 1u) << "the leading icon alone";
    EXPECT_EQ(nodes_of_kind(h, cell(6), "orv.image").size(), 2u) << "and the second icon after the title";
    EXPECT_EQ(nodes_of_kind(h, cell(1), "orv.image").size(), 0u) << "a header row has no icons";
  });
}

TEST(NavSidebar, TheReorderListSelectsTheRowOfTheRouteShown) {
  on_fresh_thread([] {
    ReorderHarness h;
    auto path = PlacePath::create({{"paris"}});
    h.build(sectioned(path).edit_rules(NavReorderRules{[](const RouteKey&) { return RowPolicy::Movable; }, nullptr}));
    const NodeId node = shell::tree_find_element({"nav_reorder_list"}).value_or(NodeId{});
    ASSERT_EQ(h.kind(node), "orv.list");
    using Rows = std::vector<std::vector<std::uint64_t>>;
    // Rows: home, header, paris, rome, header, trip.
    EXPECT_EQ(h.new_selections(), (Rows{{2}}));
    // The path is written directly, without any event from the list, so the move from row 2 to row
    // 5 has to come from following the signal.
    PieceHarness::write(path, std::vector<Place>{{"trip"}});
    EXPECT_EQ(h.new_selections(), (Rows{{5}})) << "a route opened from elsewhere moves the selection";
    PieceHarness::write(path, std::vector<Place>{});
    // One selection update with no rows is expected, not the absence of an update: the old
    // highlight has to be cleared.
    EXPECT_EQ(h.new_selections(), (Rows{{}})) << "the default route has no row";
  });
}

// The native list highlights a tapped row at once; a section header opens
// nothing, so the highlight goes back to the row of the route shown.
TEST(NavSidebar, ATappedHeaderOfTheReorderListLeavesTheShownRouteSelected) {
  on_fresh_thread([] {
    ReorderHarness h;
    auto path = PlacePath::create({{"paris"}});
    h.build(sectioned(path).edit_rules(NavReorderRules{[](const RouteKey&) { return RowPolicy::Movable; }, nullptr}));
    const NodeId node = shell::tree_find_element({"nav_reorder_list"}).value_or(NodeId{});
    const auto tap = [&](std::int64_t row) {
      // A negative row taps nothing and just reads off the selections sent so far, which here is
      // the first one for paris.
      if (row >= 0) PieceHarness::send(node, event_kind::selected, tree::AnyValue::of(row));
      return h.new_selections();
    };
    using Rows = std::vector<std::vector<std::uint64_t>>;
    // Rows: home, header, paris, rome, header, trip.
    EXPECT_EQ(tap(-1), (Rows{{2}}));
    // Row 2 is sent again although the path still holds paris, because the native list has already
    // moved its highlight to the header.
    EXPECT_EQ(tap(1), (Rows{{2}})) << "the header's highlight goes";
    EXPECT_EQ(path.get_untracked(), (std::vector<Place>{{"paris"}}));
    EXPECT_EQ(tap(3), (Rows{{3}})) << "a destination's row opens it and stays";
    EXPECT_EQ(path.get_untracked(), (std::vector<Place>{{"rome"}}));
  });
}

}  // namespace
}  // namespace orv_pieces::nav
