// sample_pixel: the colour the window shows at a point of an element, read
// with the engine's own PNG reader from a fresh capture. The step waits (by
// retryable failures) until nothing animates, no host frame is pending and
// the render checkpoint has passed; a backend or a capture that cannot give
// a pixel makes the pixel unread, not the step failed.

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "lib/native_access.hpp"
#include "lib/number_text.hpp"
#include "lib/step_cases.hpp"
#include "lib/steps/capture_point.hpp"
#include "lib/steps/unread.hpp"
#include "orv/script/png_reader.hpp"

namespace orv_script::cases {
namespace {

// Samples one pixel of the window and compares its colour with the step's, channel by channel. The
// run first lets pending work settle, then reads the element and root frames, takes the capture
// and maps the element point to a column and row in it. That mapping depends on whether the
// backend reports capture insets. The result is success, a failure that may be retried, or an
// unread pixel.
constexpr std::uint8_t kDefaultTolerance = 64;

StepOutcome pixel_unread() {
  Unread unread;
  unread.add("pixel");
  return unread.outcome();
}

// Floor, then raised to 0 (NaN included), saturating at the top.
std::uint64_t pixel_index(double value) {
  // NaN fails every comparison, so the negated test sends it to 0 together with negative values.
  const double floored = std::floor(value);
  if (!(floored > 0)) return 0;
  // The bound is 2^64, the first double too large for the type; casting it or anything above would
  // be undefined behaviour.
  if (floored >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(floored);
}

}  // namespace

// Maps a fraction of the element to a pixel of the capture. For example, a root at x 0 and 400
// wide with a horizontal inset of 10, captured 840 wide, gives scale 840 / 420 = 2; the middle of
// an element at x 50 and 100 wide is then column (50 + 50 + 10) * 2 = 220.
CapturePixel capture_pixel(std::pair<double, double> fraction, const orv_core::layout::Rect& element,
                           const orv_core::layout::Rect& root, double capture_width, double capture_height,
                           std::optional<std::pair<double, double>> insets) {
  double scale = 0, offset_x = 0, offset_y = 0;
  if (insets) {
    scale = capture_width / std::max(root.width + 2 * insets->first, 1.0);
    offset_x = insets->first;
    offset_y = insets->second;
  } else {
    scale = capture_width / std::max(root.width, 1.0);
    // Without insets, surplus height counts as lying above the root: a capture of 800x1300 for a
    // root of 400x600 has scale 2 and offset 1300 / 2 - 600 = 50.
    offset_y = std::max(capture_height / scale - root.height, 0.0);
  }
  return {pixel_index((fraction.first * element.width + element.x + offset_x - root.x) * scale),
          pixel_index((fraction.second * element.height + element.y + offset_y - root.y) * scale)};
}

StepOutcome run(const steps::SamplePixel& step, std::uint32_t sequence) {
  const std::optional<std::array<std::uint8_t, 3>> expected = parse_hex_rgb(step.color);
  if (!expected)
    return failure_outcome(fmt::format("sample_pixel: {} is not #rrggbb", string_literal(step.color)), false);
  if (tree_access::capability(orv_core::Cap::Snapshot) == orv_core::Support::Unsupported) return pixel_unread();

  // Queued work runs before the idle test, so whatever it starts is seen by the checks below.
  drain();
  if (!tree_access::is_idle()) return failure_outcome("ui transitions still settling", true);
  if (std::optional<StepOutcome> pending = pending_frame_check()) return std::move(*pending);
  const auto readiness = tree_access::window_check(std::nullopt, sequence);
  if (!readiness) return failure_outcome("sample_pixel readiness: " + readiness.error(), false);
  if (std::holds_alternative<tree_access::NotYetRendered>(*readiness))
    return frame_wait_outcome("waiting for a render checkpoint");

  const auto node = tree_access::resolve_element(step.id);
  if (!node) return node.error();
  const std::optional<tree_access::Rect> element = tree_access::window_frame(*node);
  if (!element) return failure_outcome(string_literal(step.id) + " has no frame", true);
  const std::optional<tree_access::Rect> root = tree_access::main_root_frame();
  if (!root) return failure_outcome("the window has no frame", true);
  const orv_core::PngResult png = tree_access::snapshot_png();
  if (!png) return failure_outcome("sample_pixel capture: " + png.error(), true);

  const auto image = png::parse_png(*png);
  if (!image) return pixel_unread();
  const CapturePixel at = capture_pixel({step.x, step.y}, *element, *root, static_cast<double>(image->width),
                                        static_cast<double>(image->height), tree_access::capture_insets());
  const auto pixel = png::decode_png(*image, at.column, at.row);
  if (!pixel) return pixel_unread();
  // Two levels of emptiness: no outer value means the image could not be decoded, no inner value
  // that the point lies beyond its edges.
  if (!*pixel)
    return failure_outcome(
        fmt::format("{}: ({}, {}) is outside the capture", string_literal(step.id), at.column, at.row), false);
  const std::uint8_t tolerance = step.tolerance.value_or(kDefaultTolerance);
  // Red sits in the lowest byte, then green, then blue; the top byte is ignored.
  const std::uint32_t rgba = **pixel;
  const std::array<std::uint8_t, 3> found = {static_cast<std::uint8_t>(rgba), static_cast<std::uint8_t>(rgba >> 8),
                                             static_cast<std::uint8_t>(rgba >> 16)};
  // The bytes are promoted to int before subtracting, so 10 - 200 is -190 and does not wrap. A
  // difference equal to the tolerance still passes: with the default, 64 is accepted and 65 is
  // not.
  for (std::size_t channel = 0; channel < 3; ++channel)
    if (std::abs(found[channel] - (*expected)[channel]) > tolerance)
      return failure_outcome(
          fmt::format("{} at ({}, {}): #{:02x}{:02x}{:02x} ≠ {}", string_literal(step.id), plain_number(step.x),
                      plain_number(step.y), found[0], found[1], found[2], step.color),
          true);
  return success_outcome();
}

}  // namespace orv_script::cases
