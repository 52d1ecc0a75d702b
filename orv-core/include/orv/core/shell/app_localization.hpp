#pragma once
// The application's localisation at start-up: its catalogues are installed,
// the locale is chosen from them and the layout direction follows that
// locale's language.

#include <span>
#include <string>
#include <string_view>

#include "orv/localization/catalog.hpp"

namespace orv_core::shell {

// The catalogues run_app installs; the application hands them over before
// it calls run_app (they are static texts, so only the view is kept).
void set_app_catalogs(std::span<const orv_localization::Catalog> catalogs);

// Installs the catalogues given to set_app_catalogs with `default_locale`
// as their fallback, lets the localisation choose the current locale and
// sets the shell's right-to-left flag from its language. `supported` is the
// configuration's list of locales; the catalogues say what can be shown, so
// a supported locale without a catalogue falls back like any other.
void setup_app_localization(std::string_view default_locale, std::span<const std::string> supported);

}  // namespace orv_core::shell
