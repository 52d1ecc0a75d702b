// The program itself, started as scripts/run starts it where no one sits at
// the window: headless, ending once its autodrive script ran. The start
// screen's picture (the sidebar and the discover screen with its photo and
// world map) is compared with the one kept beside this test;
// ORV_UPDATE_GOLDEN=1 keeps a new one.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "orv/testing/program_run.hpp"
#include "support/picture_compare.hpp"
#include "orv/ui/png.hpp"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* what;
  const char* deep_link;  // empty for none
  const char* script;     // ahead of the snapshot
  const char* kept;       // the picture it is compared with, or null
};

fs::path shot_of(const Case& c, const fs::path& folder) {
  return folder / (std::string(*c.deep_link ? c.deep_link : "start") + ".png");
}

// Runs the program once for `c`, checks how it ended, and answers the
// snapshot it took.
std::optional<orv_ui::Bitmap> run_once(const Case& c, const fs::path& folder, const std::string& pid) {
  const fs::path shot = shot_of(c, folder);
  fs::remove(shot);
  std::string command = "ORV_DISPLAY_DRIVER=headless ORV_EXIT_AFTER_AUTODRIVE=1 ORV_LOG=info";
  const auto set = [&](const char* name, const std::string& value) {
    command += std::string(" ") + name + "='" + value + "'";
  };
  set("ORV_APP_ID", "org.orv.travel.program-test-" + pid);
  set("ORV_DATA_DIR", folder.string());
  set("FONTCONFIG_FILE", ORV_UI_FONTS_CONF);
  set("ORV_DEEPLINK", c.deep_link);
  set("ORV_AUTODRIVE", c.script + ("shot:" + shot.string()));
  command += " '" ORV_TRAVEL_PROGRAM "' 2>&1";
  const orv::testing::ProgramRun run = orv::testing::run_program(command);
  EXPECT_TRUE(WIFEXITED(run.status)) << run.out;
  if (!WIFEXITED(run.status)) return std::nullopt;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.out;
  const std::size_t summary = run.out.find("Clean exit for Orv Travel v0.2.0");
  EXPECT_NE(summary, std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Clean exit", summary + 1), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("not found"), std::string::npos) << run.out;  // every id of the script was there

  auto picture = orv_ui::read_png_file(shot);
  EXPECT_TRUE(picture) << picture.error().message;
  if (!picture) return std::nullopt;
  EXPECT_EQ(picture->width, 1040);
  EXPECT_EQ(picture->height, 860);
  return std::move(*picture);
}

TEST(TravelProgram, HeadlessItEndsCleanlyAfterItsScriptWithAWindowSizedSnapshot) {
  const std::string pid = std::to_string(::getpid());
  const fs::path folder = fs::path(::testing::TempDir()) / ("orv-travel-program-" + pid);
  fs::create_directories(folder);
  for (const Case& c : {Case{"the start screen", "", "", "start_screen.png"},
                        Case{"a saved trip", "city-1", "save_trip:press;", nullptr}}) {
    SCOPED_TRACE(c.what);
    if (!c.kept) {
      run_once(c, folder, pid);
      continue;
    }
    const fs::path kept = fs::path(ORV_TRAVEL_KEPT_PICTURES) / c.kept;
    if (const char* update = std::getenv("ORV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
      if (run_once(c, folder, pid)) fs::copy_file(shot_of(c, folder), kept, fs::copy_options::overwrite_existing);
      continue;
    }
    const auto expected = orv_ui::read_png_file(kept);
    ASSERT_TRUE(expected) << "no picture kept at " << kept;
    // The snapshot shows the window as it is 800 ms after start-up; on a
    // loaded machine the map's tiles may still be painting then, so a
    // differing picture is taken again before it counts.
    double share = 1;
    for (int attempt = 0; attempt < 3 && share > 0.002; ++attempt) {
      const auto picture = run_once(c, folder, pid);
      ASSERT_TRUE(picture);
      share = orv_travel::testing::differing_share(*picture, *expected, 16);
    }
    EXPECT_LE(share, 0.002) << "the last picture taken is in " << folder;
  }
}

}  // namespace
