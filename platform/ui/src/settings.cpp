/*
 * Keeps the process's one settings record and the callbacks told of its changes. Notifying
 * compares nothing itself: the caller passes the records from before and after.
 */
#include "orv/ui/settings.hpp"

#include <map>
#include <mutex>
#include <vector>

#include "settings_store.hpp"

namespace orv_ui {

SystemSettings& settings_storage() {
  static SystemSettings settings;
  return settings;
}

const SystemSettings& system_settings() { return settings_storage(); }

namespace {
std::mutex watchers_lock;
std::map<SettingsWatchToken, SettingsWatcher>& watchers() {
  static std::map<SettingsWatchToken, SettingsWatcher> all;
  return all;
}
SettingsWatchToken next_token = 1;
}  // namespace

SettingsWatchToken watch_system_settings(SettingsWatcher watcher) {
  std::lock_guard lock(watchers_lock);
  SettingsWatchToken token = next_token++;
  watchers()[token] = std::move(watcher);
  return token;
}

void unwatch_system_settings(SettingsWatchToken token) {
  std::lock_guard lock(watchers_lock);
  watchers().erase(token);
}

void notify_settings_watchers(const SystemSettings& before, const SystemSettings& after) {
  std::vector<SettingsWatcher> current;
  {
    std::lock_guard lock(watchers_lock);
    // Copied so that the calls run with the lock released: a watcher may then watch or unwatch
    // from inside its call without deadlocking. One removed after the copy is still called this
    // round.
    for (auto& [token, watcher] : watchers()) current.push_back(watcher);
  }
  for (auto& watcher : current) watcher(before, after);
}

}  // namespace orv_ui
