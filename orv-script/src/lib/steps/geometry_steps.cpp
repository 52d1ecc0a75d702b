// Where an element is and how it is drawn: its frame as laid out and as the
// native view reports it, and what the native view displays. A quantity the
// native side does not report is listed as unread, never a failure.

#include <fmt/format.h>

#include <cmath>

#include "lib/native_access.hpp"
#include "lib/number_text.hpp"
#include "lib/step_cases.hpp"
#include "lib/steps/unread.hpp"

namespace orv_script::cases {
namespace {

using tree_access::Rect;

// Subtracted from a frame's x and y before they are compared; the zero default leaves the position
// as it was read.
struct Origin {
  double x = 0;
  double y = 0;
};

// Size first, then the position measured from `origin`.
void compare_frame(std::string_view label, const Rect& frame, Origin origin, const steps::AssertFrame& step,
                   double tolerance, std::vector<std::string>& mismatches) {
  // A row without an expected value is skipped. With the element at x 120 and the origin at x 100,
  // the x compared is 20.
  const struct {
    const char* name;
    double actual;
    std::optional<double> expected;
  } checks[] = {{"width", frame.width, step.width},
                {"height", frame.height, step.height},
                {"x", frame.x - origin.x, step.x},
                {"y", frame.y - origin.y, step.y}};
  // A difference equal to the tolerance passes: with tolerance 1 and an expected width of 100, 101
  // matches and 101.5 is reported.
  for (const auto& check : checks)
    if (check.expected && std::abs(check.actual - *check.expected) > tolerance)
      mismatches.push_back(
          fmt::format("{} {} {:.1f} ≠ {}", label, check.name, check.actual, plain_number(*check.expected)));
}

// Gives nothing both when the node has no description and when its description carries no bounds;
// callers treat the two alike.
std::optional<Rect> native_bounds(tree_access::NodeId node) {
  const auto description = tree_access::read_accessibility(node);
  return description ? description->bounds : std::nullopt;
}

// Retryable, so the runner asks again until the step's time is up.
StepOutcome no_frame(std::string_view id) { return failure_outcome(string_literal(id) + " has no frame", true); }

}  // namespace

StepOutcome run(const steps::AssertFrame& step, std::uint32_t) {
  const double tolerance = step.tolerance.value_or(1.0);
  const auto node = tree_access::resolve_element(step.id);
  if (!node) return node.error();
  const std::optional<Rect> frame = tree_access::frame(*node);
  if (!frame) return no_frame(step.id);
  std::optional<Rect> bounds = native_bounds(*node);

  // Each side is measured from its own origin, laid-out frame from laid-out frame and native
  // bounds from native bounds, so a constant offset between the two coordinate systems cancels
  // out.
  Origin origin, native_origin;
  if (step.relative_to) {
    const auto other = tree_access::resolve_element(*step.relative_to);
    if (!other) return other.error();
    const std::optional<Rect> other_frame = tree_access::frame(*other);
    if (!other_frame) return no_frame(*step.relative_to);
    origin = {other_frame->x, other_frame->y};
    if (const std::optional<Rect> other_bounds = native_bounds(*other))
      native_origin = {other_bounds->x, other_bounds->y};
    else
      bounds.reset();  // positions cannot be compared natively
  }

  std::vector<std::string> mismatches;
  compare_frame("Orv", *frame, origin, step, tolerance, mismatches);
  // Both comparisons fill one list, so a single failure message shows whether the layout, the
  // native view or both disagree.
  if (bounds) compare_frame("native", *bounds, native_origin, step, tolerance, mismatches);
  if (!mismatches.empty()) return failure_outcome(mismatch_message(string_literal(step.id), mismatches), true);
  Unread unread;
  // Reached only when the laid-out frame matched. Native bounds that are missing, for the element
  // or for the one it is measured from, are then named as unread.
  if (!bounds) unread.add("frame");
  return unread.outcome();
}

StepOutcome run(const steps::AssertDisplayed& step, std::uint32_t) {
  // Parsed before the element is looked up: a malformed colour fails for good, since no retry
  // could change it.
  std::optional<std::array<std::uint8_t, 3>> background;
  if (step.background) {
    background = parse_hex_rgb(*step.background);
    if (!background)
      return failure_outcome(fmt::format("assert_displayed: {} is not #rrggbb", string_literal(*step.background)),
                             false);
  }
  // An element that cannot be resolved is answered here, before any effects are drained. The node
  // found is dropped on purpose, because draining may replace it.
  if (const auto node = tree_access::resolve_element(step.id); !node) return node.error();
  drain();  // pending effects reach the native view first
  // They may also have built the element anew: read the node carrying the id now.
  const auto node = tree_access::resolve_element(step.id);
  if (!node) return node.error();
  const orv_core::NativeVisualState state =
      tree_access::read_native_state(*node).value_or(orv_core::NativeVisualState{});

  // The fine tolerance serves opacity and colour channels, the coarse one offsets and sizes; a
  // tolerance given in the step replaces both. At 0.05 a colour channel may be off by 12 of 255
  // (0.047) but not by 13 (0.051).
  const double fine = step.tolerance.value_or(0.05);
  const double coarse = step.tolerance.value_or(1.0);
  std::vector<std::string> mismatches;
  Unread unread;
  // The order of the tests matters: a quantity the step did not ask for is ignored even when it is
  // unreported, one asked for but unreported is unread, and only a pair of known values can
  // mismatch.
  auto compare = [&](const char* name, std::optional<double> native, std::optional<double> expected, double tolerance) {
    if (!expected) return;
    if (!native) return unread.add(name);
    if (std::abs(*native - *expected) > tolerance)
      mismatches.push_back(
          fmt::format("displayed {} {:.3f} ≠ expected {:.3f} ±{}", name, *native, *expected, plain_number(tolerance)));
  };
  // Takes one number out of an optional group and passes on its absence, so compare sees a missing
  // group as a missing value.
  auto part = [](const auto& whole, auto field) { return whole ? std::optional<double>(field(*whole)) : std::nullopt; };
  compare("opacity", state.opacity, step.opacity, fine);
  // Both halves go by one name because they come from the same optional offset: either both are
  // reported or neither is.
  compare("translation", part(state.offset, [](const auto& o) { return o.first; }), step.tx, coarse);
  compare("translation", part(state.offset, [](const auto& o) { return o.second; }), step.ty, coarse);
  compare("frame", part(state.bounds, [](const Rect& r) { return r.width; }), step.width, coarse);
  compare("frame", part(state.bounds, [](const Rect& r) { return r.height; }), step.height, coarse);
  // The step's channels run from 0 to 255 and are scaled to the 0 to 1 range before comparing: 128
  // becomes about 0.502. Only the first three native channels are compared.
  if (background)
    for (std::size_t channel = 0; channel < 3; ++channel)
      compare("background", part(state.background, [&](const auto& rgba) { return rgba[channel]; }),
              (*background)[channel] / 255.0, fine);

  // Final, unlike a mismatch in AssertFrame: the runner returns it at once instead of trying again
  // until the deadline.
  if (!mismatches.empty()) return failure_outcome(mismatch_message(string_literal(step.id), mismatches), false);
  return unread.outcome();
}

}  // namespace orv_script::cases
