// Size classes: forcing one on the main window (or returning it to its
// measured class) and checking that the window reports the width class a
// driver-set width falls into.

#include <fmt/format.h>

#include "lib/number_text.hpp"
#include "lib/step_cases.hpp"
#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/shell/window_size.hpp"
#include "orv/script/tree_access.hpp"
#include "orv/script_protocol/records.hpp"

namespace orv_script::cases {
namespace {

namespace ambient = orv_core::ambient;
using orv_script_protocol::HeightClass;
using orv_script_protocol::WidthClass;

// Forces a size class on the window or checks the one it reports. Pinning and unpinning are each
// followed by a drain, so dependent work has run before a step reads the class back or succeeds.
// The casts between the protocol's enums and the framework's carry the number across unchanged, so
// both sides must keep the same values in the same order.
std::optional<orv_script_protocol::SizeClass> reported_size_class() {
  const ambient::MaybeSizeClass current = ambient::current_size_class();
  if (!current) return std::nullopt;
  return orv_script_protocol::SizeClass{static_cast<WidthClass>(current->width),
                                        static_cast<HeightClass>(current->height)};
}

}  // namespace

StepOutcome run(const steps::SizeClass& step, std::uint32_t) {
  // This returns before the height is looked at, so a height given with "auto" has no effect, even
  // an unknown one.
  if (step.width == "auto") {
    ambient::unpin_size_class();
    drain();
    return success_outcome();
  }
  const std::optional<WidthClass> width = parse_width_class(step.width);
  if (!width)
    return failure_outcome(fmt::format("size_class: unknown width {} (auto|compact|medium|expanded|large|extra-large)",
                                       string_literal(step.width)),
                           false);
  // Starting from Expanded makes a missing height valid; the value is empty only when a given
  // height fails to parse.
  std::optional<HeightClass> height = HeightClass::Expanded;
  if (step.height) height = parse_height_class(*step.height);
  if (!height)
    return failure_outcome(
        fmt::format("size_class: unknown height {} (compact|medium|expanded)", string_literal(*step.height)),
        false);
  ambient::pin_size_class({static_cast<ambient::WidthClass>(*width), static_cast<ambient::HeightClass>(*height)});
  drain();
  return success_outcome();
}

StepOutcome run(const steps::Resize& step, std::uint32_t) {
  if (!tree_access::is_idle()) return failure_outcome("ui transitions still settling", true);
  // A resize always ends a forced size class.
  ambient::unpin_size_class();
  drain();
  // Without both dimensions there is no check, and ending the forced class is all the step does.
  if (!step.width || !step.height) return success_outcome();
  // Only the width class is compared; the height appears just in the message.
  const auto expected = static_cast<WidthClass>(orv_core::shell::width_size_class(*step.width));
  const std::optional<orv_script_protocol::SizeClass> reported = reported_size_class();
  // A window that reports no class yet also fails, retryably.
  if (reported && reported->width == expected) return success_outcome();
  return failure_outcome(
      fmt::format("resize to {}x{} wants width {}, window reports {} (a width within a few points of a breakpoint "
                  "can fall the other side of it once safe-area insets come out — aim for mid-bucket)",
                  plain_number(*step.width), plain_number(*step.height), orv_script_protocol::display_name(expected),
                  orv_script_protocol::display_text(reported)),
      true);
}

}  // namespace orv_script::cases
