// Closing windows and taking screenshots. Captures that come back empty are
// retried while the window may still be getting its first pixels; after 30
// in a row the capture is reported unsupported, and when no capture has
// ever succeeded in this process, every later empty one says so at once.

#include <atomic>

#include "orv/core/windows/window_registry.hpp"
#include "orv/process/base64.hpp"
#include "orv/script/tree_access.hpp"
#include "step_cases.hpp"

namespace orv_script::cases {
namespace {

constexpr std::uint32_t kRetryableEmptyCaptures = 30;

struct CaptureState {
  std::atomic<std::uint32_t> failed{0};
  bool captured_once = false;
  bool declared_unsupported = false;
};
CaptureState& capture_state() {
  static CaptureState state;
  return state;
}

// The window a step names by key; the main window's entry is the main root.
std::optional<tree_access::NodeId> capture_window(const std::string& key) {
  return orv_core::windows::window_root_by_name(key);
}

StepOutcome no_window(const std::string& key) { return failure_outcome("no window " + string_literal(key), true); }

StepOutcome unsupported() {
  CaptureState& state = capture_state();
  state.failed.store(0);
  if (!state.captured_once) state.declared_unsupported = true;
  StepOutcome outcome = success_outcome();
  outcome.screenshot_unsupported = true;
  return outcome;
}

StepOutcome empty_capture() {
  CaptureState& state = capture_state();
  if (state.declared_unsupported && !state.captured_once) return unsupported();
  if (state.failed.fetch_add(1) < kRetryableEmptyCaptures)
    return failure_outcome("the window has nothing to capture yet", true);
  return unsupported();
}

}  // namespace

StepOutcome run(const steps::CloseWindow& step, std::uint32_t) {
  // The named window itself: an inline window is closed, not the main
  // window it is shown in (which is what a capture of it takes).
  const std::optional<tree_access::NodeId> window =
      step.window ? orv_core::windows::window_by_name(*step.window)
                  : orv_core::windows::registered_current_window();
  if (window) orv_core::windows::close_window_now(*window);
  drain();
  return success_outcome();
}

StepOutcome run(const steps::Screenshot& step, std::uint32_t sequence) {
  drain();
  if (!tree_access::is_idle()) return failure_outcome("ui transitions still settling", true);
  if (std::optional<StepOutcome> pending = pending_frame_check()) return std::move(*pending);
  std::optional<tree_access::NodeId> window;
  if (step.window) {
    window = capture_window(*step.window);
    if (!window) return no_window(*step.window);
  }
  auto readiness = tree_access::window_check(window, sequence);
  if (!readiness) return failure_outcome("screenshot readiness: " + readiness.error(), false);
  if (std::holds_alternative<tree_access::NotYetRendered>(*readiness))
    return frame_wait_outcome("waiting for screenshot render checkpoint");
  const bool rendered = std::holds_alternative<tree_access::Rendered>(*readiness);

  if (!step.in_process) {
    StepOutcome outcome = success_outcome();
    if (rendered) outcome.capture_revision = sequence;
    return outcome;
  }
  orv_core::PngResult png;
  if (step.window) {
    window = capture_window(*step.window);
    if (!window) return no_window(*step.window);
    png = tree_access::snapshot_region(*window);
  } else {
    png = tree_access::snapshot_png();
  }
  if (!png || png->empty()) return empty_capture();
  CaptureState& state = capture_state();
  state.failed.store(0);
  state.captured_once = true;
  StepOutcome outcome = success_outcome();
  outcome.png_base64 = orv_process::base64_encode(*png);
  outcome.capture_revision = sequence;
  return outcome;
}

}  // namespace orv_script::cases
