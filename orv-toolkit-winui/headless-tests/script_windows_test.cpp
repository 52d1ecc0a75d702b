// The automation engine over two windows on the real shim: with the same
// element identifier in the main window and in a second one, a step acts
// on the control of the key window; a screenshot names the second window
// by its key and captures that window, not the main one; "close_window"
// closes it by its key, after which the same identifier reaches the main
// window's control again.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "orv/core/windows/window_registry.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/process/base64.hpp"
#include "orv/script/step_executor.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace shell = orv_core::shell;
namespace steps = orv_script_protocol::steps;
namespace windows = orv_core::windows;
using orv_core::tree::NodeId;
using orv_pieces::leaves::ButtonPiece;
using orv_pieces::sources::TextSource;

// The width and height a PNG's header gives.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(const std::optional<std::string>& base64) {
  if (!base64) return std::nullopt;
  const std::optional<std::vector<std::uint8_t>> png = orv_process::base64_decode(*base64);
  if (!png || png->size() < 24) return std::nullopt;
  const auto word = [&](std::size_t at) {
    return std::uint32_t{(*png)[at]} << 24 | std::uint32_t{(*png)[at + 1]} << 16 |
           std::uint32_t{(*png)[at + 2]} << 8 | std::uint32_t{(*png)[at + 3]};
  };
  return std::pair{word(16), word(20)};
}

void steps_reach_the_key_window() {
  PiecePipeline pipeline;
  orv_xaml_set_window2_handlers(on_window2_resized, on_window2_close, on_window2_active);
  windows::register_main_window(pipeline.root(), pipeline.scope());
  int main_clicks = 0, notes_clicks = 0;
  pipeline.build(orv_pieces::dress(ButtonPiece(TextSource("Save")).on_click([&] { ++main_clicks; })).id("save"));

  orv_core::WindowSpec spec;
  spec.title = "Notes";
  spec.width = 300;
  spec.height = 240;
  const NodeId notes =
      shell::backend_call([&](orv_core::tree::NodeOps& t) { return t.open_window(spec, false); }).value();
  const orv_reactive::Scope scope =
      orv_reactive::with_scope(orv_reactive::Scope::root(), [] { return orv_reactive::Scope::new_child(); });
  windows::register_window(notes, "notes", 0, scope, windows::NativeWindow{});
  orv_reactive::with_scope(scope, [&] {
    orv_pieces::AnyPiece(
        orv_pieces::dress(ButtonPiece(TextSource("Save note")).on_click([&] { ++notes_clicks; })).id("save"))
        .build({notes});
  });
  shell::tree_layout_now();
  pipeline.settle();
  ASSERT_EQ(windows::key_window(), notes) << "the window opened last is the key window";

  EXPECT_TRUE(orv_script::run_step_on_ui_thread(steps::Tap{.id = "save"}, 1).ok);
  pipeline.settle();
  EXPECT_EQ(notes_clicks, 1);
  EXPECT_EQ(main_clicks, 0);

  const orv_script_protocol::Response notes_shot =
      orv_script::run_step_on_ui_thread(steps::Screenshot{.name = "n", .window = "notes"}, 2);
  ASSERT_TRUE(notes_shot.ok) << notes_shot.error.value_or("");
  EXPECT_EQ(png_size(notes_shot.png_base64), (std::pair<std::uint32_t, std::uint32_t>{300, 240}));
  const orv_script_protocol::Response main_shot = orv_script::run_step_on_ui_thread(steps::Screenshot{.name = "m"}, 3);
  ASSERT_TRUE(main_shot.ok) << main_shot.error.value_or("");
  EXPECT_EQ(png_size(main_shot.png_base64),
            (std::pair<std::uint32_t, std::uint32_t>{PiecePipeline::kWidth, PiecePipeline::kHeight}));

  EXPECT_TRUE(orv_script::run_step_on_ui_thread(steps::CloseWindow{.window = "notes"}, 4).ok);
  pipeline.settle();
  EXPECT_FALSE(windows::window_by_name("notes"));
  EXPECT_TRUE(pipeline.backend().windows.empty()) << "its native window is destroyed";
  EXPECT_EQ(orv_script::run_step_on_ui_thread(steps::Screenshot{.name = "n", .window = "notes"}, 5).error,
            R"(no window "notes")");

  EXPECT_TRUE(orv_script::run_step_on_ui_thread(steps::Tap{.id = "save"}, 6).ok);
  pipeline.settle();
  EXPECT_EQ(main_clicks, 1) << "the identifier is the main window's again";
  EXPECT_EQ(notes_clicks, 1);
}

TEST(ScriptWindows, StepsReachTheKeyWindowAndCloseAndCaptureWindowsByKey) {
  // The window registry is the thread's.
  std::thread(steps_reach_the_key_window).join();
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
