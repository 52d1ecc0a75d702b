#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orv/core/lifecycle/lifecycle.hpp"
#include "orv/core/shell/start.hpp"
#include "orv/testing/fresh_process.hpp"
#include "orv/toolkit_winui/winui_start.hpp"

namespace {

using orv_core::lifecycle::LifecyclePhase;

TEST(StubStart, NoWindowMeansNoReadyStepAndTheRunEnds) {
  // The handlers stay registered and the run ends once for the life of the
  // process: a process of its own.
  auto body = [&] {
    std::vector<std::uint8_t> phases;
    for (LifecyclePhase phase : {LifecyclePhase::WillLaunch, LifecyclePhase::DidLaunch, LifecyclePhase::DidExit})
      orv_core::lifecycle::on_lifecycle(phase, [&phases, phase] { phases.push_back(static_cast<std::uint8_t>(phase)); });
    orv_toolkit_winui::WinuiStart start;
    bool built = false;
    testing::internal::CaptureStderr();
    orv_core::shell::winui_start({}, orv_spec::app_config_default(), start,
                                 [&](orv_core::tree::NodeId) { built = true; });
    const std::string shim_lines = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(built);
    // The run installs the shell's logger, which writes to standard error.
    EXPECT_THAT(shim_lines, ::testing::HasSubstr(
                                "orv-toolkit-winui: could not create the XAML window (see error above)"));
    EXPECT_THAT(phases, ::testing::ElementsAre(0, 8));
    EXPECT_THAT(shim_lines, ::testing::HasSubstr("orv-toolkit-winui: "));
  };
  orv::testing::in_fresh_process(body);
}

}  // namespace
