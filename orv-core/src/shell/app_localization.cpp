/*
 * Holds the process-wide catalogs and binds the app locale to them. Call set_app_catalogs before
 * setup; the span copies nothing, so the catalogs must outlive its use.
 */
#include "orv/core/shell/app_localization.hpp"

#include "orv/core/settings/system_settings.hpp"
#include "orv/localization_ui/app_locale.hpp"

namespace orv_core::shell {
namespace {

std::span<const orv_localization::Catalog>& app_catalogs() {
  static std::span<const orv_localization::Catalog> catalogs;
  return catalogs;
}

}  // namespace

void set_app_catalogs(std::span<const orv_localization::Catalog> catalogs) { app_catalogs() = catalogs; }

void setup_app_localization(std::string_view default_locale, std::span<const std::string>) {
  // Installed before binding, so a direction reported during the bind reaches the settings.
  orv_localization_ui::set_layout_rtl_sink([](bool rtl) { settings::set_layout_rtl(rtl ? 1 : 0); });
  orv_localization_ui::bind_app_locale(default_locale, app_catalogs());
}

}  // namespace orv_core::shell
