// What the List piece costs over the tree's own list machinery, in the
// usual keyed-list operations on 1,000 rows: create, replace all, update
// every 10th row, swap two rows, remove one, append 1,000, clear. The
// baseline keeps the same rows by hand and calls the tree directly: it
// configures the list node itself, computes the keys, diffs through
// list_apply_rows and lets the realised cells learn their rows. Both show
// 12 realised cells in a FakeNativeList that takes every update. Then the
// saving of recycling cells while scrolling.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench_rows.hpp"
#include "orv/core/shell/list_cell_driver.hpp"
#include "orv/core/shell/list_wrappers.hpp"
#include "orv/core/shell/rebind_cells.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/testing/fake_native_list.hpp"

namespace {

namespace list = orv_core::list;
namespace shell = orv_core::shell;
using orv_pieces::AnyPiece;
using orv_pieces::NodeId;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;

using bench::fresh_rows;
using bench::Row;
using bench::Rows;

// Each operation as the rows before it and after it.
enum Op { Create, ReplaceAll, UpdateEvery10th, SwapTwo, RemoveOne, Append, Clear };

std::pair<Rows, Rows> rows_for(Op op) {
  const Rows thousand = fresh_rows(1, 1'000);
  switch (op) {
    case Create: return {{}, thousand};
    case ReplaceAll: return {thousand, fresh_rows(5'001, 1'000)};
    case UpdateEvery10th: {
      Rows after = thousand;
      for (std::size_t i = 0; i < after.size(); i += 10) after[i].label += " !!!";
      return {thousand, after};
    }
    case SwapTwo: {
      Rows after = thousand;
      std::swap(after[1], after[998]);
      return {thousand, after};
    }
    case RemoveOne: {
      Rows after = thousand;
      after.erase(after.begin() + 500);
      return {thousand, after};
    }
    case Append: {
      Rows after = thousand;
      for (Row& row : fresh_rows(2'001, 1'000)) after.push_back(std::move(row));
      return {thousand, after};
    }
    case Clear: return {thousand, {}};
  }
  return {};
}

// A list node's native side: a FakeNativeList with 12 realised cells that
// takes every update the tree sends.
struct NativeSide {
  orv_pieces::testing::PieceHarness& h;
  NodeId node;
  std::unique_ptr<orv::testing::FakeNativeList> native;
  std::size_t seen = 0;

  NativeSide(orv_pieces::testing::PieceHarness& harness, NodeId list)
      : h(harness), node(list) {
    native = std::make_unique<orv::testing::FakeNativeList>(
        h.backend->list_drivers.at(h.handle(node)));
    deliver();
  }
  void deliver() {
    auto& updates = h.backend->list_updates;
    for (; seen < updates.size(); ++seen) native->apply(updates[seen].second);
    // Updates are only kept until delivered: the log would grow with every run.
    if (seen > 4'096) {
      updates.clear();
      seen = 0;
    }
  }
  void show_cells() {
    native->release_all();
    native->realise(0, std::min<std::uint64_t>(11, native->keys().empty() ? 0 : native->keys().size() - 1), 320);
  }
};

template <class Path>
void run(benchmark::State& state, Op op) {
  std::thread([&] {
    orv_pieces::testing::PieceHarness h;
    const auto [before, after] = rows_for(op);
    Path path(h, before);
    for (auto _ : state) {
      state.PauseTiming();
      path.set(before);
      state.ResumeTiming();
      path.set(after);
    }
  }).join();
}

// The piece: the items live in a signal, shared with the list; a write runs
// the rows effect.
struct PiecePath {
  using Shared = orv_pieces::structure::SharedItems<Row>;
  Signal<Shared> items = Signal<Shared>::create(std::make_shared<const Rows>());
  NodeId node;
  std::unique_ptr<NativeSide> native;

  PiecePath(orv_pieces::testing::PieceHarness& h, const Rows& start) {
    items.set(std::make_shared<const Rows>(fresh_rows(1, 12)));
    orv_pieces::structure::List<Row, std::uint64_t> rows(
        [items = items]() -> Shared { return items.get(); }, [](const Row& row) { return row.id; },
        [](const orv_pieces::structure::ListRowState<Row, std::uint64_t>& row) -> AnyPiece {
          return LabelPiece(TextSource::computed([item = row.item] {
            return item.with([](const Row& r) { return r.label; });
          }));
        });
    node = h.build(std::move(rows));
    native = std::make_unique<NativeSide>(h, node);
    native->show_cells();
    set(start);
  }
  void set(const Rows& rows) {
    orv_reactive::batch([&] { items.set(std::make_shared<const Rows>(rows)); });
    native->deliver();
  }
};

// By hand: the rows and keys in plain vectors, the tree called directly.
struct DirectPath {
  struct Model {
    Rows rows;
    list::RowKeys keys;
  };
  std::shared_ptr<Model> model = std::make_shared<Model>();
  NodeId node;
  std::unique_ptr<NativeSide> native;

  DirectPath(orv_pieces::testing::PieceHarness& h, const Rows& start) {
    node = orv_pieces::build_native_node(h.root_ctx(), "orv.list",
                                         orv_core::tree::AnyValue::of(orv_pieces::structure::ListProps{}));
    list::ListConfig config;
    config.row_count = [m = model] { return m->rows.size(); };
    config.row_key = [m = model](std::uint64_t i) { return i < m->keys.rows.size() ? m->keys.rows[i] : 0; };
    config.row_builder = [m = model](std::uint64_t i, NodeId cell) -> list::BuiltContent {
      const auto scope = orv_reactive::Scope::new_child();
      return orv_reactive::with_scope(scope, [&]() -> list::BuiltContent {
        auto label = Signal<std::string>::create(i < m->rows.size() ? m->rows[i].label : "");
        LabelPiece(TextSource::computed([label] { return label.get(); })).build({cell});
        auto setter = std::make_shared<const std::function<void(std::uint64_t)>>(
            [m, label](std::uint64_t row) {
              if (row < m->rows.size()) label.set(m->rows[row].label);
            });
        return {scope, std::move(setter)};
      });
    };
    shell::list_configure(node, std::move(config));
    set(fresh_rows(1, 12));
    native = std::make_unique<NativeSide>(h, node);
    native->show_cells();
    set(start);
  }
  void set(const Rows& rows) {
    list::RowKeys next;
    next.rows.reserve(rows.size());
    for (const Row& row : rows) next.rows.push_back(orv_pieces::structure::key_hash_u64(row.id));
    model->rows = rows;
    list::RowKeys old = std::exchange(model->keys, next);
    shell::list_apply_rows(node, old, model->keys);
    if (native) native->deliver();
  }
};

// Scrolling: 60 cells, each row five bound labels, shown for another stretch
// of 10,000 rows. Recycling rebinds the cells (one item copy, one key and
// two signal writes each, then the labels' effects); the baseline releases
// the cells and builds them afresh.
template <bool kRecycle>
void BM_ScrollCells(benchmark::State& state) {
  std::thread([&] {
    orv_pieces::testing::PieceHarness h;
    const Rows all = fresh_rows(1, 10'000);
    orv_pieces::structure::List<Row, std::uint64_t> rows(
        [&all] { return all; }, [](const Row& row) { return row.id; },
        [](const orv_pieces::structure::ListRowState<Row, std::uint64_t>& row) -> AnyPiece {
          orv_pieces::containers::Children labels;
          for (int i = 0; i < 5; ++i)
            labels.push_back(LabelPiece(TextSource::computed([item = row.item, i] {
              return item.with([i](const Row& r) { return fmt::format("{} {}", r.label, i); });
            })));
          return orv_pieces::containers::StackPiece{std::move(labels)};
        });
    const NodeId node = h.build(std::move(rows));
    orv::testing::FakeNativeList native(h.backend->list_drivers.at(h.handle(node)));
    std::uint64_t start = 0;
    native.realise(start, start + 59, 320);
    for (auto _ : state) {
      start = start == 0 ? 1'000 : 0;
      if (kRecycle) native.unbind_all();
      else native.release_all();
      native.realise(start, start + 59, 320);
    }
    state.SetItemsProcessed(state.iterations() * 60);
  }).join();
}

void register_all() {
  const std::pair<const char*, Op> ops[] = {
      {"create_1000", Create},    {"replace_all", ReplaceAll}, {"update_every_10th", UpdateEvery10th},
      {"swap_two", SwapTwo},      {"remove_one", RemoveOne},   {"append_1000", Append},
      {"clear", Clear},
  };
  for (const auto& [name, op] : ops) {
    benchmark::RegisterBenchmark(fmt::format("BM_ListDirect/{}", name).c_str(),
                                 [op = op](benchmark::State& s) { run<DirectPath>(s, op); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(fmt::format("BM_ListPiece/{}", name).c_str(),
                                 [op = op](benchmark::State& s) { run<PiecePath>(s, op); })
        ->Unit(benchmark::kMicrosecond);
  }
}

const bool registered = (register_all(), true);

BENCHMARK(BM_ScrollCells<false>)->Name("BM_ScrollCellsBuiltAfresh")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollCells<true>)->Name("BM_ScrollCellsRebound")->Unit(benchmark::kMicrosecond);

}  // namespace
