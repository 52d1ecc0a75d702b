#pragma once
// The system settings the layer reads: theme, text scale, motion. Real
// sessions start from the defaults; tests change them through the test
// control API.

namespace orv_ui {

struct SystemSettings {
  bool dark = false;
  double text_scale = 1.0;
  bool animations_enabled = true;
  double double_click_ms = 500;
  double drag_threshold = 4;
  friend bool operator==(const SystemSettings&, const SystemSettings&) = default;
};

const SystemSettings& system_settings();

}  // namespace orv_ui
