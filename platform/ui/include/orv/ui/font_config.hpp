#pragma once
// Fontconfig's configuration, loaded once before the first use of fonts.

namespace orv_ui {

// Loads the configuration fontconfig itself would (FONTCONFIG_FILE, else the
// system's) and its fonts, and makes it current. Fontconfig's own start-up
// also parses every template in its configuration folder only to list their
// descriptions, which costs a start more than the configuration it applies;
// nothing here lists them. Where the configuration cannot be loaded so, the
// library's own start-up (with its fallback) runs instead. Call before
// anything else touches fontconfig; later calls do nothing.
void load_font_config();

}  // namespace orv_ui
