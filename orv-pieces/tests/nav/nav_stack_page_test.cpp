/*
 * Drives navigation pages through the harness by writing the signal behind a gate, then reads the
 * result from the navigation node's children and its recorded updates. A page builds its content
 * once for itself and again for the gate page that opens on top while the gate is current. The
 * later tests follow the toolbar items registered by that content, which show only while the
 * enclosing condition holds and the gate is not current. Pages are built either standalone, with a
 * stack of their own, or against a navigation context the test puts together by hand.
 */
#include "orv/pieces/nav/nav_stack_page.hpp"

#include <gtest/gtest.h>

#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/toolbar/toolbar_scope.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"

namespace orv_pieces::nav {
namespace {

namespace tree = orv_core::tree;
namespace core = orv_core::toolbar;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

// The current state is read from a signal, so a write to open reaches the code that observes the
// gate. The blocking flag is a plain field and notifies nobody when it changes. Answers are kept
// in the order they arrive.
class TestGate final : public NavGate {
 public:
  Signal<bool> open = Signal<bool>::create(false);
  bool blocking = false;
  std::vector<std::uint8_t> answers;
  bool current() const override { return open.get(); }
  bool blocks() const override { return blocking; }
  void answer(std::uint8_t choice) override { answers.push_back(choice); }
};

// Leaves the context unset, so the page is standalone unless a test fills it in or registers the
// page itself. The two titles differ so that a title update tells which page is on top. The
// content is a factory and not a built piece, because it has to run again for the gate page.
NavStackPage page_with(std::shared_ptr<TestGate> gate) {
  NavStackPage page;
  page.route = "trip";
  page.title = "Trip";
  page.gate_title = sources::TextSource("Unsaved trip");
  page.gate = GateSignal::create(gate);
  page.content = [] { return AnyPiece(leaves::LabelPiece("trip content")); };
  page.placeholder = std::make_shared<const PendingAction>([](std::uint8_t) { return false; });
  return page;
}

// Looks at direct children only; each comparison adds 0 or 1, so children of other kinds don't
// count.
std::size_t pages(const PieceHarness& h, NodeId nav) {
  std::size_t n = 0;
  for (NodeId child : h.children(nav)) n += h.kind(child) == "orv.nav_page";
  return n;
}

// The recorded updates pile up over a test, so this is the total number of pops so far and not
// those since the last write.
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

    // The gate is still closed here, so there is no pending action that could pass the choice on
    // to it.
    PieceHarness::send(nav, event_kind::back_requested, tree::AnyValue::of(std::uint8_t{0}));
    EXPECT_TRUE(gate->answers.empty()) << "back with nothing pending leaves the gate alone";
  });
}

