// A list's row change applied two ways in one run: through list_apply_rows
// (display keys, the row diff, the update to the native list) and as the
// same row changes sent directly. Counters: ns_per_row for each way, and
// `ratio`, the whole cost over the direct one's. The common edits
// should stay near 10 ns a row; a full shuffle must reach its reload
// decision without quadratic work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>

#include "orv/core/list/apply_rows.hpp"
#include "orv/core/list/diff.hpp"
#include "orv/core/list/display_layout.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/tree.hpp"
#include "quiet_backend.hpp"

namespace orv_core::list {
namespace {

using Keys = std::vector<std::uint64_t>;
using tree::NodeId;

using bench::QuietBackend;

// Integer division makes the section: keys 100 to 199 all give 1, and key 99 still gives 0.
constexpr std::uint64_t kSectionSize = 100;  // rows whose keys share a hundred share a section

// Keys run from 1 to n, never 0. Each edit starts from this list, and its largest key (10,000 in
// the biggest case) stays below the 1,000,000 where inserted keys begin, so no edit can create a
// duplicate.
Keys rows(std::size_t n) {
  Keys keys(n);
  std::iota(keys.begin(), keys.end(), std::uint64_t{1});
  return keys;
}

// The sections run parallel to the rows, one entry per key. Without sections the optional stays
// empty, which display_keys turns into a null pointer. The keys are moved out on the first line,
// so what follows must read rows.rows and not `keys`.
RowKeys row_keys(Keys keys, bool sectioned) {
  RowKeys rows{std::move(keys), std::nullopt};
  if (sectioned) {
    rows.sections.emplace(rows.rows.size());
    std::ranges::transform(rows.rows, rows.sections->begin(),
                           [](std::uint64_t key) { return key / kSectionSize; });
  }
  return rows;
}

// The new keys 1,000,000 to 1,000,099 all divide to section 10,000, so the sectioned case gains
// exactly one new section at its end.
Keys append_100(Keys keys, std::mt19937_64&) {
  for (std::uint64_t i = 0; i < 100; ++i) keys.push_back(1'000'000 + i);
  return keys;
}

Keys insert_100_in_the_middle(Keys keys, std::mt19937_64&) {
  Keys added(100);
  std::iota(added.begin(), added.end(), std::uint64_t{1'000'000});
  // For n = 1,000 the new rows go in at index 500, between keys 500 and 501.
  keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(keys.size() / 2), added.begin(), added.end());
  return keys;
}

// Each draw is taken over the list as it has shrunk so far, so exactly 100 rows go. The list needs
// at least 100 rows, or the modulo would divide by zero.
Keys remove_100(Keys keys, std::mt19937_64& random) {
  for (int i = 0; i < 100; ++i)
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(random() % keys.size()));
  return keys;
}

// The row is erased before its new place is drawn, and that draw counts one position more than the
// rows left, so the end is a possible target. A row can be drawn twice or land where it was, so
// 100 is an upper bound on the rows moved.
Keys move_100(Keys keys, std::mt19937_64& random) {
  for (int i = 0; i < 100; ++i) {
    auto from = random() % keys.size();
    auto key = keys[from];
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(from));
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(random() % (keys.size() + 1)), key);
  }
  return keys;
}

Keys shuffle(Keys keys, std::mt19937_64& random) {
  std::ranges::shuffle(keys, random);
  return keys;
}

// A native list node whose configuration shows `shown`, with sections when asked.
struct ListNode {
  explicit ListNode(bool sectioned) {
    auto backend = std::make_unique<QuietBackend>();
    // The root view is made first because the next line gives the backend away to the tree.
    const NativeHandle root_view = backend->make_root_view();
    tree = std::make_unique<tree::Tree>(std::move(backend), root_view, 800, 600);
    list = tree->create_node("orv.list", {}, layout::native_leaf_layout(), {}, true, false,
                             orv_reactive::Scope::root());
    tree->append_child(tree->main_root(), list);
    ListConfig config;
    // The callbacks read `shown` when they are called, so the node can be configured while it is
    // empty and filled afterwards. They capture `this`, so a ListNode must stay at the address
    // where it was built.
    config.row_count = [this] { return shown.size(); };
    config.row_key = [this](std::uint64_t row) { return shown[row]; };
    if (sectioned)
      config.sections = SectionPair{[this](std::uint64_t row) { return shown[row] / kSectionSize; }, nullptr};
    tree->list_configure(list, std::move(config));
  }
  std::unique_ptr<tree::Tree> tree;
  NodeId list;
  Keys shown;
};

