#pragma once
// The system settings the layer reads: theme, text scale, motion. Real
// sessions start from the defaults; tests change them through the test
// control API.

#include <cstdint>
#include <functional>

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

// Watchers of setting changes run on the thread that changed them, as the
// system's own notifications do: they must only hand work to the UI thread.
using SettingsWatcher = std::function<void(const SystemSettings& before, const SystemSettings& after)>;
using SettingsWatchToken = std::uint64_t;
SettingsWatchToken watch_system_settings(SettingsWatcher watcher);
void unwatch_system_settings(SettingsWatchToken token);
// Runs every watcher (the settings store calls this after a change).
void notify_settings_watchers(const SystemSettings& before, const SystemSettings& after);

}  // namespace orv_ui
