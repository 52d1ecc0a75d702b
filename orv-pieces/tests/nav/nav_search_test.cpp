/*
 * Checks where a navigation page's search goes and how it is wired: as a field item in the
 * toolbar, or inline on the navigation element when the toolbar cannot hold a search. Placement is
 * resolved from the backend's capabilities, so a test that needs the inline form turns
 * Cap::ToolbarSearch off before it takes the snapshot from nav_search_props and passes it to
 * nav_search_install. Text then runs both ways: writes to the query signal come out as toolbar
 * items or NavSearchUpdate records, and toolbar or element events come in and must land in the
 * query. Disposing the scope that was current during the install takes the search away again.
 */
#include "orv/pieces/nav/nav_search.hpp"

#include <gtest/gtest.h>

#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/core/toolbar/toolbar_scope.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces::nav {
namespace {

namespace tree = orv_core::tree;
namespace core = orv_core::toolbar;
using orv_core::Cap;
using orv_core::Support;
using orv_reactive::Scope;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

// Automatic picks the toolbar only in the rows where both capabilities are there, and Noted counts
// as well as Supported. An explicit Toolbar request looks at the search capability alone: it stays
// Toolbar with the toolbar itself unsupported, but falls back to Inline without ToolbarSearch.
TEST(NavSearch, PlacementFollowsWhatTheToolbarCanHold) {
  struct Case {
    SearchPlacement requested;
    Support toolbar, search;
    SearchPlacement resolved;
  };
  const Case cases[] = {
      {SearchPlacement::Automatic, Support::Supported, Support::Supported, SearchPlacement::Toolbar},
      {SearchPlacement::Automatic, Support::Noted, Support::Noted, SearchPlacement::Toolbar},
      {SearchPlacement::Automatic, Support::Supported, Support::Unsupported, SearchPlacement::Inline},
      {SearchPlacement::Automatic, Support::Unsupported, Support::Supported, SearchPlacement::Inline},
      {SearchPlacement::Toolbar, Support::Unsupported, Support::Supported, SearchPlacement::Toolbar},
      {SearchPlacement::Toolbar, Support::Supported, Support::Unsupported, SearchPlacement::Inline},
      {SearchPlacement::Inline, Support::Supported, Support::Supported, SearchPlacement::Inline},
  };
  for (const Case& c : cases) {
    // A new harness per case keeps the capabilities set for one row from reaching the next. The
    // lambda borrows `c`, so it has to finish before the loop moves on.
    on_fresh_thread([&] {
      PieceHarness h;
      h.backend->set_capability(Cap::Toolbar, c.toolbar);
      h.backend->set_capability(Cap::ToolbarSearch, c.search);
      EXPECT_EQ(resolve_search_placement(c.requested), c.resolved) << int(c.requested);
    });
  }
}

// Supplies a search over one query signal that starts at "par", and counts submits. The submit
// action captures `this`, so a fixture must stay at its address and outlive every search made from
// it.
struct SearchFixture {
  Signal<std::string> query = Signal<std::string>::create("par");
  int submits = 0;
  NavPageSearch search() {
    NavPageSearch s;
    s.prompt = sources::TextSource("Search cities");
    // The binding itself sits in a signal, so a test can swap the whole binding as well as write a
    // new text through the old one.
    s.query = Signal<SharedTextBinding>::create(std::make_shared<const sources::SignalBinding<std::string>>(query));
    // Suggestions are computed from the query text, so they show which text they were made for:
    // "par" gives "paris" and "parma", "rom" gives "romis" and "romma".
    s.suggest = [](const std::string& q) { return std::vector<std::string>{q + "is", q + "ma"}; };
    s.on_submit = [this](const std::string&) { ++submits; };
    return s;
  }
  // With a selected scope that starts at 0.
  NavPageSearch scoped_search() {
    // The scope function is held in a signal too. A test changes the scope by replacing the
    // function, since this one can only answer 0.
    NavPageSearch s = search();
    s.scope = Signal<ScopeSource>::create(std::make_shared<const std::function<std::uint64_t()>>([] { return 0; }));
    return s;
  }
};

// The result points into `items`, so the list has to outlive it. It is null both when no item has
// the id and when the item with that id is of another kind.
const core::SearchFieldKind* search_field(const core::ToolbarItems& items) {
  for (const auto& item : items)
    if (item.id == "orv::search") return std::get_if<core::SearchFieldKind>(&item.kind);
  return nullptr;
}

TEST(NavSearch, TheToolbarFieldFollowsTheQueryAndTypingIsNotSentBack) {
  on_fresh_thread([] {
    PieceHarness h;
    SearchFixture f;
    const NodeId nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
    // The search gets a child scope of its own, so it can be disposed at the end while the
    // navigation element and the harness live on.
    const Scope scope = orv_reactive::with_scope(Scope::current(), [] { return Scope::new_child(); });
    const NavPageSearch search = f.search();
    // The snapshot is taken before the install and already holds the suggestions for the starting
    // text "par".
    const tree::NavSearchProps snapshot = nav_search_props(search);
    EXPECT_EQ(snapshot.suggestions, (std::vector<std::string>{"paris", "parma"}));
    ASSERT_EQ(snapshot.placement, std::uint8_t(SearchPlacement::Toolbar));
    orv_reactive::with_scope(scope, [&] { nav_search_install(search, nav, snapshot); });
    ASSERT_NE(search_field(core::toolbar_all_items()), nullptr);
    EXPECT_EQ(search_field(core::toolbar_all_items())->placeholder, "Search cities");

    // One write to the query has to refresh two parts of the field, the text and the suggestions
    // derived from it.
    PieceHarness::write(f.query, std::string("rom"));
    EXPECT_EQ(search_field(core::toolbar_all_items())->text, "rom");
    EXPECT_EQ(search_field(core::toolbar_all_items())->suggestions, (std::vector<std::string>{"romis", "romma"}));

    // Toolbar events name an item by its native id, so the id is looked up from the window and the
    // item's own id first.
    const std::uint64_t native = core::toolbar_native_id(core::current_window(), "orv::search");
    core::toolbar_event(native, core::TextChanged{"ber"});
    orv_reactive::batch([] {});
    EXPECT_EQ(f.query.get_untracked(), "ber");
    // Submitting runs the search's submit action once; typing has to come through TextChanged.
    core::toolbar_event(native, core::Submitted{"ber"});
    EXPECT_EQ(f.submits, 1);

    scope.dispose();
    EXPECT_EQ(search_field(core::toolbar_all_items()), nullptr) << "the item goes with the scope";
  });
}

// A new prompt (the locale changed, say) rebuilds the field as it stands:
// what was typed and the suggestions for it stay.
TEST(NavSearch, ANewPromptKeepsTheFieldsTextAndSuggestions) {
  on_fresh_thread([] {
    PieceHarness h;
    SearchFixture f;
    // The prompt is computed from this signal, so it can change after the install without touching
    // the query.
    auto prompt = Signal<std::string>::create("Search cities");
    const NodeId nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
    NavPageSearch search = f.search();
    search.prompt = sources::TextSource::computed([prompt] { return prompt.get(); });
    nav_search_install(search, nav, nav_search_props(search));
    core::toolbar_event(core::toolbar_native_id(core::current_window(), "orv::search"), core::TextChanged{"rom"});
    orv_reactive::batch([] {});
    // Building and typing cause set_toolbar calls of their own, so the count is taken here and
    // only the difference is checked.
    const std::size_t sent = h.backend->calls_of("set_toolbar(").size();

    PieceHarness::write(prompt, std::string("Chercher une ville"));
    // The list is kept in a local because `field` points into it across several checks.
    const core::ToolbarItems items = core::toolbar_all_items();
    const core::SearchFieldKind* field = search_field(items);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholder, "Chercher une ville");
    // The text "rom" was typed after the install. A field rebuilt from the install's snapshot
    // would show "par" with "paris" and "parma" instead.
    EXPECT_EQ(field->text, "rom");
    EXPECT_EQ(field->suggestions, (std::vector<std::string>{"romis", "romma"}));
    EXPECT_EQ(h.backend->calls_of("set_toolbar(").size(), sent + 1) << "only the placeholder is updated";
  });
}

