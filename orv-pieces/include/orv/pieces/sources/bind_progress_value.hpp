#pragma once
// Keeps a progress node's fraction in step with a computed number.

#include "orv/core/tree/node_id.hpp"
#include "orv/pieces/sources/source.hpp"

namespace orv_pieces::sources {

// Below 0 gives 0, above 1 gives 1; a NaN passes unchanged, so it is sent
// again on every run.
double clamp_fraction(double value);

// A fixed source does nothing: the node was built with its value. A
// computed one gets a binding effect, seeded with the clamped value read
// now, that sends the clamped value whenever it changes.
void bind_progress_value(NumberSource source, orv_core::tree::NodeId node);

}  // namespace orv_pieces::sources
