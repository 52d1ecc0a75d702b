/*
 * Gives the tests a Tree whose native side is a fake that can be inspected. The Tree owns the
 * backend, and the fixture keeps a raw pointer to it for reading calls and views. Nodes made with
 * the native flag get a view, while groups have none of their own.
 */
#pragma once
// A tree over a FakeBackend, with helpers to grow it.

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_backend.hpp"

namespace orv_core::tree {

struct TreeFixture : ::testing::Test {
  TreeFixture() {
    auto backend = std::make_unique<orv::testing::FakeBackend>();
    // Taken before the move below, which leaves backend null; from then on the Tree holds the
    // object.
    fake = backend.get();
    root_view = fake->make_root_view();
    tree = std::make_unique<Tree>(std::move(backend), root_view, 800, 600);
    root = tree->main_root();
  }

  NodeId make(std::string_view kind, bool native, AnyValue props = {}) {
    return tree->create_node(kind, std::move(props), layout::native_leaf_layout(), {}, native,
                             false, Scope::root());
  }
  NodeId view(NodeId parent, std::string_view kind = "orv.button") {
    NodeId id = make(kind, true);
    tree->append_child(parent, id);
    return id;
  }
  NodeId group(NodeId parent) {
    NodeId id = make("orv.container", false);
    tree->append_child(parent, id);
    return id;
  }
  static WindowSpec window_spec(std::string title, double width, double height) {
    WindowSpec spec;
    spec.title = std::move(title);
    spec.width = width;
    spec.height = height;
    return spec;
  }
  // Dereferences the lookup unchecked, so pass only nodes that have a native view, not groups.
  NativeHandle handle(NodeId id) const { return *tree->native_view(id); }

  orv::testing::FakeBackend* fake = nullptr;
  NativeHandle root_view = 0;
  std::unique_ptr<Tree> tree;
  NodeId root;
};

}  // namespace orv_core::tree
