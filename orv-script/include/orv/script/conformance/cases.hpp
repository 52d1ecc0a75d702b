#pragma once
// Conformance cases: the interactions and expectations a native test
// declares in framework terms. Each becomes exactly one automation step,
// read through the same step reader as a step from the wire, so every
// declared case also exercises the real native controls.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "orv/script_protocol/records.hpp"
#include "orv/script_protocol/step.hpp"

namespace orv_script::conformance {

using CasePoint = std::pair<double, double>;  // x, y
struct Colour {
  double red = 0, green = 0, blue = 0;  // nominally 0 to 1
};
enum class SwipeEdge : std::uint8_t { Trailing, Leading };

namespace case_kinds {
using Text = std::string;
using OptText = std::optional<std::string>;
using OptNumber = std::optional<double>;
using OptBool = std::optional<bool>;

struct Tap { Text id; };
struct Input { Text id, text; };
struct Toggle { Text id; bool value = false; };
struct SetValue { Text id; double value = 0; };
struct Select { Text id; std::uint64_t index = 0; };
struct Focus { Text id; };
struct Submit { Text id; };
struct Navigate { Text route; };
struct WaitIdle {};
struct Pause { double secs = 0; };
struct Screenshot { Text name; };
struct AssertText { Text id, text; };
struct AssertVisible { Text id; };
struct AssertMissing { Text id; };
struct AssertHidden { Text id; };
struct Hover { Text id; std::optional<CasePoint> at; };
struct HoverLeave { Text id; };
struct Pan { Text id; CasePoint by; };
struct Pinch { Text id; double scale = 1; };
struct Rotate { Text id; double rotation = 0; };
struct Drag { Text id; CasePoint from, to; };
struct TapAt { Text id; CasePoint at; };
struct Key { Text key; OptText id; };
struct KeyPhase { Text key, phase; OptText id; };
struct Press { Text id; bool release = false; };
struct LongPress { Text id; };
struct DoubleTap { Text id; };
struct Touches { Text id; std::vector<CasePoint> points; Text phase; };
struct DragVelocity { Text id; CasePoint from, to, velocity; };
struct Pointer { Text kind; };
struct DropText { Text id, text, phase; };
struct DropFiles { Text id; std::vector<Text> files; };
struct AssertAnnounced { Text text; };
struct AssertNumber { Text id; double value = 0; };
struct AssertChecked { Text id; bool value = false; };
struct AssertFocused { Text id; bool focused = true; };
struct AssertRoute { Text route; };
struct A11yAudit { OptText id; };
struct AssertNative { Text id; OptText text; OptNumber number; OptBool checked, enabled, visible; };
struct AssertFrame { Text id; OptNumber width, height, x, y, tolerance; OptText relative_to; };
struct AssertDisplayed {
  Text id;
  OptNumber opacity;
  std::optional<CasePoint> translation;
  OptNumber width, height;
  std::optional<Colour> background;
  OptNumber tolerance;
};
struct SamplePixel { Text id; double x = 0, y = 0; Text color; };
struct AssertOpenedUrl { Text url; };
struct Activate { Text id; std::uint64_t index = 0; };
struct Reorder { Text id; std::uint64_t from = 0, to = 0; };
struct DeleteRow { Text id; std::uint64_t row = 0; };
struct SwipeRow { Text id; std::uint64_t row = 0, action = 0; SwipeEdge edge = SwipeEdge::Trailing; };
struct ScrollTo { Text id, edge; };
struct Expand { Text id, row; bool expanded = true; };
struct NavBack {};
struct TreeMove { Text id, row; OptText parent; std::optional<std::uint64_t> index; };
struct ContextMenu { Text id, item; };
struct Menu { Text id; };
struct ToolbarItem { Text item; };
struct ToolbarToggle { Text item; bool on = false; };
struct SetDialogMode { orv_script_protocol::DialogMode mode{}; };
struct AssertPresented { OptText title; };
struct Respond { std::optional<std::uint64_t> button; };  // none: dismiss
struct RespondText { Text text; };
}  // namespace case_kinds

namespace ck = case_kinds;
using ConformanceCase = std::variant<
    ck::Tap, ck::Input, ck::Toggle, ck::SetValue, ck::Select, ck::Focus, ck::Submit, ck::Navigate,
    ck::WaitIdle, ck::Pause, ck::Screenshot, ck::AssertText, ck::AssertVisible, ck::AssertMissing,
    ck::AssertHidden, ck::Hover, ck::HoverLeave, ck::Pan, ck::Pinch, ck::Rotate, ck::Drag, ck::TapAt,
    ck::Key, ck::KeyPhase, ck::Press, ck::LongPress, ck::DoubleTap, ck::Touches, ck::DragVelocity,
    ck::Pointer, ck::DropText, ck::DropFiles, ck::AssertAnnounced, ck::AssertNumber, ck::AssertChecked,
    ck::AssertFocused, ck::AssertRoute, ck::A11yAudit, ck::AssertNative, ck::AssertFrame,
    ck::AssertDisplayed, ck::SamplePixel, ck::AssertOpenedUrl, ck::Activate, ck::Reorder, ck::DeleteRow,
    ck::SwipeRow, ck::ScrollTo, ck::Expand, ck::NavBack, ck::TreeMove, ck::ContextMenu, ck::Menu,
    ck::ToolbarItem, ck::ToolbarToggle, ck::SetDialogMode, ck::AssertPresented, ck::Respond,
    ck::RespondText>;
static_assert(std::variant_size_v<ConformanceCase> == 59);

// The case's one step, or "<summary>: <the reader's message>".
std::expected<orv_script_protocol::Step, std::string> declarations_to_steps(const ConformanceCase& c);
// The one-line text every failure message about the case begins with.
std::string case_summary(const ConformanceCase& c);
// "#rrggbb": each channel clamped to 0..1, times 255, rounded half away
// from zero; a channel that is not a number gives 00.
std::string color_to_hex(const Colour& colour);

}  // namespace orv_script::conformance
