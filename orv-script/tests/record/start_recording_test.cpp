// Which of ORV_RECORD and ORV_LOG_ACTIONS turn the recorder and the action
// log on at start-up, and when the recording's file is first written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "orv/core/shell/start.hpp"
#include "orv/script/action_recorder.hpp"
#include "orv/script/script_start.hpp"
#include "orv/testing/fake_start.hpp"
#include "orv/testing/file_contents.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_script {
namespace {

struct Switches {
  bool recording;
  bool log_actions;
  friend bool operator==(const Switches&, const Switches&) = default;
};

// script_start on a thread of its own, whose record starts clean.
Switches started_with(std::optional<std::string> record, std::optional<std::string> log_actions) {
  orv::testing::ScopedEnv env;
  env.unset("ORVSCRIPT_PORT").unset("ORVSCRIPT_TOKEN");
  record ? env.set("ORV_RECORD", *record) : env.unset("ORV_RECORD");
  log_actions ? env.set("ORV_LOG_ACTIONS", *log_actions) : env.unset("ORV_LOG_ACTIONS");
  Switches switches{};
  std::thread([&] {
    script_start();
    const auto state = script_thread_state().borrow();
    switches = {state->recording, state->log_actions};
  }).join();
  return switches;
}

TEST(StartRecording, ARecordingNeedsAPathAndTheLogExactlyOne) {
  const orv::testing::TempFolder folder("orv-start");
  const auto path = folder / "flow.yaml";
  const struct {
    std::optional<std::string> record;
    std::optional<std::string> log_actions;
    Switches expected;
  } cases[] = {
      {std::nullopt, std::nullopt, {false, false}}, {"", "1", {false, true}},
      {path.string(), std::nullopt, {true, false}}, {path.string(), "1", {true, true}},
      {std::nullopt, "true", {false, false}},       {std::nullopt, "01", {false, false}},
      {std::nullopt, " 1", {false, false}},         {std::nullopt, "yes", {false, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(started_with(c.record, c.log_actions), c.expected)
        << c.record.value_or("(unset)") << " / " << c.log_actions.value_or("(unset)");
  EXPECT_FALSE(std::filesystem::exists(path)) << "written once the window is up, not at start";
}

// The start of a second instance, which hands its command line to the
// running one and ends without a window.
struct HandingOverStart final : orv_core::shell::BackendStart {
  std::string_view name() const override { return "mock"; }
  orv_core::shell::UiLoopPost loop_post() override {
    return {.post_main = [](orv_reactive::OneShot) {},
            .post_delayed = [](std::uint32_t, orv_reactive::OneShot) {}};
  }
  void run(orv_spec::RendererMap, const orv_spec::AppConfig&, WindowReady) override {}
};

// The file the running instance records into, after an application started
// with the same ORV_RECORD, on a thread of its own, either found another
// instance running and handed over, or opened its window.
std::string recording_after_start(bool hands_over, const std::filesystem::path& path) {
  orv::testing::ScopedEnv env;
  env.set("ORV_RECORD", path.string()).set("ORV_LOG", "off");
  env.unset("ORV_LOG_ACTIONS").unset("ORVSCRIPT_PORT").unset("ORVSCRIPT_TOKEN").unset("ORV_AUTODRIVE");
  std::thread([&] {
    install_script_start();
    HandingOverStart second;
    orv::testing::FakeStart first;
    orv_core::shell::BackendStart& backend = hands_over ? static_cast<orv_core::shell::BackendStart&>(second) : first;
    orv_core::shell::run_app(orv_spec::app_config_default(), backend, [](orv_core::tree::NodeId) {});
  }).join();
  return orv::testing::file_contents(path);
}

TEST(StartRecording, ASecondInstanceThatHandsOverLeavesTheRecordingAlone) {
  const orv::testing::TempFolder folder("orv-start");
  const auto path = folder / "flow.yaml";
  const std::string running = "flow:\n- tap:\n    id: save\n";
  std::ofstream(path) << running;
  EXPECT_EQ(recording_after_start(true, path), running);
  EXPECT_EQ(recording_after_start(false, path), render_recorded_script({}, {}))
      << "a started instance has a script with no steps before the first action";
}

}  // namespace
}  // namespace orv_script
