// The program itself, started as scripts/run starts it where no one sits at
// the window: headless, ending once its autodrive script ran. The start
// screen's picture (the sidebar and the discover screen with its photo and
// world map), taken over the script server once the map has painted, is
// compared with the one kept beside this test; ORV_UPDATE_GOLDEN=1 keeps a
// new one.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "orv/testing/program_run.hpp"
#include "orv/testing/runtime_folder.hpp"
#include "orv/testing/temp_folder.hpp"
#include "driven_program.hpp"
#include "support/picture_compare.hpp"
#include "orv/ui/png.hpp"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* what;
  const char* deep_link;  // empty for none
  const char* script;     // ahead of the snapshot
};

// Runs the program once for `c` and checks how it ended and the snapshot
// it took.
void run_once(const Case& c, const fs::path& folder, const std::string& pid) {
  const fs::path shot = folder / (std::string(*c.deep_link ? c.deep_link : "start") + ".png");
  fs::remove(shot);
  const std::string app_id = "org.orv.travel.program-test-" + pid;
  // Its single-instance socket and lock go with the run.
  const orv::testing::TempFolder runtime = orv::testing::runtime_folder(app_id);
  const std::string command = orv_travel::testing::in_program_environment(
      {"ORV_DISPLAY_DRIVER=headless", "ORV_EXIT_AFTER_AUTODRIVE=1", "ORV_LOG=info", "ORV_APP_ID=" + app_id,
       "ORV_DATA_DIR=" + folder.string(), "XDG_RUNTIME_DIR=" + runtime.path().string(),
       "FONTCONFIG_FILE=" ORV_UI_FONTS_CONF, std::string("ORV_DEEPLINK=") + c.deep_link,
       "ORV_AUTODRIVE=" + (c.script + ("shot:" + shot.string()))},
      "'" ORV_TRAVEL_PROGRAM "' 2>&1");
  const orv::testing::ProgramRun run = orv::testing::run_program(command);
  EXPECT_TRUE(orv_travel::testing::ended_cleanly(run.status, run.out, "Clean exit for Orv Travel v0.2.0"));
  EXPECT_EQ(run.out.find("not found"), std::string::npos) << run.out;  // every id of the script was there

  const auto picture = orv_ui::read_png_file(shot);
  ASSERT_TRUE(picture) << picture.error().message;
  EXPECT_EQ(picture->width, 1040);
  EXPECT_EQ(picture->height, 860);
}

TEST(TravelProgram, HeadlessItEndsCleanlyAfterItsScriptWithAWindowSizedSnapshot) {
  const std::string pid = std::to_string(::getpid());
  const orv::testing::TempFolder folder("orv-travel-program");
  for (const Case& c : {Case{"the start screen", "", ""}, Case{"a saved trip", "city-1", "save_trip:press;"}}) {
    SCOPED_TRACE(c.what);
    run_once(c, folder.path(), pid);
  }
}

// The autodrive's snapshot shows the window as it is 800 ms after start-up,
// when on a loaded machine the map may still be painting; this picture is
// taken once the map's readiness sign shows (its latest frame had every tile
// fetched, painted and drawn, and no labels being placed), by a screenshot
// that waits for the window to be idle and rendered.
TEST(TravelProgram, ItsStartScreenOnceTheMapHasPaintedIsThePictureKept) {
  const std::string pid = std::to_string(::getpid());
  const fs::path folder = fs::path(::testing::TempDir()) / ("orv-travel-settled-" + pid);
  fs::create_directories(folder);
  const std::string app_id = "org.orv.travel.settled-test-" + pid;
  const orv::testing::TempFolder runtime = orv::testing::runtime_folder(app_id);
  auto program = orv_travel::testing::DrivenProgram::start(
      ORV_TRAVEL_PROGRAM,
      {"ORV_DISPLAY_DRIVER=headless", "ORV_LOG=info", "ORV_APP_ID=" + app_id,
       "ORV_DATA_DIR=" + folder.string(), "XDG_RUNTIME_DIR=" + runtime.path().string(),
       "FONTCONFIG_FILE=" ORV_UI_FONTS_CONF},
      folder / "program.log");
  ASSERT_TRUE(program) << program.error();
  const auto ready = program->step(R"({"op":"wait_for","id":"map_ready","timeout_secs":120})");
  ASSERT_TRUE(ready) << ready.error() << "\n" << program->output();
  const auto shot = program->screenshot("start", 60);
  ASSERT_TRUE(shot) << shot.error();
  const auto ended = program->close(std::chrono::seconds(60));
  ASSERT_TRUE(ended) << ended.error();
  EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << *ended << "\n" << program->output();

  const fs::path taken = folder / "start.png";
  std::ofstream(taken, std::ios::binary).write(reinterpret_cast<const char*>(shot->png.data()), shot->png.size());
  const fs::path kept = fs::path(ORV_TRAVEL_KEPT_PICTURES) / "start_screen.png";
  if (const char* update = std::getenv("ORV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    fs::copy_file(taken, kept, fs::copy_options::overwrite_existing);
    return;
  }
  const auto expected = orv_ui::read_png_file(kept);
  ASSERT_TRUE(expected) << "no picture kept at " << kept;
  EXPECT_LE(orv_travel::testing::differing_share(shot->picture, *expected, 16), 0.002) << "the picture taken is " << taken;
  // Kept after a failure, for the picture and the program's output.
  if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

}  // namespace
