// The protocol's hot paths: reading a typical request on the server thread
// (baseline: a plain parse of the same bytes), writing a response that carries
// a window capture while the connection's write lock is held (baseline: a
// copy of the same bytes), and re-rendering a whole recording after each step
// on the UI thread.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "orv/json/parse.hpp"
#include "orv/script_protocol/format.hpp"
#include "orv/script_protocol/request.hpp"
#include "orv/script_protocol/response.hpp"

namespace {

using namespace orv_script_protocol;

constexpr std::string_view kOpFirst =
    R"({"token":"0123456789abcdef","step":{"op":"tap","id":"city_row:paris","at":[12.5,40],"modifiers":["shift"],"repeat":2}})";
constexpr std::string_view kOpLast =
    R"({"token":"0123456789abcdef","step":{"id":"city_row:paris","at":[12.5,40],"modifiers":["shift"],"repeat":2,"op":"tap"}})";
constexpr std::string_view kArrayForm =
    R"(["0123456789abcdef",["tap","city_row:paris",false,2,[12.5,40],["shift"]]])";

void BM_ReadRequest(benchmark::State& state, std::string_view line) {
  for (auto _ : state) benchmark::DoNotOptimize(read_request(line));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK_CAPTURE(BM_ReadRequest, op_first, kOpFirst);
BENCHMARK_CAPTURE(BM_ReadRequest, op_last, kOpLast);
BENCHMARK_CAPTURE(BM_ReadRequest, array_form, kArrayForm);

void BM_ParseRequestBaseline(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(orv_json::parse(kOpFirst));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kOpFirst.size()));
}
BENCHMARK(BM_ParseRequestBaseline);

std::string capture_text(std::size_t bytes) {
  std::string text(bytes, 'A');
  for (std::size_t i = 0; i < bytes; i += 7) text[i] = "+/0aZ9="[i % 7];
  return text;
}

void BM_WriteCaptureResponse(benchmark::State& state) {
  Response response;
  response.ok = true;
  response.png_base64 = capture_text(static_cast<std::size_t>(state.range(0)));
  response.capture_revision = 7;
  std::string out;
  for (auto _ : state) {
    out.clear();
    benchmark::DoNotOptimize(write_response(response, out));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteCaptureResponse)->Arg(1 << 20)->Arg(8 << 20);

void BM_CopyCaptureBaseline(benchmark::State& state) {
  const std::string text = capture_text(static_cast<std::size_t>(state.range(0)));
  std::string out;
  for (auto _ : state) {
    out.assign(text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyCaptureBaseline)->Arg(1 << 20)->Arg(8 << 20);

void BM_RecordedScript(benchmark::State& state) {
  std::vector<Step> recorded;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    recorded.push_back(steps::Tap{.id = "city_row:row" + std::to_string(i)});
    recorded.push_back(steps::Input{.id = "search", .text = "Paris"});
  }
  for (auto _ : state) benchmark::DoNotOptimize(steps_to_yaml(recorded));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(recorded.size()));
}
BENCHMARK(BM_RecordedScript)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
