// A change of the system's motion setting reaches the application through
// the shim's watcher, also when the shim hears of it while the tree is
// inside a call (a window opening pumps the other windows' messages).

#include <gtest/gtest.h>

#include "orv/core/settings/system_settings.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "piece_pipeline.hpp"
#include "system_change.hpp"

namespace orv_toolkit_winui::headless {
namespace {

TEST(SystemSettings, AMotionSettingChangeReachesTheApplication) {
  if (orv_core::settings::reduce_motion_from_env()) GTEST_SKIP() << "motion reduced for the whole process";
  for (const bool during_tree_call : {false, true}) {
    SCOPED_TRACE(during_tree_call ? "during a tree call" : "at rest");
    const SystemSettingsRestored restored;
    PiecePipeline pipeline;
    orv_core::settings::refresh_reduce_motion();
    ASSERT_FALSE(orv_core::settings::system_reduce_motion());
    report_system_change(
        pipeline, [](orv_ui::SystemSettings& settings) { settings.animations_enabled = false; },
        on_reduce_motion_setting, during_tree_call);
    EXPECT_TRUE(orv_core::settings::system_reduce_motion());
  }
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
