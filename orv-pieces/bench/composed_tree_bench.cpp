// What one user action costs a tree piece drawn as a list (a backend
// without a native tree), at 10,000 and 40,000 items: moving the selection
// by one row, expanding and collapsing a deep row, changing one item's
// text. The items are chains of ten rows (a root and nine descendants); the
// middle chain is open down to its ninth row, so a tenth of the items are
// shown, and 12 cells there are realised in a FakeNativeList that takes
// every update. Building the hierarchy's index from the same items is the
// baseline: only a change of the items should cost one.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "list_updates_feed.hpp"
#include "orv/core/backend/capability.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/structure/row_key.hpp"
#include "orv/pieces/structure/tree_index.hpp"
#include "orv/pieces/structure/tree_piece.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/testing/fake_native_list.hpp"

namespace {

using orv_pieces::AnyPiece;
using orv_pieces::NodeId;
using orv_pieces::structure::key_hash_str;
using orv_reactive::Signal;

struct Entry {
  std::string key;
  std::optional<std::string> parent;
  std::string text;
};
using Entries = std::vector<Entry>;
using Shared = std::shared_ptr<const Entries>;
using EntryTree = orv_pieces::structure::TreePiece<Entry>;

constexpr std::uint64_t kChain = 10;

std::string key_of(std::uint64_t i) { return fmt::format("r{}", i); }

// `count` items in chains of kChain: row i's parent is row i - 1 within its chain.
Shared chains(std::uint64_t count) {
  auto out = std::make_shared<Entries>();
  out->reserve(count);
  for (std::uint64_t i = 0; i < count; ++i)
    out->push_back({key_of(i), i % kChain == 0 ? std::nullopt : std::optional(key_of(i - 1)),
                    fmt::format("item {}", i)});
  return out;
}

// The row left closed: eight deep in the middle chain, with one child;
// its ancestors are open.
std::uint64_t closed_row(std::uint64_t count) { return count / kChain / 2 * kChain + 8; }

struct Fixture {
  orv_pieces::testing::PieceHarness h;
  orv_pieces::testing::PostingToBackend posting{*h.backend};
  Signal<Shared> items;
  Signal<std::vector<std::string>> selected = Signal<std::vector<std::string>>::create({});
  NodeId node;
  std::unique_ptr<orv::testing::FakeNativeList> native;
  std::size_t seen = 0;

  explicit Fixture(Shared start) : items(Signal<Shared>::create(start)) {
    h.backend->set_capability(orv_core::Cap::Tree, orv_core::Support::Unsupported);
    EntryTree tree([items = items] { return *items.get(); }, [](const Entry& e) { return e.key; },
                   [](const Entry& e) { return e.parent; },
                   [](const EntryTree::RowState& row) -> AnyPiece {
                     return orv_pieces::leaves::LabelPiece(orv_pieces::sources::TextSource::computed(
                         [item = row.item] { return item.with([](const Entry& e) { return e.text; }); }));
                   });
    tree.selection = [selected = selected] { return selected.get(); };
    node = h.build(std::move(tree));
    native = std::make_unique<orv::testing::FakeNativeList>(h.backend->list_drivers.at(h.handle(node)));
    const std::uint64_t closed = closed_row(start->size());
    for (std::uint64_t i = closed - closed % kChain; i < closed; ++i) expand(i, true);
    deliver();
    native->realise(closed - 6, closed + 5, 320);
  }
  void expand(std::uint64_t row, bool open) {
    orv_pieces::testing::PieceHarness::send(
        node, orv_pieces::event_kind::row_expanded,
        orv_core::tree::AnyValue::of(orv_core::tree::RowExpansion{key_hash_str(key_of(row)), open}));
  }
  void deliver() { bench::feed_list_updates(*h.backend, *native, seen); }
};

template <class F>
void on_thread(F body) {
  std::thread(std::move(body)).join();
}

std::uint64_t count_of(const benchmark::State& state) { return static_cast<std::uint64_t>(state.range(0)); }

void BM_IndexBuild(benchmark::State& state) {
  const Shared items = chains(count_of(state));
  for (auto _ : state) {
    std::vector<std::uint64_t> keys;
    std::vector<std::optional<std::uint64_t>> parents;
    for (const Entry& e : *items) {
      keys.push_back(key_hash_str(e.key));
      parents.push_back(e.parent ? std::optional(key_hash_str(*e.parent)) : std::nullopt);
    }
    orv_pieces::structure::TreeIndex index(std::move(keys), parents);
    benchmark::DoNotOptimize(index);
  }
}

void BM_SelectNext(benchmark::State& state) {
  on_thread([&] {
    Fixture f(chains(count_of(state)));
    const std::uint64_t at = closed_row(count_of(state)) - 3;
    bool next = false;
    for (auto _ : state) {
      next = !next;
      orv_pieces::testing::PieceHarness::write(f.selected, std::vector{key_of(next ? at + 1 : at)});
      f.deliver();
    }
  });
}

// Each iteration opens (or closes) the closed row, then, untimed, puts it back.
void toggle(benchmark::State& state, bool open) {
  on_thread([&] {
    Fixture f(chains(count_of(state)));
    const std::uint64_t row = closed_row(count_of(state));
    if (!open) {
      f.expand(row, true);
      f.deliver();
    }
    for (auto _ : state) {
      f.expand(row, open);
      f.deliver();
      state.PauseTiming();
      f.expand(row, !open);
      f.deliver();
      state.ResumeTiming();
    }
  });
}

void BM_ExpandDeep(benchmark::State& state) { toggle(state, true); }
void BM_CollapseDeep(benchmark::State& state) { toggle(state, false); }

// One shown item's text changes, then changes back.
void BM_EditText(benchmark::State& state) {
  on_thread([&] {
    const Shared before = chains(count_of(state));
    auto after = std::make_shared<Entries>(*before);
    (*after)[closed_row(count_of(state)) - 2].text = "edited";
    Fixture f(before);
    bool edited = false;
    for (auto _ : state) {
      edited = !edited;
      orv_pieces::testing::PieceHarness::write(f.items, edited ? Shared(after) : before);
      f.deliver();
    }
  });
}

#define ORV_TREE_SIZES Arg(10'000)->Arg(40'000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_IndexBuild)->ORV_TREE_SIZES;
BENCHMARK(BM_SelectNext)->ORV_TREE_SIZES;
BENCHMARK(BM_ExpandDeep)->ORV_TREE_SIZES;
BENCHMARK(BM_CollapseDeep)->ORV_TREE_SIZES;
BENCHMARK(BM_EditText)->ORV_TREE_SIZES;

}  // namespace
