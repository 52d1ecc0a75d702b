#include "orv/toolkit_winui/ui_language.hpp"

#include <optional>
#include <string>
#include <utility>

#include "orv/core/shell/tree_access.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {

orv_reactive::Scope follow_ui_language() {
  const orv_reactive::Scope scope = orv_reactive::Scope::new_detached();
  orv_reactive::with_scope(scope, [] {
    orv_reactive::Effect::create([shown = std::optional<std::string>()]() mutable {
      std::string language = to_shim_text(orv_localization::current_locale_signal().get());
      // A write of the locale in force changes no text a control shows.
      if (language == shown) return;
      orv_xaml_set_language(language.c_str());
      shown = std::move(language);
      // What the controls show in it (dates, their own words) takes other
      // sizes: the sizes measured in the old language are stale.
      orv_core::shell::try_backend_call([](orv_core::tree::NodeOps& tree) {
        tree.invalidate_all_layout();
        tree.layout_if_dirty();
      });
    });
  });
  return scope;
}

}  // namespace orv_toolkit_winui
