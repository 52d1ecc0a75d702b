/*
 * Checks that a two-pane split follows the chrome metrics of the current window with no explicit
 * layout call. Both tests lay out once at 1000 by 600 and then write new metrics through
 * set_chrome. The first counts measure calls on a bare node, the second reads the frames of the
 * panes.
 */
#include "orv/pieces/nav/nav_split_container.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/nav_page.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"

namespace orv_pieces::nav {
namespace {

namespace layout = orv_core::layout;
using orv_core::ambient::ChromeMetrics;
using layout::Rect;
using testing::on_fresh_thread;
using testing::PieceHarness;

void set_chrome(std::optional<ChromeMetrics> metrics) {
  PieceHarness::write(orv_core::ambient::window_ambient(orv_core::toolbar::current_window()).chrome_metrics, metrics);
}

// A title bar whose caption area asks the split to line up at 320, 8 wide,
// in a window 1000 wide.
constexpr ChromeMetrics kAligned{320, 8, 1000, 0, 0, 0, 1, 1, 0};

// Counts how often the layout pass measures its node.
class CountingLayout final : public layout::NodeLayout {
 public:
  explicit CountingLayout(std::shared_ptr<int> measures) : measures_(std::move(measures)) {}
  layout::Size measure(layout::LayoutCx&, std::span<const NodeId>, layout::Proposal proposal) const override {
    ++*measures_;
    return {proposal.width.value_or(0), proposal.height.value_or(0)};
  }
  void place(layout::LayoutCx&, std::span<const NodeId>, Rect) const override {}

 private:
  // Shared because measure is const and the node takes the layout object, while the test goes on
  // reading the number.
  std::shared_ptr<int> measures_;
};

TEST(NavChromeRelayout, AChangeOfTheChromeLaysTheNodeOutAndAnEqualOneNothing) {
  on_fresh_thread([] {
    PieceHarness h;
    auto measures = std::make_shared<int>(0);
    const NodeId node = build_layout_node(h.root_ctx(), std::make_shared<CountingLayout>(measures));
    PieceHarness::lay_out(1000, 600);
    relayout_on_chrome_change(node, orv_core::toolbar::current_window());
    // Read after the relayout hook is in place, so the baseline already holds the measuring done
    // by the first layout and by the registration.
    const int built = *measures;

    set_chrome(kAligned);
    const int changed = *measures;
    EXPECT_GT(changed, built);
    set_chrome(kAligned);
    EXPECT_EQ(*measures, changed) << "equal metrics lay out nothing";
    set_chrome(std::nullopt);
    EXPECT_GT(*measures, changed) << "metrics going away move the panes back";
  });
}

TEST(NavSplitContainer, BuildsBothPanesAndLinesThemUpWithTheChrome) {
  on_fresh_thread([] {
    PieceHarness h;
    const NavSplitDeclaration split{[]() -> AnyPiece { return leaves::LabelPiece("list"); },
                                    []() -> AnyPiece { return leaves::LabelPiece("detail"); }, std::nullopt, 1};
    const NodeId container = nav_split_container(split, h.root_ctx());
    const std::vector<NodeId> panes = h.children(container);
    ASSERT_EQ(panes.size(), 2u);
    EXPECT_EQ(h.label_props(panes[0]).text, "list") << "the first pane first";
    PieceHarness::lay_out(1000, 600);
    // Without metrics the panes share the width less a gap of 1: (1000 - 1) / 2 = 499.5, so the
    // second starts at 499.5 + 1 = 500.5.
    EXPECT_EQ(h.frame(panes[0]), (Rect{0, 0, 499.5, 600}));
    EXPECT_EQ(h.frame(panes[1]), (Rect{500.5, 0, 499.5, 600}));

    set_chrome(kAligned);
    // The metrics replace the even split: the first pane ends at 320, the gap is 8, and the second
    // starts at 328 with 1000 - 328 = 672 left.
    EXPECT_EQ(h.frame(panes[0]), (Rect{0, 0, 320, 600})) << "laid out again without being asked";
    EXPECT_EQ(h.frame(panes[1]), (Rect{328, 0, 672, 600}));

    const NodeId again = nav_split_container(split, h.root_ctx());
    EXPECT_EQ(h.children(again).size(), 2u) << "the declaration builds as often as asked";
  });
}

}  // namespace
}  // namespace orv_pieces::nav
