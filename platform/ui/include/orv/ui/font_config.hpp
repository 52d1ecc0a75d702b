#pragma once
// Fontconfig's configuration, loaded once before the first use of fonts,
// and the application's own font files added to it.

#include <cstdint>
#include <filesystem>

namespace orv_ui {

// Loads the configuration fontconfig itself would (FONTCONFIG_FILE, else the
// system's) and its fonts, and makes it current. Fontconfig's own start-up
// also parses every template in its configuration folder only to list their
// descriptions, which costs a start more than the configuration it applies;
// nothing here lists them. Where the configuration cannot be loaded so, the
// library's own start-up (with its fallback) runs instead. Call before
// anything else touches fontconfig; later calls do nothing.
void load_font_config();

// Adds the fonts of `file` to the current configuration as the
// application's, so text finds them by their family names. Each path is
// read once; later calls answer as the first did. False when the file
// holds no font fontconfig can read.
bool add_application_font(const std::filesystem::path& file);

// Grows by one whenever fonts were added, so a font map that keeps what it
// found knows to look again.
std::uint64_t font_set_generation();

}  // namespace orv_ui
