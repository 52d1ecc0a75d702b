// Start to first frame, headless, as whole processes: Orv Travel from its
// start until its first frame is captured (the autodrive "shot", after which
// it ends), against platform/ui's demo drawing its first frame to a PNG.
// Each iteration starts one process and waits for it to end.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path& scratch() {
  static const fs::path folder = [] {
    fs::path made = fs::temp_directory_path() / ("orv-first-frame-" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

// Runs `argv` with `extra` added to this process's environment; answers
// whether it ended with status 0.
bool run_once(const std::vector<std::string>& argv, const std::vector<std::string>& extra) {
  std::vector<std::string> env_text(extra);
  for (char** entry = environ; *entry; ++entry) env_text.emplace_back(*entry);
  std::vector<char*> env, args;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> arg_text(argv);
  for (std::string& a : arg_text) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawn(&child, args[0], nullptr, nullptr, args.data(), env.data()) != 0) return false;
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void time_runs(benchmark::State& state, const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  if (!run_once(argv, env)) {  // also warms the font cache
    state.SkipWithError("the program did not end with status 0");
    return;
  }
  for (auto _ : state)
    if (!run_once(argv, env)) state.SkipWithError("the program did not end with status 0");
}

const std::vector<std::string> kHeadless{"ORV_DISPLAY_DRIVER=headless", "FONTCONFIG_FILE=" ORV_UI_FONTS_CONF};

void BM_OrvTravelFirstFrame(benchmark::State& state) {
  std::vector<std::string> env = kHeadless;
  env.insert(env.end(), {"ORV_EXIT_AFTER_AUTODRIVE=1", "ORV_LOG=off",
                         "ORV_APP_ID=org.orv.travel.first-frame-" + std::to_string(::getpid()),
                         "ORV_DATA_DIR=" + scratch().string(),
                         "ORV_AUTODRIVE=shot:" + (scratch() / "travel.png").string()});
  time_runs(state, {ORV_TRAVEL_PROGRAM}, env);
}
BENCHMARK(BM_OrvTravelFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_UiDemoFirstFrame(benchmark::State& state) {
  time_runs(state, {ORV_UI_DEMO_PROGRAM, "--out", (scratch() / "demo.png").string()}, kHeadless);
}
BENCHMARK(BM_UiDemoFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
