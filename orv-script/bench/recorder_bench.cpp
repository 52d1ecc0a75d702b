// The recorder's rewrite after a recorded step: the whole script rendered
// with its label comments and put in place through a private temporary file,
// at 100, 1,000 and 5,000 recorded steps, against writing the same bytes to
// the same folder once. It runs on the UI thread after every user action.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "orv/script/action_recorder.hpp"

namespace {

namespace steps = orv_script_protocol::steps;

// A recording's usual mix: taps on list rows, text entry, navigation.
orv_script::ActionRecorder recording(std::int64_t count, const std::filesystem::path& path) {
  orv_script::ActionRecorder recorder;
  recorder.write_to(path);
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 3) {
      case 0: recorder.push_step(steps::Tap{.id = "city_row:row" + n, .repeat = 1}, "Row " + n); break;
      case 1: recorder.push_step(steps::Input{.id = "search" + n, .text = "Paris " + n}, "Search"); break;
      default: recorder.push_step(steps::Navigate{.route = "trips/" + n}, "Trip " + n); break;
    }
  }
  return recorder;
}

struct Folder {
  Folder() {
    path = std::filesystem::temp_directory_path() / ("orv-recorder-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

void BM_RecorderRewrite(benchmark::State& state) {
  Folder folder;
  const orv_script::ActionRecorder recorder = recording(state.range(0), folder.path / "flow.yaml");
  for (auto _ : state) recorder.flush();
  state.SetLabel(std::to_string(state.range(0)) + " steps");
}
BENCHMARK(BM_RecorderRewrite)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Baseline: the finished text, written once into a file that already exists.
void BM_WriteSameBytesOnce(benchmark::State& state) {
  Folder folder;
  const orv_script::ActionRecorder recorder = recording(state.range(0), folder.path / "flow.yaml");
  const std::string text = orv_script::render_recorded_script(recorder.steps(), recorder.labels());
  const std::string path = (folder.path / "plain.yaml").string();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
    ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_WriteSameBytesOnce)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The whole recording rendered afresh: what the kept step texts spare
// every rewrite.
void BM_RenderWhole(benchmark::State& state) {
  const orv_script::ActionRecorder recorder = recording(state.range(0), {});
  for (auto _ : state)
    benchmark::DoNotOptimize(orv_script::render_recorded_script(recorder.steps(), recorder.labels()));
}
BENCHMARK(BM_RenderWhole)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
