// sample_pixel over a FakeBackend tree whose snapshots are real PNG files,
// and where a point of an element lands in a capture.

#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "lib/steps/capture_point.hpp"
#include "orv/script/tree_access.hpp"
#include "png/png_writer.hpp"
#include "steps/step_fixture.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;
using cases::capture_pixel;
using cases::CapturePixel;
using orv_core::layout::Rect;
using testing::shown;
using testing::StepFixture;

TEST(CapturePoint, ScaleInsetsAndTheBandAboveTheContent) {
  const Rect root{0, 0, 800, 600};
  const Rect element{100, 50, 40, 20};
  const struct {
    const char* name;
    std::pair<double, double> fraction;
    double width, height;
    std::optional<std::pair<double, double>> insets;
    CapturePixel pixel;
  } cases[] = {
      {"same size, centre", {0.5, 0.5}, 800, 600, std::nullopt, {120, 60}},
      {"left edge", {0, 0.5}, 800, 600, std::nullopt, {100, 60}},
      {"insets 8, 31 in a capture of 1632", {0.5, 0.5}, 1632, 1262, std::pair{8.0, 31.0}, {256, 182}},
      {"a band of 31 above 800 by 600 at scale 2", {0.5, 0.5}, 1600, 1262, std::nullopt, {240, 182}},
      {"negative is column 0", {-10, 0.5}, 800, 600, std::nullopt, {0, 60}},
      {"not a number is 0", {std::nan(""), 0.5}, 800, 600, std::nullopt, {0, 60}},
      {"beyond the largest index saturates", {1e300, 0}, 800, 600, std::nullopt, {~std::uint64_t{0}, 50}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(capture_pixel(c.fraction, element, root, c.width, c.height, c.insets), c.pixel) << c.name;
}

// An 80 by 60 RGB capture of the 800 by 600 window: scale 0.1, all 250,0,0.
png::testing::Bytes red_capture() {
  png::testing::Bytes rows;
  for (int y = 0; y < 60; ++y) {
    rows.push_back(0);
    for (int x = 0; x < 80; ++x) rows.insert(rows.end(), {250, 0, 0});
  }
  return png::testing::png_file(80, 60, 8, 2, rows);
}

TEST(PixelStep, ReadsTheCapturedPixelAndWaitsOrReportsItUnread) {
  StepFixture tree;
  tree.add("orv.button", "b");  // 120 by 32 at the origin
  tree.fake->snapshot_bytes = red_capture();
  auto sample = [](steps::SamplePixel step) { return shown(run_step_on_ui_thread(std::move(step), 4)); };
  const struct {
    steps::SamplePixel step;
    std::string outcome;
  } cases[] = {
      {{.id = "b", .x = 0.5, .y = 0.5, .color = "#ff0000"}, "ok"},
      {{.id = "b", .x = 0.5, .y = 0.5, .color = "#FF0000"}, "ok"},
      {{.id = "b", .x = 0.5, .y = 0.5, .color = "#000000", .tolerance = 200},
       "failed \"b\" at (0.5, 0.5): #fa0000 ≠ #000000 (retryable)"},
      {{.id = "b", .x = 0.25, .y = 0.5, .color = "#ff0500", .tolerance = 4},
       "failed \"b\" at (0.25, 0.5): #fa0000 ≠ #ff0500 (retryable)"},
      {{.id = "b", .x = -3, .y = 0.5, .color = "#ff0000"}, "ok"},
      {{.id = "b", .x = 10, .y = 0.5, .color = "#ff0000"}, R"(failed "b": (120, 1) is outside the capture)"},
      {{.id = "b", .x = 0.5, .y = 0.5, .color = "ff0000"}, R"(failed sample_pixel: "ff0000" is not #rrggbb)"},
      {{.id = "b", .x = 0.5, .y = 0.5, .color = "#ff00000"}, R"(failed sample_pixel: "#ff00000" is not #rrggbb)"},
      {{.id = "gone", .x = 0.5, .y = 0.5, .color = "#ff0000"}, R"(failed no element "gone" (retryable))"},
  };
  for (const auto& c : cases) EXPECT_EQ(sample(c.step), c.outcome) << c.step.color << " " << c.step.x;

  const steps::SamplePixel centre{.id = "b", .x = 0.5, .y = 0.5, .color = "#00ff00"};
  tree.fake->snapshot_bytes = png::testing::png_file(80, 60, 8, 3, {});
  EXPECT_EQ(sample(centre), R"(ok data {"unread":["pixel"]})") << "a palette capture";
  tree.fake->snapshot_failure = "no window";
  EXPECT_EQ(sample(centre), "failed sample_pixel capture: no window (retryable)");
  tree.fake->idle = false;
  EXPECT_EQ(sample(centre), "failed ui transitions still settling (retryable)");
  tree.fake->set_capability(orv_core::Cap::Snapshot, orv_core::Support::Unsupported);
  EXPECT_EQ(sample({.id = "gone", .x = 0.5, .y = 0.5, .color = "#123456"}), R"(ok data {"unread":["pixel"]})")
      << "nothing else is looked at";
}

// A container with a native view holds its children in its own coordinates;
// one without holds them in its parent's.
TEST(WindowFrame, AddsTheOriginsOfNativeAncestorsOnly) {
  StepFixture tree;
  tree.add("orv.button", "top");  // pushes both containers below y 0
  const auto container = [&](bool native, const char* child) {
    orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) {
      const auto box = t.create_node("orv.container", {},
                                     orv_core::layout::padding_layout({.top = 5, .leading = 10}), {}, native, false,
                                     orv_reactive::Scope::root());
      t.append_child(tree.stack, box);
      const auto inner = t.create_node("orv.button", {}, orv_core::layout::native_leaf_layout(), {}, true, false,
                                       orv_reactive::Scope::root());
      t.append_child(box, inner);
      t.set_element_id(inner, child);
      t.layout_if_dirty();
    });
  };
  container(false, "in_plain");
  container(true, "in_native");
  const auto framed = [](const char* id) -> std::string {
    const auto node = tree_access::find_by_element_id(id);
    const auto rect = node ? tree_access::window_frame(*node) : std::nullopt;
    return rect ? fmt::format("{},{} {}x{}", rect->x, rect->y, rect->width, rect->height) : "none";
  };
  EXPECT_EQ(framed("top"), "0,0 120x32");
  EXPECT_EQ(framed("in_plain"), "10,37 120x32") << "laid out in the window's coordinates already";
  EXPECT_EQ(framed("in_native"), "10,74 120x32") << "5 below and 10 right of its container at 0,69";
}

}  // namespace
}  // namespace orv_script
