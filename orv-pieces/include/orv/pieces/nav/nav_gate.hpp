#pragma once
// A navigation gate: something the application puts in front of gated
// routes (an unsaved edit, a sign-in), which can hold navigation or let a
// page open under a gated title until the gate is dismissed.

#include <cstdint>
#include <memory>

#include "orv/reactive/signal.hpp"

namespace orv_pieces::nav {

class NavGate {
 public:
  virtual ~NavGate() = default;
  // The gate's present state; what it reads is tracked by the caller.
  virtual bool current() const = 0;
  // Whether the gate stands in the way now.
  virtual bool blocks() const = 0;
  // The navigation's answer; it only ever answers 0, dismiss.
  virtual void answer(std::uint8_t choice) = 0;
};

using SharedGate = std::shared_ptr<NavGate>;
using GateSignal = orv_reactive::Signal<SharedGate>;

// The gate a signal holds, read without subscribing to the signal.
inline SharedGate gate_of(const GateSignal& signal) { return signal.get_untracked(); }

}  // namespace orv_pieces::nav
