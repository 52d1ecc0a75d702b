// Random sequences of structural operations: after each one the fake's
// native view tree must equal the node tree projected onto its native
// nodes, and views of removed nodes must stay alive until the next layout
// pass and be released by it.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

struct Harness : TreeFixture {
  void TestBody() override {}

  std::vector<NodeId> live() const {
    std::vector<NodeId> out;
    for (NodeId id : created)
      if (tree->contains(id)) out.push_back(id);
    return out;
  }

  // Native nodes whose views hang directly under `owner`'s view, in order:
  // children taken when native, entered when not.
  void projected(NodeId owner, std::vector<NativeHandle>& out) const {
    for (NodeId child : tree->node(owner)->children) {
      const TreeNode* c = tree->node(child);
      if (c->native_view) {
        out.push_back(*c->native_view);
      } else {
        projected(child, out);
      }
    }
  }

  bool has_native_ancestor(NodeId id) const {
    for (NodeId p = tree->node(id)->parent; const TreeNode* n = tree->node(p); p = n->parent)
      if (n->native_view) return true;
    return false;
  }

  void check(bool ordered) const {
    for (NodeId id : live()) {
      const TreeNode* n = tree->node(id);
      if (!n->native_view) continue;
      const auto& v = fake->view(*n->native_view);
      RC_ASSERT(!v.disposed);
      std::vector<NativeHandle> expected;
      projected(id, expected);
      std::vector<NativeHandle> actual = v.children;
      if (!ordered) {
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
      }
      RC_ASSERT(actual == expected);
      if (!has_native_ancestor(id) && id != root) RC_ASSERT(!v.parent.has_value());
    }
    for (NativeHandle gone : awaiting_release) RC_ASSERT(!fake->view(gone).disposed);
  }

  void remember_views_under(NodeId id) {
    const TreeNode* n = tree->node(id);
    if (!n) return;
    if (n->native_view && id != root) awaiting_release.insert(*n->native_view);
    for (NodeId child : n->children) remember_views_under(child);
  }

  void run(const std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t, std::uint16_t>>& ops,
           bool with_set_children) {
    created.push_back(root);
    bool ordered = true;
    for (auto [op, x, y, z] : ops) {
      std::vector<NodeId> nodes = live();
      NodeId a = nodes[x % nodes.size()];
      NodeId b = nodes[y % nodes.size()];
      switch (op % 8) {
        case 0:
        case 1:
          created.push_back(make(z % 2 ? "orv.button" : "orv.container", z % 2 == 1));
          break;
        case 2:
        case 3: {  // append or insert where the tree allows it
          const TreeNode* child = tree->node(b);
          bool cycle = false;
          for (NodeId p = a; const TreeNode* n = tree->node(p); p = n->parent) cycle |= p == b;
          if (!child->parent.is_null() || b == root || cycle) break;
          if (op % 8 == 2) {
            tree->append_child(a, b);
          } else {
            tree->insert_child(a, b, z);
          }
          break;
        }
        case 4:
          tree->move_node(a, b);
          break;
        case 5: {
          if (!with_set_children) break;
          std::vector<NodeId> children = tree->node(a)->children;
          std::rotate(children.begin(), children.begin() + (children.empty() ? 0 : z % children.size()),
                      children.end());
          if (children != tree->node(a)->children) ordered = false;
          tree->set_children(a, children);
          break;
        }
        case 6:
          remember_views_under(a);
          tree->remove_node(a);
          break;
        case 7: {
          tree->layout_if_dirty();
          for (NativeHandle gone : awaiting_release) RC_ASSERT(fake->view(gone).disposed);
          awaiting_release.clear();
          break;
        }
      }
      check(ordered);
    }
  }

  std::vector<NodeId> created;
  std::set<NativeHandle> awaiting_release;
};

RC_GTEST_PROP(StructureProperty, NativeTreeFollowsNodeOrder,
              (const std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t, std::uint16_t>>& ops)) {
  Harness h;
  h.run(ops, false);
}

RC_GTEST_PROP(StructureProperty, NativeParentsFollowNodesAcrossReorders,
              (const std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t, std::uint16_t>>& ops)) {
  Harness h;
  h.run(ops, true);
}

}  // namespace
}  // namespace orv_core::tree