TEST(NavStackPage, TheGatePageFollowsTheGateAndTheTitleItsState) {
  on_fresh_thread([] {
    PieceHarness h;
    auto gate = std::make_shared<TestGate>();
    const NodeId nav = h.build(page_with(gate));
    // Reads the record afresh at each call, so later expectations list the earlier titles too.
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

TEST(NavStackPage, AGatePageWhoseContentFaultsLeavesNoPageAndOpensAtTheNextChange) {
  on_fresh_thread([] {
    PieceHarness h;
    auto gate = std::make_shared<TestGate>();
    NavStackPage page = page_with(gate);
    // The counter is shared so that copies of the factory count together. Build 1 is the page
    // itself, build 2 is the gate page and throws, and build 3, at the next opening, succeeds.
    page.content = [builds = std::make_shared<int>(0)] {
      if (++*builds == 2) throw std::runtime_error("no content");
      return AnyPiece(leaves::LabelPiece("trip content"));
    };
    const NodeId nav = h.build(std::move(page));
    // The fault of the content comes out of the write that opened the gate, so the caller of the
    // write sees it.
    EXPECT_THROW(PieceHarness::write(gate->open, true), std::runtime_error);
    EXPECT_EQ(pages(h, nav), 1u) << "no half-built gate page";
    // The gate has to close before it can change to open again. Closing here must not pop, as no
    // gate page was built; the single pop expected at the end belongs to the last close.
    PieceHarness::write(gate->open, false);
    PieceHarness::write(gate->open, true);
    EXPECT_EQ(pages(h, nav), 2u);
    PieceHarness::write(gate->open, false);
    EXPECT_EQ(pages(h, nav), 1u);
    EXPECT_EQ(pops(h, nav), 1u);
  });
}

TEST(NavStackPage, ANewTitleReachesTheNavigationAndThenDeferredCallsRun) {
  on_fresh_thread([] {
    PieceHarness h;
    auto gate = std::make_shared<TestGate>();
    auto name = Signal<std::string>::create("Trip");
    NavStackPage page = page_with(gate);
    page.page_title = sources::TextSource::computed([name] { return name.get(); });
    const NodeId nav = h.build(std::move(page));

    bool ran = false;
    // Queued before the write, and it refers to a local, so it has to run before this test body
    // ends.
    orv_core::shell::defer_call([&] { ran = true; });
    PieceHarness::write(name, std::string("Porto"));
    // Kept in a local because the title pointer below points into this list and would dangle if it
    // were taken from a temporary.
    const auto updates = h.updates_of<tree::NavUpdate>(nav);
    ASSERT_FALSE(updates.empty());
    const auto* title = std::get_if<tree::NavUpdate::Title>(&updates.back().change);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->title, "Porto");
    EXPECT_TRUE(ran) << "the title's update runs what was put off";
  });
}

TEST(NavStackPage, AGatePageTheNativeSideClosedIsNotClosedAgain) {
  on_fresh_thread([] {
    PieceHarness h;
    auto layout = std::make_shared<NavLayoutState>();
    const NodeId nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
    // The navigation node is built bare and the page is only registered, so no page of its own is
    // counted: the gate page alone makes the count 1, and closing it makes it 0.
    const NavContext context{nav, layout, std::make_shared<PendingList>(), std::make_shared<bool>(false),
                             std::make_shared<std::uint64_t>(0), 2};
    auto gate = std::make_shared<TestGate>();
    auto suppressed = std::make_shared<std::uint64_t>(0);
    nav_page_register(page_with(gate), context, suppressed);

    PieceHarness::write(gate->open, true);
    EXPECT_EQ(context.pending->size(), 1u) << "the placeholder is pending while the gate page shows";
    *suppressed = 1;
    // With the suppressed count at 1, closing uses that count up instead of sending a pop. The
    // page node and its pending action still have to go, or the next back request would meet a
    // stale entry.
    PieceHarness::write(gate->open, false);
    EXPECT_EQ(pops(h, nav), 0u);
    EXPECT_EQ(*suppressed, 0u);
    EXPECT_TRUE(context.pending->empty());
    EXPECT_EQ(pages(h, nav), 0u);
  });
}

TEST(NavStackPage, AGatePageWithoutPlaceholderLeavesThePendingActionsBelowIt) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
    // Stands for the back action of a page further down; the list compares shared pointers, so
    // this very object must survive.
    const auto below = std::make_shared<const PendingAction>([](std::uint8_t) { return false; });
    const NavContext context{nav, std::make_shared<NavLayoutState>(), std::make_shared<PendingList>(PendingList{below}),
                             std::make_shared<bool>(false), std::make_shared<std::uint64_t>(0), 2};
    auto gate = std::make_shared<TestGate>();
    NavStackPage page = page_with(gate);
    page.placeholder = nullptr;
    nav_page_register(page, context);

    PieceHarness::write(gate->open, true);
    EXPECT_EQ(*context.pending, PendingList{below}) << "the page pushed nothing";
    // Closing may take away only what opening pushed. Dropping the last entry regardless would
    // turn the list of one into an empty one.
    PieceHarness::write(gate->open, false);
    EXPECT_EQ(pages(h, nav), 0u);
    EXPECT_EQ(*context.pending, PendingList{below}) << "the back action of the page below stays";
  });
}

// Content that registers one toolbar item in the scope it is built in, and
// records that scope's owner and placement. Only the first build does: the
// gate page builds the content again.
struct ToolbarProbe {
  std::shared_ptr<std::vector<std::pair<NodeId, std::uint8_t>>> seen;
  NodeId build(BuildCtx ctx) && {
    // The scope is read during the build and not when the probe is created, because it is open
    // only while the page builds its content.
    const NodeId owner = core::toolbar_scope_node().second;
    seen->emplace_back(owner, core::toolbar_scope_style());
    toolbar::toolbar_install(owner, std::vector<toolbar::ToolbarEntry>{toolbar::toolbar_item_new("edit", "Edit")});
    return AnyPiece(leaves::LabelPiece("content")).build(ctx);
  }
};

NavStackPage probed_page(std::shared_ptr<TestGate> gate, std::shared_ptr<std::vector<std::pair<NodeId, std::uint8_t>>> seen) {
  NavStackPage page = page_with(std::move(gate));
  // The flag is shared so that copies of the factory agree on which build came first. The exchange
  // returns the old value: false on the first call, which gives the probe, and true from then on.
  page.content = [seen, built = std::make_shared<bool>(false)]() -> AnyPiece {
    if (std::exchange(*built, true)) return leaves::LabelPiece("gate page");
    return ToolbarProbe{seen};
  };
  return page;
}

// Keeps the order of the toolbar's own list, so the expectations check order as well as presence.
std::vector<std::string> bar_ids() {
  std::vector<std::string> ids;
  for (const core::ToolbarItem& item : core::toolbar_all_items()) ids.push_back(item.id);
  return ids;
}

using Ids = std::vector<std::string>;

