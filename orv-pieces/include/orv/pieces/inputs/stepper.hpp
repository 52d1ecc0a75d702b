#pragma once
// A number within a closed range, changed by steps and shown as text. A
// backend that draws steppers gets one "orv.piece.stepper" node; otherwise,
// and whenever a custom format is given, the stepper is a row of a minus
// button, a number field and a plus button, and the row stands for its
// field wherever the tree looks the stepper up.

#include <cstdint>
#include <optional>
#include <string>

#include "orv/pieces/element_id_hooks.hpp"
#include "orv/pieces/inputs/number_value.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::inputs {

struct StepperPiece {
  // 0 native unless formatted, 1 always composed, anything else native only
  // where the backend fully supports steppers (and unformatted).
  enum Mode : std::uint8_t { NativeUnlessFormatted = 0, Composed = 1, AskBackend = 2 };

  ElementIdText id{std::string()};  // also the key of the composed buttons' identifiers
  orv_reactive::Signal<double> value;
  double minimum = 0;
  double maximum = 0;
  double step = 1;
  std::optional<NumberValueSpec::Format> format;
  std::uint32_t decimals = 0;
  std::uint8_t mode = NativeUnlessFormatted;

  NodeId build(BuildCtx ctx) &&;
};

// Whether a stepper with this mode and format is built from other pieces.
bool stepper_is_composed(std::uint8_t mode, bool formatted);

}  // namespace orv_pieces::inputs
