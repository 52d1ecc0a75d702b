#pragma once
// Colours as the shim takes them (packed ARGB words), the system colour
// table the backend's palettes come from, and the record of every
// theme-dependent colour set on a native element, applied again when the
// system theme changes.

#include <cstdint>
#include <optional>

#include "orv/spec/color/color_ref.hpp"
#include "orv/spec/theme/palette.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui {

// What each theme record re-applies; one record per element and aspect.
enum class ThemeAspect : std::uint8_t { Fill = 0, LabelColor = 1, LabelRuns = 2, ButtonStyle = 3, ImageTint = 4 };

// A = alpha, each channel clamped to 0..1, times 255, truncated (0.5 gives 127).
std::uint32_t pack_argb(const orv_geometry::Rgba& color);
// Resolved against the thread's current palette; absent packs as 0.
std::uint32_t pack_argb(const orv_spec::ColorRef& color);
std::uint32_t pack_optional_argb(const std::optional<orv_spec::ColorRef>& color);
// Whether a colour is set and follows the theme (is no literal colour).
inline bool follows_theme(const std::optional<orv_spec::ColorRef>& color) { return color && !color->is_literal(); }

// The role's colour from the shim's theme resources, else the built-in
// fallback of the light or dark theme.
orv_geometry::Rgba system_color(std::uint8_t role, bool dark);
orv_spec::ThemePalette system_palette(bool dark);

// Records (replaces) or forgets the applier of one element and aspect.
void theme_note(ElementHandle* element, ThemeAspect aspect, ThemeApplier applier);
void theme_forget(ElementHandle* element, ThemeAspect aspect);
void theme_forget_all(ElementHandle* element);

// The setters that record themselves when the colour depends on the theme.
void apply_background(ElementHandle* element, bool record, const orv_spec::ColorRef& color);
void apply_page_background(ElementHandle* element);
// Records the page background alone, for a page already covered.
void note_page_background(ElementHandle* element);
void apply_label_color(ElementHandle* element, const orv_spec::ColorRef& color);
void note_image_tint(ElementHandle* element, const std::optional<orv_spec::ColorRef>& tint);
// A button style kind as the shim takes it: 3 → 0, 4 → 1, 5 → 2, the tinted
// kinds 0 to 2 → 3 (with their tint), 8 → 4, any other → 0.
std::int32_t shim_button_kind(std::uint8_t style_kind);
// The style with its background (transparent black when none), its text in
// a readable colour; recorded when the background depends on the theme.
void apply_button_style(ElementHandle* element, std::int32_t shim_kind,
                        const std::optional<orv_spec::ColorRef>& background);

// Most colours are first set against the thread's palette, the
// application's, and `match_window_theme` puts right those of an element in
// a window of the other theme; a container's colours and a list's actions'
// are set in `shown_palette` from the start.

// The palette for an element as it shows now: the thread's, unless its
// window shows the other theme (a theme of its own, or the application's
// new one before the thread's palette is read again), which gives that
// theme's.
orv_spec::ThemePalette window_palette(ElementHandle* element);
// The palette an element's colours are set in as they change: its window's
// while some window has a theme of its own, else the thread's without asking.
orv_spec::ThemePalette shown_palette(ElementHandle* element);
// An element shown in a window whose own theme is the other one has its
// recorded colours (and a navigation menu its icon tints) set again at once
// with that window's palette, and so has every native descendant when
// `with_children`. Nothing happens before some window has a theme of its
// own.
void match_window_theme(ElementHandle* element, bool with_children);

// Runs every recorded applier once, each with the palette of its element's
// window theme. Builds no palette when nothing is recorded.
void winui_reapply_theme();

}  // namespace orv_toolkit_winui
