#include "orv/core/shell/app_localization.hpp"

#include <string>

#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/localization_ui/app_locale.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_core::shell {
namespace {

std::span<const orv_localization::Catalog>& app_catalogs() {
  static std::span<const orv_localization::Catalog> catalogs;
  return catalogs;
}

// A language chosen while the application runs turns the layout as the
// application would start in it: the views already shown take the new
// direction with the next layout pass, and everything made later is made in
// it.
void follow_locale_direction() {
  const orv_reactive::Scope scope = orv_reactive::Scope::new_child_of(orv_reactive::Scope::root());
  orv_reactive::with_scope(scope, [] {
    orv_reactive::Effect::create([] {
      const std::string locale = orv_localization::current_locale_signal().get();
      const bool rtl = orv_localization_ui::is_rtl_language(locale);
      if (rtl == settings::layout_is_rtl()) return;
      settings::set_layout_rtl(rtl ? 1 : 0);
      try_backend_call([](tree::NodeOps& t) { t.invalidate_all_layout(); });
    });
  });
}

}  // namespace

void set_app_catalogs(std::span<const orv_localization::Catalog> catalogs) { app_catalogs() = catalogs; }

void setup_app_localization(std::string_view default_locale, std::span<const std::string>) {
  orv_localization_ui::set_layout_rtl_sink([](bool rtl) { settings::set_layout_rtl(rtl ? 1 : 0); });
  orv_localization_ui::bind_app_locale(default_locale, app_catalogs());
  follow_locale_direction();
}

}  // namespace orv_core::shell
