// ui_demo: shows the demo tree. Headless (ORV_DISPLAY_DRIVER=headless or no
// display) it writes a snapshot to --out; with the sdl driver it opens a
// window, and with --frames N closes it after N frames (writing --out too).
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "demo_scene.hpp"
#include "orv/base/number.hpp"
#include "orv/base/program_args.hpp"
#include "orv/base/program_output.hpp"
#include "orv/ui/driver.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/snapshot.hpp"
#include "orv/ui/window.hpp"

namespace {

constexpr const char* kUsage =
    "usage: ui_demo [--out FILE.png] [--frames N]\n"
    "  --out FILE.png  write a snapshot of the window to FILE.png\n"
    "  --frames N      (sdl) close the window after N frames\n"
    "The driver comes from ORV_DISPLAY_DRIVER (headless or sdl; unset, sdl\n"
    "when DISPLAY or WAYLAND_DISPLAY is set, else headless).\n";

// Returns the exit status 1 so that a caller can report and leave in one statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "ui_demo: %s\n", message.c_str());
  return 1;
}

int run_program(int argc, char** argv) {
  static constexpr orv::OptionSpec kOptions[] = {{"--out", true}, {"--frames", true}};
  const auto args = orv::read_program_args_or_status("ui_demo", kUsage, argc, argv, kOptions);
  // The error side already holds an exit status, so it is passed on unchanged.
  if (!args) return args.error();
  if (!args->operands.empty()) return orv::usage_error("ui_demo", "unexpected operand " + args->operands[0], kUsage);
  const std::optional<std::string> out = args->value("--out");
  std::optional<int> frames;
  if (const auto text = args->value("--frames")) {
    frames = orv::number::parse_int<int>(*text);
    // "abc", "0" and "-3" all end here; without --frames the optional stays empty, which later
    // means no frame limit.
    if (!frames || *frames < 1) return orv::usage_error("ui_demo", "--frames needs a positive whole number", kUsage);
  }

  auto driver = orv_ui::make_driver_from_environment();
  if (!driver) return fail(driver.error().message);
  // Read before the driver is moved into the loop below; afterwards *driver is a moved-from
  // pointer.
  bool headless = (*driver)->name() == "headless";
  if (headless && !out) return fail("the headless driver shows nothing: give --out FILE.png");

  // Declared before the window, so the window is destroyed first, while its loop still exists.
  orv_ui::Loop loop(std::move(*driver));
  auto window = orv_ui::Window::open(loop, {"Orv UI demo", ui_demo::kDemoSize, 1.0});
  if (!window) return fail(window.error().message);
  (*window)->set_content(ui_demo::build_demo_scene());
  loop.publish(**window);

  int status = 0;
  // Does nothing without --out. A failed write is stored in status, since the frame callback has
  // no way to return it from run_program.
  auto snapshot = [&] {
    if (!out) return;
    if (auto written = orv_ui::write_snapshot(**window, *out); !written) status = fail(written.error().message);
  };
  if (headless) {
    // The headless path takes its one snapshot without ever entering loop.run().
    snapshot();
    return status;
  }
  // Counted down by the frame callback, which runs inside loop.run().
  int left = frames.value_or(0);
  if (frames) {
    // The callback captures locals by reference, which hold until loop.run() returns. Each frame
    // invalidates the window again so that another one follows and the count goes on.
    loop.subscribe_frames([&](double) {
      (*window)->invalidate_render();
      // With --frames 3, left goes 2, 1, 0 and the third frame writes and quits. Testing for
      // exactly 0 keeps a later frame from writing again.
      if (--left == 0) {
        snapshot();
        loop.post_quit();
      }
    });
  }
  loop.run();
  // With --frames the callback writes the snapshot, so only an unlimited run does it here.
  if (!frames) snapshot();
  return status;
}

}  // namespace

int main(int argc, char** argv) { return orv::finish_output("ui_demo", run_program(argc, argv)); }
