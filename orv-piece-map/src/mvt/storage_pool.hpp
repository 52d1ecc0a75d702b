#pragma once
// Spare layer storage: the buffers of decoded layers come back here when the
// last view of the layer goes, and the next decode reuses them. A map drops
// and decodes tiles all the time; taking fresh memory for each would have the
// system hand out and zero the same pages again and again.

#include <memory>

#include "orv/piece_map/mvt/tile.hpp"

namespace orv_piece_map::mvt {

// Empty storage, with the capacity of a layer dropped before when there is
// one. Safe from any thread; the storage returns when its last owner drops it.
std::shared_ptr<LayerStorage> acquire_layer_storage();

}  // namespace orv_piece_map::mvt