TEST(NavSearch, AnInlineSearchTellsTheElementOncePerDistinctText) {
  on_fresh_thread([] {
    PieceHarness h;
    // This must come before nav_search_props, which puts the resolved placement into the snapshot.
    h.backend->set_capability(Cap::ToolbarSearch, Support::Unsupported);
    SearchFixture f;
    const NodeId nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
    const NavPageSearch search = f.search();
    const tree::NavSearchProps snapshot = nav_search_props(search);
    ASSERT_EQ(snapshot.placement, std::uint8_t(SearchPlacement::Inline));
    nav_search_install(search, nav, snapshot);
    EXPECT_EQ(core::inline_search_owner(core::current_window()), nav);
    PieceHarness::write(f.query, std::string("rom"));
    // The repeated write of "rom" must not reach the element a second time. A total of one also
    // shows that the install sends no Text update for the starting "par".
    PieceHarness::write(f.query, std::string("rom"));
    std::size_t texts = 0;
    for (const auto& u : h.updates_of<tree::NavSearchUpdate>(nav))
      texts += std::holds_alternative<tree::NavSearchUpdate::Text>(u.change);
    EXPECT_EQ(texts, 1u);
  });
}

// A scoped search installed inline on a navigation element.
struct InlineSearch {
  // The tests unpack this struct with structured bindings, which go by declaration order, so
  // reordering the members would change what each name refers to. The order also keeps the harness
  // and the fixture alive until after `search`, whose submit action points into the fixture, is
  // destroyed.
  PieceHarness h;
  SearchFixture f;
  NodeId nav;
  NavPageSearch search;
  InlineSearch() {
    h.backend->set_capability(Cap::ToolbarSearch, Support::Unsupported);
    nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
    search = f.scoped_search();
    nav_search_install(search, nav, nav_search_props(search));
  }
};

