#include "orv/toolkit_winui/ui_language.hpp"

#include <string>

#include "orv/localization/negotiation.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {

orv_reactive::Scope follow_ui_language() {
  const orv_reactive::Scope scope = orv_reactive::Scope::new_detached();
  orv_reactive::with_scope(scope, [] {
    orv_reactive::Effect::create([] {
      const std::string language = to_shim_text(orv_localization::current_locale_signal().get());
      orv_xaml_set_language(language.c_str());
    });
  });
  return scope;
}

}  // namespace orv_toolkit_winui
