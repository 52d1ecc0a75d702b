/*
 * Ties an image id to a shared record whose destructor releases it, provided the image state still
 * exists.
 */
#include "orv/core/image/image.hpp"

#include "orv/core/image/image_state.hpp"

namespace orv_core::image {

Image::Image(std::uint64_t id, ImageInfo info, std::weak_ptr<ImageState> state)
    : record_(std::make_shared<const Record>(id, info, std::move(state))) {}

Image::Record::~Record() {
  if (auto owner = state.lock()) owner->release_image(id);
}

}  // namespace orv_core::image
