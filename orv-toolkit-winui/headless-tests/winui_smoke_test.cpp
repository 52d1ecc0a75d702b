// Runs the smoke program over the real shim, headless, the way a user would,
// and checks what it prints and the picture its autodrive shot wrote.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "orv/ui/png.hpp"

#include "orv/testing/program_run.hpp"
#include "orv/testing/temp_folder.hpp"

namespace {

using orv::testing::ProgramRun;
using orv::testing::run_program;

namespace fs = std::filesystem;

class WinuiSmoke : public ::testing::Test {
 protected:
  // A clean environment: the headless driver, the repository's fonts, a
  // temporary directory and an application id of the test's own (runs in
  // parallel must not find each other's single-instance claim), and the
  // sanitizers' settings of this run.
  std::string command(const std::string& settings) const {
    return "env -i " + orv::testing::sanitizer_settings() +
           "ORV_DISPLAY_DRIVER=headless FONTCONFIG_FILE=" ORV_UI_FONTS_CONF " TMPDIR=" + directory.string() +
           " ORV_APP_ID=orv.winui-smoke." + directory.filename().string() +
           " ORV_LOG=off " + settings + " " WINUI_SMOKE_PATH " 2>/dev/null";
  }

  const orv::testing::TempFolder folder{"orv-winui-smoke"};
  const fs::path directory = folder.path();
};

TEST_F(WinuiSmoke, StartsLaysOutOpensTheUrlAutodrivesAShotAndEnds) {
  const fs::path shot = directory / "shot.png";
  const ProgramRun r = run_program(command("ORV_WINDOW=800x600 ORV_OPEN_URL=orvtravel://trip/3 "
                                           "ORV_AUTODRIVE='go:tap;shot:" + shot.string() + "'"));
  ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  const std::string prefix = "window 800x600\nroot view built\nfirst layout done: go at 16 16 ";
  EXPECT_EQ(r.out.substr(0, prefix.size()), prefix) << r.out;
  const std::string rest = r.out.substr(r.out.find('\n', prefix.size()) + 1);
  EXPECT_EQ(rest, "opened URL orvtravel://trip/3\ntapped go\nloop ended with code 0\n") << r.out;

  const auto picture = orv_ui::read_png_file(shot);
  ASSERT_TRUE(picture) << "no picture at " << shot;
  EXPECT_EQ(picture->width, 800);
  EXPECT_EQ(picture->height, 600);
  const std::string check = std::string(ORV_PNGCHECK) + " -q '" + shot.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST_F(WinuiSmoke, WithoutAutodriveTheLoopEndsAfterStartUp) {
  const ProgramRun r = run_program(command("ORV_WINDOW=640x480"));
  ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  EXPECT_EQ(r.out.find("tapped"), std::string::npos);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "window 640x480");
  EXPECT_NE(r.out.find("loop ended with code 0\n"), std::string::npos) << r.out;
}

}  // namespace
