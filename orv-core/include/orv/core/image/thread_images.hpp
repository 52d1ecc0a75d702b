#pragma once
// The UI thread's image requests over the shell: its tree slot, its
// backend-call wrapper and its event pump, which hands results 39 and 41 to
// this thread's ImageState.

#include <memory>

#include "orv/core/image/image_state.hpp"

namespace orv_core::image {

// This thread's ImageState, created (and its result consumers registered
// with the shell) on first use.
std::shared_ptr<ImageState> thread_images();

}  // namespace orv_core::image
