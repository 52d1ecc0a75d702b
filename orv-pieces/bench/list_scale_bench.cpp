// How the List piece's cost grows with its rows: 100 to 100,000 rows, 12
// realised cells in a FakeNativeList that takes every update. First build,
// scrolling to another stretch, inserting and removing one row in the
// middle, replacing every row and selecting one row by key. Only the rows
// shown should cost per cell; what reads every row should grow ten times
// per ten times the rows, no faster.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_rows.hpp"
#include "list_updates_feed.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/pieces/structure/row_key.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/testing/fake_native_list.hpp"

namespace {

using orv_pieces::AnyPiece;
using orv_pieces::NodeId;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;

using bench::Row;
using bench::Rows;
using Shared = orv_pieces::structure::SharedItems<Row>;
using RowList = orv_pieces::structure::List<Row, std::uint64_t>;

Shared fresh_shared_rows(std::uint64_t first_id, std::size_t count) {
  return std::make_shared<const Rows>(bench::fresh_rows(first_id, count));
}

// A list of `items` with a keyed single selection, its native side and
// the posts it makes.
struct Fixture {
  orv_pieces::testing::PieceHarness h;
  orv_pieces::testing::PostingToBackend posting{*h.backend};
  Signal<Shared> items;
  Signal<std::optional<std::uint64_t>> selected = Signal<std::optional<std::uint64_t>>::create(std::nullopt);
  NodeId node;
  std::unique_ptr<orv::testing::FakeNativeList> native;
  std::size_t seen = 0;

  explicit Fixture(Shared start) : items(Signal<Shared>::create(std::move(start))) {
    RowList rows([items = items]() -> Shared { return items.get(); }, [](const Row& row) { return row.id; },
                 [](const orv_pieces::structure::ListRowState<Row, std::uint64_t>& row) -> AnyPiece {
                   return LabelPiece(TextSource::computed([item = row.item] {
                     return item.with([](const Row& r) { return r.label; });
                   }));
                 });
    rows.selection = RowList::SelectionBinding{
        [selected = selected] { return selected.get(); },
        [selected = selected](std::optional<std::uint64_t> value) { selected.set(value); },
        [](const std::uint64_t& id) { return id; }};
    node = h.build(std::move(rows));
    native = std::make_unique<orv::testing::FakeNativeList>(h.backend->list_drivers.at(h.handle(node)));
    deliver();
    show(0);
  }
  void deliver() { bench::feed_list_updates(*h.backend, *native, seen); }
  void show(std::uint64_t first) {
    const std::uint64_t rows = native->keys().size();
    if (rows == 0) return;
    first = std::min(first, rows - 1);
    native->realise(first, std::min(rows - 1, first + 11), 320);
  }
  void set(Shared rows) {
    orv_reactive::batch([&] { items.set(std::move(rows)); });
    deliver();
  }
};

template <class F>
void on_thread(F body) {
  std::thread(std::move(body)).join();
}

void BM_FirstBuild(benchmark::State& state) {
  on_thread([&] {
    const Shared rows = fresh_shared_rows(1, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
      auto f = std::make_unique<Fixture>(rows);
      state.PauseTiming();
      f.reset();
      state.ResumeTiming();
    }
  });
  state.SetComplexityN(state.range(0));
}

void BM_Scroll(benchmark::State& state) {
  on_thread([&] {
    Fixture f(fresh_shared_rows(1, static_cast<std::size_t>(state.range(0))));
    std::uint64_t first = 0;
    for (auto _ : state) {
      first = first == 0 ? static_cast<std::uint64_t>(state.range(0)) / 2 : 0;
      f.native->unbind_all();
      f.show(first);
    }
  });
  state.SetComplexityN(state.range(0));
}

// Each iteration shows `after`, then, untimed, `before` again.
void change(benchmark::State& state, const Shared& before, const Shared& after) {
  on_thread([&] {
    Fixture f(before);
    f.show(before->size() / 2);
    for (auto _ : state) {
      f.set(after);
      state.PauseTiming();
      f.set(before);
      state.ResumeTiming();
    }
  });
  state.SetComplexityN(state.range(0));
}

void BM_InsertMiddle(benchmark::State& state) {
  const Shared before = fresh_shared_rows(1, static_cast<std::size_t>(state.range(0)));
  auto after = std::make_shared<Rows>(*before);
  after->insert(after->begin() + static_cast<std::ptrdiff_t>(after->size() / 2), Row{0, "new"});
  change(state, before, after);
}

void BM_RemoveMiddle(benchmark::State& state) {
  const Shared before = fresh_shared_rows(1, static_cast<std::size_t>(state.range(0)));
  auto after = std::make_shared<Rows>(*before);
  after->erase(after->begin() + static_cast<std::ptrdiff_t>(after->size() / 2));
  change(state, before, after);
}

void BM_ReplaceAll(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  change(state, fresh_shared_rows(1, n), fresh_shared_rows(n + 1, n));
}

void BM_SelectOne(benchmark::State& state) {
  on_thread([&] {
    const auto n = static_cast<std::uint64_t>(state.range(0));
    Fixture f(fresh_shared_rows(1, n));
    std::uint64_t id = 0;
    for (auto _ : state) {
      id = id == n / 2 ? n / 2 + 1 : n / 2;
      orv_reactive::batch([&] { f.selected.set(id); });
      f.deliver();
    }
  });
  state.SetComplexityN(state.range(0));
}

#define ORV_LIST_SIZES RangeMultiplier(10)->Range(100, 100'000)->Unit(benchmark::kMicrosecond)->Complexity()
BENCHMARK(BM_FirstBuild)->ORV_LIST_SIZES;
BENCHMARK(BM_Scroll)->ORV_LIST_SIZES;
BENCHMARK(BM_InsertMiddle)->ORV_LIST_SIZES;
BENCHMARK(BM_RemoveMiddle)->ORV_LIST_SIZES;
BENCHMARK(BM_ReplaceAll)->ORV_LIST_SIZES;
BENCHMARK(BM_SelectOne)->ORV_LIST_SIZES;

}  // namespace
