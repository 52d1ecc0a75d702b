#pragma once
// Random sequences of structural operations on a tree over any backend:
// after each one the native view tree the backend built must equal the node
// tree projected onto its native nodes, and views of removed nodes must stay
// alive until the next layout pass and be released by it.
//
// A backend takes part through a NativeTreeProbe: the backend itself, the
// root view to build under, and what its native side shows.

#include <rapidcheck.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "orv/core/backend/backend.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/tree.hpp"

namespace orv_core::testing {

struct NativeTreeProbe {
  std::unique_ptr<Backend> backend;
  NativeHandle root_view = 0;
  // The native children of a view, in native order.
  std::function<std::vector<NativeHandle>(NativeHandle)> children;
  std::function<std::optional<NativeHandle>(NativeHandle)> parent;
  std::function<bool(NativeHandle)> disposed;
  // The kind the native nodes are made of, with its creation properties. A
  // backend whose buttons hold a single content child (as native buttons
  // do) takes part with a kind that holds any number.
  std::string native_kind = "orv.button";
  std::function<tree::AnyValue()> native_props = [] { return tree::AnyValue::of(tree::ButtonProps{}); };
};

// One operation: its code and three numbers that pick nodes and positions.
using StructureOp = std::tuple<std::uint8_t, std::uint16_t, std::uint16_t, std::uint16_t>;

class StructureProperty {
 public:
  explicit StructureProperty(NativeTreeProbe probe)
      : probe_(std::move(probe)),
        native_kind_(probe_.native_kind),
        native_props_(probe_.native_props),
        tree_(std::make_unique<tree::Tree>(std::move(probe_.backend), probe_.root_view, 800, 600)),
        root_(tree_->main_root()) {}

  // With `with_set_children`, children are also reordered; native order
  // then follows attachment, not node order, and is compared as a set.
  void run(const std::vector<StructureOp>& ops, bool with_set_children) {
    created_.push_back(root_);
    bool ordered = true;
    for (auto [op, x, y, z] : ops) {
      std::vector<tree::NodeId> nodes = live();
      tree::NodeId a = nodes[x % nodes.size()];
      tree::NodeId b = nodes[y % nodes.size()];
      switch (op % 8) {
        case 0:
        case 1:
          created_.push_back(z % 2 ? make(native_kind_, native_props_()) : make_group());
          break;
        case 2:
        case 3: {  // append or insert where the tree allows it
          const tree::TreeNode* child = tree_->node(b);
          bool cycle = false;
          for (tree::NodeId p = a; const tree::TreeNode* n = tree_->node(p); p = n->parent) cycle |= p == b;
          if (!child->parent.is_null() || b == root_ || cycle) break;
          if (op % 8 == 2) {
            tree_->append_child(a, b);
          } else {
            tree_->insert_child(a, b, z);
          }
          break;
        }
        case 4:
          tree_->move_node(a, b);
          break;
        case 5: {
          if (!with_set_children) break;
          std::vector<tree::NodeId> children = tree_->node(a)->children;
          std::rotate(children.begin(), children.begin() + (children.empty() ? 0 : z % children.size()),
                      children.end());
          if (children != tree_->node(a)->children) ordered = false;
          tree_->set_children(a, children);
          break;
        }
        case 6:
          remember_views_under(a);
          tree_->remove_node(a);
          break;
        case 7:
          tree_->layout_if_dirty();
          for (NativeHandle gone : awaiting_release_) RC_ASSERT(probe_.disposed(gone));
          awaiting_release_.clear();
          break;
      }
      check(ordered);
    }
  }

 private:
  tree::NodeId make(std::string_view kind, tree::AnyValue props) {
    return tree_->create_node(kind, std::move(props), layout::native_leaf_layout(), {}, true, false,
                              tree::Scope::root());
  }
  tree::NodeId make_group() {
    return tree_->create_node("orv.container", tree::AnyValue(), layout::native_leaf_layout(), {}, false, false,
                              tree::Scope::root());
  }

  std::vector<tree::NodeId> live() const {
    std::vector<tree::NodeId> out;
    for (tree::NodeId id : created_)
      if (tree_->contains(id)) out.push_back(id);
    return out;
  }

  // Native nodes whose views hang directly under `owner`'s view, in order:
  // children taken when native, entered when not.
  void projected(tree::NodeId owner, std::vector<NativeHandle>& out) const {
    for (tree::NodeId child : tree_->node(owner)->children) {
      const tree::TreeNode* c = tree_->node(child);
      if (c->native_view) {
        out.push_back(*c->native_view);
      } else {
        projected(child, out);
      }
    }
  }

  bool has_native_ancestor(tree::NodeId id) const {
    for (tree::NodeId p = tree_->node(id)->parent; const tree::TreeNode* n = tree_->node(p); p = n->parent)
      if (n->native_view) return true;
    return false;
  }

  void check(bool ordered) const {
    for (tree::NodeId id : live()) {
      const tree::TreeNode* n = tree_->node(id);
      if (!n->native_view) continue;
      RC_ASSERT(!probe_.disposed(*n->native_view));
      std::vector<NativeHandle> expected;
      projected(id, expected);
      std::vector<NativeHandle> actual = probe_.children(*n->native_view);
      if (!ordered) {
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
      }
      RC_ASSERT(actual == expected);
      if (!has_native_ancestor(id) && id != root_) RC_ASSERT(!probe_.parent(*n->native_view).has_value());
    }
    for (NativeHandle gone : awaiting_release_) RC_ASSERT(!probe_.disposed(gone));
  }

  void remember_views_under(tree::NodeId id) {
    const tree::TreeNode* n = tree_->node(id);
    if (!n) return;
    if (n->native_view && id != root_) awaiting_release_.insert(*n->native_view);
    for (tree::NodeId child : n->children) remember_views_under(child);
  }

  NativeTreeProbe probe_;
  std::string native_kind_;
  std::function<tree::AnyValue()> native_props_;
  std::unique_ptr<tree::Tree> tree_;
  tree::NodeId root_;
  std::vector<tree::NodeId> created_;
  std::set<NativeHandle> awaiting_release_;
};

}  // namespace orv_core::testing
