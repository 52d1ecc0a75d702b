/*
 * Installs toolbar entries under a node of a test harness and checks two ends: the item list the
 * core toolbar then holds, and the calls the harness's backend recorded. Native events enter
 * through the fixture and reach an entry's signals or callbacks, and the state these leave must
 * show in the item list. Comparing call counts before and after a step catches both a missing
 * correction and a needless repeat. Later tests cover items and actions that end with a reactive
 * scope, the navigation's sidebar toggle, and the toolbar scope that is open while a piece builds.
 */
#include "orv/pieces/toolbar/toolbar_entries.hpp"

#include <gtest/gtest.h>

#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/toolbar/toolbar_scope.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/pieces/nav/nav_toolbar.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces::nav {
// A string route is its own path, and parsing accepts any text, so it never gives an empty
// optional. The navigation test at the end uses std::string routes, so this must be declared
// before that use.
template <>
struct NavRouteTraits<std::string> {
  static std::string path(const std::string& r) { return r; }
  static std::optional<std::string> parse(std::string_view text) { return std::string(text); }
};
}  // namespace orv_pieces::nav

namespace orv_pieces::toolbar {
namespace {

namespace core = orv_core::toolbar;
namespace tree = orv_core::tree;
using orv_reactive::Scope;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

// Returns a pointer into the given list, or null when no item has the id. A pointer taken from a
// temporary list is good only until the end of that full expression, so keep the list in a
// variable to use the item longer.
const ToolbarItem* item_of(const ToolbarItems& items, std::string_view id) {
  for (const ToolbarItem& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

// Keeps the list's order and any duplicates, so comparing the result checks position and count as
// well as presence.
std::vector<std::string> ids(const ToolbarItems& items) {
  std::vector<std::string> out;
  for (const ToolbarItem& item : items) out.push_back(item.id);
  return out;
}

struct ToolbarFixture {
  // Must stay declared before owner, whose initializer already needs the harness's root context.
  PieceHarness h;
  NodeId owner = build_native_node(h.root_ctx(), "orv.label", tree::AnyValue::of(tree::LabelProps{}));
  // The opening parenthesis in the name keeps set_toolbar_items calls, which the icon test counts
  // separately, out of this number.
  std::size_t sends() const { return h.backend->calls_of("set_toolbar(").size(); }
  void event(std::string_view id, const core::ToolbarEvent& e) {
    core::toolbar_event(core::toolbar_native_id(core::current_window(), id), e);
    // The empty batch closes a reactive turn, so checks made after event() see the state that turn
    // ends with.
    orv_reactive::batch([] {});
  }
};

// The callback only counts and never writes the signal, so the state stays false although the
// event reports true. The bar then has to send the unchanged state once more to correct the native
// control.
TEST(ToolbarEntries, AToggleWhoseCallbackKeepsItsStateSnapsBack) {
  on_fresh_thread([] {
    ToolbarFixture f;
    auto on = Signal<bool>::create(false);
    ToolbarEntry toggle = toolbar_item_new("pin", "Pin");
    toggle.kind = ToolbarEntry::Kind::Toggle;
    toggle.state = [on] { return on.get(); };
    int asked = 0;
    toggle.on_toggle = [&](bool) { ++asked; };
    toolbar_install(f.owner, std::vector<ToolbarEntry>{toggle});
    ASSERT_TRUE(item_of(core::toolbar_all_items(), "pin"));

    const std::size_t before = f.sends();
    f.event("pin", core::Toggled{true});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.sends(), before + 1) << "Checked goes out again with the kept state";
    EXPECT_EQ(std::get<core::ToggleKind>(item_of(core::toolbar_all_items(), "pin")->kind).checked, false);

    PieceHarness::write(on, true);
    PieceHarness::write(on, true);
    // One send came from the refused event and one from the first write. The second write stores
    // the value already there and adds none.
    EXPECT_EQ(f.sends(), before + 2) << "one Checked per change of the application's state";
    // The signal is true by now, so the reported flag matches the state and the callback is not
    // called again.
    f.event("pin", core::Toggled{true});
    EXPECT_EQ(asked, 1) << "a toggle to the state it has asks nothing";
  });
}

// The callback takes the user's flag, and the application's own rule, an
// effect made before the bar, puts the state back later in the same turn:
// the bar must end on the state the turn leaves, not on the flag the action
// sent while the callback's write stood.
TEST(ToolbarEntries, AToggleStateTheApplicationsEffectPutsBackIsShown) {
  on_fresh_thread([] {
    ToolbarFixture f;
    auto pinned = Signal<bool>::create(false);
    auto allowed = Signal<bool>::create(false);
    // The effect tracks pinned but reads allowed untracked, so a change of allowed alone does not
    // run it. After its own write of false the condition fails, which keeps it from writing again.
    orv_reactive::Effect::create([pinned, allowed] {
      if (pinned.get() && !allowed.get_untracked()) pinned.set(false);
    });
    ToolbarEntry pin = toolbar_item_new("pin", "Pin");
    pin.kind = ToolbarEntry::Kind::Toggle;
    pin.state = [pinned] { return pinned.get(); };
    pin.on_toggle = [pinned](bool on) { pinned.set(on); };
    toolbar_install(f.owner, std::vector<ToolbarEntry>{pin});
    const auto checked = [] { return std::get<core::ToggleKind>(item_of(core::toolbar_all_items(), "pin")->kind).checked; };

    // Within this turn pinned goes from false to true in the callback and back to false in the
    // effect. Its value is the same before and after, so a bar that compared only those two would
    // leave the control on.
    f.event("pin", core::Toggled{true});
    EXPECT_FALSE(pinned.get_untracked());
    EXPECT_FALSE(checked()) << "the toggle is put back off";

    // With allowed set, the effect leaves the next toggle alone. The count is taken after this
    // write so that it covers the event only.
    PieceHarness::write(allowed, true);
    const std::size_t before = f.sends();
    f.event("pin", core::Toggled{true});
    EXPECT_TRUE(pinned.get_untracked());
    EXPECT_TRUE(checked());
    EXPECT_EQ(f.sends(), before + 1) << "a state taken as it came goes out once";
  });
}

TEST(ToolbarEntries, PickersBoundTogglesAndLabelsFollowTheirSignals) {
  on_fresh_thread([] {
    ToolbarFixture f;
    // Two choices give the indexes 0 and 1, so 7 is out of range on purpose and the item must show
    // min(7, 1) = 1.
    auto selected = Signal<std::uint64_t>::create(7);
    auto bound = Signal<bool>::create(false);
    auto title = Signal<std::string>::create("Map");
    ToolbarEntry picker = toolbar_item_new("view", sources::TextSource::computed([title] { return title.get(); }));
    picker.kind = ToolbarEntry::Kind::Picker;
    picker.choices = {"List", "Map"};
    picker.selection = selected;
    ToolbarEntry follow = toolbar_item_new("follow", "Follow");
    follow.kind = ToolbarEntry::Kind::BoundToggle;
    follow.bound = bound;
    toolbar_install(f.owner, std::vector<ToolbarEntry>{picker, follow});
    EXPECT_EQ(std::get<core::SegmentedKind>(item_of(core::toolbar_all_items(), "view")->kind).selected, 1u)
        << "a selection past the choices shows the last";

    // Neither entry has a callback here, so the event itself must write the user's choice into the
    // bound signal.
    f.event("view", core::Selected{0});
    EXPECT_EQ(selected.get_untracked(), 0u);
    f.event("follow", core::Toggled{true});
    EXPECT_TRUE(bound.get_untracked());

    // The label is a computed text, so writing the signal it reads must reach the installed item
    // without another install.
    PieceHarness::write(title, std::string("Globe"));
    EXPECT_EQ(item_of(core::toolbar_all_items(), "view")->label, "Globe");
  });
}

// The bar takes the user's change from the native event itself: an
// application whose callback refuses it, writing the old value back in the
// same turn, must still see the bar put back.
TEST(ToolbarEntries, ABoundToggleOrPickerShowsTheValueTheApplicationWritesBack) {
  on_fresh_thread([] {
    ToolbarFixture f;
    auto follow = Signal<bool>::create(false);
    auto view = Signal<std::uint64_t>::create(1);
    ToolbarEntry toggle = toolbar_item_new("follow", "Follow");
    toggle.kind = ToolbarEntry::Kind::BoundToggle;
    toggle.bound = follow;
    // Runs after the event's own write: follow goes from false to true and back to false here. In
    // the opposite order the user's value would win and the checks below would fail.
    toggle.on_toggle = [follow](bool) { follow.set(false); };  // no permission to follow
    ToolbarEntry picker = toolbar_item_new("view", "View");
    picker.kind = ToolbarEntry::Kind::Picker;
    picker.choices = {"List", "Map", "Globe"};
    picker.selection = view;
    picker.on_pick = [view](std::uint64_t) { view.set(1); };  // only the map is available
    toolbar_install(f.owner, std::vector<ToolbarEntry>{toggle, picker});
    auto checked = [] { return std::get<core::ToggleKind>(item_of(core::toolbar_all_items(), "follow")->kind).checked; };
    auto selected = [] { return std::get<core::SegmentedKind>(item_of(core::toolbar_all_items(), "view")->kind).selected; };

    f.event("follow", core::Toggled{true});
    EXPECT_FALSE(follow.get_untracked());
    EXPECT_FALSE(checked()) << "the toggle is put back off";
    // The pick of 2 is stored first and the callback then writes 1, the value from before the
    // event. The item must go back to 1 although the signal ends where it began.
    f.event("view", core::Selected{2});
    EXPECT_EQ(view.get_untracked(), 1u);
    EXPECT_EQ(selected(), 1u) << "the picker is put back on the map";

    // Still only one send per change the application makes itself.
    const std::size_t before = f.sends();
    PieceHarness::write(follow, true);
    PieceHarness::write(follow, true);
    EXPECT_TRUE(checked());
    EXPECT_EQ(f.sends(), before + 1);
  });
}

// A new label is an update of the shown item; a new icon makes it another
// item, which the bar inserts in place of the old one.
TEST(ToolbarEntries, AComputedIconNameThatChangesReachesTheBar) {
  on_fresh_thread([] {
    ToolbarFixture f;
    auto pinned = Signal<bool>::create(false);
    auto title = Signal<std::string>::create("Pin");
    ToolbarEntry pin = toolbar_item_new("pin", sources::TextSource::computed([title] { return title.get(); }));
    pin.icon_name =
        sources::TextSource::computed([pinned] { return std::string(pinned.get() ? "pin-filled" : "pin"); });
    // Has a symbol and no icon name, so it shows that rebuilding its neighbour's icon does not
    // disturb an entry with a fixed symbol.
    ToolbarEntry share = toolbar_item_new("share", "Share");
    share.symbol = orv_core::menu::SymbolIcon{3};
    toolbar_install(f.owner, std::vector<ToolbarEntry>{pin, share});
    // The lambda returns the icon by value, so the copy outlives the temporary item list it was
    // found in.
    const auto icon_of = [](std::string_view id) { return item_of(core::toolbar_all_items(), id)->icon; };
    ASSERT_EQ(icon_of("pin"), core::ToolbarIcon{orv_core::menu::NamedIcon{"pin"}});
    // Counts calls that set the item list, as opposed to sends(), which counts updates of an item
    // already shown. The two counts tell an insertion from a label change.
    const auto structural = [&] { return f.h.backend->calls_of("set_toolbar_items(").size(); };
    const std::size_t inserted = structural();

    PieceHarness::write(pinned, true);
    EXPECT_EQ(icon_of("pin"), core::ToolbarIcon{orv_core::menu::NamedIcon{"pin-filled"}});
    EXPECT_EQ(structural(), inserted + 1) << "the item with the new icon is inserted anew";
    EXPECT_EQ(icon_of("share"), core::ToolbarIcon{orv_core::menu::SymbolIcon{3}})
        << "an entry without an icon name keeps its symbol";

    // Taken after the icon change, so that whatever that step sent does not count towards the
    // label's single update.
    const std::size_t updates = f.sends();
    PieceHarness::write(title, std::string("Unpin"));
    EXPECT_EQ(item_of(core::toolbar_all_items(), "pin")->label, "Unpin");
    EXPECT_EQ(icon_of("pin"), core::ToolbarIcon{orv_core::menu::NamedIcon{"pin-filled"}});
    EXPECT_EQ(structural(), inserted + 1) << "a label alone moves nothing";
    EXPECT_EQ(f.sends(), updates + 1);
  });
}

// Both installs name the same owner node, so only the reactive scope they ran in can tell their
// items apart. One passes a list and the other a function that returns one, which covers both
// forms of toolbar_install.
TEST(ToolbarEntries, DisposingAPagesScopeRemovesOnlyItsItems) {
  on_fresh_thread([] {
    ToolbarFixture f;
    const Scope first = Scope::new_child();
    const Scope second = Scope::new_child();
    orv_reactive::with_scope(first, [&] { toolbar_install(f.owner, std::vector<ToolbarEntry>{toolbar_item_new("a", "A")}); });
    orv_reactive::with_scope(second, [&] {
      toolbar_install(f.owner, [] { return std::vector<ToolbarEntry>{toolbar_item_new("b", "B")}; });
    });
    EXPECT_EQ(ids(core::toolbar_all_items()), (std::vector<std::string>{"a", "b"}));
    first.dispose();
    orv_reactive::batch([] {});
    EXPECT_EQ(ids(core::toolbar_all_items()), (std::vector<std::string>{"b"}));
  });
}

// The action ids inside a toolbar menu's entries, submenus included.
void collect_menu_actions(const orv_core::menu::MenuItems& items, std::vector<std::uint64_t>& out) {
  // Walks depth first, so a submenu's actions follow those of the entries before it. An action of
  // 0 counts as no action and is left out.
  for (const orv_core::menu::MenuItem& item : items) {
    if (const auto* command = item.as_command(); command && command->action != 0) out.push_back(command->action);
    if (const auto* submenu = item.as_submenu()) collect_menu_actions(submenu->children, out);
  }
}

// How many actions the menu registry holds, among every id handed out so far.
std::size_t live_menu_actions() {
  // Taking an id uses it up, but gives an upper bound: ids are counted from 1 up to, and without,
  // this one. A lookup that gives null is an id with no action, and adds 0.
  const std::uint64_t next = orv_core::menu::take_action_id();
  std::size_t live = 0;
  for (std::uint64_t id = 1; id < next; ++id) live += orv_core::menu::menu_action_get(id) != nullptr;
  return live;
}

// A page with a toolbar menu, shown and left again and again, must not leave
// its menu's actions behind: they end with the page, as its items do.
TEST(ToolbarEntries, AMenusEntryActionsEndWithTheScopeThatInstalledThem) {
  on_fresh_thread([] {
    ToolbarFixture f;
    int ran = 0;
    std::vector<std::uint64_t> dropped;
    const auto visit = [&] {
      const Scope page = Scope::new_child();
      orv_reactive::with_scope(page, [&] {
        ToolbarEntry sort = toolbar_item_new("sort", "Sort");
        sort.kind = ToolbarEntry::Kind::Menu;
        // The item's own action also counts into ran, but it is not among the menu entries
        // collected below and so is never dispatched here.
        sort.action = [&] { ++ran; };
        sort.menu = {menus::MenuEntry::item("By name", [&] { ++ran; }),
                     menus::MenuEntry::submenu("More", {menus::MenuEntry::item("By date", [&] { ++ran; })})};
        toolbar_install(f.owner, std::vector<ToolbarEntry>{sort});
      });
      const ToolbarItems items = core::toolbar_all_items();
      const ToolbarItem* item = item_of(items, "sort");
      // Does not return on failure, so the page is still disposed of when the item is missing; the
      // test on the next use of item guards against null.
      EXPECT_TRUE(item);
      std::vector<std::uint64_t> shown;
      if (item) collect_menu_actions(std::get<core::MenuKind>(item->kind).entries, shown);
      // The two are "By name" and "By date"; the submenu "More" is only a container for the
      // second.
      EXPECT_EQ(shown.size(), 2u);
      // While the page shows, its menu works.
      for (const std::uint64_t id : shown) orv_core::menu::dispatch_menu_action(id);
      page.dispose();
      orv_reactive::batch([] {});
      dropped.insert(dropped.end(), shown.begin(), shown.end());
    };

    for (int i = 0; i < 50; ++i) visit();
    // The first fifty visits set the baseline, so one-time registrations do not count. A single
    // action left per visit would make the second count higher by 50.
    const std::size_t after_fifty = live_menu_actions();
    for (int i = 0; i < 50; ++i) visit();
    EXPECT_EQ(live_menu_actions(), after_fifty) << "each visit left actions in the menu registry";
    EXPECT_EQ(ran, 100 * 2);
    // Equal counts alone could hide an old action that stayed while another went, so each id ever
    // shown is looked up too.
    for (const std::uint64_t id : dropped) EXPECT_FALSE(orv_core::menu::menu_action_get(id)) << id;
  });
}

TEST(NavToolbar, TheSidebarToggleComesFirstWhereTheBackendHasAToolbar) {
  on_fresh_thread([] {
    ToolbarFixture f;
    // Compared again after the install, which must leave the current toolbar scope as it found it.
    const auto depth_before = core::toolbar_scope_node();
    nav::nav_toolbar_install(f.owner, nav::kToolbarContent, nullptr,
                             {{toolbar_item_new("share", "Share")}, true, f.owner, [] {}});
    const ToolbarItems items = core::toolbar_all_items();
    EXPECT_EQ(ids(items), (std::vector<std::string>{kSidebarToggleId, "share"}));
    EXPECT_EQ(items[0].label, orv_localization::translate("orv_toggle_sidebar"));
    EXPECT_EQ(items[0].icon, core::ToolbarIcon(orv_core::menu::SymbolIcon{20}));
    EXPECT_EQ(core::toolbar_scope_node(), depth_before) << "the scope is closed again";

    // Changed between the two installs: the first toggle is already in the bar and stays, while
    // the second install must add "more" without a toggle of its own.
    f.h.backend->set_capability(orv_core::Cap::Toolbar, orv_core::Support::Unsupported);
    const NodeId other = build_native_node(f.h.root_ctx(), "orv.label", tree::AnyValue::of(tree::LabelProps{}));
    nav::nav_toolbar_install(other, nav::kToolbarContent, nullptr, {{toolbar_item_new("more", "More")}, true, other, [] {}});
    EXPECT_EQ(ids(core::toolbar_all_items()), (std::vector<std::string>{kSidebarToggleId, "share", "more"}))
        << "without a toolbar only the declared items are added";
  });
}

// The toggle is named in the language shown, also after the language changes.
TEST(NavToolbar, TheSidebarTogglesLabelFollowsTheLanguage) {
  on_fresh_thread([] {
    ToolbarFixture f;
    // No entries are declared, so the sidebar toggle is the only item and its label is at index 0.
    nav::nav_toolbar_install(f.owner, nav::kToolbarContent, nullptr, {{}, true, f.owner, [] {}});
    for (const char* locale : {"fr", "de", "en"}) {
      orv_reactive::batch([&] { orv_localization::current_locale_signal().set(locale); });
      const ToolbarItems items = core::toolbar_all_items();
      ASSERT_EQ(ids(items), std::vector<std::string>{kSidebarToggleId});
      // The expected text is looked up by explicit locale, so it does not depend on the signal the
      // label itself follows.
      EXPECT_EQ(items[0].label, orv_localization::translate_with_args(locale, "orv_toggle_sidebar", {})) << locale;
    }
  });
}

// Records the toolbar scope it is built in.
struct ScopeProbe {
  std::vector<std::pair<NodeId, std::uint8_t>>* seen;
  NodeId build(BuildCtx ctx) && {
    // Reads the scope at the moment of building, not when the probe is made, so the record shows
    // whether the scope was already open by then.
    seen->emplace_back(core::toolbar_scope_node().second, core::toolbar_scope_style());
    return build_native_node(ctx, "orv.label", tree::AnyValue::of(tree::LabelProps{}));
  }
};

TEST(NavToolbar, ScopedBuildsOpenTheirScopeOnlyWhileTheyBuild) {
  on_fresh_thread([] {
    ToolbarFixture f;
    std::vector<std::pair<NodeId, std::uint8_t>> seen;
    // Makes a new probe on each call, since build() consumes the piece it is called on.
    const auto probe = [&]() -> AnyPiece { return ScopeProbe{&seen}; };
    const auto outside = core::toolbar_scope_node();
    nav::toolbar_scoped_build(f.owner, nav::kToolbarHosted, probe, f.h.root_ctx());
    nav::toolbar_scoped_build_plain(f.owner, nav::kToolbarContent, probe, f.h.root_ctx());
    // Takes no style argument, yet the probe must record kToolbarContent for it.
    nav::toolbar_scoped_build_content(f.owner, ScopeProbe{&seen}, f.h.root_ctx());
    EXPECT_EQ(seen, (std::vector<std::pair<NodeId, std::uint8_t>>{
                        {f.owner, nav::kToolbarHosted}, {f.owner, nav::kToolbarContent}, {f.owner, nav::kToolbarContent}}));
    EXPECT_EQ(core::toolbar_scope_node(), outside);
    // The exception has to reach the caller, and the scope has to close during unwinding;
    // otherwise later builds would find this owner still in force.
    EXPECT_THROW(nav::toolbar_scoped_build_plain(f.owner, 2, [&]() -> AnyPiece { throw std::runtime_error("build"); },
                                                 f.h.root_ctx()),
                 std::runtime_error);
    EXPECT_EQ(core::toolbar_scope_node(), outside) << "a failed build closes its scope too";
  });
}

TEST(NavToolbar, TheSidebarToggleHidesAndShowsASplitNavigationsSidebar) {
  struct Case {
    const char* what;
    bool with_flag;
  };
  for (const Case c : {Case{"the element's own sidebar", false}, Case{"an application flag follows", true}}) {
    on_fresh_thread([&] {
      PieceHarness h;
      auto path = Signal<std::vector<std::string>>::create({});
      auto shown = Signal<bool>::create(true);
      nav::NavDestination home;
      home.title = "Home";
      auto piece = nav::NavPiece<std::string>("Travel", path).destination("home", home).sidebar_toggle();
      // Only this case hands the signal to the piece. In the other one shown stays unconnected and
      // must remain true throughout.
      if (c.with_flag) piece = std::move(piece).sidebar_visible(shown);
      const NodeId nav = h.build(std::move(piece));
      ASSERT_EQ(h.props_of<tree::NavProps>(nav).mode, std::uint8_t(nav::NavMode::Split));
      const auto all_items = core::toolbar_all_items();  // the item points into it
      const ToolbarItem* toggle = item_of(all_items, kSidebarToggleId);
      ASSERT_TRUE(toggle);
      const std::size_t before = h.backend->calls_of("dismiss_toolbar_flyout").size();
      orv_core::menu::dispatch_menu_action(toggle->action);
      // With the flag, the first dispatch turns shown from true to false and the second turns it
      // back. Without it, the expected value is true both times.
      EXPECT_EQ(shown.get_untracked(), !c.with_flag) << c.what;
      // Uses the action id from the list read before the first dispatch, so that id must still
      // work after the sidebar's state has changed.
      orv_core::menu::dispatch_menu_action(toggle->action);
      EXPECT_EQ(h.backend->calls_of("dismiss_toolbar_flyout").size(), before + 2)
          << c.what << ": the navigation element's native side toggles its pane each time";
      EXPECT_TRUE(shown.get_untracked()) << c.what;
    });
  }
}

}  // namespace
}  // namespace orv_pieces::toolbar
