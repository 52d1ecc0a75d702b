/*
 * Keeps, for each window of this UI thread, a set of signals for size class, safe area and chrome
 * metrics, created the first time anything asks about the window. Readers and setters alike go
 * through window_ambient, which finds or creates the entry. A measured size passes through
 * compute_size_class, which yields a class, and set_window_size_class, which publishes it unless
 * the class is pinned. Functions that name no window use the one being built, else the main root.
 */
#include "orv/core/ambient/window_ambient.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "orv/base/borrow_cell.hpp"
#include "orv/base/number.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/shell/thread_record.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/window_size.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_core::ambient {
namespace {

using orv_reactive::Signal;

struct AmbientState {
  orv::BorrowCell<std::vector<WindowAmbient>> windows;
  // Waits for the next window entry to be created, which takes it; entries that exist already are
  // not changed by it.
  std::optional<SafeAreaInsets> pending_safe_area;
  std::vector<SizeClassAdjustment> adjustments;
  std::optional<NodeId> build_window;
};

AmbientState& state() { return shell::thread_record<AmbientState>(); }

// A top inset from the environment: a finite number of at least 0.
double env_safe_area_top() {
  const char* text = std::getenv("ORV_SAFE_AREA_TOP");
  if (!text || !orv::utf8::is_valid(text)) return 0;
  const std::optional<double> value =
      orv::number::parse_double(text, {.allow_plus = true, .allow_inf_nan = true});
  // A negative or infinite inset would push content off the window.
  if (!value || !std::isfinite(*value) || *value < 0) return 0;
  return *value;
}

WindowAmbient ambient_signals_new(NodeId window) {
  // Created under the root scope, so the signals do not belong to whichever scope happened to ask
  // first and do not end with it.
  return orv_reactive::with_scope(orv_reactive::Scope::root(), [&] {
    AmbientState& s = state();
    SafeAreaInsets insets;
    if (s.pending_safe_area) {
      // Taking the value empties the slot, so one window gets it and later ones fall back to the
      // environment.
      insets = *std::exchange(s.pending_safe_area, std::nullopt);
    } else {
      insets.top = env_safe_area_top();
    }
    return WindowAmbient{window,
                         Signal<MaybeSizeClass>::create(std::nullopt),
                         Signal<MaybeSizeClass>::create(std::nullopt),
                         Signal<bool>::create(false),
                         Signal<SafeAreaInsets>::create(insets),
                         Signal<std::optional<ChromeMetrics>>::create(std::nullopt)};
  });
}

std::optional<NodeId> main_root() {
  if (!shell::tree_installed()) return std::nullopt;
  return shell::try_main_root();
}

std::optional<NodeId> current_window() {
  if (const std::optional<NodeId> window = state().build_window) return window;
  return main_root();
}

// The signal is set before the layout runs, so that what its readers mark dirty is laid out in the
// same call.
void apply_size_class(const WindowAmbient& ambient, SizeClass size_class) {
  ambient.size_class.set(size_class);
  shell::tree_layout_if_dirty();
}

}  // namespace

// Returns a copy whose signals are shared with the stored entry, so setting through the copy
// reaches every reader. The inner block ends the shared borrow before the list is borrowed again
// for the append.
WindowAmbient window_ambient(NodeId window) {
  {
    auto windows = state().windows.borrow();
    for (const WindowAmbient& ambient : *windows)
      if (ambient.window == window) return ambient;
  }
  WindowAmbient created = ambient_signals_new(window);
  state().windows.borrow_mut()->push_back(created);
  return created;
}

MaybeSizeClass window_size_class(NodeId window) { return window_ambient(window).size_class.get(); }

MaybeSizeClass window_size_class_untracked(NodeId window) {
  return window_ambient(window).size_class.get_untracked();
}

MaybeSizeClass current_size_class() {
  if (shell::core_state_slot() != shell::SlotState::alive) return std::nullopt;
  const std::optional<NodeId> window = current_window();
  return window ? window_size_class(*window) : std::nullopt;
}

SizeClass compute_size_class(NodeId window, double width, double height) {
  const std::optional<NodeId> main = main_root();
  double extra = 0;
  for (const SizeClassAdjustment& a : state().adjustments) {
    // An adjustment without a window counts for the main window only; another window needs one
    // that names it.
    const bool window_matches = window == main ? (!a.window || a.window == main) : a.window == window;
    // Sizes must match exactly and the first match wins. With an adjustment of 800 by 560 and 40
    // extra, that size is classed as 800 wide and 600 high.
    if (a.width == width && a.height == height && window_matches) {
      extra = a.extra_height;
      break;
    }
  }
  return {static_cast<WidthClass>(shell::width_size_class(width)),
          static_cast<HeightClass>(shell::height_size_class(height + extra))};
}

void set_window_size_class(NodeId window, SizeClass size_class) {
  const WindowAmbient ambient = window_ambient(window);
  // Recorded even while pinned, because unpin_size_class returns to this value.
  ambient.measured_size_class.set(size_class);
  if (ambient.size_class_pinned.get_untracked()) return;
  if (ambient.size_class.get_untracked() == size_class) return;
  apply_size_class(ambient, size_class);
}

void pin_size_class(SizeClass size_class) {
  const WindowAmbient ambient = window_ambient(shell::backend_main_root());
  // Pinned before applying, so a measurement reported during the layout cannot replace the pinned
  // class.
  ambient.size_class_pinned.set(true);
  if (ambient.size_class.get_untracked() != size_class) apply_size_class(ambient, size_class);
}

void unpin_size_class() {
  const WindowAmbient ambient = window_ambient(shell::backend_main_root());
  ambient.size_class_pinned.set(false);
  const MaybeSizeClass measured = ambient.measured_size_class.get_untracked();
  // Nothing measured yet: the class last applied stays.
  if (!measured) return;
  if (ambient.size_class.get_untracked() != measured) apply_size_class(ambient, *measured);
}

SafeAreaInsets window_safe_area(NodeId window) { return window_ambient(window).safe_area.get(); }

SafeAreaInsets current_safe_area() {
  const std::optional<NodeId> window = current_window();
  return window_safe_area(window ? *window : shell::backend_main_root());
}

void set_window_safe_area(NodeId window, SafeAreaInsets insets) {
  window_ambient(window).safe_area.set(insets);
}

void set_main_safe_area(SafeAreaInsets insets) {
  set_window_safe_area(shell::backend_main_root(), insets);
}

void set_pending_safe_area(SafeAreaInsets insets) { state().pending_safe_area = insets; }

std::optional<ChromeMetrics> window_chrome_metrics(NodeId window) {
  return window_ambient(window).chrome_metrics.get();
}

void set_build_window(std::optional<NodeId> window) { state().build_window = window; }
std::optional<NodeId> build_window() { return state().build_window; }

std::vector<SizeClassAdjustment>& size_class_adjustments() { return state().adjustments; }

// Adjustments that name no window are kept. Asking about the window afterwards creates a fresh
// entry with new signals.
void forget_window_ambient(NodeId window) {
  AmbientState& s = state();
  std::erase_if(*s.windows.borrow_mut(), [&](const WindowAmbient& a) { return a.window == window; });
  std::erase_if(s.adjustments, [&](const SizeClassAdjustment& a) { return a.window == window; });
}

}  // namespace orv_core::ambient
