// The list refresh over the element tree's own list driver: what becomes of
// the tree's cell nodes when the refresh binds, pins and releases cells.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "orv/core/layout/node_layout.hpp"
#include "orv/core/list/list_config.hpp"
#include "orv/core/shell/list_cell_driver.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/testing/fake_backend.hpp"
#include "list_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

namespace layout = orv_core::layout;
using orv_core::list::BuiltContent;
using orv_core::list::ListConfig;
using orv_core::list::SectionPair;
using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;

// Cell content of a fixed size.
class TreeCellsLeaf final : public layout::NodeLayout {
 public:
  layout::Size measure(layout::LayoutCx&, std::span<const layout::NodeId>, layout::Proposal) const override {
    return {40, 20};
  }
  void place(layout::LayoutCx&, std::span<const layout::NodeId>, layout::Rect) const override {}
};

// A tree over a fake backend, installed in this thread's shell, with a list
// of one section: its header at display index 0, rows 1 to 3. The header's
// content carries the element id "section.title". The tree's list driver
// goes to a native list on the fake shim.
struct SectionedTreeList : testing::ListFixture {
  SectionedTreeList() {
    auto fake_backend = std::make_unique<orv::testing::FakeBackend>();
    orv::testing::FakeBackend& fake = *fake_backend;
    auto tree = std::make_unique<orv_core::tree::Tree>(std::move(fake_backend), fake.make_root_view(), 800, 600);
    orv_core::shell::connect_tree_to_shell(*tree);
    tree_list = tree->create_node("orv.list", {}, layout::native_leaf_layout(), {}, true, false,
                                  orv_reactive::Scope::root());
    tree->append_child(tree->main_root(), tree_list);
    const orv_core::NativeHandle view = *tree->native_view(tree_list);
    orv_core::shell::install_tree(std::move(tree));

    ListConfig config;
    config.row_count = [] { return std::uint64_t{3}; };
    config.row_key = [](std::uint64_t row) { return row + 10; };
    config.row_builder = [this](std::uint64_t, NodeId cell) { return content(cell, nullptr); };
    config.sections = SectionPair{[](std::uint64_t) { return std::uint64_t{1}; },
                                  [this](std::uint64_t, NodeId cell) { return content(cell, "section.title"); }};
    orv_core::shell::list_configure(tree_list, std::move(config));
    list = create_list();
    backend.configure_list(handle_of(list), fake.list_drivers.at(view));
  }
  // The native lists go first: releasing their cells reaches the tree.
  ~SectionedTreeList() {
    for (Element open : list_elements()) dispose_list(open);
    shim.run_posted();
    orv_core::shell::install_tree(std::unique_ptr<orv_core::tree::Tree>());
  }

  BuiltContent content(NodeId cell, const char* element_id) {
    orv_core::shell::backend_call([&](NodeOps& t) {
      const NodeId leaf = t.create_node("orv.container", {}, std::make_shared<TreeCellsLeaf>(), {}, false, false,
                                        orv_reactive::Scope::current());
      t.append_child(cell, leaf);
      if (element_id != nullptr) t.set_element_id(leaf, element_id);
    });
    scopes.emplace_back(cell, orv_reactive::Scope::current());
    return {orv_reactive::Scope::current(), nullptr};
  }
  orv_core::tree::Tree& tree() {
    return *orv_core::shell::backend_call([](NodeOps& t) { return static_cast<orv_core::tree::Tree*>(&t); });
  }
  // The tree's cell node for a native cell, and the content built in it.
  NodeId cell_node(std::size_t i) { return tree().list_cell(tree_list, cell_handle(i))->cell; }
  NodeId content_of(std::size_t i) { return *tree().first_child(cell_node(i)); }
  orv_reactive::Scope scope_of(NodeId cell) const {
    for (const auto& [built_in, scope] : scopes)
      if (built_in == cell) return scope;
    throw std::logic_error("no content was built in that cell");
  }

  NodeId tree_list;
  Element list = nullptr;
  std::vector<std::pair<NodeId, orv_reactive::Scope>> scopes;
};

// The shell's state is per thread: each case runs on a thread of its own.
template <class Body>
void on_own_thread(Body body) {
  std::thread([&] { body(); }).join();
}

TEST(ListTreeCells, PinnedHeaderCopyAnswersNoElementIdAndGoesWithTheList) {
  on_own_thread([] {
    SectionedTreeList t;
    t.realise(4, 0);  // c0 shows the header, c1..c3 the rows
    ElementHandle* pinned = t.cell(50);
    t.shim.on("orv_winui_list_pinned_header", [&](orv::testing::FakeCall& call) {
      *call.pointer<ElementHandle*>(1) = pinned;
      *call.pointer<double>(2) = 320;
      call.result = std::int64_t{0};
    });
    t.shim.run_posted();
    ASSERT_EQ(t.scopes.size(), 5u) << "four realised cells and the pinned copy";
    const NodeId copy_cell = t.cell_node(50);
    EXPECT_EQ(t.tree().find_by_element_id("section.title"), t.content_of(0)) << "the real header";
    EXPECT_EQ(t.tree().element_id(t.content_of(50)), std::nullopt) << "the copy holds no id";
    EXPECT_GT(t.tree().list_row_value(t.tree_list, t.cell_handle(50)), 0) << "the copy is laid out";

    t.backend.dispose_view(handle_of(t.list));
    EXPECT_FALSE(t.scope_of(copy_cell).is_alive());
    EXPECT_FALSE(t.tree().contains(copy_cell));
    EXPECT_EQ(t.tree().list_cell(t.tree_list, t.cell_handle(50)), nullptr);
    EXPECT_TRUE(t.scope_of(t.cell_node(0)).is_alive()) << "the shim releases its own cells";
  });
}

}  // namespace
}  // namespace orv_toolkit_winui