TEST(NavStackPageToolbar, TheTriggerAnswersForTheGateAfterTheEnclosingCondition) {
  on_fresh_thread([] {
    auto gate = std::make_shared<TestGate>();
    const auto gate_signal = GateSignal::create(gate);
    const auto empty_gate = GateSignal::create(nullptr);
    const auto yes = std::make_shared<const std::function<bool()>>([] { return true; });
    const auto no = std::make_shared<const std::function<bool()>>([] { return false; });
    struct Case {
      const char* what;
      std::optional<GateSignal> gate;
      bool current;
      core::Showing enclosing;
      bool expected;
    };
    // An item shows when the enclosing condition is absent or true and no gate is current. A
    // missing signal and a signal holding no gate both count as not current. For example, a closed
    // gate under a condition that returns false still gives false.
    const Case cases[] = {
        {"no gate", std::nullopt, false, nullptr, true},
        {"a signal without a gate", empty_gate, false, nullptr, true},
        {"a gate that is not current", gate_signal, false, nullptr, true},
        {"a current gate", gate_signal, true, nullptr, false},
        {"an enclosing scope that shows", gate_signal, false, yes, true},
        {"an enclosing scope that hides", gate_signal, false, no, false},
        {"both hide", gate_signal, true, no, false},
    };
    for (const Case& c : cases) {
      // Set before the trigger is made and asked, since all rows share one gate and would
      // otherwise see the state of the row before.
      gate->open.set(c.current);
      EXPECT_EQ((*page_toolbar_trigger(c.gate, c.enclosing))(), c.expected) << c.what;
    }
  });
}

TEST(NavStackPageToolbar, AStandalonePageOwnsItsItemsAndHidesItsContentsWhileTheGateIsCurrent) {
  on_fresh_thread([] {
    PieceHarness h;
    auto gate = std::make_shared<TestGate>();
    auto seen = std::make_shared<std::vector<std::pair<NodeId, std::uint8_t>>>();
    NavStackPage page = probed_page(gate, seen);
    // Belongs to the page and not to its content, so it has to stay in the bar while the gate page
    // covers the content.
    page.toolbar = {toolbar::toolbar_item_new("share", "Share")};
    // Taken before the build, to prove afterwards that the page restored the scope it found.
    const auto outside = core::toolbar_scope_node();
    const NodeId nav = h.build(std::move(page));
    EXPECT_EQ(core::toolbar_scope_node(), outside) << "the content's scope is closed again";
    const NodeId page_node = h.children(nav).at(0);
    ASSERT_EQ(seen->size(), 1u);
    EXPECT_EQ(seen->front(), (std::pair<NodeId, std::uint8_t>{page_node, 2})) << "owned by the page, hosted placement";
    EXPECT_EQ(bar_ids(), (Ids{"edit", "share"}));

    PieceHarness::write(gate->open, true);
    // The gate page's own build of the content adds no second item, so what is left comes from the
    // page alone.
    EXPECT_EQ(bar_ids(), (Ids{"share"})) << "the content's items wait behind the gate page";
    PieceHarness::write(gate->open, false);
    EXPECT_EQ(bar_ids(), (Ids{"edit", "share"}));
  });
}

TEST(NavStackPageToolbar, AHostedPageRegistersForTheEnclosingOwnerAndFollowsItsCondition) {
  on_fresh_thread([] {
    PieceHarness h;
    auto layout = std::make_shared<NavLayoutState>();
    const NodeId nav = build_native_node(h.root_ctx(), "orv.nav", tree::AnyValue::of(tree::NavProps{}));
    const NodeId owner = build_native_node(h.root_ctx(), "orv.label", tree::AnyValue::of(tree::LabelProps{}));
    auto gate = std::make_shared<TestGate>();
    auto seen = std::make_shared<std::vector<std::pair<NodeId, std::uint8_t>>>();
    NavStackPage page = probed_page(gate, seen);
    // A page with a context joins that navigation instead of making a stack, and its content
    // registers for the owner of the enclosing scope.
    page.context = NavContext{nav, layout, std::make_shared<PendingList>(), std::make_shared<bool>(false),
                              std::make_shared<std::uint64_t>(0), 2};
    const auto enclosing_shown = Signal<bool>::create(true);
    {
      // The guard is open only during the build, yet the condition is still followed after the
      // block ends, so the page has to hold on to it.
      const core::ToolbarScopeGuard scope(core::ToolbarScope{
          owner, core::current_window(), nullptr,
          std::make_shared<const std::function<bool()>>([enclosing_shown] { return enclosing_shown.get(); }), 3});
      h.build(std::move(page));
    }
    ASSERT_EQ(seen->size(), 1u);
    // The owner comes from the enclosing scope but the placement doesn't: that scope has 3, and
    // the content sees 2.
    EXPECT_EQ(seen->front(), (std::pair<NodeId, std::uint8_t>{owner, 2}));
    EXPECT_EQ(bar_ids(), (Ids{"edit"}));
    PieceHarness::write(enclosing_shown, false);
    EXPECT_EQ(bar_ids(), Ids{}) << "the enclosing condition is asked first";
    // The enclosing condition is restored before the gate opens, so the empty bar that follows can
    // only be due to the gate.
    PieceHarness::write(enclosing_shown, true);
    PieceHarness::write(gate->open, true);
    EXPECT_EQ(bar_ids(), Ids{});
    PieceHarness::write(gate->open, false);
    EXPECT_EQ(bar_ids(), (Ids{"edit"}));
  });
}

}  // namespace
}  // namespace orv_pieces::nav