Keys display_keys(const RowKeys& rows) {
  return display_keys_for(rows.rows, rows.sections ? &*rows.sections : nullptr, {});
}

// The edit is a template argument, so each one becomes a separate benchmark function that can be
// registered under its own name.
template <Keys (*Edit)(Keys, std::mt19937_64&)>
void BM_ApplyRows(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const bool sectioned = state.range(1) != 0;
  // The library may run this function several times while it settles the iteration count. The
  // fixed seed gives each run the same edit.
  std::mt19937_64 random(42);
  const RowKeys old_rows = row_keys(rows(n), sectioned);
  const RowKeys new_rows = row_keys(Edit(old_rows.rows, random), sectioned);
  ListNode node(sectioned);
  // The node shows the new rows from the start and is never set back. Both ways repeat the same
  // change from old to new on it.
  node.shown = new_rows.rows;

  // Diffed once outside both timed spans, so the direct way pays for the tree call alone. `ops`
  // points into `diff` and is null when the diff holds no row operations; the direct way then
  // reloads.
  const auto diff = list_diff(display_keys(old_rows), display_keys(new_rows));
  const auto* ops = std::get_if<std::vector<RowOp>>(&diff);
  auto apply_directly = [&] {
    if (ops)
      node.tree->list_apply_update(node.list, *ops);
    else
      node.tree->list_reload(node.list);
  };

  using Clock = std::chrono::steady_clock;
  const auto through_start = Clock::now();
  for (auto _ : state)
    benchmark::DoNotOptimize(list_apply_rows(*node.tree, node.list, old_rows, new_rows));
  // This one reading ends the first span and starts the second, so nothing else may be put between
  // the two loops.
  const auto direct_start = Clock::now();
  // The baseline, as many times, right after.
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) apply_directly();
  const auto direct_end = Clock::now();

  using Nanoseconds = std::chrono::duration<double, std::nano>;
  const double calls = static_cast<double>(state.iterations());
  const double through_ns = Nanoseconds(direct_start - through_start).count() / calls;
  const double direct_ns = Nanoseconds(direct_end - direct_start).count() / calls;
  // Divided by the old row count, even where the edit adds or removes rows: 10,000 ns a call at n
  // = 1,000 reads as 10 ns per row.
  state.counters["ns_per_row"] = through_ns / static_cast<double>(n);
  state.counters["direct_ns_per_row"] = direct_ns / static_cast<double>(n);
  state.counters["ratio"] = through_ns / direct_ns;
  state.counters["ops"] = ops ? static_cast<double>(ops->size()) : -1;  // -1: a reload
}

// Four cases per edit: both sizes, each without and with sections. The second argument is a flag,
// not a number of sections.
void cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"rows", "sections"});
  for (std::int64_t n : {1'000, 10'000})
    for (std::int64_t sectioned : {0, 1}) b->Args({n, sectioned});
}

BENCHMARK(BM_ApplyRows<append_100>)->Name("ApplyRows/append_100")->Apply(cases);
BENCHMARK(BM_ApplyRows<insert_100_in_the_middle>)->Name("ApplyRows/insert_100")->Apply(cases);
BENCHMARK(BM_ApplyRows<remove_100>)->Name("ApplyRows/remove_100")->Apply(cases);
BENCHMARK(BM_ApplyRows<move_100>)->Name("ApplyRows/move_100")->Apply(cases);
BENCHMARK(BM_ApplyRows<shuffle>)->Name("ApplyRows/shuffle")->Apply(cases);

}  // namespace
}  // namespace orv_core::list
