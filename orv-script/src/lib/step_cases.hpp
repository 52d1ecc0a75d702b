#pragma once
// The step cases built so far, one overload per kind; StepExecutor::execute
// dispatches to them and answers every other kind as not supported yet.

#include <cstdint>
#include <optional>

#include "orv/script/outcome.hpp"
#include "orv/script_protocol/step.hpp"
#include "steps/assertion_cases.hpp"  // assertions, focus, size classes, presentations

namespace orv_script::cases {

namespace steps = orv_script_protocol::steps;

// Identity, wait and memory.
StepOutcome run(const steps::IdCatalog&, std::uint32_t);
StepOutcome run(const steps::IdMounted&, std::uint32_t);
StepOutcome run(const steps::WaitFor&, std::uint32_t);
StepOutcome run(const steps::WaitIdle&, std::uint32_t);
StepOutcome run(const steps::MemoryUsage&, std::uint32_t);
StepOutcome run(const steps::MemoryWatch&, std::uint32_t);

// Windows and screenshots.
StepOutcome run(const steps::CloseWindow&, std::uint32_t);
StepOutcome run(const steps::Screenshot&, std::uint32_t sequence);

// Routes.
StepOutcome run(const steps::DeepLink&, std::uint32_t);
StepOutcome run(const steps::OpenUrl&, std::uint32_t);
StepOutcome run(const steps::Navigate&, std::uint32_t);
StepOutcome run(const steps::NavBack&, std::uint32_t);
StepOutcome run(const steps::AssertRoute&, std::uint32_t);

// The application's own conformance tests.
StepOutcome run(const steps::Tests&, std::uint32_t);
StepOutcome run(const steps::RunTests&, std::uint32_t);

// The runner and the client do the waiting and the exit watch.
inline StepOutcome run(const steps::Pause&, std::uint32_t) { return success_outcome(); }
inline StepOutcome run(const steps::ExpectExit&, std::uint32_t) { return success_outcome(); }

// Runs the effects that earlier changes queued.
void drain();
// The retryable "waiting for a host's pending frame" (retried after one
// frame) while a registered host still has a frame to draw.
std::optional<StepOutcome> pending_frame_check();

}  // namespace orv_script::cases
