// Every test of this program reads the project's fonts. Fontconfig reads its
// configuration once per process, at the first use, so the choice is made
// before any test runs: set in one test's fixture, it would miss the tests
// that draw text before it.

#include <cstdlib>

namespace {

const bool project_fonts = [] { return ::setenv("FONTCONFIG_FILE", ORV_UI_FONTS_CONF, 1) == 0; }();

}  // namespace
