// The layout model: packed trait updates, layout roles, flattening,
// mirrored placement, content sizes and the size-hook table.

#include "layout/layout_fixture.hpp"
#include "orv/core/layout/size_hooks.hpp"

namespace orv_core::layout {
namespace {

// The updates are applied in order to one node that starts with default traits, so a case can show
// what a later update leaves of an earlier one.
LayoutTraits traits_after(LayoutFixture& f, std::initializer_list<std::uint64_t> packed) {
  NodeId n = f.probe(f.root, {1, 1});
  for (std::uint64_t p : packed) f.tree->set_layout_traits(n, p);
  return f.tree->node(n)->layout_traits;
}

// A native 300-wide node in right-to-left layout given content widths in
// turn; answers how often it was scrolled to the end.
double scrolls_to_end(LayoutFixture& f, std::initializer_list<double> widths) {
  NodeId n = f.node(f.root, native_leaf_layout(), {}, true, "orv.scroll");
  LayoutPass::place_node(*f.tree, n, {0, 0, 300, 100}, 0, 0, false);
  // One context serves all the widths, so each call meets the state the earlier ones left. The
  // last argument makes it right to left.
  LayoutCx cx(*f.tree, n, 0, 0, 300, 100, true);
  for (double w : widths) cx.set_content_size(w, 100);
  return double(f.fake->calls_of("scroll_to").size());
}

// Returns the children of the parent as a container would lay them out, with groups already
// replaced by what they hold.
std::vector<NodeId> flattened(LayoutFixture& f, NodeId parent) {
  LayoutCx cx(*f.tree, parent, false);
  std::vector<NodeId> out;
  layout_flatten_children(cx, f.tree->node(parent)->children, out);
  return out;
}

// Each row runs in a fresh fixture, and yes-or-no results are turned into 1 or 0 to fit the table
// of doubles.
TEST(LayoutModel, EdgeCaseNumbers) {
  check_numbers({
      {"packed 0xFFFF0000 changes nothing", 1, [](LayoutFixture& f) {
         // Both bytes are 255, which means leave alone, the low 16 bits are 0, which leaves the
         // number unset, and bit 32 is clear, so the traits still equal the defaults.
         return double(traits_after(f, {0x0000'0000'FFFF'0000}) == LayoutTraits{});
       }},
      {"packed 1 << 32 with both bytes unset sets only the flag", 1, [](LayoutFixture& f) {
         // The same value with bit 32 added, so the flag is the one difference from the defaults.
         LayoutTraits want;
         want.trait_flag = 1;
         return double(traits_after(f, {0x1'FFFF'0000}) == want);
       }},
      // Bytes other than 255 are written, 0 included.
      {"packed 1 << 32 alone: the flag", 1, [](LayoutFixture& f) { return double(traits_after(f, {0x1'0000'0000}).trait_flag); }},
      {"packed 1 << 32 alone: byte a written as 0", 0, [](LayoutFixture& f) { return double(traits_after(f, {0x1'0000'0000}).trait_byte_a); }},
      {"packed 1 << 32 alone: number left unset", 0, [](LayoutFixture& f) { return double(traits_after(f, {0x1'0000'0000}).trait_number); }},
      {"the flag cannot be reset", 1, [](LayoutFixture& f) {
         // The first update sets the flag; the second has bit 32 clear and writes both bytes as 0;
         // the third changes nothing. The flag is still 1 after all three.
         return double(traits_after(f, {0x1'0000'0000, 0, 0x0000'0000'FFFF'0000}).trait_flag);
       }},
      {"number in bits 0-15", 5, [](LayoutFixture& f) { return double(traits_after(f, {0x0203'0005}).trait_number); }},
      {"byte a in bits 16-23", 3, [](LayoutFixture& f) { return double(traits_after(f, {0x0203'0005}).trait_byte_a); }},
      {"byte b in bits 24-31", 2, [](LayoutFixture& f) { return double(traits_after(f, {0x0203'0005}).trait_byte_b); }},
      {"copy_layout_role from a stale source clears flush_row", 0, [](LayoutFixture& f) {
         // The node starts with flush_row set, so a 0 at the end shows that the copy cleared it
         // and not that it was never set.
         NodeId n = f.probe(f.root, {1, 1}, traits_with(flush));
         NodeId gone = f.probe(f.root, {1, 1}, traits_with(flush));
         f.tree->remove_node(gone);
         f.tree->copy_layout_role(n, gone);
         return double(f.tree->node(n)->layout_traits.flush_row);
       }},
      {"copy_layout_role from a flush source", 1, [](LayoutFixture& f) {
         // Here the node starts without the trait, so the 1 can only come from the source.
         NodeId n = f.probe(f.root, {1, 1});
         f.tree->copy_layout_role(n, f.probe(f.root, {1, 1}, traits_with(flush)));
         return double(f.tree->node(n)->layout_traits.flush_row);
       }},
      {"mirrored placement of x 10 w 30 in 200", 160, [](LayoutFixture& f) {
         // The mirrored x is the context width less the child's x and width: 200 - 10 - 30 = 160.
         // The 200 comes from the context's arguments, as the parent is detached and was never
         // placed.
         NodeId parent = f.node(kDetached, first_child_layout());
         NodeId child = f.probe(parent, {30, 10});
         LayoutCx(*f.tree, parent, 0, 0, 200, 50, true).place_child(child, {10, 0, 30, 10});
         return f.frame(child).x;
       }},
      {"unmirrored placement stays at 10", 10, [](LayoutFixture& f) {
         // The context is right to left as in the case above, so only the choice of method keeps x
         // at 10.
         NodeId parent = f.node(kDetached, first_child_layout());
         NodeId child = f.probe(parent, {30, 10});
         LayoutCx(*f.tree, parent, 0, 0, 200, 50, true).place_child_unmirrored(child, {10, 0, 30, 10});
         return f.frame(child).x;
       }},
      {"content 400 in a 300 viewport scrolls to the end", 1, [](LayoutFixture& f) { return scrolls_to_end(f, {400}); }},
      {"... growing to 500 does not again", 1, [](LayoutFixture& f) { return scrolls_to_end(f, {400, 500}); }},
      {"... shrunk to 300 and grown past 300.5 does", 2, [](LayoutFixture& f) {
         // 400 overflows the 300 viewport and scrolls once; 500 still overflows and does not
         // scroll; 300 fits, which arms it again; 300.6 is more than half a unit over and scrolls
         // a second time.
         return scrolls_to_end(f, {400, 500, 300, 300.6});
       }},
      {"... but not to 300.5", 1, [](LayoutFixture& f) { return scrolls_to_end(f, {400, 300, 300.5}); }},
      {"native_size without a native view: width", 0, [](LayoutFixture& f) {
         // The fake has 40 by 40 ready for this kind, so a width of 0 shows that its answer is not
         // used for a node without a native view.
         f.fake->native_sizes["orv.container"] = {40, 40};
         return LayoutCx(*f.tree, f.probe(f.root, {1, 1}), false).native_size({}).width;
       }},
      {"row metrics: minimum height", 44, [](LayoutFixture& f) { return LayoutCx(*f.tree, f.root, false).row_metrics().min_height; }},
      {"scroll bar thickness", 0, [](LayoutFixture& f) { return LayoutCx(*f.tree, f.root, false).scroll_bar_thickness(true, 1000); }},
  });
}

// Groups are opened depth first where they stand: outer gives b, then c and d from inner, then e,
// all between its siblings a and g.
TEST(LayoutModel, FlatteningReplacesTransparentGroupsInOrder) {
  LayoutFixture f;
  NodeId parent = f.node(kDetached, first_child_layout());
  NodeId a = f.probe(parent, {1, 1});
  NodeId outer = f.node(parent, first_child_layout(), traits_with(transparent));
  NodeId b = f.probe(outer, {1, 1});
  NodeId inner = f.node(outer, first_child_layout(), traits_with(transparent));
  NodeId c = f.probe(inner, {1, 1});
  NodeId d = f.probe(inner, {1, 1});
  NodeId e = f.probe(outer, {1, 1});
  f.node(parent, first_child_layout(), traits_with(transparent));  // empty: nothing
  NodeId g = f.probe(parent, {1, 1});
  EXPECT_EQ(flattened(f, parent), (std::vector<NodeId>{a, b, c, d, e, g}));
}

TEST(LayoutModel, ContentSizeReachesTheBackendAndTheNode) {
  LayoutFixture f;
  NodeId n = f.node(f.root, native_leaf_layout(), {}, true, "orv.scroll");
  LayoutPass::place_node(*f.tree, n, {0, 0, 300, 100}, 0, 0, false);
  LayoutCx cx(*f.tree, n, 0, 0, 300, 100, true);
  // Placing the node has already made backend calls, and the check below compares the entire list.
  f.fake->clear_calls();
  cx.set_content_size(400, 120);
  const std::string h = std::to_string(*f.tree->native_view(n));
  // The order matters: the content size is sent before the scroll that depends on it. The target
  // is a 1 by 1 rectangle at the right edge of the content, x = 400 - 1 = 399.
  EXPECT_EQ(f.fake->calls(), (std::vector<std::string>{"set_content_size(" + h + ", 400, 120)",
                                                        "scroll_to(" + h + ", 399 0 1 1, still)"}));
  EXPECT_EQ(f.tree->node(n)->content_size, (Size{400, 120}));
  EXPECT_EQ(cx.width, 400);  // later mirrored placements use the content width
}

// Follows one node's entry as it is attached, replaced and detached, then runs a hook that itself
// attaches another.
TEST(LayoutModel, SizeHookTable) {
  LayoutFixture f;
  NodeId n = f.probe(f.root, {1, 1});
  // The tag gives each hook its own result; the checks below compare the pointers and not what the
  // hooks return.
  auto hook = [](int tag) {
    return std::make_shared<const std::function<std::optional<tree::AnyValue>(double, double)>>(
        [tag](double, double) { return tree::AnyValue::of(tag); });
  };
  layout_attach_node_state(n, hook(1));
  SizeHook second = hook(2);
  // A weak pointer, so that watching the first hook does not keep it alive. The hook was passed in
  // as a temporary, which leaves the table to hold it.
  std::weak_ptr<const std::function<std::optional<tree::AnyValue>(double, double)>> first_seen =
      *size_hook_of(n);
  layout_attach_node_state(n, second);
  EXPECT_TRUE(first_seen.expired()) << "the replaced hook is released";
  EXPECT_EQ(*size_hook_of(n), second);
  layout_detach_node_state(n);
  // Detaching a node that has no entry must do nothing, hence the second call.
  layout_detach_node_state(n);
  EXPECT_EQ(size_hook_of(n), std::nullopt);

  // A hook may change the table while it runs.
  NodeId other = f.probe(f.root, {1, 1});
  // The hook captures the test's locals by reference, so it may only run while they are in scope.
  layout_attach_node_state(
      n, std::make_shared<const std::function<std::optional<tree::AnyValue>(double, double)>>(
             [&](double, double) -> std::optional<tree::AnyValue> {
               // Adds an entry for a different node while the hook of n is still running, so the
               // lookup and the call must withstand a change to the table.
               layout_attach_node_state(other, hook(3));
               return std::nullopt;
             }));
  (**size_hook_of(n))(1, 1);
  EXPECT_TRUE(size_hook_of(other).has_value());
  // The entries are kept by node id outside the fixture's tree, so both are taken out before the
  // locals that the first hook refers to are gone.
  layout_detach_node_state(n);
  layout_detach_node_state(other);
}

}  // namespace
}  // namespace orv_core::layout
