#pragma once
// The system's appearance and accessibility settings as pieces read them:
// the theme palette, dark mode, the text scale, reduced motion and the
// layout direction. Values that change at run time are signals created on
// first read; the backend's change reports refresh them, and every refresh
// notifies their readers.

#include <cstdint>
#include <optional>
#include <string_view>

#include "orv/core/text/text_font.hpp"
#include "orv/geometry/tint.hpp"
#include "orv/spec/theme/palette.hpp"

namespace orv_core::settings {

orv_spec::ThemePalette system_theme();
// The palette drawings resolve their themed colours against: the theme
// signal read with tracking once it exists, else the spec layer's palette;
// never creates the signal, so it is safe while the thread ends.
orv_spec::ThemePalette drawing_theme();
bool system_dark_mode();
// Re-reads dark mode and the palette; nothing without a free tree.
void refresh_appearance();
// None follows the system, true is dark, false light.
void set_color_scheme(std::optional<bool> dark);

// 1.0 without a tree; tracked, so readers re-run when the scale changes.
double system_text_scale(const text::TextFont& font);
void notify_text_scale_changed();

bool system_reduce_motion();
void refresh_reduce_motion();
// The environment's override: ORV_TEST_FAST, then ORV_REDUCE_MOTION, each
// exactly "1". system_reduce_motion reads it once per process.
bool reduce_motion_from_env();

bool layout_is_rtl();

// The application's tint from ORV_APP_TINT ("#light/#dark" or one "#colour");
// none when unset, not valid UTF-8 or not a tint. The backend's start reads it
// once for its accent palette.
std::optional<orv_geometry::Tint> app_tint();
// 0 left to right, 1 right to left, 2 undetermined.
void set_layout_rtl(std::uint8_t rtl);

// The action ids of the standard edit commands (0 cut, 1 copy, 2 paste,
// 3 select all) and of undo and redo, registered on first use per thread;
// their actions run the application's edit-command and undo hooks. An
// unknown edit code has no action (0).
std::uint64_t edit_command_action(std::uint8_t code);
std::uint64_t undo_action(bool redo);

}  // namespace orv_core::settings
