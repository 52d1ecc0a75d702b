/*
 * Checks how a decorated piece is built: wrappers run first, then nodes are built from the outside
 * in, inner hooks run on the piece's own node, the tap link is recorded, and outer hooks run last.
 * The helpers write each step to a shared log, so a test compares whole sequences, and each
 * carries a counter of live objects, which shows whether captured values are released. The later
 * tests cover nesting, builders dropped or used twice, faults halfway, reactive ids and lists of
 * children.
 */
#include "orv/pieces/piece_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orv/base/panic.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/build_children.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces {
namespace {

using orv_core::tree::AnyValue;
using orv_core::tree::ContainerProps;
using orv_core::tree::GestureKind;
using orv_core::tree::NodeOps;
using testing::on_fresh_thread;
using testing::PieceHarness;
using Log = std::vector<std::string>;

namespace shell = orv_core::shell;

// Counts the values alive, so that a test can see everything captured
// released.
struct Counted {
  // The count is shared by the whole process, so each test that reads it relies on earlier ones
  // having released everything.
  static inline int live = 0;
  Counted() { ++live; }
  Counted(const Counted&) { ++live; }
  // A moved-from object still counts until it is destroyed. The count therefore follows objects
  // rather than values, and returns to zero only when every copy and leftover is gone.
  Counted(Counted&&) noexcept { ++live; }
  ~Counted() { --live; }
};

// Where `inner`'s taps go. A native node is never a wrapper, so a tap
// reaches a native decorator only along a recorded decorated link.
std::optional<NodeId> tap_target(NodeId inner) {
  // No value means that the tap has nowhere to go, which is how a missing link shows.
  return shell::with_tree([&](NodeOps& t) { return t.event_target(inner, 0); });
}

// A decorator with a native node of its own (which may listen for taps),
// logging its steps.
struct LoggedDecorator {
  std::string name;
  Log* log;
  AnyPiece inner;
  // Without a gesture the node cannot be the target of a tap, so a test that looks for the link
  // has to set this on the decorator it expects to find.
  bool listens = false;
  // The default lets callers list the other four fields and still be counted.
  Counted counted{};

