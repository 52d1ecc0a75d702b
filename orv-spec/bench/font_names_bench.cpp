// Reading the names of a font whose name table points half its records at
// a long string of white space that fills the other half (records of a name
// id no reader keeps, spelt in spaces), at a table of 1024 and 4096 records.
// Reading a name table should cost in proportion to it: fourfold.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "orv/spec/sfnt_names.hpp"

namespace {

std::vector<std::uint8_t> font_of_blank_strings(std::int64_t records) {
  std::vector<std::uint8_t> out;
  auto u16 = [&](std::uint32_t v) { out.push_back(std::uint8_t(v >> 8)), out.push_back(std::uint8_t(v)); };
  const std::uint32_t fillers = std::uint32_t(records / 2), pointers = std::uint32_t(records) - fillers;
  const std::uint32_t blank = 12 * fillers;  // bytes of the fillers, all U+0020
  const std::uint32_t table = 6 + 12 * std::uint32_t(records);
  out = {0, 1, 0, 0};
  u16(1), u16(0), u16(0), u16(0);
  out.insert(out.end(), {'n', 'a', 'm', 'e'});
  u16(0), u16(0), u16(0), u16(28), u16(table >> 16), u16(table);
  u16(0), u16(std::uint32_t(records)), u16(6);  // the strings begin where the records do
  for (std::uint32_t i = 0; i < 6 * fillers; ++i) u16(0x20);
  for (std::uint32_t i = 0; i < pointers; ++i) u16(3), u16(1), u16(0x0409), u16(1), u16(blank), u16(0);
  return out;
}

void BM_FontNamesOverBlankStrings(benchmark::State& state) {
  const std::vector<std::uint8_t> font = font_of_blank_strings(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(orv_spec::read_font_names(font));
}
BENCHMARK(BM_FontNamesOverBlankStrings)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace
