#pragma once
// The recorder's two per-thread signals, created on first use in the
// thread's root scope so they live as long as the UI thread. Views that show
// whether recording runs, or react to each recorded step, read them.

#include <cstdint>

#include "orv/reactive/signal.hpp"

namespace orv_script_protocol {

// False until recording starts, then true for good.
orv_reactive::Signal<bool> recorder_active_signal();
// One more when recording starts and after each recorded step.
orv_reactive::Signal<std::uint64_t> recorder_revision_signal();

}  // namespace orv_script_protocol
