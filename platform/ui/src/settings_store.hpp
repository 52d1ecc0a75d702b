#pragma once
// The writable settings record behind system_settings() (UI thread).

#include "orv/ui/settings.hpp"

namespace orv_ui {
SystemSettings& settings_storage();
}
