/*
 * Keeps one language tag in the host and copies it to the root of each listed window, skipping
 * windows without content.
 */
#include "languages.hpp"

#include "host.hpp"

namespace orv_toolkit_xaml_sys::shim {

void set_language(const char* language) {
  Host& h = host();
  h.language = language ? language : "";
  for (const auto& [window, slot] : h.windows.slots)
    if (orv_ui::Element* root = window->content()) apply_application_language(*root);
}

void apply_application_language(orv_ui::Element& root) { root.set(orv_ui::Prop::language, host().language); }

}  // namespace orv_toolkit_xaml_sys::shim
