/*
 * Drives the WinUI backend as the tree would and checks what comes out on three sides: the calls
 * recorded by the fake shim, the hosting state kept in winui_state(), and the events collected in
 * delivered. Tests make nodes through the fixture, attach, update and detach them, then read the
 * shim's last call or a fresh copy of the host. Creation order matters: a navigation that can host
 * a menu waits in pending_nav until a menu or a list takes it, so the node made next decides what
 * becomes of it. Page sizes in a navigation arrive only when the posted work is run, while an
 * inspector pane hears its size as it is attached.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/core/list/native_props.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/spec/theme/palette.hpp"
#include "orv/toolkit_winui/navigation_hosting.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
namespace tree = orv_core::tree;

// Holds the backend and the handles made through it, so a test can end without cleaning up. A test
// that disposes a view itself must make it with backend.create_view directly, or the destructor
// would dispose it a second time.
class NavigationHosting : public ::testing::Test, public testing::WinuiFixture {
 protected:
  // Views go in the reverse order of their creation, so menus and pages made after a navigation go
  // before it. Only then can the handle and registry checks tell a leak from a view that is merely
  // still alive. They run here, in the body, while the backend and the shim still exist.
  ~NavigationHosting() override {
    for (auto it = views.rbegin(); it != views.rend(); ++it) backend.dispose_view(*it);
    EXPECT_TRUE(shim.live_handles().empty());
    EXPECT_EQ(testing::filled_registries(), std::vector<std::string>{});
  }
  // The context is the word the node's events carry, so tests tell receivers apart by it. It need
  // not be unique: the mode test gives 1 to several navigations.
  orv_core::NativeHandle create(std::string_view kind, AnyValue props, std::uint64_t context) {
    views.push_back(backend.create_view(kind, props, context));
    return views.back();
  }
  orv_core::NativeHandle page(std::uint64_t context) { return create("orv.nav_page", AnyValue(), context); }
  // Returns a copy taken at the time of the call, and the borrow ends with the statement. Call it
  // again after a change, since an earlier copy keeps the old pages. An element that is not
  // registered as a navigation makes at() throw and fails the test.
  NavHost host(orv_core::NativeHandle nav) { return winui_state().nav_hosts.borrow()->at(element_of(nav)); }
  // Whether each page was last made visible.
  std::vector<std::int64_t> shown(const std::vector<orv_core::NativeHandle>& pages) {
    // Gives one entry per page, in the order asked: 1 shown, 0 hidden, -1 when the log holds no
    // visibility call for it. The whole log is read and the last call wins, so after
    // shim.clear_log() a page reads -1 until it is set again.
    std::vector<std::int64_t> out;
    for (orv_core::NativeHandle p : pages) {
      std::int64_t last = -1;
      for (const orv::testing::FakeCall& call : shim.calls())
        if (call.entry == "orv_xaml_set_visible" && call.element == element_of(p)) last = call.integer(1);
      out.push_back(last);
    }
    return out;
  }
  void update(orv_core::NativeHandle nav, tree::NavUpdate change) {
    backend.update_view(nav, "orv.nav", AnyValue::of(std::move(change)), std::nullopt);
  }

  // The shim and the delivered events come from the base classes, which are built before this
  // member and destroyed after it, so the backend can still call the shim while it goes away.
  WinuiBackend backend{{}};
  std::vector<orv_core::NativeHandle> views;
};

TEST_F(NavigationHosting, AStackShowsItsTopPageUnderItsTitle) {
  const orv_core::NativeHandle nav = create("orv.nav", AnyValue::of(tree::NavProps{.title = "Trips", .mode = 1}), 1);
  EXPECT_FALSE(winui_state().pending_nav.borrow()->has_value());  // a stack hosts no menu
  const orv_core::NativeHandle first = page(11), second = page(12);
  backend.attach_native(nav, first, 0);
  // The first stacked page takes the navigation's own title; the second starts with an empty one
  // until a Title update names it.
  EXPECT_EQ(shim.last("orv_xaml_nav_set_header").text(1), "Trips");
  EXPECT_EQ(shim.last("orv_xaml_nav_set_back").integer(1), 0);
  backend.attach_native(nav, second, 1);
  EXPECT_EQ(shim.last("orv_xaml_nav_set_header").text(1), "");
  EXPECT_EQ(shim.last("orv_xaml_nav_set_back").integer(1), 1);
  EXPECT_EQ(shown({first, second}), (std::vector<std::int64_t>{0, 1}));
  // A title goes to the page on top, here the second. The first keeps "Trips", which is why the
  // header can return to it after the pop below.
  update(nav, {tree::NavUpdate::Title{"Lisbon"}});
  EXPECT_EQ(host(nav).pages.back().title, "Lisbon");
  backend.detach_native(nav, second);
  // Pages are children of the host's inner pages_host and not of the navigation element, so that
  // is where the removal must be made.
  EXPECT_EQ(shim.last("orv_xaml_remove_child").element, host(nav).pages_host);
  EXPECT_EQ(shim.last("orv_xaml_nav_set_back").integer(1), 0);
  EXPECT_EQ(shim.last("orv_xaml_nav_set_header").text(1), "Trips");
  EXPECT_EQ(shown({first}), (std::vector<std::int64_t>{1}));
}

// The mode decides the native element's shape: a stack is the minimal
// style, without a pane; tabs put the pane across the top and a rail makes
// it a column of icons, each showing one page at a time.
TEST_F(NavigationHosting, TheModeShapesTheNativeElement) {
  // One row per shape: what the tree asks for, then what the native element and the host record
  // must show for it.
  struct Case {
    std::uint8_t mode;
    bool document_tabs;
    // Argument 5 of orv_xaml_nav_new, 1 for a stack and 0 for the other modes tried.
    std::int64_t minimal;
    std::uint8_t tabbed;
    std::vector<std::int64_t> panes;  // the pane modes asked of the element
  };
  // Only modes 2 and 3 ask for a pane, each with its own number. Mode 4 counts as tabbed yet asks
  // for none, and document tabs change nothing for mode 2, which still gives tabbed 1 and pane
  // {2}.
  const Case cases[] = {
      {0, false, 0, 0, {}}, {1, false, 1, 0, {}},   {2, false, 0, 1, {2}},
      {3, false, 0, 1, {3}}, {2, true, 0, 1, {2}}, {4, false, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.mode) << (c.document_tabs ? " with document tabs" : ""));
    // The navigations of earlier rows stay alive until the destructor, so the log is emptied to
    // leave only this row's calls in panes.
    shim.clear_log();
    tree::NavProps props{.mode = c.mode};
    if (c.document_tabs) props.document_tabs = tree::NavDocumentTabs{};
    const orv_core::NativeHandle nav = create("orv.nav", AnyValue::of(props), 1);
    EXPECT_EQ(shim.last("orv_xaml_nav_new").integer(5), c.minimal);
    EXPECT_EQ(host(nav).tabbed, c.tabbed);
    // The calls are collected rather than just the last one read, so a pane set twice, or set
    // where none is wanted, fails as well.
    std::vector<std::int64_t> panes;
    for (const orv::testing::FakeCall& call : shim.calls())
      if (call.entry == "orv_xaml_nav_set_pane") {
        EXPECT_EQ(call.element, element_of(nav));
        panes.push_back(call.integer(1));
      }
    EXPECT_EQ(panes, c.panes);
  }
}

TEST_F(NavigationHosting, TabsWithoutDocumentTabsShowTheSelectedPageOnly) {
  const orv_core::NativeHandle nav = create("orv.nav", AnyValue::of(tree::NavProps{.mode = 2}), 1);
  create("orv.nav_menu", AnyValue::of(tree::NavMenuItems{.titles = {"Home", "Trips"}}), 2);
  const orv_core::NativeHandle content = page(10), a = page(21), b = page(22);
  // Index 0 is the content page's place, so the tab pages are attached from index 1.
  backend.attach_native(nav, content, 0);
  backend.attach_native(nav, a, 1);
  backend.attach_native(nav, b, 2);
  // With no selection from the tree the first page shows.
  EXPECT_EQ(shown({a, b}), (std::vector<std::int64_t>{1, 0}));
  // CurrentPage counts the tab pages alone, without the content page: 1 means b, although b was
  // attached at index 2.
  update(nav, {tree::NavUpdate::CurrentPage{1}});
  EXPECT_EQ(shown({a, b}), (std::vector<std::int64_t>{0, 1}));
}

TEST_F(NavigationHosting, AReorderedStackShowsItsNewTopPage) {
  const orv_core::NativeHandle nav = create("orv.nav", AnyValue::of(tree::NavProps{.title = "Trips", .mode = 1}), 1);
  const orv_core::NativeHandle first = page(11), second = page(12), third = page(13);
  const std::vector pages{first, second, third};
  const char* titles[] = {"Lisbon", "Porto", "Faro"};
  for (std::size_t i = 0; i < 3; ++i) {
    backend.attach_native(nav, pages[i], i);
    // Each title must follow its own attach, because it names whichever page is on top at that
    // moment.
    update(nav, {tree::NavUpdate::Title{titles[i]}});
  }
  EXPECT_EQ(shown(pages), (std::vector<std::int64_t>{0, 0, 1}));
  // Each entry is the old index of the page that takes that place: {1, 2, 0} turns Lisbon, Porto,
  // Faro into Porto, Faro, Lisbon. The first page is now on top and its title moves with it, while
  // the back button stays because three pages remain.
  update(nav, {tree::NavUpdate::PageOrder{{1, 2, 0}}});
  EXPECT_EQ(shown(pages), (std::vector<std::int64_t>{1, 0, 0}));
  EXPECT_EQ(shim.last("orv_xaml_nav_set_header").text(1), "Lisbon");
  EXPECT_EQ(shim.last("orv_xaml_nav_set_back").integer(1), 1);
}

TEST_F(NavigationHosting, StackedPagesHearTheirSizeOnceLaidOut) {
  const orv_core::NativeHandle nav = create("orv.nav", AnyValue::of(tree::NavProps{.title = "Trips", .mode = 1}), 1);
  const orv_core::NativeHandle first = page(11);
  // The fake shim measures nothing, so the test writes the size through the call's two out
  // pointers; argument 0 is the element. The 390 must come back unchanged as the width of the
  // report.
  shim.on("orv_xaml_width_height", [](orv::testing::FakeCall& call) {
    *call.pointer<double>(1) = 390;
    *call.pointer<double>(2) = 700;
  });
  backend.attach_native(nav, first, 0);
  EXPECT_TRUE(delivered.empty());  // deferred to the loop
  shim.run_posted();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].context, 11u);
  EXPECT_EQ(payload<tree::SizeReport>(0).width, 390);
  // A page that left before the step ran hears nothing.
  const orv_core::NativeHandle second = page(12);
  backend.attach_native(nav, second, 1);
  backend.detach_native(nav, second);
  shim.run_posted();
  // Still the one report from before: the second page left in time, and the first is not told its
  // size again.
  EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(NavigationHosting, ContentPageMenuAndSelectedPages) {
  const orv_core::NativeHandle nav = create("orv.nav", AnyValue::of(tree::NavProps{.title = "Trips", .document_tabs = tree::NavDocumentTabs{}, .mode = 2}), 1);
  tree::NavMenuItems items;
  items.titles = {"Home", "Trips\nAbroad", "Saved"};
  items.tab_ids = {"h", "t", "s"};
  items.glyphs = {std::nullopt, "plane", std::nullopt};
  items.section_titles = {std::nullopt, "Away\nfrom home", std::nullopt};
  const orv_core::NativeHandle menu = create("orv.nav_menu", AnyValue::of(items), 2);
  // Tab titles are joined with the 0x1F separator, so a line break inside a title can stay. The
  // menu rows are joined with line breaks, so there the same title has its break turned into a
  // space; otherwise three rows would read as four.
  EXPECT_EQ(shim.last("orv_xaml_doc_tabs_sync").text(1), "Home\x1FTrips\nAbroad\x1FSaved");
  const auto set_items = shim.last("orv_xaml_nav_set_items");
  EXPECT_EQ(set_items.text(1), "Home\nTrips Abroad\nSaved");
  // Each column carries one entry per row even when the tree gave none, so that the columns line
  // up by row.
  EXPECT_EQ(set_items.text(4), "0\n0\n0");  // no tints
  // The last column heads sections; a glyph has no place in it.
  EXPECT_EQ(set_items.text(8), "\nAway from home\n");
  EXPECT_EQ(shim.last("orv_xaml_nav_set_selected").integer(1), -1);  // 0xFFFFFFFF: none
  EXPECT_EQ(backend.native_size(menu, "orv.nav_menu", {}).width, 0);  // a placeholder

  const orv_core::NativeHandle content = page(10);
  backend.attach_native(nav, content, 0);
  EXPECT_EQ(shim.last("orv_xaml_nav_set_page").args.size(), 2u);
  // The frame asks for a height of 500, but the content page is a hosted page and its geometry
  // goes out with 60.
  backend.set_view_frame(content, {0, 0, 320.4, 500}, std::nullopt);
  EXPECT_EQ(shim.last("orv_xaml_set_geometry").integer(4), 60);  // a content page keeps its strip height
  const orv_core::NativeHandle a = page(21), b = page(22), c = page(23);
  // The loop adds 1 to the index because the content page holds index 0.
  for (std::size_t i = 0; i < 3; ++i) backend.attach_native(nav, std::vector{a, b, c}[i], i + 1);
  EXPECT_EQ(shown({a, b, c}), (std::vector<std::int64_t>{1, 0, 0}));
  update(nav, {tree::NavUpdate::CurrentPage{7}});  // past the end: the last page
  EXPECT_EQ(shown({a, b, c}), (std::vector<std::int64_t>{0, 0, 1}));
  // The order also decides which pages stay. Of a, b, c it names 2 and 0, giving c then a; 9 is
  // past the end and is skipped, and b, which no entry names, drops out of the host's list.
  update(nav, {tree::NavUpdate::PageOrder{{2, 0, 9}}});
  const NavHost after = host(nav);
  ASSERT_EQ(after.pages.size(), 2u);
  EXPECT_EQ(after.pages[0].page_node, 23u);
  EXPECT_EQ(after.pages[1].page_node, 21u);

  // Emptied so that the whole log can be compared below: a new selection must cost a single call,
  // without sending the rows or the document tabs again. The navigation is e1, the first handle
  // made.
  shim.clear_log();
  backend.update_view(menu, "orv.nav_menu",
                      AnyValue::of(tree::NavMenuUpdate{tree::NavMenuUpdate::Selection{1}}), std::nullopt);
  EXPECT_EQ(shim.log(), std::vector<std::string>{"orv_xaml_nav_set_selected(e1, 1)"});
  backend.detach_native(nav, content);
  EXPECT_EQ(host(nav).content_page, nullptr);  // never handed on once it left
}

// Role tints resolve once, when the rows are sent; the tree sends the same
// rows after a theme change, so the backend gives them again itself, and
// the row on screen, whoever chose it, stays selected.
TEST_F(NavigationHosting, AThemeChangeRecoloursMenuIconsAndKeepsTheRowOnScreen) {
  const testing::KeepThemePalette keep;
  using orv_spec::ColorRef;
  using orv_spec::ThemeRole;
  orv_spec::set_theme_palette(orv_spec::light_palette());
  const orv_core::NativeHandle rail = create("orv.nav", AnyValue::of(tree::NavProps{.mode = 3}), 1);
  tree::NavMenuItems rows;
  rows.titles = {"Home", "Trips", "Saved"};
  rows.icons = {"house", "plane", "star"};
  // The three kinds of tint: a theme role, which must follow the theme, a fixed colour, which must
  // not change, and none, which is sent as 0.
  rows.icon_tints = {ColorRef::role(ThemeRole::Accent), ColorRef(orv_geometry::Rgba{0, 0.5, 1, 1}), std::nullopt};
  rows.second_icons = {std::nullopt, std::nullopt, "dot"};
  rows.second_icon_tints = {std::nullopt, std::nullopt, ColorRef::role(ThemeRole::Critical)};
  rows.selected = 0;
  const orv_core::NativeHandle menu = create("orv.nav_menu", AnyValue::of(rows), 2);
  // Left alone: a navigation whose icons keep one colour in every theme,
  // and a tab strip, which shows no icons.
  create("orv.nav", AnyValue::of(tree::NavProps{.mode = 2}), 3);
  // Each menu is taken by the navigation made just before it, so this one belongs to navigation 3
  // and the next to navigation 5. Creating both navigations first would break that pairing.
  tree::NavMenuItems plain;
  plain.titles = {"One"};
  plain.icon_tints = {ColorRef(orv_geometry::Rgba{1, 0, 0, 1})};
  create("orv.nav_menu", AnyValue::of(plain), 4);
  create("orv.nav", AnyValue::of(tree::NavProps{.document_tabs = tree::NavDocumentTabs{}, .mode = 2}), 5);
  create("orv.nav_menu", AnyValue::of(rows), 6);
  // Tints cross to the shim as packed ARGB numbers written in decimal, so the expected text is
  // built the same way from the palette of the step.
  const auto packed = [](const orv_spec::ThemePalette& palette, ThemeRole role) {
    return std::to_string(pack_argb(palette[role]));
  };
  const std::string fixed_blue = std::to_string(pack_argb(orv_geometry::Rgba{0, 0.5, 1, 1}));

  // One theme change: what happens to the selection before it, the palette it brings, and what the
  // rail must be sent.
  struct Step {
    const char* what;
    std::function<void()> before;
    orv_spec::ThemePalette palette;
    std::int64_t row;  // what the rail's menu selects again; -2: the rail is not sent again
  };
  // The steps build on one another and must keep their order. The palette starts light and goes
  // dark, dark, light, dark, so only the second step changes nothing. The selected row carries
  // over from step to step: 2 from the user, then 1 from the tree, then none.
  const Step steps[] = {
      {"the user's choice", [] { on_nav_selected(1, 2); }, orv_spec::dark_palette(), 2},
      {"the same theme again", [] {}, orv_spec::dark_palette(), -2},
      {"the tree's choice",
       [&] {
         backend.update_view(menu, "orv.nav_menu", AnyValue::of(tree::NavMenuUpdate{tree::NavMenuUpdate::Selection{1}}),
                             std::nullopt);
       },
       orv_spec::light_palette(), 1},
      {"no row",
       [&] {
         backend.update_view(menu, "orv.nav_menu",
                             AnyValue::of(tree::NavMenuUpdate{tree::NavMenuUpdate::Selection{std::nullopt}}),
                             std::nullopt);
       },
       orv_spec::dark_palette(), -1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.before();
    orv_spec::set_theme_palette(step.palette);
    // The window's answer has to agree with the palette, since icon colours follow the theme the
    // window shows and not only the thread's palette.
    shim.answer("orv_xaml_element_window", std::int64_t{step.palette.is_dark});  // the window shows it too
    // The step's own selection update already made a call; emptying the log here leaves only what
    // the appearance change sends.
    shim.clear_log();
    on_appearance_changed();
    std::vector<std::string> calls;
    for (const orv::testing::FakeCall& call : shim.calls())
      if (call.entry.starts_with("orv_xaml_nav_") || call.entry.starts_with("orv_xaml_doc_tabs_")) {
        // Navigations 3 and 5 must get no call at all, so each navigation or document tab call
        // found has to be for the rail.
        EXPECT_EQ(call.element, element_of(rail)) << call.entry;
        calls.push_back(call.entry);
      }
    // -2 marks a step that sends nothing. It cannot be -1, which is a real value here: the rail is
    // sent again with no row selected.
    if (step.row == -2) {
      EXPECT_EQ(calls, std::vector<std::string>{});
      continue;
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"orv_xaml_nav_set_items", "orv_xaml_nav_set_selected"}));
    const auto sent = shim.last("orv_xaml_nav_set_items");
    EXPECT_EQ(sent.text(1), "Home\nTrips\nSaved");
    // One entry per row: the accent of the new palette, the fixed blue as before, and 0 for the
    // row without a tint.
    EXPECT_EQ(sent.text(4), packed(step.palette, ThemeRole::Accent) + "\n" + fixed_blue + "\n0");
    EXPECT_EQ(sent.text(7), "0\n0\n" + packed(step.palette, ThemeRole::Critical));
    EXPECT_EQ(shim.last("orv_xaml_nav_set_selected").integer(1), step.row);
  }
}

// A navigation in a window whose own theme is not the application's gives
// its role-tinted icons that window's colours, when sent and when the
// window follows the application again.
TEST_F(NavigationHosting, MenuIconsInAWindowOfTheOtherThemeTakeThatTheme) {
  const testing::DarkWindowInALightApplication dark_window(shim);
  using orv_spec::ColorRef;
  using orv_spec::ThemeRole;
  create("orv.nav", AnyValue::of(tree::NavProps{.mode = 3}), 1);
  tree::NavMenuItems rows;
  rows.titles = {"Home", "Trips"};
  rows.icons = {"house", "plane"};
  rows.icon_tints = {ColorRef::role(ThemeRole::Accent), ColorRef(orv_geometry::Rgba{0, 0.5, 1, 1})};
  create("orv.nav_menu", AnyValue::of(rows), 2);
  const std::string fixed_blue = std::to_string(pack_argb(orv_geometry::Rgba{0, 0.5, 1, 1}));
  // The accent is the dark system palette's although the application is light. Taking the thread's
  // palette instead would give the light accent.
  EXPECT_EQ(shim.last("orv_xaml_nav_set_items").text(4),
            std::to_string(pack_argb(system_palette(true)[ThemeRole::Accent])) + "\n" + fixed_blue);

  // The window now answers light. Reapplying the theme must ask it again, and only the role tint
  // may change; the fixed blue stays the same.
  shim.answer("orv_xaml_element_window", 0);
  winui_reapply_theme();
  EXPECT_EQ(shim.last("orv_xaml_nav_set_items").text(4),
            std::to_string(pack_argb(orv_spec::light_palette()[ThemeRole::Accent])) + "\n" + fixed_blue);
}

// The application switching its own theme re-applies the colours before the
// shell reads the thread's palette again: the icons take the theme the
// window now shows, not the palette about to be replaced.
TEST_F(NavigationHosting, AnApplicationThemeSwitchRecoloursMenuIconsInTheNewTheme) {
  const testing::KeepThemePalette keep;
  using orv_spec::ColorRef;
  using orv_spec::ThemeRole;
  orv_spec::set_theme_palette(orv_spec::light_palette());
  shim.answer("orv_xaml_element_window", std::int64_t{0});
  create("orv.nav", AnyValue::of(tree::NavProps{.mode = 3}), 1);
  tree::NavMenuItems rows;
  rows.titles = {"Home"};
  rows.icons = {"house"};
  rows.icon_tints = {ColorRef::role(ThemeRole::Accent)};
  create("orv.nav_menu", AnyValue::of(rows), 2);
  EXPECT_EQ(shim.last("orv_xaml_nav_set_items").text(4),
            std::to_string(pack_argb(orv_spec::light_palette()[ThemeRole::Accent])));

  // The window must answer dark before the scheme is set, because the backend reads the window's
  // theme during that call. The thread's palette is left light on purpose: an accent taken from it
  // would still be the light one and fail the check.
  shim.answer("orv_xaml_element_window", std::int64_t{1});
  backend.set_color_scheme(1);  // dark; the thread's palette is still the light one
  EXPECT_EQ(shim.last("orv_xaml_nav_set_items").text(4),
            std::to_string(pack_argb(system_palette(true)[ThemeRole::Accent])));
}

TEST_F(NavigationHosting, AMenuWithoutNavigationIsAList) {
  tree::NavMenuItems items;
  items.titles = {"One", "Two"};
  items.glyphs = {"star", "moon"};
  items.section_titles = {"Sky"};  // a column shorter than the rows
  items.selected = 1;
  // The list reports the selection the backend gives it, as a choice: that
  // echo is no choice of the user's.
  shim.on("orv_xaml_navlist_set_selected", [this](orv::testing::FakeCall& call) {
    shim.fire<OrvXamlIntCallback>("orv_xaml_navlist_new", static_cast<std::int32_t>(call.integer(1)));
  });
  const orv_core::NativeHandle menu = create("orv.nav_menu", AnyValue::of(items), 2);
  // The section column is filled up to the number of rows: "Sky" for the first, an empty entry for
  // the second.
  EXPECT_EQ(shim.last("orv_xaml_navlist_set_items").text(2), "Sky\n");
  EXPECT_EQ(shim.last("orv_xaml_navlist_set_selected").integer(1), 1);
  // Two rows of 40, 32 for the one section header and 8 more make 120.
  EXPECT_EQ(backend.native_size(menu, "orv.nav_menu", {}).height, 40.0 * 2 + 32 + 8);
  backend.update_view(menu, "orv.nav_menu",
                      AnyValue::of(tree::NavMenuUpdate{tree::NavMenuUpdate::Selection{std::nullopt}}), std::nullopt);
  EXPECT_EQ(shim.last("orv_xaml_navlist_set_selected").integer(1), -1);
  backend.update_view(menu, "orv.nav_menu", AnyValue::of(tree::NavMenuUpdate{tree::NavMenuUpdate::Items{items}}),
                      std::nullopt);
  // Creating the menu, clearing its selection and sending its items again may each raise the echo,
  // and none of them may count as a choice.
  EXPECT_TRUE(delivered.empty());
  // The same callback, now fired outside any backend call, is a real choice and arrives once with
  // its row.
  shim.fire<OrvXamlIntCallback>("orv_xaml_navlist_new", 0);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(payload<std::int64_t>(0), 0);
}

TEST_F(NavigationHosting, AListIsMeasuredByTheHeadersItShows) {
  // The list heads no section with an empty line: a title that is empty,
  // or nothing but NUL bytes once sent, takes no room.
  tree::NavMenuItems items;
  items.titles = {"One", "Two", "Three"};
  items.section_titles = {"", "Sky", std::string(2, '\0')};
  const orv_core::NativeHandle menu = create("orv.nav_menu", AnyValue::of(items), 2);
  EXPECT_EQ(shim.last("orv_xaml_navlist_set_items").text(2), "\nSky\n");
  // Three rows and a single header: 120 + 32 + 8 = 160. Counting the section titles that are
  // merely present, or those whose string is not empty, would add room for headers the list does
  // not show.
  EXPECT_EQ(backend.native_size(menu, "orv.nav_menu", {}).height, 40.0 * 3 + 32 + 8);
}

TEST_F(NavigationHosting, APendingNavigationGoneBeforeItsMenuIsNotTaken) {
  // Made without the fixture's create, since it is disposed in the test itself.
  const orv_core::NativeHandle nav = backend.create_view("orv.nav", AnyValue::of(tree::NavProps{}), 1);
  backend.dispose_view(nav);
  create("orv.nav_menu", AnyValue::of(tree::NavMenuItems{}), 2);
  // Disposing the navigation has to clear it from pending_nav too. The menu then finds none and
  // becomes a list of its own, instead of writing to a released element.
  EXPECT_EQ(shim.count("orv_xaml_navlist_new"), 1u);
}

TEST_F(NavigationHosting, AListAfterTheNavigationTakesItsHostedPageAsContent) {
  const orv_core::NativeHandle nav = create("orv.nav", AnyValue::of(tree::NavProps{.title = "Trips"}), 1);
  const orv_core::NativeHandle content = page(10);
  backend.attach_native(nav, content, 0);
  shim.clear_log();
  // The list takes the waiting navigation as it is created, which has to happen after the content
  // page is attached for there to be a page to hand over.
  create("orv.list", AnyValue::of(orv_core::list::ListProps{}), 3);
  ASSERT_EQ(shim.count("orv_xaml_nav_content"), 1u);
  EXPECT_EQ(shim.last("orv_xaml_nav_content").element, element_of(nav));
  EXPECT_FALSE(winui_state().pending_nav.borrow()->has_value());
  EXPECT_FALSE(winui_state().hosted_pages.borrow()->contains(element_of(content)));
  // No longer a hosted page, the content is placed by its own frame.
  backend.set_view_frame(content, {0, 0, 320, 500}, std::nullopt);
  // The full 500 of the frame, where a hosted content page would have gone out with 60.
  EXPECT_EQ(shim.last("orv_xaml_set_geometry").integer(4), 500);
  // The navigation was taken: a second list and a later menu find none.
  create("orv.tree", AnyValue::of(orv_core::list::TreeProps{}), 4);
  create("orv.nav_menu", AnyValue::of(tree::NavMenuItems{}), 5);
  EXPECT_EQ(shim.count("orv_xaml_nav_content"), 1u);
  EXPECT_EQ(shim.count("orv_xaml_navlist_new"), 1u);
  backend.detach_native(nav, content);
}

TEST_F(NavigationHosting, AListWithoutItsPropertiesIsAPlaceholderAndTakesNoNavigation) {
  create("orv.nav", AnyValue::of(tree::NavProps{}), 1);
  shim.clear_log();
  // An empty value carries no list properties, so a label showing the kind's name stands in. It
  // must leave pending_nav alone, or the menu made afterwards would lose its navigation.
  create("orv.list", AnyValue(), 3);
  EXPECT_EQ(shim.count("orv_winui_list_new"), 0u);
  EXPECT_EQ(shim.last("orv_xaml_label_new").text(0), "\u27E8orv.list\u27E9");
  EXPECT_TRUE(winui_state().pending_nav.borrow()->has_value());
  create("orv.nav_menu", AnyValue::of(tree::NavMenuItems{}), 5);  // still hosted by the navigation
  EXPECT_EQ(shim.count("orv_xaml_navlist_new"), 0u);
}

TEST_F(NavigationHosting, InspectorChildrenLeaveTheSideTheyWentTo) {
  const orv_core::NativeHandle inspector = create("orv.inspector", AnyValue::of(tree::InspectorProps{}), 1);
  const InspectorParts parts = winui_state().inspectors.borrow()->at(element_of(inspector));
  const orv_core::NativeHandle pane = create("orv.inspector_pane", AnyValue::of(tree::InspectorPaneProps{1}), 5);
  const orv_core::NativeHandle loose = create("orv.container", AnyValue(), 6);
  shim.on("orv_xaml_width_height", [](orv::testing::FakeCall& call) {
    *call.pointer<double>(1) = 280;
    *call.pointer<double>(2) = 600;
  });
  // The pane's own property says side 1, and that wins over index 0.
  backend.attach_native(inspector, pane, 0);  // its own side, whatever the index
  EXPECT_EQ(shim.last("orv_xaml_add_child").element, parts.pane);
  // The size is delivered during the attach, without running any posted work, unlike a stacked
  // page's.
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].context, 5u);
  backend.attach_native(inspector, loose, 1);  // index 1: the pane side
  EXPECT_EQ(shim.last("orv_xaml_add_child").element, parts.pane);
  EXPECT_EQ(delivered.size(), 1u);  // no node to tell
  // A detach names no index, so the side has to be remembered from the attach for the removal to
  // reach the right parent.
  backend.detach_native(inspector, loose);
  EXPECT_EQ(shim.last("orv_xaml_remove_child").element, parts.pane);
  backend.detach_native(inspector, pane);
  EXPECT_EQ(shim.last("orv_xaml_remove_child").element, parts.pane);
  backend.update_view(inspector, "orv.inspector", AnyValue::of(tree::InspectorUpdate{true}), std::nullopt);
  EXPECT_EQ(shim.last("orv_xaml_inspector_set_open").integer(1), 1);
}

// Context word 0 is what a child that is no page or pane node records; as a
// node it would be the tree's first one, so sizes never go there.
TEST_F(NavigationHosting, SizesReachOnlyPageAndPaneNodes) {
  shim.on("orv_xaml_width_height", [](orv::testing::FakeCall& call) {
    *call.pointer<double>(1) = 390;
    *call.pointer<double>(2) = 700;
  });
  // Hands over the receivers since the last call and empties the list, so each check below covers
  // only the events in between.
  const auto contexts = [&] {
    std::vector<std::uint64_t> out;
    for (const testing::Delivered& d : delivered) out.push_back(d.context);
    delivered.clear();
    return out;
  };
  const orv_core::NativeHandle stack = create("orv.nav", AnyValue::of(tree::NavProps{.title = "Trips", .mode = 1}), 1);
  const orv_core::NativeHandle plain = create("orv.container", AnyValue(), 6);
  const orv_core::NativeHandle second = page(12);
  backend.attach_native(stack, plain, 0);
  backend.attach_native(stack, second, 1);
  shim.run_posted();
  EXPECT_EQ(contexts(), std::vector<std::uint64_t>{12});
  // The arguments are the navigation's node, which part was resized (0 the stacked pages, 1 the
  // content page), and the size. The plain child is stacked too but records 0, so only 12 hears
  // it.
  on_nav_content_resized(1, 0, 300, 400);  // every stacked page
  EXPECT_EQ(contexts(), std::vector<std::uint64_t>{12});

  const orv_core::NativeHandle split = create("orv.nav", AnyValue::of(tree::NavProps{.title = "Trips"}), 2);
  const orv_core::NativeHandle content = page(10);
  backend.attach_native(split, content, 0);
  on_nav_content_resized(2, 1, 300, 400);
  EXPECT_EQ(contexts(), std::vector<std::uint64_t>{10});
  backend.detach_native(split, content);
  on_nav_content_resized(2, 1, 300, 400);  // the content page left
  EXPECT_EQ(contexts(), std::vector<std::uint64_t>{});

  const orv_core::NativeHandle inspector = create("orv.inspector", AnyValue::of(tree::InspectorProps{}), 3);
  const orv_core::NativeHandle loose = create("orv.container", AnyValue(), 7);
  backend.attach_native(inspector, loose, 1);
  // Side 1 of inspector 3 holds a child, but one without a pane node, so no event goes out.
  on_inspector_resized(3, 1, 280, 600);
  EXPECT_EQ(contexts(), std::vector<std::uint64_t>{});
  backend.detach_native(inspector, loose);

  // Panes hear their side's sizes while they are on it: one that left
  // hears nothing more, one that came to its side since keeps hearing.
  const orv_core::NativeHandle leaving = create("orv.inspector_pane", AnyValue::of(tree::InspectorPaneProps{1}), 8);
  const orv_core::NativeHandle staying = create("orv.inspector_pane", AnyValue::of(tree::InspectorPaneProps{1}), 9);
  backend.attach_native(inspector, leaving, 0);
  EXPECT_EQ(contexts(), std::vector<std::uint64_t>{8});
  on_inspector_resized(3, 1, 280, 600);
  EXPECT_EQ(contexts(), std::vector<std::uint64_t>{8});
  backend.detach_native(inspector, leaving);
  on_inspector_resized(3, 1, 280, 600);
  EXPECT_EQ(contexts(), std::vector<std::uint64_t>{});
  backend.attach_native(inspector, leaving, 0);
  backend.attach_native(inspector, staying, 0);
  EXPECT_EQ(contexts(), (std::vector<std::uint64_t>{8, 9}));
  // The pane that leaves is the one that came first. Its going must take only its own record, or
  // the pane that joined the side after it would stop hearing sizes.
  backend.detach_native(inspector, leaving);
  on_inspector_resized(3, 1, 280, 600);
  EXPECT_EQ(contexts(), std::vector<std::uint64_t>{9});
  backend.detach_native(inspector, staying);
  on_inspector_resized(3, 1, 280, 600);
  EXPECT_EQ(contexts(), std::vector<std::uint64_t>{});
}

TEST_F(NavigationHosting, PlainChildrenKeepTheNodeOrder) {
  const orv_core::NativeHandle box = create("orv.container", AnyValue(), 1);
  const orv_core::NativeHandle a = create("orv.container", AnyValue(), 2), b = create("orv.container", AnyValue(), 3),
                               c = create("orv.container", AnyValue(), 4);
  backend.attach_native(box, a, 0);
  backend.attach_native(box, c, 1);
  shim.clear_log();
  // The shim's add call takes no position, so a child put in the middle is added at the end and
  // those after it are taken out and added again. The handles are numbered as they were made: box
  // e1, a e2, b e3, c e4, so only c moves and a is left alone.
  backend.attach_native(box, b, 1);
  EXPECT_EQ(shim.log(), (std::vector<std::string>{"orv_xaml_add_child(e1, e3)", "orv_xaml_remove_child(e1, e4)",
                                                  "orv_xaml_add_child(e1, e4)"}));
  // The recorded order has to match the native one, because a later insertion works out from it
  // which children to move.
  EXPECT_EQ(winui_state().native_children.borrow()->at(element_of(box)),
            (std::vector<Element>{element_of(a), element_of(b), element_of(c)}));
  backend.detach_native(box, a);
  backend.detach_native(box, b);
  backend.detach_native(box, c);
}

// A field made secure is rebuilt by the shim in its place: a navigation's
// stacked page or an inspector's side then holds the new control, and the
// backend follows it there instead of keeping the released one.
TEST_F(NavigationHosting, AFieldRebuiltInItsPlaceStaysAPageOrASide) {
  const orv_core::NativeHandle nav = create("orv.nav", AnyValue::of(tree::NavProps{.title = "Trips", .mode = 1}), 1);
  const orv_core::NativeHandle inspector = create("orv.inspector", AnyValue::of(tree::InspectorProps{}), 2);
  const InspectorParts parts = winui_state().inspectors.borrow()->at(element_of(inspector));
  const orv_core::NativeHandle first = page(11);
  const orv_core::NativeHandle stacked = create("orv.text_field", AnyValue::of(tree::TextFieldProps{}), 12);
  const orv_core::NativeHandle sided = create("orv.text_field", AnyValue::of(tree::TextFieldProps{}), 13);
  backend.attach_native(nav, first, 0);
  backend.attach_native(nav, stacked, 1);
  backend.attach_native(inspector, sided, 1);  // index 1: the pane side
  shim.answer("orv_xaml_field_is_secure", 1);
  const auto rebuild = [&](orv_core::NativeHandle field) {
    // A new container plays the rebuilt control. It is made on each call so that the two fields
    // get different handles.
    shim.answer("orv_xaml_field_set_secure", static_cast<const void*>(orv_xaml_container_new()));
    tree::TextOptions options;
    options.secure = 1;
    const orv_core::Rebuild rebuilt = backend.set_secure(field, AnyValue::of(options));
    EXPECT_TRUE(rebuilt.rebuilt);
    // The old handle must not stay in views: the destructor would dispose a view that is gone and
    // leave the new one alive.
    std::ranges::replace(views, field, rebuilt.view);
    return rebuilt.view;
  };
  const orv_core::NativeHandle secure_page = rebuild(stacked), secure_side = rebuild(sided);
  EXPECT_EQ(host(nav).pages.back().element, element_of(secure_page));
  // The secure page goes from the top to the bottom, so it is hidden and the first page shows.
  // Both calls must use current elements, which fails if the host still holds the handle from
  // before the rebuild.
  update(nav, {tree::NavUpdate::PageOrder{{1, 0}}});  // shows the pages: none of them released
  EXPECT_EQ(shown({secure_page, first}), (std::vector<std::int64_t>{0, 1}));
  backend.detach_native(nav, secure_page);
  EXPECT_EQ(host(nav).pages.size(), 1u);
  // The side recorded for the old control has to pass to the new one, or this detach would not
  // find the pane side to remove it from.
  backend.detach_native(inspector, secure_side);
  EXPECT_EQ(shim.last("orv_xaml_remove_child").element, parts.pane);
  backend.detach_native(nav, first);
}

}  // namespace
}  // namespace orv_toolkit_winui
