#include "orv/pieces/nav/nav_stack_page.hpp"

#include <gtest/gtest.h>

#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"

namespace orv_pieces::nav {
namespace {

namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

class TestGate final : public NavGate {
 public:
  Signal<bool> open = Signal<bool>::create(false);
  bool blocking = false;
  std::vector<std::uint8_t> answers;
  bool current() const override { return open.get(); }
  bool blocks() const override { return blocking; }
  void answer(std::uint8_t choice) override { answers.push_back(choice); }
};

NavStackPage page_with(std::shared_ptr<TestGate> gate) {
  NavStackPage page;
  page.route = "trip";
  page.title = "Trip";
  page.gate_title = sources::TextSource("Unsaved trip");
  page.gate = GateSignal::create(gate);
  page.content = [] { return AnyPiece(leaves::LabelPiece("trip content")); };
  page.placeholder = std::make_shared<const PendingAction>([](std::uint8_t) {});
  return page;
}

std::size_t pages(const PieceHarness& h, NodeId nav) {
  std::size_t n = 0;
  for (NodeId child : h.children(nav)) n += h.kind(child) == "orv.nav_page";
  return n;
}

std::size_t pops(const PieceHarness& h, NodeId nav) {
  std::size_t n = 0;
  for (const auto& u : h.updates_of<tree::NavUpdate>(nav)) n += std::holds_alternative<tree::NavUpdate::PopPage>(u.change);
  return n;
}

TEST(NavStackPage, AStandalonePageMakesItsOwnStackAndRouter) {
  on_fresh_thread([] {
    PieceHarness h;
    auto gate = std::make_shared<TestGate>();
    const NodeId nav = h.build(page_with(gate));
    ASSERT_EQ(h.kind(nav), "orv.nav");
    EXPECT_EQ(h.props_of<tree::NavProps>(nav).mode, std::uint8_t(NavMode::Stack));
    EXPECT_EQ(pages(h, nav), 1u);
    EXPECT_FALSE(orv_core::nav::route_url("elsewhere")) << "its router opens no segment";
    EXPECT_EQ(orv_core::nav::current_route_path(), "") << "it shows no segment of its own";

    PieceHarness::send(nav, event_kind::back_requested, tree::AnyValue::of(std::uint8_t{0}));
    EXPECT_TRUE(gate->answers.empty()) << "back with nothing pending leaves the gate alone";
  });
}

TEST(NavStackPage, TheGatePageFollowsTheGateAndTheTitleItsState) {
  on_fresh_thread([] {
    PieceHarness h;
    auto gate = std::make_shared<TestGate>();
    const NodeId nav = h.build(page_with(gate));
    const auto titles = [&] {
      std::vector<std::string> out;
      for (const auto& u : h.updates_of<tree::NavUpdate>(nav))
        if (const auto* t = std::get_if<tree::NavUpdate::Title>(&u.change)) out.push_back(t->title);
      return out;
    };

    PieceHarness::write(gate->open, true);
    EXPECT_EQ(pages(h, nav), 2u) << "the gate page opens";
    PieceHarness::write(gate->open, true);
    EXPECT_EQ(pages(h, nav), 2u) << "opening twice builds one page";
    EXPECT_EQ(titles(), (std::vector<std::string>{"Unsaved trip"}));

    PieceHarness::write(gate->open, false);
    EXPECT_EQ(pages(h, nav), 1u);
    EXPECT_EQ(pops(h, nav), 1u);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Unsaved trip", "Trip"}));
  });
}

TEST(NavStackPage, AGatePageTheNativeSideClosedIsNotClosedAgain) {
  on_fresh_thread([] {
    PieceHarness h;
    auto layout = std::make_shared<NavLayoutState>();
    const NodeId nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
    const NavContext context{nav, layout, std::make_shared<PendingList>(), std::make_shared<bool>(false),
                             std::make_shared<std::uint64_t>(0), 2};
    auto gate = std::make_shared<TestGate>();
    auto suppressed = std::make_shared<std::uint64_t>(0);
    nav_page_register(page_with(gate), context, suppressed);

    PieceHarness::write(gate->open, true);
    EXPECT_EQ(context.pending->size(), 1u) << "the placeholder is pending while the gate page shows";
    *suppressed = 1;
    PieceHarness::write(gate->open, false);
    EXPECT_EQ(pops(h, nav), 0u);
    EXPECT_EQ(*suppressed, 0u);
    EXPECT_TRUE(context.pending->empty());
    EXPECT_EQ(pages(h, nav), 0u);
  });
}

}  // namespace
}  // namespace orv_pieces::nav