  NodeId build(BuildCtx ctx) && {
    const NodeId node = build_native_node(ctx, "orv.container", AnyValue::of(ContainerProps{}));
    if (listens) shell::tree_add_tap_gesture(node, GestureKind::Tap);
    log->push_back(name + " built its node");
    // Building consumes the inner piece. The log entries on either side of this call show what
    // runs while the decorator is still open.
    std::move(inner).build({node});
    log->push_back(name + " after its inner build");
    return node;
  }
};

PieceWrapper logged_wrapper(std::string name, Log& log, bool listens = false) {
  // The counter sits in the closure itself, so an unreleased wrapper shows even if it never ran.
  // The log is held by reference and must outlive the builder.
  return [name = std::move(name), &log, listens, counted = Counted{}](AnyPiece piece) mutable {
    log.push_back(name + " wrapped");
    return AnyPiece(LoggedDecorator{name, &log, std::move(piece), listens});
  };
}

// A test that needs the node passes an address to receive it; the others leave it null.
NodeHook logged_hook(std::string name, Log& log, NodeId* seen = nullptr) {
  return [name = std::move(name), &log, seen, counted = Counted{}](NodeId node) mutable {
    log.push_back(name + " ran");
    if (seen) *seen = node;
  };
}

// A label that logs its own build.
struct LoggedLabel {
  Log* log;
  NodeId* built;
  Counted counted{};
  NodeId build(BuildCtx ctx) && {
    *built = leaves::LabelPiece("x").build(ctx);
    log->push_back("label built");
    return *built;
  }
};

TEST(DecoratedBuild, RunsWrappersThenBuildsOutsideInThenLinksThenRunsOuterHooks) {
  on_fresh_thread([] {
    PieceHarness h;
    Log log;
    NodeId label, inner_seen, outer_seen;
    // Both start as the opposite of what is expected, so a hook that never runs fails the test
    // too.
    bool linked_in_inner_hook = true, linked_in_outer_hook = false;
    NodeId outer = dress(LoggedLabel{&log, &label})
                       .wrap(logged_wrapper("padding", log))
                       .inner_hook([&](NodeId node) {
                         inner_seen = node;
                         log.push_back("inner hook ran");
                         linked_in_inner_hook = tap_target(node).has_value();
                       })
                       .wrap(logged_wrapper("expand", log, true))
                       .outer_hook([&](NodeId node) {
                         outer_seen = node;
                         log.push_back("outer hook ran");
                         // The padding between label and outer node does not listen, so the tap
                         // passes it by and reaches the outer node.
                         linked_in_outer_hook = tap_target(label) == node;
                       })
                       .build(h.root_ctx());
    // Wrappers run in the order they were added, and the last one added becomes the outermost
    // node. The inner hook runs as soon as the label exists, before either decorator has finished.
    EXPECT_EQ(log, (Log{"padding wrapped", "expand wrapped", "expand built its node",
                        "padding built its node", "label built", "inner hook ran",
                        "padding after its inner build", "expand after its inner build",
                        "outer hook ran"}));
    EXPECT_EQ(inner_seen, label);
    EXPECT_EQ(outer_seen, outer);
    EXPECT_FALSE(linked_in_inner_hook) << "the link comes after the whole build";
    EXPECT_TRUE(linked_in_outer_hook) << "and before the outer hooks";
    EXPECT_EQ(h.children(h.root), std::vector<NodeId>{outer});
    ASSERT_EQ(h.children(outer).size(), 1u);
    EXPECT_EQ(h.children(h.children(outer)[0]), std::vector<NodeId>{label});
    EXPECT_EQ(Counted::live, 0) << "every wrapper, hook and decorator was released";
  });
}

TEST(DecoratedBuild, TheCellReceivesTheInnermostNodeAndAPlainBuilderLinksNothing) {
  on_fresh_thread([] {
    PieceHarness h;
    // The test keeps its own reference, because the piece that fills the cell is used up by its
    // build.
    auto cell = orv_reactive::make_rc<DecorationCell>();
    Log log;
    NodeId hooked;
    std::vector<NodeHook> hooks;
    hooks.push_back(logged_hook("hook", log, &hooked));
    // The inner piece is built here without a builder around it, so the cell and its hook can be
    // seen on their own.
    const NodeId node =
        AnyPiece(InnerPiece<leaves::LabelPiece>{leaves::LabelPiece("x"), std::move(hooks), cell})
            .build(h.root_ctx());
    EXPECT_EQ(cell->node, node);
    EXPECT_EQ(hooked, node);

    NodeId inner, outer;
    // With no wrapper the piece's own node is also the outermost one, so both kinds of hook must
    // get the same node.
    const NodeId plain = dress(leaves::LabelPiece("y"))
                             .inner_hook([&](NodeId n) { inner = n; })
                             .outer_hook([&](NodeId n) { outer = n; })
                             .build(h.root_ctx());
    EXPECT_EQ(inner, plain);
    EXPECT_EQ(outer, plain);
    EXPECT_EQ(h.kind(plain), "orv.label");
  });
}

TEST(DecoratedBuild, ANestedBuilderBuildsOnceAndTheOuterIdLandsOnItsOutermostNode) {
  on_fresh_thread([] {
    PieceHarness h;
    Log log;
    NodeId label;
    int builds = 0;
    // The id set before nest belongs to the label. After nest the whole padded label is the piece
    // being decorated, so the second id goes to the padding and not to the align node around it.
    const NodeId outer = dress(LoggedLabel{&log, &label})
                             .id("label_id")
                             .wrap(logged_wrapper("padding", log))
                             .outer_hook([&](NodeId) { ++builds; })
                             .nest()
                             .wrap(logged_wrapper("align", log, true))
                             .id("outer_id")
                             .build(h.root_ctx());
    // Both the nested builder's outer hook and the label's own build are counted, since a nested
    // builder run twice could still leave a tree that looks right.
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "label built"), 1);
    const NodeId padding = *shell::tree_first_child(outer);
    EXPECT_EQ(h.element_id(label), "label_id");
    EXPECT_EQ(h.element_id(padding), "outer_id") << "the nested builder's outermost node";
    // The align node listens and the padding does not, so this target is found only through the
    // link that the outer builder recorded.
    EXPECT_EQ(tap_target(padding), outer) << "linked from the nested builder's outermost node";
  });
}

