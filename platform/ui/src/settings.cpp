#include "orv/ui/settings.hpp"

#include "settings_store.hpp"

namespace orv_ui {

SystemSettings& settings_storage() {
  static SystemSettings settings;
  return settings;
}

const SystemSettings& system_settings() { return settings_storage(); }

}  // namespace orv_ui
