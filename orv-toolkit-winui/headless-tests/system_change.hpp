#pragma once
// A change of the system's settings as the shim's watcher reports it, for
// tests of what must follow: at rest, or while the tree is inside a call (a
// window opening pumps the other windows' messages), when the change must
// wait for that call to end.

#include <functional>

#include "orv/core/shell/tree_access.hpp"
#include "orv/ui/settings.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {

// Later tests start from the system's usual settings, whatever this one
// changed.
struct SystemSettingsRestored {
  ~SystemSettingsRestored() { orv_ui::test_control::reset_system_settings(); }
};

// Changes the system's settings by `change`, tells the application through
// `watcher` (the shim's callback for that setting) and lets it settle.
inline void report_system_change(PiecePipeline& pipeline, const std::function<void(orv_ui::SystemSettings&)>& change,
                                 void (*watcher)(), bool during_tree_call) {
  orv_ui::SystemSettings settings = orv_ui::system_settings();
  change(settings);
  orv_ui::test_control::set_system_settings(settings);
  if (during_tree_call)
    orv_core::shell::backend_call([&](orv_core::tree::NodeOps&) { watcher(); });
  else
    watcher();
  pipeline.settle();
}

}  // namespace orv_toolkit_winui::headless
