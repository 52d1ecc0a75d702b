#pragma once
// Window chrome as pure rules over numbers: the frame metrics of a DPI, the
// non-client hit test, size limits, the layout of a window's fixed children
// and the inset reports. The window code feeds them what it measured and
// applies what they answer, so each rule is tested without a window.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

namespace orv_toolkit_xaml_sys::shim::chrome {

// Non-client hit-test answers, in the platform's numbering.
enum HitCode : int32_t {
  kHitNowhere = 0, kHitClient = 1, kHitCaption = 2, kHitLeft = 10, kHitRight = 11, kHitTop = 12,
  kHitTopLeft = 13, kHitTopRight = 14, kHitBottom = 15, kHitBottomLeft = 16, kHitBottomRight = 17,
};

// Frame sizes in pixels for a DPI (0 counts as 96); the values of a
// standard desktop theme at 96 DPI, scaled.
struct FrameMetrics {
  int32_t padded_border;  // the extra border around resizable windows
  int32_t frame_x;        // the sizing frame's width
  int32_t frame_y;        // and height
  int32_t caption;        // the caption bar
  int32_t caption_button; // one caption button's width
};
FrameMetrics frame_metrics(int32_t dpi);

struct IntRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // Saturating: the ends of a window asked for far away may lie more than
  // the range apart.
  int32_t width() const { return span(left, right); }
  int32_t height() const { return span(top, bottom); }
  friend bool operator==(const IntRect&, const IntRect&) = default;

 private:
  static int32_t span(int32_t from, int32_t to) {
    return int32_t(std::clamp<int64_t>(int64_t(to) - from, INT32_MIN, INT32_MAX));
  }
};

// What the window registry keeps per top-level window.
struct WindowEntry {
  int32_t frame_mode = 0;  // 0 standard, 1 caption in the client area, 2 frameless
  bool resizable = true;
  bool shadow = true;
  bool backdrop_applied = false;
  uint64_t window_id = 0;
  double caption_inset = -1.0;  // the last inset reported
  int32_t bars_height = 0;      // menu bar and toolbar above the content, in pixels
  bool closable = true;
  bool skip_taskbar = false;
  int32_t window_theme = -1;    // -1 follow the application, 0 light, 1 dark
  double min_width = 0, min_height = 0, max_width = 0, max_height = 0;  // logical; 0 none

  bool has_limits() const { return min_width > 0 || min_height > 0 || max_width > 0 || max_height > 0; }
};

enum class ShowState { normal, minimised, maximised };

// A window's geometry as the hit test and the limits see it: screen pixels.
struct WindowGeometry {
  IntRect window;  // the outer rectangle
  IntRect client;  // the client rectangle, in screen coordinates
  int32_t dpi = 96;
  ShowState show = ShowState::normal;
  bool full_screen = false;
};

// 0 while full screen; the bare caption while maximised; else the caption
// with its padded border and frame.
int32_t caption_height(const WindowGeometry& geometry);
// The caption inset in logical units: the caption height for a mode-1
// window, else 0.
double caption_inset(const WindowEntry& entry, const WindowGeometry& geometry);

struct HitInputs {
  bool drag_regions_empty = true;
  // What the system frame answers (caption buttons of mode 1, the standard
  // frame of modes 0 and 1); empty when it has no answer.
  std::optional<int32_t> system_answer;
  // The caption-band test at a client point in logical units: kHitCaption or
  // kHitClient (mode 1 above the caption height only).
  std::function<int32_t(double x, double y)> caption_band;
  // Whether the client point (logical) lies on a registered drag region.
  std::function<bool(double x, double y)> on_drag_region;
};

// The non-client hit test at a screen point; empty when unhandled.
std::optional<int32_t> hit_test_window(const WindowEntry* entry, const WindowGeometry& geometry,
                                       int32_t x, int32_t y, const HitInputs& inputs);

// Tracking sizes in pixels for the window's limits; empty when it has none.
struct TrackLimits {
  std::optional<int32_t> min_width, min_height, max_width, max_height;
};
std::optional<TrackLimits> apply_size_limits(const WindowEntry* entry, const WindowGeometry& geometry);

// The fixed children of a window's root: menu bar and toolbar on top, then
// the content.
struct IslandLayout {
  double menu_top = 0, menu_width = 0;
  double toolbar_top = 0, toolbar_width = 0;
  double content_top = 0;
  int32_t bars_height = 0;
  int32_t content_width = 0, content_height = 0;  // pixels
  std::optional<double> inset_to_report;           // mode 1: caption and bars
};
// `menu_height` and `toolbar_height` are the bars' desired heights (0 when
// absent); `inset` is the window's caption inset.
IslandLayout layout_island_children(const WindowEntry& entry, int32_t client_width,
                                    int32_t client_height, double scale, double inset,
                                    double menu_height, double toolbar_height);

// The caption inset reported to the backend: mode-1 windows only, and only a
// change of at least a quarter unit (the first report always happens).
// Updates the entry and answers whether to report.
bool should_report_inset(WindowEntry& entry, double inset);

}  // namespace orv_toolkit_xaml_sys::shim::chrome
