// Which of ORV_RECORD and ORV_LOG_ACTIONS turn the recorder and the action
// log on at start-up.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "orv/script/action_recorder.hpp"
#include "orv/script/script_start.hpp"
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
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace orv_script
