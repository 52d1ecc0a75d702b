// One list refresh with 40 realised cells over the recording fake shim: the
// steady state (nothing changed: keys read, heights checked, no binding)
// beside a refresh that binds every realised cell again, each at two row
// counts, and the steady state with a selection. The steady state should
// stay far below the rebind and not grow with the rows.
#include <benchmark/benchmark.h>

#include <array>

#include "orv/testing/fake_shim.hpp"
#include "orv/toolkit_winui/native_lists.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

namespace orv_toolkit_winui {
namespace {

constexpr std::size_t kCells = 40;

struct RealisedList {
  explicit RealisedList(std::uint64_t rows) {
    for (std::size_t i = 0; i < kCells; ++i)
      records[i] = {reinterpret_cast<ElementHandle*>(&cells[i]), static_cast<std::int32_t>(rows / 2 + i), 0, 1,
                    320.0, 1, 0};
    shim.on("orv_winui_list_cells_visible", [this](orv::testing::FakeCall& call) {
      auto* out = call.pointer<OrvWinuiVisibleCell>(1);
      if (out != nullptr) std::copy(records.begin(), records.end(), out);
      call.result = std::int64_t{kCells};
    });
    list = create_native_list({}, 1);
    orv_core::list::ListDriver driver;
    driver.count = [rows] { return rows; };
    driver.display_key = [](std::uint64_t row) { return row * 7 + 1; };
    driver.make_cell = [this](std::uint64_t, std::uint64_t) { ++bound; };
    driver.unbind_cell = [](std::uint64_t) {};
    driver.set_cell_width = [](std::uint64_t, double) {};
    driver.cell_height = [](std::uint64_t) -> std::optional<double> { return 44.0; };
    configure_native_list(list, std::move(driver));
    shim.run_posted();
  }
  ~RealisedList() { dispose_list(list); }

  void refresh(benchmark::State& state, std::uint8_t bits) {
    std::size_t since_clear = 0;
    for (auto _ : state) {
      schedule_list_flush(list, bits);
      shim.run_posted();
      if (++since_clear == 512) {  // the fake records every call
        state.PauseTiming();
        shim.clear_log();
        since_clear = 0;
        state.ResumeTiming();
      }
    }
    state.counters["binds_per_refresh"] =
        benchmark::Counter(static_cast<double>(bound), benchmark::Counter::kAvgIterations);
  }

  orv::testing::FakeShim shim;
  std::array<std::uint64_t, kCells> cells{};
  std::array<OrvWinuiVisibleCell, kCells> records{};
  Element list = nullptr;
  std::uint64_t bound = 0;
};

void BM_ListRefreshSteady(benchmark::State& state) {
  RealisedList list(static_cast<std::uint64_t>(state.range(0)));
  list.bound = 0;
  list.refresh(state, 0);
}
BENCHMARK(BM_ListRefreshSteady)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The steady state with three selected rows far apart: each refresh finds
// their keys where it left them, so it should cost no more than the steady
// state and not grow with the rows either.
void BM_ListRefreshSteadySelected(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  RealisedList list(rows);
  apply_list_update(list.list, orv_core::list::ListUpdate{orv_core::list::ListSelection{{0, rows / 2, rows - 1}}});
  list.bound = 0;
  list.refresh(state, 0);
}
BENCHMARK(BM_ListRefreshSteadySelected)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The baseline: every refresh binds and lays out each realised cell again.
void BM_ListRefreshRebindAll(benchmark::State& state) {
  RealisedList list(static_cast<std::uint64_t>(state.range(0)));
  list.bound = 0;
  list.refresh(state, kRebindAll);
}
BENCHMARK(BM_ListRefreshRebindAll)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv_toolkit_winui
