#pragma once
// Compares a window's snapshot with a golden image; ORV_UPDATE_GOLDEN=1
// rewrites the golden image from the current rendering instead.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "orv/testing/temp_folder.hpp"
#include "orv/ui/png.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim::testing {

inline void expect_matches_golden(OrvHostWindow* window, const char* name) {
  namespace fs = std::filesystem;
  const orv::testing::TempFolder dir("orv-golden");
  const fs::path taken = dir / "scene.png";
  ASSERT_EQ(orv_xaml_snapshot_window(window, taken.c_str()), 0);
  fs::path golden = fs::path(ORV_SHIM_GOLDEN_DIR) / name;
  const char* update = std::getenv("ORV_UPDATE_GOLDEN");
  if (update && std::string_view(update) == "1") {
    fs::copy_file(taken, golden, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "wrote " << golden;
  }
  auto actual = orv_ui::read_png_file(taken);
  auto expected = orv_ui::read_png_file(golden);
  ASSERT_TRUE(actual) << actual.error().message;
  ASSERT_TRUE(expected) << expected.error().message;
  ASSERT_EQ(actual->width, expected->width);
  ASSERT_EQ(actual->height, expected->height);
  // Rasterisers of other font versions may move an edge pixel; the scene may not.
  long long total = 0;
  for (int y = 0; y < actual->height; ++y)
    for (int x = 0; x < actual->width; ++x)
      for (int c = 0; c < 4; ++c) total += std::abs(int(actual->pixel(x, y)[c]) - int(expected->pixel(x, y)[c]));
  EXPECT_LT(double(total) / (double(actual->width) * actual->height * 4), 1.0) << name;
}

}  // namespace orv_toolkit_xaml_sys::shim::testing
