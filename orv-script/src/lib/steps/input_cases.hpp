#pragma once
// The step cases that act on the interface as a user would: pointer and
// gesture input, drops, keys and text, values, list and tree rows, menus,
// the toolbar and web views. StepExecutor::execute dispatches to them.

#include <cstdint>

#include "lib/step_cases.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/geometry/point.hpp"
#include "orv/script/outcome.hpp"
#include "orv/script_protocol/step.hpp"

namespace orv_script::cases {

namespace steps = orv_script_protocol::steps;
using orv_core::tree::NodeId;
using orv_geometry::Point;

// Pointer.
StepOutcome run(const steps::ScrollTo&, std::uint32_t);
StepOutcome run(const steps::Tap&, std::uint32_t);
StepOutcome run(const steps::Press&, std::uint32_t);
StepOutcome run(const steps::LongPress&, std::uint32_t);
StepOutcome run(const steps::DoubleTap&, std::uint32_t);
StepOutcome run(const steps::Hover&, std::uint32_t);
StepOutcome run(const steps::Pointer&, std::uint32_t);

// Gestures and drops.
StepOutcome run(const steps::Touches&, std::uint32_t);
StepOutcome run(const steps::Drag&, std::uint32_t);
StepOutcome run(const steps::Pan&, std::uint32_t);
StepOutcome run(const steps::Pinch&, std::uint32_t);
StepOutcome run(const steps::Rotate&, std::uint32_t);
StepOutcome run(const steps::Drop&, std::uint32_t);

// Keys and text.
StepOutcome run(const steps::Key&, std::uint32_t);
StepOutcome run(const steps::Submit&, std::uint32_t);
StepOutcome run(const steps::Input&, std::uint32_t);

// Values.
StepOutcome run(const steps::SetValue&, std::uint32_t);
StepOutcome run(const steps::Toggle&, std::uint32_t);
StepOutcome run(const steps::Activate&, std::uint32_t);
StepOutcome run(const steps::Select&, std::uint32_t);

// Rows, and the edits they make undone.
StepOutcome run(const steps::Reorder&, std::uint32_t);
StepOutcome run(const steps::DeleteRow&, std::uint32_t);
StepOutcome run(const steps::SwipeRow&, std::uint32_t);
StepOutcome run(const steps::Expand&, std::uint32_t);
StepOutcome run(const steps::TreeMove&, std::uint32_t);
StepOutcome run(const steps::Undo&, std::uint32_t);
StepOutcome run(const steps::Redo&, std::uint32_t);

// Menus, the toolbar, web views.
StepOutcome run(const steps::Menu&, std::uint32_t);
StepOutcome run(const steps::ContextMenu&, std::uint32_t);
StepOutcome run(const steps::Toolbar&, std::uint32_t);
StepOutcome run(const steps::WebEval&, std::uint32_t);

}  // namespace orv_script::cases
