/*
 * Checks how the tree's structure and the native views stay in step when nodes are attached,
 * moved, reordered and removed. Nodes without a native view are transparent: the views below them
 * attach to the nearest native ancestor, at a place counted in native views and not in nodes. Most
 * tests build a small tree with the fixture, clear the fake's calls or the layout marks, make one
 * change, and compare the exact calls or marks that follow. Removal has two steps, since views are
 * detached at once but released only in the next layout pass.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orv/base/panic.hpp"
#include "orv/spec/key_input.hpp"
#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

using Structure = TreeFixture;

// Lists the native children in order, with a space after each handle, the last one included.
// Expected strings need that final space too.
std::string views(const orv::testing::FakeBackend& fake, NativeHandle parent) {
  std::string out;
  for (NativeHandle child : fake.view(parent).children) out += std::to_string(child) + " ";
  return out;
}

TEST_F(Structure, NativeChildOfTransparentContainerAttachesAfterEarlierNativeViews) {
  NodeId first = view(root);
  NodeId container = group(root);
  NodeId last = view(root);
  NodeId inner = view(container);
  EXPECT_EQ(views(*fake, root_view),
            fmt::format("{} {} {} ", handle(first), handle(inner), handle(last)));
  // The inner view is created last but goes in at index 1: only the first view stands before it,
  // and the container itself takes no place.
  EXPECT_EQ(fake->calls_of("attach_native").back(),
            fmt::format("attach_native({}, {}, 1)", root_view, handle(inner)));
}

TEST_F(Structure, InsertBeyondTheChildCountAppends) {
  NodeId a = view(root);
  NodeId b = make("orv.button", true);
  tree->insert_child(root, b, 99);
  EXPECT_EQ(tree->node(root)->children, (std::vector<NodeId>{a, b}));
  EXPECT_EQ(fake->view(root_view).children.back(), handle(b));
}

TEST_F(Structure, AttachingATransparentSubtreeAttachesItsNativeLeavesInOrder) {
  view(root);  // takes the first place, so the leaves follow at 1, 2 and 3
  NodeId sub = make("orv.container", false);
  // A braced list is evaluated from left to right, so the leaves are created in this order. The
  // middle one sits one group deeper, to show that depth does not disturb the order.
  NodeId leaves[3] = {view(sub), view(group(sub)), view(sub)};
  EXPECT_TRUE(fake->view(handle(leaves[0])).parent == std::nullopt)
      << "no native ancestor yet: the views wait";
  fake->clear_calls();
  tree->append_child(root, sub);
  EXPECT_EQ(fake->calls_of("attach_native"),
            (std::vector<std::string>{
                fmt::format("attach_native({}, {}, 1)", root_view, handle(leaves[0])),
                fmt::format("attach_native({}, {}, 2)", root_view, handle(leaves[1])),
                fmt::format("attach_native({}, {}, 3)", root_view, handle(leaves[2]))}));
}

TEST_F(Structure, MoveRefusesCyclesAndWindowRoots) {
  NodeId outer = group(root);
  NodeId inner = group(outer);
  NodeId leaf = view(inner);
  // Refused moves return false and do not throw. Here the outer group would land inside its own
  // child, then inside itself, and the last refusal is for a window root.
  EXPECT_FALSE(tree->move_node(outer, inner));
  EXPECT_FALSE(tree->move_node(outer, outer));
  EXPECT_FALSE(tree->move_node(root, outer));
  EXPECT_TRUE(tree->move_node(inner, outer)) << "already its parent";
  fake->clear_calls();
  EXPECT_TRUE(tree->move_node(leaf, root));
  EXPECT_EQ(tree->parent(leaf), root);
  // The native parent is the same before and after, yet the view is detached and attached again.
  // Its index is 0 because it is the only native view.
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{
                               fmt::format("detach_native({}, {})", root_view, handle(leaf)),
                               fmt::format("attach_native({}, {}, 0)", root_view, handle(leaf))}));
  EXPECT_FALSE(tree->move_node(NodeId{9, 9}, root));
}

TEST_F(Structure, AttachRejectsSecondParentsCyclesAndWindowRoots) {
  NodeId a = group(root);
  NodeId b = group(root);
  NodeId c = group(a);
  // Unlike move_node, append_child treats a bad request as a fault. A node that already has a
  // parent must be moved, not appended again.
  EXPECT_THROW(tree->append_child(b, c), orv::Panic) << "c already has a parent";
  EXPECT_THROW(tree->append_child(c, a), orv::Panic);
  EXPECT_THROW(tree->append_child(a, root), orv::Panic);
  NodeId loose = make("orv.container", false);
  EXPECT_THROW(tree->append_child(loose, loose), orv::Panic);
  // The refused calls must leave no half-made link behind: b is still empty and c is still under
  // a.
  EXPECT_EQ(tree->node(b)->children.size(), 0u);
  EXPECT_EQ(tree->parent(c), a);
}

TEST_F(Structure, AttachingUnderOrOfStaleNodesStops) {
  NodeId gone = make("orv.container", false);
  tree->remove_node(gone);
  // Created after the removal, so the old key has to be told apart from a newer node's.
  NodeId fresh = make("orv.container", false);
  try {
    tree->append_child(gone, fresh);
    ADD_FAILURE() << "attached under a stale parent";
  } catch (const orv::Panic& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("invalid node key"));
  }
  // A stale child is reported with a different message from a stale parent, so the two checks are
  // separate.
  try {
    tree->append_child(root, gone);
    ADD_FAILURE() << "attached a stale child";
  } catch (const orv::Panic& e) {
    EXPECT_STREQ(e.what(), "attach missing child");
  }
}

TEST_F(Structure, SetChildrenReordersWithoutNativeCallsAndRejectsForeignLists) {
  NodeId a = view(root);
  NodeId b = view(root);
  tree->layout_if_dirty();
  // Clears the marks left from building the tree. Otherwise the checks below could not tell
  // whether set_children set them.
  tree->node(root)->needs_layout = 0;
  fake->clear_calls();
  tree->set_children(root, {a, b});
  EXPECT_FALSE(tree->layout_dirty()) << "the same list marks nothing";
  tree->set_children(root, {b, a});
  EXPECT_TRUE(tree->layout_dirty());
  EXPECT_EQ(tree->node(root)->needs_layout, 1);
  EXPECT_EQ(tree->parent(a), root);
  EXPECT_TRUE(fake->calls().empty());

  NodeId stranger = make("orv.container", false);
  // The new list must hold exactly the present children. These calls fail for a stranger, for a
  // missing child, and for {a, a}, which has the right length but leaves b out. The order stays
  // {b, a} throughout.
  EXPECT_THROW(tree->set_children(root, {a, stranger}), orv::Panic);
  EXPECT_THROW(tree->set_children(root, {a}), orv::Panic) << "b would be orphaned";
  EXPECT_THROW(tree->set_children(root, {a, a}), orv::Panic);
  EXPECT_EQ(tree->node(root)->children, (std::vector<NodeId>{b, a}));
}

TEST_F(Structure, RemovedViewsAreDetachedAtOnceAndReleasedAtTheNextLayoutPass) {
  NodeId box = group(root);
  NodeId a = view(box);
  NodeId b = view(box, "orv.label");
  NativeHandle va = handle(a), vb = handle(b);
  // The next lines give the nodes a handler entry, a disabled state and a place in the key set, so
  // that removal has something to clear in each.
  tree->add_handler(a, nullptr);
  tree->set_enabled(b, false);
  orv_spec::key_set_add(b.key());
  tree->layout_if_dirty();
  fake->clear_calls();

  tree->remove_node(box);
  // The box has no view of its own, so its two children are what leaves the root view. They are
  // detached here but not yet disposed.
  EXPECT_TRUE(fake->view(root_view).children.empty());
  EXPECT_TRUE(fake->disposed().empty());
  EXPECT_FALSE(tree->contains(a));
  EXPECT_TRUE(tree->handlers(a).empty());
  EXPECT_FALSE(tree->is_disabled(b));
  EXPECT_FALSE(orv_spec::key_set_contains(b.key()));

  tree->remove_node(box);  // a second time only marks layout
  tree->layout_if_dirty();
  // Two calls for two views, although the box was removed twice: the second removal must not queue
  // them again.
  EXPECT_EQ(fake->calls_of("run_release_hook").size(), 2u);
  EXPECT_EQ(fake->disposed().size(), 2u);
  EXPECT_TRUE(fake->view(va).disposed && fake->view(vb).disposed);
}

TEST(StructureRelease, AReleaseHookThatFaultsStillLetsEveryRemovedViewGo) {
  // The release hook of the kinds named here faults; the others' does not.
  class FaultingReleases final : public orv::testing::FakeBackend {
   public:
    void run_release_hook(std::string_view kind, NativeHandle view) override {
      // The base class goes first so that the call is logged before the fault. The count below
      // relies on this to include the hooks that fault.
      FakeBackend::run_release_hook(kind, view);
      if (kind == "orv.label") orv::panic("release failed");
    }
  };
  struct Case {
    const char* name;
    std::vector<std::string_view> kinds;  // the removed views, in order
  };
  const Case cases[] = {
      {"the first faults", {"orv.label", "orv.button", "orv.button"}},
      {"one in the middle faults", {"orv.button", "orv.label", "orv.button"}},
      {"two fault", {"orv.label", "orv.button", "orv.label"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto backend = std::make_unique<FaultingReleases>();
    // The tree takes ownership of the backend below; this pointer is for looking at it while the
    // tree lives.
    FaultingReleases* fake = backend.get();
    const NativeHandle root_view = fake->make_root_view();
    Tree tree(std::move(backend), root_view, 800, 600);
    const NodeId box = tree.create_node("orv.container", {}, layout::native_leaf_layout(), {}, false, false,
                                        Scope::root());
    tree.append_child(tree.main_root(), box);
    std::vector<NativeHandle> views;
    for (std::string_view kind : c.kinds) {
      const NodeId id = tree.create_node(kind, {}, layout::native_leaf_layout(), {}, true, false, Scope::root());
      tree.append_child(box, id);
      views.push_back(*tree.native_view(id));
    }
    tree.layout_if_dirty();
    fake->clear_calls();

    tree.remove_node(box);
    // The fault must reach the caller, but only after the pass has gone through the whole list.
    // With two faulting hooks a single panic still arrives.
    try {
      tree.layout_if_dirty();
      ADD_FAILURE() << "the fault did not reach the caller";
    } catch (const orv::Panic& fault) {
      EXPECT_STREQ(fault.what(), "release failed");
    }
    EXPECT_EQ(fake->calls_of("run_release_hook").size(), views.size());
    for (NativeHandle view : views) EXPECT_TRUE(fake->view(view).disposed) << view;
    // Released once: the next pass has nothing left to release.
    fake->clear_calls();
    // A pass over a clean tree would do nothing and prove nothing, so the layout is marked dirty
    // first.
    tree.mark_layout_dirty();
    tree.layout_if_dirty();
    EXPECT_TRUE(fake->calls_of("run_release_hook").empty());
  }
}

TEST_F(Structure, ListCellViewsAreNeverReleasedByTheTree) {
  // The cell has a native view and is never attached. Removing it and running the layout pass must
  // still leave that view undisposed.
  NodeId cell = make("orv.list_cell", true);
  tree->remove_node(cell);
  tree->layout_if_dirty();
  EXPECT_TRUE(fake->disposed().empty());
}

TEST_F(Structure, RemovingTheMainRootClearsItsContentAndKeepsTheTreeUsable) {
  NodeId a = view(root);
  tree->remove_node(root);
  // The main root outlives its own removal: its children go and it stays valid. Closing or
  // removing it as a window leaves it in the list of roots as well.
  EXPECT_TRUE(tree->contains(root));
  EXPECT_FALSE(tree->contains(a));
  tree->close_window(root);
  EXPECT_EQ(tree->window_roots().size(), 1u);
  tree->remove_window_root(root);
  EXPECT_EQ(tree->window_roots().size(), 1u);
  NodeId b = view(root);
  EXPECT_EQ(fake->view(root_view).children, (std::vector<NativeHandle>{handle(b)}));
}

TEST_F(Structure, AttachUnderDisabledAncestorPushesTheDisabledState) {
  NodeId box = group(root);
  tree->set_enabled(box, false);
  // Created enabled and outside the disabled box, so attaching it is what changes its effective
  // state.
  NodeId toggle = make("orv.toggle", true, AnyValue::of(ToggleProps{1, 1}));
  tree->append_child(box, toggle);
  ASSERT_FALSE(fake->updates().empty());
  // The value stays 1 and the enabled part goes to 0. node_values answers with the ancestor's
  // state mixed in, while the node's own stored byte keeps what was set on it.
  EXPECT_EQ(fake->updates().back().update, "ToggleUpdate{1,0}");
  EXPECT_EQ(tree->node_values(toggle)->enabled, 0);
  EXPECT_EQ(tree->node(toggle)->values.enabled, 1) << "the stored byte stays";
}

TEST_F(Structure, InvalidationMarksMeasureUpToTheFirstBoundary) {
  NodeId top = group(root);
  NodeId boundary = tree->create_node("orv.container", {}, layout::native_leaf_layout(), {}, false,
                                      true, Scope::root());
  tree->append_child(top, boundary);
  NodeId leaf = group(boundary);
  // New nodes may already carry marks, so they are cleared to show only what the invalidation
  // below sets.
  for (NodeId id : {root, top, boundary, leaf}) {
    tree->node(id)->needs_measure = 0;
    tree->node(id)->needs_layout = 0;
  }
  tree->invalidate_layout(leaf);
  // The measure mark climbs from the leaf to the boundary and stops there, so top keeps 0. The
  // layout mark goes on past it to the root.
  EXPECT_EQ(tree->node(boundary)->needs_measure, 1);
  EXPECT_EQ(tree->node(top)->needs_measure, 0);
  EXPECT_EQ(tree->node(top)->needs_layout, 1);
  EXPECT_EQ(tree->node(root)->needs_layout, 1);
}

TEST_F(Structure, NativeStateCombinesTheViewsOnTheWayUp) {
  NodeId panel = view(root, "orv.container");
  NodeId wrapper = group(panel);
  NodeId label = view(wrapper, "orv.label");
  fake->visual_states[root_view] = {0.5, std::pair{1.0, 2.0}, layout::Rect{0, 0, 800, 600}, std::array{1.0, 1.0, 1.0, 1.0}};
  fake->visual_states[handle(panel)] = {0.5, std::pair{10.0, 20.0}, layout::Rect{}, std::array{0.0, 0.0, 1.0, 1.0}};
  fake->visual_states[handle(label)] = {std::nullopt, std::nullopt, layout::Rect{3, 4, 50, 20}, std::nullopt};
  NativeVisualState state = *tree->read_native_state(label);
  // The opacities multiply, 0.5 * 0.5 = 0.25, and the label adds no factor as it reports none. The
  // offsets add up to 1 + 10 = 11 and 2 + 20 = 22.
  EXPECT_EQ(state.opacity, 0.25);
  EXPECT_EQ(state.offset, (std::pair{11.0, 22.0}));
  EXPECT_EQ(state.bounds, (layout::Rect{3, 4, 50, 20})) << "only the node's own view";
  EXPECT_EQ(state.background, (std::array{0.0, 0.0, 1.0, 1.0})) << "the nearest that reports one";
  // The wrapper has no view of its own, and it does not borrow the bounds of the panel above it.
  EXPECT_EQ(tree->read_native_state(wrapper)->bounds, std::nullopt);
}

TEST_F(Structure, AccessibilitySnapshotListsIdentifiedNativeNodes) {
  NodeId named = view(root);
  view(root);  // a native node without an identifier: not listed
  NodeId viewless = group(root);
  tree->set_element_id(named, "save");
  // Has an identifier but no native view, so it is left out for the opposite reason to the unnamed
  // view.
  tree->set_element_id(viewless, "box");
  fake->accessibility_answers[handle(named)] = {1, 1, "Save", "", ""};
  auto records = tree->accessibility_snapshot();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].element_id, "save");
  EXPECT_EQ(records[0].kind, "orv.button");
  EXPECT_EQ(records[0].description.name, "Save");
}

TEST_F(Structure, OffsetAnchorsStopAtIdentifiedNodesAndNestedScrolls) {
  NodeId content = group(root);
  NodeId row = view(content);
  NodeId plain = group(content);
  NodeId deep = view(plain);
  NodeId nested = make("orv.scroll", true);
  tree->append_child(content, nested);
  NodeId hidden = view(nested);
  NodeId unplaced = view(content);
  tree->set_element_id(row, "row:1");
  tree->set_element_id(deep, "row:2");
  tree->set_element_id(hidden, "row:3");
  tree->set_element_id(unplaced, "row:4");
  tree->node(row)->frame = layout::Rect{0, 10, 5, 5};
  tree->node(plain)->frame = layout::Rect{0, 40, 5, 5};
  tree->node(deep)->frame = layout::Rect{0, 42, 5, 5};  // relative to the same native view
  tree->node(nested)->frame = layout::Rect{0, 80, 5, 5};
  tree->node(hidden)->frame = layout::Rect{0, 1, 5, 5};
  using Anchors = std::vector<std::pair<std::string, double>>;
  // "plain" has no identifier, so the search goes on to the node below it. That frame already
  // counts from the shared native view, so row:2 is at 42 and not at 40 + 42. row:3 lies inside a
  // nested scroll, and row:4 was never given a frame, so neither is listed.
  EXPECT_EQ(tree->collect_offset_anchors(content, 0), (Anchors{{"row:1", 10}, {"row:2", 42}}));
}

}  // namespace
}  // namespace orv_core::tree
