#pragma once
// A native list on the fake shim: the cells the shim says it has realised
// (scripted answers to its realised-cell query), and a list driver that
// records what the backend asks of it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/core/list/list_driver.hpp"
#include "orv/toolkit_winui/native_lists.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui::testing {

class ListFixture : public WinuiFixture {
 public:
  ListFixture() {
    shim.on("orv_winui_list_cells_visible", [this](orv::testing::FakeCall& call) {
      auto* out = call.pointer<OrvWinuiVisibleCell>(1);
      const auto capacity = static_cast<std::size_t>(call.integer(2));
      if (out != nullptr)
        for (std::size_t i = 0; i < capacity && i < realised.size(); ++i) out[i] = realised[i];
      call.result = std::int64_t(realised.size());
    });
  }

  // The thread's registries outlive the test: lists left open go with it.
  ~ListFixture() {
    for (Element list : list_elements()) dispose_list(list);
  }

  // Cells 0..n-1 showing rows first.., all visible, `width` wide.
  void realise(std::size_t n, std::int32_t first_row, double width = 320) {
    realised.clear();
    for (std::size_t i = 0; i < n; ++i)
      realised.push_back({cell(i), first_row + static_cast<std::int32_t>(i), 0, 1, width, 1, 0});
  }
  ElementHandle* cell(std::size_t i) { return reinterpret_cast<ElementHandle*>(&cell_storage.at(i)); }
  std::uint64_t cell_handle(std::size_t i) { return handle_of(cell(i)); }
  std::size_t cell_index(std::uint64_t handle) {
    return static_cast<std::size_t>(reinterpret_cast<std::uint64_t*>(handle) - cell_storage.data());
  }

  // A driver of `rows` rows whose keys are the row plus `key_base`; every
  // call is written to `trace` ("bind 3 c0", "unbind c0", "width c0 320").
  orv_core::list::ListDriver driver(std::uint64_t rows) {
    orv_core::list::ListDriver d;
    d.count = [this, rows] { return rows + extra_rows; };
    d.display_key = [this](std::uint64_t row) { return row + key_base; };
    d.make_cell = [this](std::uint64_t row, std::uint64_t c) {
      trace.push_back(fmt::format("bind {} c{}", row, cell_index(c)));
    };
    d.unbind_cell = [this](std::uint64_t c) { trace.push_back(fmt::format("unbind c{}", cell_index(c))); };
    d.set_cell_width = [this](std::uint64_t c, double w) {
      trace.push_back(fmt::format("width c{} {}", cell_index(c), w));
    };
    d.cell_height = [this](std::uint64_t) -> std::optional<double> { return measured_height; };
    return d;
  }

  Element create_list(const orv_core::list::ListProps& props = {}, std::uint64_t context = 9) {
    return element_of(backend.create_view("orv.list", orv_core::AnyValue::of(props), context));
  }

  std::size_t count_prefix(std::string_view prefix) const {
    std::size_t n = 0;
    for (const auto& line : trace) n += line.starts_with(prefix) ? 1 : 0;
    return n;
  }

  WinuiBackend backend{{}};
  std::vector<OrvWinuiVisibleCell> realised;
  std::array<std::uint64_t, 64> cell_storage{};
  std::vector<std::string> trace;
  std::uint64_t key_base = 1000;
  std::uint64_t extra_rows = 0;
  double measured_height = 30;
};

}  // namespace orv_toolkit_winui::testing
