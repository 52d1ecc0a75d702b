// Fonts are resolved once, at first use: the project's configuration must be
// in place before that, so it is set while the benchmark program starts.
#include <cstdlib>

namespace {

const bool kFonts = [] { return setenv("FONTCONFIG_FILE", ORV_UI_FONTS_CONF, 1) == 0; }();

}  // namespace