// The text, suggestions and scope effects each let the shell catch up after
// their update, so what the element raised meanwhile is delivered at once.
TEST(NavSearch, WhatTheInlineElementRaisesWhileUpdatedIsDeliveredAtOnce) {
  on_fresh_thread([] {
    InlineSearch s;
    auto& [h, f, nav, search] = s;
    // The probe starts watching after the install, so the counts below begin with the first write.
    testing::EventProbe probe(h);
    probe.watch(nav);

    PieceHarness::write(f.query, std::string("rom"));
    ASSERT_EQ(probe.queued(), 2u) << "the text and the suggestions";
    EXPECT_EQ(probe.received(), 2u);
    // The probe's counts add up over the test: two from the query write, and one more for the new
    // scope gives three.
    PieceHarness::write(*search.scope, std::make_shared<const std::function<std::uint64_t()>>([] { return 2; }));
    ASSERT_EQ(probe.queued(), 3u);
    EXPECT_EQ(probe.received(), 3u);
  });
}


TEST(NavSearch, ANewQueryBindingOrScopeSourceIsFollowed) {
  on_fresh_thread([] {
    InlineSearch s;
    auto& [h, f, nav, search] = s;

    auto other = Signal<std::string>::create("lisbon");
    // Here the binding is replaced, not its text: the search must let go of the fixture's "par"
    // signal and read "lisbon" from the new one.
    PieceHarness::write(search.query, std::make_shared<const sources::SignalBinding<std::string>>(other));
    PieceHarness::write(*search.scope, std::make_shared<const std::function<std::uint64_t()>>([] { return 2; }));
    std::vector<std::string> texts;
    std::vector<std::uint64_t> scopes;
    for (const auto& u : h.updates_of<tree::NavSearchUpdate>(nav)) {
      if (const auto* t = std::get_if<tree::NavSearchUpdate::Text>(&u.change)) texts.push_back(t->text);
      if (const auto* s = std::get_if<tree::NavSearchUpdate::Scope>(&u.change)) scopes.push_back(s->scope);
    }
    // Exact lists are compared, so the starting text "par" and scope 0 must not appear as updates;
    // each replacement yields a single one.
    EXPECT_EQ(texts, (std::vector<std::string>{"lisbon"}));
    EXPECT_EQ(scopes, (std::vector<std::uint64_t>{2}));
  });
}


