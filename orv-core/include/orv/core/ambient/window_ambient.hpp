#pragma once
// Per-window ambient values that pieces read while they build and lay out:
// the size class, the safe-area insets and the window-chrome metrics. Each
// is a signal created in the runtime's root scope on the first read or write
// for its window, so a change re-runs exactly the effects that read it.

#include <cstdint>
#include <optional>
#include <vector>

#include "orv/core/backend/backend_values.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_core::ambient {

using tree::NodeId;

enum class WidthClass : std::uint8_t { Compact = 0, Medium = 1, Expanded = 2, Large = 3, ExtraLarge = 4 };
enum class HeightClass : std::uint8_t { Compact = 0, Medium = 1, Expanded = 2 };

struct SizeClass {
  WidthClass width = WidthClass::Compact;
  HeightClass height = HeightClass::Compact;
  friend bool operator==(const SizeClass&, const SizeClass&) = default;
};
// None: no size measured yet (read like a compact width).
using MaybeSizeClass = std::optional<SizeClass>;

// Top first, then leading, bottom and trailing, which the shell keeps at 0.
using SafeAreaInsets = EdgeInsets;

struct ChromeMetrics {
  double caption_height = 0;
  double caption_buttons_width = 0;
  double leading_inset = 0;
  double trailing_inset = 0;
  double pane_width = 0;
  double compact_pane_width = 0;
  std::uint8_t extends_into_caption = 0;
  std::uint8_t caption_buttons_leading = 0;
  std::uint8_t pane_overlays = 0;
  friend bool operator==(const ChromeMetrics&, const ChromeMetrics&) = default;
};

struct WindowAmbient {
  NodeId window;
  orv_reactive::Signal<MaybeSizeClass> size_class;           // what pieces read
  orv_reactive::Signal<MaybeSizeClass> measured_size_class;  // last computed from the size
  orv_reactive::Signal<bool> size_class_pinned;
  orv_reactive::Signal<SafeAreaInsets> safe_area;
  orv_reactive::Signal<std::optional<ChromeMetrics>> chrome_metrics;
};

// Extra height counted for one exact content size, of one window (none: the
// main window).
struct SizeClassAdjustment {
  double width = 0;
  double height = 0;
  std::optional<NodeId> window;
  double extra_height = 0;
};

WindowAmbient window_ambient(NodeId window);
MaybeSizeClass window_size_class(NodeId window);
MaybeSizeClass window_size_class_untracked(NodeId window);
// Of the window being built, else of the main window; none without a tree.
MaybeSizeClass current_size_class();

// Width 600, 840, 1200 and 1600 and height 480 and 900 begin the larger
// class; NaN is Compact.
SizeClass compute_size_class(NodeId window, double width, double height);
// Records a measured class; the class pieces read follows unless pinned, and
// only a change of it runs a layout pass.
void set_window_size_class(NodeId window, SizeClass size_class);
// The automation's override of the main window's class.
void pin_size_class(SizeClass size_class);
void unpin_size_class();

SafeAreaInsets window_safe_area(NodeId window);
SafeAreaInsets current_safe_area();
void set_window_safe_area(NodeId window, SafeAreaInsets insets);
void set_main_safe_area(SafeAreaInsets insets);
// Insets reported before any window's record exists: the next record takes them.
void set_pending_safe_area(SafeAreaInsets insets);
std::optional<ChromeMetrics> window_chrome_metrics(NodeId window);

// The window whose content is being built (set around such builds).
void set_build_window(std::optional<NodeId> window);
std::optional<NodeId> build_window();

std::vector<SizeClassAdjustment>& size_class_adjustments();
// A closed window's record and adjustments go; its signals stay in the root scope.
void forget_window_ambient(NodeId window);

}  // namespace orv_core::ambient
