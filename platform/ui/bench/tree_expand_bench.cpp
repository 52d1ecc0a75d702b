// Expanding and collapsing one node of a tree view whose other rows stay
// shown: two folders of 5,000 and 20,000 entries each, the second open,
// the first opened and closed again. Only the first folder's rows come and
// go, so four times the entries should cost about four times more, not its
// square; the rows shown after the folder should cost nothing per row that
// comes or goes.
#include <benchmark/benchmark.h>

#include <memory>

#include "orv/ui/tree_view.hpp"

namespace {

using namespace orv_ui;

struct TwoFolders {
  explicit TwoFolders(std::int64_t entries) : view(TreeView::create()) {
    for (auto& folder : folders) {
      folder = std::make_shared<TreeViewNode>();
      (void)view->append(view->root_node(), folder);
      for (std::int64_t i = 0; i < entries; ++i) (void)view->append(*folder, std::make_shared<TreeViewNode>());
    }
    view->set_expanded(*folders[1], true);
  }
  std::shared_ptr<TreeView> view;
  std::shared_ptr<TreeViewNode> folders[2];
};

void BM_TreeFolderExpanded(benchmark::State& state) {
  TwoFolders tree(state.range(0));
  for (auto _ : state) {
    tree.view->set_expanded(*tree.folders[0], true);
    state.PauseTiming();
    tree.view->set_expanded(*tree.folders[0], false);
    state.ResumeTiming();
  }
}

void BM_TreeFolderCollapsed(benchmark::State& state) {
  TwoFolders tree(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    tree.view->set_expanded(*tree.folders[0], true);
    state.ResumeTiming();
    tree.view->set_expanded(*tree.folders[0], false);
  }
}

}  // namespace

BENCHMARK(BM_TreeFolderExpanded)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeFolderCollapsed)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
