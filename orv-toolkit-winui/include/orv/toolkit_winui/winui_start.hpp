#pragma once
// The backend's start: the shell's winui_start hands it the renderer map,
// the configuration and the window-ready step. It registers the backend's
// callbacks with the shim, makes sure one instance runs, applies the accent
// tint, has the controls follow the current locale's language (until the
// loop ends), opens the main window hidden, stages fonts and images beside the
// executable, hands the window to the ready step, then shows the window and
// runs the loop until it ends.

#include <cstdint>
#include <functional>

#include "orv/core/shell/start.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {

// The seven accent colours the shim installs, from a light and dark tint.
OrvXamlAccentPalette accent_palette(const orv_geometry::Rgba& first, const orv_geometry::Rgba& second);

// The chrome record of the main window.
OrvXamlChrome chrome_from_config(const orv_spec::AppConfig& config);

class WinuiStart final : public orv_core::shell::BackendStart {
 public:
  std::string_view name() const override { return "winui"; }
  orv_core::shell::UiLoopPost loop_post() override;
  void run(orv_spec::RendererMap renderers, const orv_spec::AppConfig& config,
           WindowReady ready) override;

  // How the process ends when another instance took this one's command
  // line (tests observe it; the default ends it with status 0 at once,
  // without the exit callbacks).
  std::function<void(int)> exit_process;
};

}  // namespace orv_toolkit_winui
