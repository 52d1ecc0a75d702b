#pragma once
// The process's one light-or-dark decision and its re-application to every
// window, theme colour lookup, the accent palette and the settings watchers.

#include <cstdint>
#include <functional>
#include <optional>

#include "orv/ui/element.hpp"
#include "orv/ui/resources.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

// First answer wins: ORV_THEME, the application's appearance mode, the
// system's apps theme.
bool is_dark_theme();
// Whether ORV_THEME or the appearance mode fixes the theme; fixed colours
// then stand in for some theme resources.
bool theme_override_in_force();
// 0 follow the system, 1 light, 2 dark; other values store 0.
void set_appearance_mode(uint32_t mode);
// The requested theme and background of a window's root.
void apply_application_theme(orv_ui::Element& root);
// Root theme, background and each window's own theme, for every window;
// then the theme followers run.
void apply_theme_to_windows();
// Runs `follower` after every application of the theme to the windows: for
// fixed colours that stand in for theme resources and so cannot follow a
// theme switch by themselves. Followers stay for the process.
void follow_theme(std::function<void()> follower);
// The element's window's own theme when it has one, else is_dark_theme().
int32_t element_is_dark(ElementHandle* element);

// Searches the theme dictionaries ("Dark" then "Default", or "Light") and
// then the merged dictionaries, at most 12 levels deep; plain entries of a
// dictionary are not theme colours. Packed 0xAARRGGBB.
std::optional<uint32_t> find_theme_color(const orv_ui::ResourceDictionary* dictionary, bool dark,
                                         const char* key, int depth = 0);
int32_t theme_color(const char* key, int32_t dark, uint32_t* out_color);

void set_theme_palette(const OrvXamlAccentPalette* palette);
// Writes the palette, opaque, into the application's resources when one was
// set (at the first window's creation).
void install_theme_palette();

double system_text_scale();
int32_t reduce_motion();
// Watchers: the change arrives on the thread that made it and only posts;
// the stored callback runs on the UI thread.
void watch_text_scale(OrvXamlNotifyCallback handler);
void watch_reduce_motion(OrvXamlNotifyCallback handler);
void reset_theme_state();

}  // namespace orv_toolkit_xaml_sys::shim
