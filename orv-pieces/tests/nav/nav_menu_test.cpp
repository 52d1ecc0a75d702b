#include "orv/pieces/nav/nav_menu.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::nav {
namespace {

namespace tree = orv_core::tree;
namespace shell = orv_core::shell;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

NavMenuPiece toggling_menu(Signal<bool> shown) {
  NavMenuPiece menu;
  menu.selection.routes = std::make_shared<const std::vector<RouteKey>>();
  menu.selection.titles = std::make_shared<const std::vector<std::string>>();
  menu.flag = sources::FlagSource::computed([shown] { return std::uint8_t(shown.get()); });
  menu.on_toggle = [shown] { shown.set(true); };
  return menu;
}

// Each flag the menu is sent is followed by the shell's catching up, so a
// call put off until the tree was free runs before the turn goes on.
TEST(NavMenu, TheShownFlagReachesTheMenuAndThenDeferredCallsRun) {
  on_fresh_thread([] {
    PieceHarness h;
    auto shown = Signal<bool>::create(false);
    const NodeId menu = h.build(toggling_menu(shown));
    const auto sent = [&] { return h.backend->updates[h.handle(menu)].size(); };
    ASSERT_EQ(sent(), 1u) << "the first run sends the flag";

    bool ran = false;
    shell::defer_call([&] { ran = true; });
    PieceHarness::send(menu, event_kind::menu_toggle);
    EXPECT_TRUE(shown.get_untracked()) << "a hidden menu's toggle shows it";
    EXPECT_EQ(sent(), 3u) << "the toggle's own update, then the effect's";
    EXPECT_TRUE(ran) << "the toggle's update runs what was put off";

    ran = false;
    shell::defer_call([&] { ran = true; });
    PieceHarness::write(shown, false);
    EXPECT_EQ(sent(), 4u);
    EXPECT_TRUE(ran) << "the flag effect's update runs what was put off";
  });
}

// A selection that closes the drawer lets the shell catch up after the
// close, so what was put off runs before the turn goes on.
TEST(NavMenu, ADrawerClosedBySelectionIsFollowedByTheShellCatchingUp) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
    NavMenuPiece menu_piece;
    menu_piece.selection.routes = std::make_shared<const std::vector<RouteKey>>(std::vector<RouteKey>{"home", "trips"});
    menu_piece.selection.titles = std::make_shared<const std::vector<std::string>>();
    menu_piece.selection.drawer = std::make_shared<const bool>(true);
    menu_piece.selection.nav = nav;
    menu_piece.selection.gate = GateSignal::create(SharedGate{});
    menu_piece.close_on_select = true;
    bool ran = false;
    // Put off just before the close: only the close's catching up runs it.
    menu_piece.selection.on_select = [&ran] { shell::defer_call([&ran] { ran = true; }); };
    const NodeId menu = h.build(std::move(menu_piece));

    PieceHarness::send(menu, event_kind::selected, tree::AnyValue::of(std::int64_t{1}));
    const std::vector<tree::NavUpdate> sent = h.updates_of<tree::NavUpdate>(nav);
    ASSERT_EQ(sent.size(), 1u);
    const auto* close = std::get_if<tree::NavUpdate::Hold>(&sent[0].change);
    ASSERT_NE(close, nullptr) << "the drawer close";
    EXPECT_EQ(close->hold, 1);
    EXPECT_TRUE(ran) << "the close runs what was put off";
  });
}

}  // namespace
}  // namespace orv_pieces::nav
