#pragma once
// The UI thread's image requests over the shell: its tree slot, its
// backend-call wrapper and its event pump, which hands results 39 and 41 to
// this thread's ImageState.

#include <memory>

#include "orv/core/image/image_state.hpp"

namespace orv_core::image {

// This thread's ImageState, created (and its result consumers for kinds 39
// to 42 registered with the shell) on first use.
std::shared_ptr<ImageState> thread_images();
// Releases the images whose release waited for a free tree; the event pump
// calls it at the start of every pass. Makes no image state.
void drain_thread_image_releases();

}  // namespace orv_core::image
