#pragma once
// Values the tree hands to the backend or receives from it. Records the tree
// reads are spelled out; records it only passes through stay boxed, so their
// owners can grow them without touching the tree.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "orv/core/layout/node_layout.hpp"
#include "orv/core/tree/any_value.hpp"
#include "orv/core/tree/node_id.hpp"

namespace orv_core {

// The backend's handle of one native view; opaque to the tree.
using NativeHandle = std::uint64_t;

using tree::AnyValue;
using WindowUpdate = AnyValue;
using WindowSpecExtras = AnyValue;
using TextStyle = AnyValue;
using TextEntryOptions = AnyValue;
using CursorValue = AnyValue;
using StatusItems = AnyValue;
using LauncherShortcutItems = AnyValue;
// Holds a `ShareLink`.
using ShareItems = AnyValue;
using PresentationRequest = AnyValue;
using PresentationHandle = std::uint64_t;
using ExportOptions = AnyValue;

// What a share offers: a link under a title (the link itself when the
// title is empty).
struct ShareLink {
  std::string link;
  std::string title;
};

struct WindowSpec {
  std::string title;
  double width = 0;
  double height = 0;
  std::optional<double> min_width;
  std::optional<double> min_height;
  WindowSpecExtras chrome;  // backend-read window chrome
};

struct AppBadge {
  struct Clear {};
  struct Count { std::uint32_t count = 0; };
  struct Text { std::string text; };
  struct Dot {};
  std::variant<Clear, Count, Text, Dot> value;
};

enum class AppProgressKind : std::uint8_t { None, Indeterminate, Normal, Paused, Error };

struct Monitor {
  layout::Rect bounds;
  layout::Rect work_area;
  double scale = 1;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

struct EdgeInsets {
  double top = 0;
  double leading = 0;
  double bottom = 0;
  double trailing = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct AccessibilityDescription {
  std::uint8_t role = 0;   // 0 none, 1..12
  std::uint8_t level = 1;  // heading level 1..9
  std::string name;
  std::string value;
  std::string help;
  // What the accessibility layer reports of the control's state, each part
  // absent where it does not say; `described` is false when no description
  // could be read at all.
  bool described = false;
  std::optional<std::string> identifier{};  // the automation identifier
  std::optional<std::string> text{};        // the control's value text
  std::optional<double> number{};
  std::optional<layout::Rect> bounds{};
  std::optional<bool> checked{};
  std::optional<bool> enabled{};
  std::optional<bool> visible{};
  friend bool operator==(const AccessibilityDescription&, const AccessibilityDescription&) = default;
};

// What a view reports of its visual state; each part may be missing.
struct NativeVisualState {
  std::optional<double> opacity;
  std::optional<std::pair<double, double>> offset;
  std::optional<layout::Rect> bounds;
  std::optional<std::array<double, 4>> background;
  friend bool operator==(const NativeVisualState&, const NativeVisualState&) = default;
};

// Answer of a call that may replace a view by one of another native class.
struct Rebuild {
  bool rebuilt = false;
  NativeHandle view = 0;
};

// A pending frame callback; cancel() forgets it. Dropping the handle
// without cancelling keeps the request.
class FrameRequest {
 public:
  FrameRequest() = default;
  explicit FrameRequest(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  void cancel() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }

 private:
  std::function<void()> cancel_;
};

using FrameCallback = std::move_only_function<void(double frame_time)>;
using PostedCall = std::move_only_function<void()>;

struct ImageInfo {
  std::uint32_t pixel_width = 0;
  std::uint32_t pixel_height = 0;
  double scale = 1;
  std::uint8_t format = 255;
  bool has_alpha = true;
  friend bool operator==(const ImageInfo&, const ImageInfo&) = default;
};

// What the backend reports between operations; the shell's event pump
// delivers it once the tree is free again.
struct BackendEvent {
  std::uint8_t kind = 0;
  std::uint64_t node_word = tree::kNoNodeWord;
  AnyValue payload;
};

}  // namespace orv_core