TEST(NavSearch, AnInlineSearchBelongsToTheWindowOfTheOpenToolbarScope) {
  on_fresh_thread([] {
    PieceHarness h;
    h.backend->set_capability(Cap::ToolbarSearch, Support::Unsupported);
    SearchFixture f;
    const NodeId nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
    const NodeId other_window = build_native_node(h.root_ctx(), "orv.container", tree::AnyValue());
    const NavPageSearch search = f.search();
    {
      // The guard is open only while the search is installed. The checks run after it has closed,
      // so the window has to be settled at install time and not looked up again later.
      const core::ToolbarScopeGuard scope(core::ToolbarScope{nav, other_window, nullptr, nullptr, 3});
      nav_search_install(search, nav, nav_search_props(search));
    }
    // The owner is filed under the scope's window and not also under the current one, which must
    // stay without a search.
    EXPECT_EQ(core::inline_search_owner(other_window), nav);
    EXPECT_EQ(core::inline_search_owner(core::current_window()), std::nullopt);
  });
}


// What automation types into an inline search reaches the query and the
// submit action through the navigation element, which the window names as
// its search field while the search is installed.
TEST(NavSearch, AnInlineSearchTakesTypedTextAndSubmitsThroughTheElement) {
  on_fresh_thread([] {
    PieceHarness h;
    h.backend->set_capability(Cap::ToolbarSearch, Support::Unsupported);
    SearchFixture f;
    const NodeId nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
    const NavPageSearch search = f.search();
    const Scope scope = orv_reactive::with_scope(Scope::current(), [] { return Scope::new_child(); });
    orv_reactive::with_scope(scope, [&] { nav_search_install(search, nav, nav_search_props(search)); });
    EXPECT_EQ(orv_core::windows::key_window_search_field(), std::optional(nav));

    // The event goes straight to the navigation element, because an inline search has no toolbar
    // item to address.
    PieceHarness::send(nav, event_kind::toolbar_search_changed, tree::AnyValue::of(std::string("rome")));
    EXPECT_EQ(f.query.get_untracked(), "rome");
    for (const auto& u : h.updates_of<tree::NavSearchUpdate>(nav))
      EXPECT_FALSE(std::holds_alternative<tree::NavSearchUpdate::Text>(u.change)) << "the typed text is not sent back";
    // Typing alone must not submit; the count moves only with the submitted event that follows.
    EXPECT_EQ(f.submits, 0);
    PieceHarness::send(nav, event_kind::toolbar_search_submitted, tree::AnyValue::of(std::string("rome")));
    EXPECT_EQ(f.submits, 1);

    scope.dispose();
    EXPECT_EQ(orv_core::windows::key_window_search_field(), std::nullopt);
    // The element still exists after the disposal, so the event can be sent, but the query must
    // keep "rome".
    PieceHarness::send(nav, event_kind::toolbar_search_changed, tree::AnyValue::of(std::string("oslo")));
    EXPECT_EQ(f.query.get_untracked(), "rome") << "a removed search takes nothing";
  });
}

