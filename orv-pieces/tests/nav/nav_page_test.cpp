#include "orv/pieces/nav/nav_page.hpp"

#include <gtest/gtest.h>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::nav {
namespace {

namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

// The sidebar flag and the hold count reach the element only on a change,
// and each change lets the shell catch up before the caller goes on.
TEST(NavPage, TheSidebarFlagAndTheHoldCountDeliverWhatTheElementRaises) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
    auto visible = Signal<bool>::create(true);
    nav_sidebar_visible_binding(nav, visible, true);
    const NavHoldCounter counter{nav};
    testing::EventProbe probe(h);
    probe.watch(nav);
    const struct {
      const char* what;
      std::function<void()> step;
      std::size_t sent;  // updates the element received, in all
    } steps[] = {
        {"the sidebar hides", [&] { PieceHarness::write(visible, false); }, 1},
        {"the same flag", [&] { PieceHarness::write(visible, false); }, 1},
        {"a first hold", [&] { counter.change(true); }, 2},
        {"a second hold", [&] { counter.change(true); }, 2},
        {"one released", [&] { counter.change(false); }, 2},
        {"the last released", [&] { counter.change(false); }, 3},
    };
    for (const auto& s : steps) {
      s.step();
      EXPECT_EQ(probe.queued(), s.sent) << s.what;
      EXPECT_EQ(probe.received(), probe.queued()) << s.what;
    }
  });
}

}  // namespace
}  // namespace orv_pieces::nav
