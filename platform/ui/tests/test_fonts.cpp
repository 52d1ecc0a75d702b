// Every test measures text with the project's own fonts; fontconfig reads
// FONTCONFIG_FILE once, at the first font lookup, so it is set before any test.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ProjectFonts : public ::testing::Environment {
 public:
  void SetUp() override { setenv("FONTCONFIG_FILE", ORV_UI_FONTS_CONF, 1); }
};

[[maybe_unused]] ::testing::Environment* const kFonts = ::testing::AddGlobalTestEnvironment(new ProjectFonts);

}  // namespace