TEST(DecoratedBuild, IdsAppliedTwiceRunInOrderOnTheOwnNodeNotOnADecoration) {
  on_fresh_thread([] {
    PieceHarness h;
    Log log;
    const NodeId outer = dress(leaves::LabelPiece("x"))
                             .wrap(logged_wrapper("padding", log))
                             .id("first")
                             .id("second")
                             .build(h.root_ctx());
    const NodeId label = *shell::tree_first_child(outer);
    // The label is the child of the padding, and the id stays with it although the wrapper was
    // added before the ids.
    EXPECT_EQ(h.element_id(label), "second") << "both ran, the later last";
    EXPECT_EQ(h.element_id(outer), std::nullopt);
  });
}

TEST(DecoratedBuild, AWrapperThatNeverBuildsItsPieceRunsNoInnerHookAndLinksNothing) {
  on_fresh_thread([] {
    PieceHarness h;
    Log log;
    NodeId outer_seen;
    // The wrapper lets its piece go unbuilt, and the inner hook goes with it. The outer hook still
    // runs, on the node built in its place.
    const NodeId outer = dress(leaves::LabelPiece("dropped"))
                             .inner_hook(logged_hook("inner", log))
                             .wrap([](AnyPiece) { return AnyPiece(leaves::LabelPiece("instead")); })
                             .outer_hook(logged_hook("outer", log, &outer_seen))
                             .build(h.root_ctx());
    EXPECT_EQ(log, Log{"outer ran"});
    EXPECT_EQ(outer_seen, outer);
    EXPECT_EQ(h.values(outer)->text, "instead");
    EXPECT_EQ(Counted::live, 0);
  });
}

TEST(DecoratedBuild, ABuilderDroppedUnbuiltCreatesNoNodeAndReleasesWhatItCaptured) {
  on_fresh_thread([] {
    PieceHarness h;
    Log log;
    NodeId never;
    {
      auto builder = dress(LoggedLabel{&log, &never})
                         .wrap(logged_wrapper("padding", log))
                         .inner_hook(logged_hook("inner", log))
                         .outer_hook(logged_hook("outer", log))
                         .nest()
                         .wrap(logged_wrapper("expand", log));
      // Five objects are alive: the label, two wrappers and two hooks. No decorator exists yet,
      // since a wrapper makes one only when it runs.
      EXPECT_EQ(Counted::live, 5);
    }
    EXPECT_EQ(Counted::live, 0);
    // An empty log shows that adding a wrapper does not run it; that waits for the build.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(shell::tree_child_count(h.root), 0u);
  });
}

TEST(DecoratedBuild, ABuilderBuiltOrMovedFromFaultsWhenBuiltAgainAndBuildsNothing) {
  on_fresh_thread([] {
    PieceHarness h;
    Log log;
    NodeId label;
    auto built = dress(LoggedLabel{&log, &label}).inner_hook(logged_hook("inner", log));
    // The builder is a named variable, so it can be asked again below after this build has used it
    // up.
    std::move(built).build(h.root_ctx());
    auto moved_from = dress(leaves::LabelPiece("y")).wrap(logged_wrapper("padding", log));
    auto taker = std::move(moved_from);
    // Clearing the log here means that any later entry must come from one of the two refused
    // builds.
    log.clear();
    EXPECT_THROW(std::move(built).build(h.root_ctx()), orv::Panic);
    EXPECT_THROW(std::move(moved_from).build(h.root_ctx()), orv::Panic);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(shell::tree_child_count(h.root), 1u) << "only the first build made a node";
    // The contents went along with the move, so the new holder builds normally after the old one
    // has refused.
    std::move(taker).build(h.root_ctx());
    EXPECT_EQ(log, (Log{"padding wrapped", "padding built its node", "padding after its inner build"}));
  });
}

TEST(DecoratedBuild, AFaultingHookStopsTheLaterHooksReleasesThemAndKeepsTheNodes) {
  on_fresh_thread([] {
    PieceHarness h;
    Log log;
    // The fault comes from the first inner hook, while the padding is still building its inner
    // piece. That is why the later hooks do not run and the padding never logs the end of its
    // build.
    EXPECT_THROW(dress(leaves::LabelPiece("x"))
                     .wrap(logged_wrapper("padding", log))
                     .inner_hook([](NodeId) { orv::panic("hook fault"); })
                     .inner_hook(logged_hook("later inner", log))
                     .outer_hook(logged_hook("outer", log))
                     .build(h.root_ctx()),
                 orv::Panic);
    EXPECT_EQ(log, (Log{"padding wrapped", "padding built its node"}));
    EXPECT_EQ(Counted::live, 0);
    ASSERT_EQ(shell::tree_child_count(h.root), 1u);
    // Nodes made before the fault are not taken back: the root keeps the padding, and the padding
    // keeps the label.
    EXPECT_EQ(shell::tree_child_count(*shell::tree_first_child(h.root)), 1u)
        << "the label built before the fault stays";
  });
}

