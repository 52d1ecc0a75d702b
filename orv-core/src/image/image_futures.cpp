/*
 * Runs image decoding and bitmap rendering as futures that receive their result through a slot
 * shared with the image state. The first poll checks that the backend offers the operation,
 * submits it and looks into the slot at once. Later polls take a delivered result or leave a waker
 * and stay pending. Destroying a future abandons its slot, so an image that was never taken is
 * still released.
 */
#include "orv/core/image/image_futures.hpp"

#include <orv/base/panic.hpp>
#include <orv/spec/image/image_format.hpp>

#include <cmath>

namespace orv_core::image {
namespace {

// Takes a delivered result out of the slot as the poll's answer.
template <class Error>
std::optional<std::expected<Image, Error>> take_ready(ImageSlot<Error>& slot,
                                                      const std::shared_ptr<ImageState>& state) {
  // Emptying the slot hands the id over exactly once: the returned Image owns it from here, and
  // abandon finds nothing left to release.
  auto value = std::exchange(slot.value, std::nullopt);
  if (!value) return std::nullopt;
  if (!*value) return std::unexpected(std::move(value->error()));
  return Image((*value)->id, (*value)->info, state);
}

template <class Error>
orv_async::Poll<std::expected<Image, Error>> wait(ImageSlot<Error>& slot,
                                                  const orv_async::Waker& waker) {
  // Each pending poll replaces the waker, so a future that moved to another task wakes the task
  // that polled it last.
  slot.waker = waker;
  return orv_async::pending;
}

// A dropped operation: a result that arrived unpolled is freed, and one
// that arrives later is freed on delivery.
template <class Error>
void abandon(const SharedSlot<Error>& slot, const std::shared_ptr<ImageState>& state) {
  if (!slot) return;  // moved from
  auto value = std::exchange(slot->value, std::nullopt);
  // Only a successful result carries an id; a stored error has nothing to release.
  if (value && *value) state->release_image((*value)->id);
  slot->abandoned = true;
  slot->waker.reset();
}

bool offered(ImageState& state, Cap cap) {
  // Stays the answer if the callback is never run.
  Support support = Support::Unsupported;
  state.host()->backend_call([&](tree::NodeOps& tree) { support = tree.capability(cap); });
  return support != Support::Unsupported;
}

}  // namespace

std::expected<orv_spec::PixelSize, RenderError> bitmap_pixels(double width, double height,
                                                              double scale) {
  auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  if (!positive(width) || !positive(height) || !positive(scale))
    return std::unexpected(RenderError::empty());
  auto pixels = orv_spec::pixel_size_for_scale(width, height, scale);
  // The area is multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and slip under
  // the limit.
  if (pixels.width > kMaxBitmapSide || pixels.height > kMaxBitmapSide ||
      std::uint64_t{pixels.width} * pixels.height > kMaxBitmapPixels)
    return std::unexpected(RenderError::too_large(pixels.width, pixels.height));
  return pixels;
}

ImageDecodeFuture::ImageDecodeFuture(std::shared_ptr<ImageState> state,
                                     std::shared_ptr<const Bytes> bytes)
    : state_(std::move(state)),
      slot_(std::make_shared<ImageSlot<ImageError>>()),
      bytes_(std::move(bytes)) {}

ImageDecodeFuture::~ImageDecodeFuture() { abandon(slot_, state_); }

orv_async::Poll<std::expected<Image, ImageError>> ImageDecodeFuture::poll(
    const orv_async::Waker& waker) {
  if (auto ready = take_ready(*slot_, state_)) return std::move(*ready);
  // Once the answer has been taken, another poll finds the slot empty and ends up here, so callers
  // must stop at the first ready result.
  if (started_) return wait(*slot_, waker);
  // Set before any return below, so the operation is submitted at most once.
  started_ = true;
  if (!offered(*state_, Cap::ImageDecode)) {
    bytes_.reset();
    return std::expected<Image, ImageError>(std::unexpected(ImageError::Unsupported));
  }
  if (!bytes_) orv::panic("decode bytes");
  state_->submit_decode(std::exchange(bytes_, nullptr), slot_);
  // The result may already have been delivered during the submit, when no waker was stored yet;
  // without this second look nothing would wake the task for it.
  if (auto ready = take_ready(*slot_, state_)) return std::move(*ready);
  return wait(*slot_, waker);
}

BitmapRenderFuture::BitmapRenderFuture(std::shared_ptr<ImageState> state,
                                       std::vector<orv_spec::DrawItem> items, double width,
                                       double height, double scale)
    : state_(std::move(state)),
      items_(std::move(items)),
      width_(width),
      height_(height),
      scale_(scale),
      slot_(std::make_shared<ImageSlot<RenderError>>()) {}

BitmapRenderFuture::~BitmapRenderFuture() { abandon(slot_, state_); }

orv_async::Poll<std::expected<Image, RenderError>> BitmapRenderFuture::poll(
    const orv_async::Waker& waker) {
  using Answer = std::expected<Image, RenderError>;
  if (auto ready = take_ready(*slot_, state_)) return std::move(*ready);
  if (started_) return wait(*slot_, waker);
  started_ = true;
  auto items = std::move(items_);  // dropped on every path below
  // Support is checked before size: a width of 0 on a backend without canvas bitmaps answers
  // unavailable, not empty.
  if (!offered(*state_, Cap::CanvasBitmap)) return Answer(std::unexpected(RenderError::unavailable()));
  // The pixel size serves only as a check here; the submit gets the unscaled size and the scale.
  if (auto pixels = bitmap_pixels(width_, height_, scale_); !pixels)
    return Answer(std::unexpected(std::move(pixels.error())));
  state_->submit_render(items, width_, height_, scale_, slot_);
  if (auto ready = take_ready(*slot_, state_)) return std::move(*ready);
  return wait(*slot_, waker);
}

// Nothing is checked or submitted until the first poll.
ImageDecodeFuture decode_image(std::shared_ptr<ImageState> state,
                               std::shared_ptr<const Bytes> bytes) {
  return ImageDecodeFuture(std::move(state), std::move(bytes));
}

BitmapRenderFuture render_bitmap(std::shared_ptr<ImageState> state,
                                 std::vector<orv_spec::DrawItem> items, double width,
                                 double height, double scale) {
  return BitmapRenderFuture(std::move(state), std::move(items), width, height, scale);
}

}  // namespace orv_core::image