// Two navigations searching inline in one window, the older one going
// first (a screen rebuilt before the old one is disposed): the newer keeps
// the window's field.
TEST(NavSearch, AnInlineSearchGoesWithItsOwnNavigationOnly) {
  on_fresh_thread([] {
    PieceHarness h;
    h.backend->set_capability(Cap::ToolbarSearch, Support::Unsupported);
    SearchFixture f;
    const NavPageSearch search = f.search();
    // Each call builds a new navigation with a scope of its own. Both share one search and one
    // query, which is enough here because only the window's owner is checked.
    const auto install = [&] {
      const NodeId nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
      const Scope scope = orv_reactive::with_scope(Scope::current(), [] { return Scope::new_child(); });
      orv_reactive::with_scope(scope, [&] { nav_search_install(search, nav, nav_search_props(search)); });
      return std::pair(nav, scope);
    };
    const auto [older, older_scope] = install();
    const auto [newer, newer_scope] = install();
    const NodeId window = core::current_window();
    EXPECT_EQ(core::inline_search_owner(window), newer) << "the newest answers";
    // Removal has to check whose claim it clears: dropping the window's owner unconditionally
    // would take the field from the newer navigation.
    older_scope.dispose();
    EXPECT_EQ(core::inline_search_owner(window), newer);
    newer_scope.dispose();
    EXPECT_EQ(core::inline_search_owner(window), std::nullopt);
  });
}

// Two navigations searching inline in one window (one nested in the
// other, or a screen rebuilt over the old one), either going first: the one
// left is the window's search field, and what is typed into it reaches its
// own query only.
TEST(NavSearch, TheInlineSearchLeftIsTheWindowsFieldWhicheverGoesFirst) {
  for (const bool newer_goes_first : {true, false}) {
    on_fresh_thread([&] {
      PieceHarness h;
      h.backend->set_capability(Cap::ToolbarSearch, Support::Unsupported);
      // Separate fixtures give each navigation its own query, so text delivered to the wrong one
      // shows.
      SearchFixture older_query, newer_query;
      // The fixture is taken by reference because the search's submit action keeps a pointer to
      // it.
      const auto install = [&](SearchFixture& f) {
        const NodeId nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
        const NavPageSearch search = f.search();
        const Scope scope = orv_reactive::with_scope(Scope::current(), [] { return Scope::new_child(); });
        orv_reactive::with_scope(scope, [&] { nav_search_install(search, nav, nav_search_props(search)); });
        return std::pair(nav, scope);
      };
      const auto [older, older_scope] = install(older_query);
      const auto [newer, newer_scope] = install(newer_query);
      EXPECT_EQ(orv_core::windows::key_window_search_field(), std::optional(newer));

      (newer_goes_first ? newer_scope : older_scope).dispose();
      // If the newer one goes first, the window has to fall back to the older search, so its claim
      // must survive being covered by the newer.
      const NodeId left = newer_goes_first ? older : newer;
      SearchFixture& left_query = newer_goes_first ? older_query : newer_query;
      SearchFixture& gone_query = newer_goes_first ? newer_query : older_query;
      EXPECT_EQ(orv_core::windows::key_window_search_field(), std::optional(left)) << newer_goes_first;
      PieceHarness::send(left, event_kind::toolbar_search_changed, tree::AnyValue::of(std::string("rome")));
      EXPECT_EQ(left_query.query.get_untracked(), "rome") << newer_goes_first;
      // The disposed search's query still holds its starting "par", which shows that "rome" went
      // to the remaining one alone.
      EXPECT_EQ(gone_query.query.get_untracked(), "par") << newer_goes_first;

      (newer_goes_first ? older_scope : newer_scope).dispose();
      EXPECT_EQ(orv_core::windows::key_window_search_field(), std::nullopt) << newer_goes_first;
    });
  }
}

}  // namespace
}  // namespace orv_pieces::nav
