#pragma once
// Start-up: install the application's catalogues, let the locale be chosen
// and set the layout direction from it.

#include <functional>
#include <span>
#include <string_view>

#include "orv/localization/catalog.hpp"

namespace orv_localization_ui {

// Right-to-left when the language part of the locale (before "-" or "_",
// ASCII case ignored) is one of ar, he, iw, fa, ur, ps, sd, ug, yi, dv, ku.
bool is_rtl_language(std::string_view locale);

// Where the layout direction goes: the shell's system settings install
// their setter here; until one is installed, nothing receives it.
void set_layout_rtl_sink(std::function<void(bool rtl)> sink);

// Called once by the run sequence, before the window starts, when the
// application names a default locale. The layout direction is set here
// only: a later change of the locale keeps it.
void bind_app_locale(std::string_view default_locale, std::span<const orv_localization::Catalog> catalogs);

}  // namespace orv_localization_ui
