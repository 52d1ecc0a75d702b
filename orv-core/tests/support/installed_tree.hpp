/*
 * The constructor moves the backend into the tree and puts a raw pointer to that tree in the shell
 * state, which the destructor clears; add_view appends leaf nodes to the main root.
 */
#pragma once
// A tree over a FakeBackend, installed as this thread's tree for the life of
// the fixture.

#include <memory>

#include "orv/core/shell/core_state.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_backend.hpp"

namespace orv_core::testing {

struct InstalledTree {
  InstalledTree() {
    auto backend = std::make_unique<orv::testing::FakeBackend>();
    fake = backend.get();
    tree = std::make_unique<tree::Tree>(std::move(backend), fake->make_root_view(), 800, 600);
    shell::core_state().tree.borrow_mut()->tree = tree.get();
  }
  // This body runs before the members are destroyed, so the shell state no longer points at the
  // tree when it is freed.
  ~InstalledTree() { shell::core_state().tree.borrow_mut()->tree = nullptr; }
  InstalledTree(const InstalledTree&) = delete;
  InstalledTree& operator=(const InstalledTree&) = delete;

  tree::NodeId add_view(std::string_view kind = "orv.button") {
    tree::NodeId id = tree->create_node(kind, {}, layout::native_leaf_layout(), {}, true, false,
                                        orv_reactive::Scope::root());
    tree->append_child(tree->main_root(), id);
    return id;
  }

  // Borrowed: the backend's ownership went to the Tree.
  orv::testing::FakeBackend* fake = nullptr;
  std::unique_ptr<tree::Tree> tree;
};

}  // namespace orv_core::testing