TEST(DecoratedBuild, AFaultingBuildReleasesWhatItDidNotRunWhileItsBuilderLivesOn) {
  struct Case {
    const char* where;
    bool wrapper_faults;
    // The faulting wrapper is added first. If it faults itself, the later wrapper never runs and
    // the log stays empty; if its decorator faults, the later one has already been wrapped and has
    // built its node.
    Log ran;
  };
  for (const Case& c : {Case{"in a wrapper", true, {}},
                        Case{"in a decorator's build", false,
                             {"later wrapped", "later built its node"}}}) {
    on_fresh_thread([c] {
      PieceHarness h;
      Log log;
      // The builder is kept in a variable so that it outlives the fault. A count of zero then
      // proves that the build had taken the captured values out of it.
      auto builder = dress(leaves::LabelPiece("x"))
                         .inner_hook(logged_hook("inner", log))
                         .wrap([fault = c.wrapper_faults](AnyPiece piece) -> AnyPiece {
                           if (fault) orv::panic("wrapper fault");
                           struct Faulting {
                             AnyPiece inner;
                             // The inner piece is held but not built, so its hook has to be
                             // released without having run.
                             NodeId build(BuildCtx) && { orv::panic("build fault"); }
                           };
                           return Faulting{std::move(piece)};
                         })
                         .wrap(logged_wrapper("later", log))
                         .outer_hook(logged_hook("outer", log));
      EXPECT_THROW(std::move(builder).build(h.root_ctx()), orv::Panic);
      EXPECT_EQ(Counted::live, 0) << c.where << ": released with the fault, not with the builder";
      EXPECT_EQ(log, c.ran) << c.where << ": no hook ran";
    });
  }
}

TEST(ElementIdHooks, AReactiveIdIsSetOnlyWhenItsTextChanges) {
  on_fresh_thread([] {
    PieceHarness h;
    auto ready = orv_reactive::Signal<bool>::create(false);
    auto key = orv_reactive::Signal<int>::create(0);
    const NodeId node = dress(leaves::LabelPiece("map"))
                            .reactive_id({[=] {
                              // The text does not depend on the key, but reading it here makes a
                              // write to it run this function again. That gives a second run with
                              // the same text.
                              key.get();
                              return std::string(ready.get() ? "city_map_ready"
                                                             : "city_map_pending");
                            }})
                            .build(h.root_ctx());
    // Counts the backend calls rather than reading the id, because setting an equal id again would
    // not change what is read.
    auto sets = [&] { return h.backend->calls_of("set_accessibility").size(); };
    EXPECT_EQ(h.element_id(node), "city_map_pending");
    const std::size_t first = sets();
    PieceHarness::write(key, 1);
    EXPECT_EQ(sets(), first) << "the same text is not set again";
    PieceHarness::write(ready, true);
    EXPECT_EQ(h.element_id(node), "city_map_ready");
  });
}

TEST(BuildChildren, BuildsEveryKindOfChildInDeclarationOrderUnderTheParent) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId stack = build_native_node(h.root_ctx(), "orv.container",
                                           AnyValue::of(ContainerProps{}));
    // The three children have three different types: a builder, a bare piece and a builder already
    // wrapped in AnyPiece.
    build_children(std::tuple{dress(leaves::LabelPiece("a")).id("a"), leaves::LabelPiece("b"),
                              AnyPiece(dress(leaves::LabelPiece("c")).id("c"))},
                   {stack});
    std::vector<std::string> texts;
    // The texts are read from the tree in child order, so a child that is missing, doubled or out
    // of place changes the list.
    for (NodeId child : h.children(stack)) texts.push_back(h.values(child)->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c"}));
  });
}

}  // namespace
}  // namespace orv_pieces
