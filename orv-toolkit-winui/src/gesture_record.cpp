#include "orv/toolkit_winui/gesture_record.hpp"

#include <algorithm>
#include <cmath>

#include "orv/base/fields.hpp"
#include "orv/base/number.hpp"

namespace orv_toolkit_winui {
namespace {

using orv::number::parse_double;
using orv::number::parse_int;

// Numbers as the shim prints them; a "+" is accepted, nothing around them.
constexpr orv::number::DoubleSyntax kRealSyntax{.allow_plus = true, .allow_inf_nan = true};

}  // namespace

std::optional<TouchSample> read_gesture_record(std::string_view record) {
  const auto split = orv::leading_fields<6>(record, ',');
  if (!split) return std::nullopt;
  const auto& fields = *split;

  const auto id = parse_int<std::uint64_t>(fields[0], true);
  if (!id) return std::nullopt;
  // A phase is a byte; past the last one ("cancelled") it is capped below.
  const auto phase = parse_int<std::uint8_t>(fields[1], true);
  if (!phase) return std::nullopt;
  const auto x = parse_double(fields[2], kRealSyntax);
  if (!x) return std::nullopt;
  const auto y = parse_double(fields[3], kRealSyntax);
  if (!y) return std::nullopt;
  const auto pressure = parse_double(fields[4], kRealSyntax);
  if (!pressure) return std::nullopt;
  const auto device = parse_int<std::int32_t>(fields[5], true);
  if (!device) return std::nullopt;

  TouchSample sample;
  sample.id = *id;
  sample.phase = std::min<std::uint8_t>(*phase, 4);
  sample.x = *x;
  sample.y = *y;
  // A pressure that is not a number counts as none. The touch event
  // promises its listeners a pressure from 0 to 1, so the reading is kept
  // in that range here, where it enters.
  sample.pressure = std::isnan(*pressure) ? 0.0 : std::clamp(*pressure, 0.0, 1.0);
  sample.device = *device == 0 ? 0 : *device == 2 ? 2 : 1;
  return sample;
}

}  // namespace orv_toolkit_winui
