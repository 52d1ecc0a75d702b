#pragma once
// A tree over a FakeBackend installed in this thread's shell state, as the
// window-ready step installs it, with helpers to add laid-out nodes.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/stack_flow.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_backend.hpp"

namespace orv_script::testing {

using orv_core::tree::NodeId;

struct InstalledTree {
  InstalledTree() {
    auto backend = std::make_unique<orv::testing::FakeBackend>();
    fake = backend.get();
    fake->native_sizes["orv.button"] = {120, 32};
    auto tree = std::make_unique<orv_core::tree::Tree>(std::move(backend), fake->make_root_view(), 800, 600);
    orv_core::shell::connect_tree_to_shell(*tree);
    root = tree->main_root();
    orv_core::shell::install_tree(std::move(tree));
    orv_core::shell::set_backend_event_source([f = fake] { return f->take_events(); });
    orv_core::shell::core_state().focused_node.reset();  // focus an earlier tree reported
    stack = orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) {
      const NodeId node = t.create_node("orv.container", {}, orv_core::layout::stack_layout({}), {}, false, false,
                                        orv_reactive::Scope::root());
      t.append_child(root, node);
      return node;
    });
  }
  ~InstalledTree() {
    orv_core::shell::set_backend_event_source({});
    if (orv_core::shell::tree_installed()) orv_core::shell::install_tree(std::unique_ptr<orv_core::tree::Tree>());
  }
  InstalledTree(const InstalledTree&) = delete;
  InstalledTree& operator=(const InstalledTree&) = delete;

  // A native node of `kind` with `props` in a column under the root with
  // element id `id`, laid out.
  NodeId add(std::string kind, std::string id, orv_core::AnyValue props = {}) {
    return orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) {
      const NodeId node = t.create_node(kind, std::move(props), orv_core::layout::native_leaf_layout(), {}, true, false,
                                        orv_reactive::Scope::root());
      t.append_child(stack, node);
      t.set_element_id(node, std::move(id));
      t.layout_if_dirty();
      return node;
    });
  }

  orv::testing::FakeBackend* fake = nullptr;
  NodeId root;
  NodeId stack;
};

}  // namespace orv_script::testing
