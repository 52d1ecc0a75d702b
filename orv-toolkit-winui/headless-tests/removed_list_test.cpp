// A list removed while the window stays, as a page closes: its realised
// cells and their content leave the tree, and every native view they made
// is released, so nothing but the shim's own references hold them.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <thread>
#include <vector>

#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/reactive/signal.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using NumberList = orv_pieces::structure::List<int, int>;

// The count is on the concrete Tree, not on the NodeOps interface with_tree hands out; the
// reference cast throws std::bad_cast for any other implementation.
std::size_t node_count() {
  return orv_core::shell::with_tree(
      [](orv_core::tree::NodeOps& t) { return dynamic_cast<orv_core::tree::Tree&>(t).node_count(); });
}

// Walks depth first and appends to `out`. Each Ref it stores keeps its element alive after the
// list is gone, so its parent and count can still be read.
void text_blocks_under(orv_ui::Element& e, std::vector<orv_ui::Ref<orv_ui::Element>>& out) {
  if (e.kind() == orv_ui::Kind::text_block) out.emplace_back(&e);
  for (const auto& child : e.children()) text_blocks_under(*child, out);
}

TEST(RemovedList, ReleasesTheViewsOfItsRealisedCells) {
  std::thread([] {
    PiecePipeline pipeline;
    // Taken once the pipeline exists but before the list does, so nodes the pipeline made itself
    // cancel out.
    const std::size_t before = node_count();
    auto numbers = orv_reactive::Signal<std::vector<int>>::create({1, 2, 3, 4, 5});
    NumberList list([numbers] { return numbers.get(); }, [](const int& n) { return n; },
                    [](const NumberList::RowState& row) -> orv_pieces::AnyPiece {
                      return orv_pieces::leaves::LabelPiece(orv_pieces::sources::TextSource::computed(
                          [n = row.item] { return fmt::format("{}", n.get()); }));
                    });
    const orv_core::tree::NodeId node = pipeline.build(std::move(list));
    std::vector<orv_ui::Ref<orv_ui::Element>> labels;
    text_blocks_under(*pipeline.element(node), labels);
    // Stops here on a mismatch: with no labels the loop below would pass without checking
    // anything.
    ASSERT_EQ(labels.size(), 5u) << "every row is realised";

    orv_core::shell::tree_remove(node);
    // Runs the UI loop before the checks, so release work left queued by the removal is not
    // counted as a leak.
    pipeline.settle();

    EXPECT_EQ(node_count(), before) << "the cells and their content left the tree";
    for (const auto& label : labels) {
      EXPECT_EQ(label->parent(), nullptr) << texts_under(*label);
      // The one reference is the Ref in `labels`; the loop variable binds by reference and adds
      // none.
      EXPECT_EQ(label->ref_count(), 1u) << texts_under(*label) << ": its native view was never released";
    }
  }).join();
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
