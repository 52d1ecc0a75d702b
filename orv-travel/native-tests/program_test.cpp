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

TEST(TravelProgram, HeadlessItEndsCleanlyAfterItsScriptWithAWindowSizedSnapshot) {
  const std::string pid = std::to_string(::getpid());
  const fs::path folder = fs::path(::testing::TempDir()) / ("orv-travel-program-" + pid);
  fs::create_directories(folder);
  for (const Case& c : {Case{"the start screen", "", "", "start_screen.png"},
                        Case{"a saved trip", "city-1", "save_trip:press;", nullptr}}) {
    SCOPED_TRACE(c.what);
    const fs::path shot = folder / (std::string(*c.deep_link ? c.deep_link : "start") + ".png");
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
    ASSERT_TRUE(WIFEXITED(run.status)) << run.out;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.out;
    const std::size_t summary = run.out.find("Clean exit for Orv Travel v0.2.0");
    EXPECT_NE(summary, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Clean exit", summary + 1), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("not found"), std::string::npos) << run.out;  // every id of the script was there

    const auto picture = orv_ui::read_png_file(shot);
    ASSERT_TRUE(picture) << picture.error().message;
    EXPECT_EQ(picture->width, 1040);
    EXPECT_EQ(picture->height, 860);
    if (!c.kept) continue;
    const fs::path kept = fs::path(ORV_TRAVEL_KEPT_PICTURES) / c.kept;
    if (const char* update = std::getenv("ORV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
      fs::copy_file(shot, kept, fs::copy_options::overwrite_existing);
      continue;
    }
    const auto expected = orv_ui::read_png_file(kept);
    ASSERT_TRUE(expected) << "no picture kept at " << kept << "; the one taken is at " << shot;
    EXPECT_LE(orv_travel::testing::differing_share(*picture, *expected, 16), 0.002)
        << "the picture taken is at " << shot;
  }
}

}  // namespace
