#pragma once
// The cases of the assertion, focus, size-class and presentation families,
// one overload per kind (see step_cases.hpp for the dispatch).

#include <cstdint>

#include "orv/script/outcome.hpp"
#include "orv/script_protocol/step.hpp"

namespace orv_script::cases {

namespace steps = orv_script_protocol::steps;

// Presence and text.
StepOutcome run(const steps::AssertVisible&, std::uint32_t);
StepOutcome run(const steps::AssertMissing&, std::uint32_t);
StepOutcome run(const steps::AssertHidden&, std::uint32_t);
StepOutcome run(const steps::AssertText&, std::uint32_t);
StepOutcome run(const steps::AssertValue&, std::uint32_t);

// Geometry, appearance, pixels and native state.
StepOutcome run(const steps::AssertFrame&, std::uint32_t);
StepOutcome run(const steps::AssertDisplayed&, std::uint32_t);
StepOutcome run(const steps::SamplePixel&, std::uint32_t sequence);
StepOutcome run(const steps::AssertNative&, std::uint32_t);

// Facts recorded as they happened.
StepOutcome run(const steps::AssertOpenedUrl&, std::uint32_t);
StepOutcome run(const steps::AssertAnnounced&, std::uint32_t);
StepOutcome run(const steps::AssertNoPlaceholders&, std::uint32_t);

// Focus and accessibility.
StepOutcome run(const steps::Focus&, std::uint32_t sequence);
StepOutcome run(const steps::AssertFocused&, std::uint32_t);
StepOutcome run(const steps::A11yAudit&, std::uint32_t);

// Size classes.
StepOutcome run(const steps::SizeClass&, std::uint32_t);
StepOutcome run(const steps::Resize&, std::uint32_t);

// Presentations.
StepOutcome run(const steps::DialogMode&, std::uint32_t);
StepOutcome run(const steps::AssertNotPresented&, std::uint32_t);
StepOutcome run(const steps::AssertPresented&, std::uint32_t);
StepOutcome run(const steps::Respond&, std::uint32_t);

}  // namespace orv_script::cases
