#pragma once
// Pollable image requests for UI-thread tasks: decoding encoded bytes and
// rendering drawing items into a bitmap. Nothing is sent before the first
// poll; each operation sends at most one request.

#include <memory>
#include <vector>

#include <orv/async/waker.hpp>
#include <orv/spec/image/image_format.hpp>

#include "orv/core/image/image.hpp"
#include "orv/core/image/image_state.hpp"

namespace orv_core::image {

class ImageDecodeFuture {
 public:
  ImageDecodeFuture(std::shared_ptr<ImageState> state, std::shared_ptr<const Bytes> bytes);
  ImageDecodeFuture(ImageDecodeFuture&&) = default;
  ImageDecodeFuture& operator=(ImageDecodeFuture&&) = delete;
  ~ImageDecodeFuture();

  orv_async::Poll<std::expected<Image, ImageError>> poll(const orv_async::Waker& waker);

 private:
  std::shared_ptr<ImageState> state_;
  SharedSlot<ImageError> slot_;
  std::shared_ptr<const Bytes> bytes_;
  bool started_ = false;
};

class BitmapRenderFuture {
 public:
  BitmapRenderFuture(std::shared_ptr<ImageState> state, std::vector<orv_spec::DrawItem> items,
                     double width, double height, double scale);
  BitmapRenderFuture(BitmapRenderFuture&&) = default;
  BitmapRenderFuture& operator=(BitmapRenderFuture&&) = delete;
  ~BitmapRenderFuture();

  orv_async::Poll<std::expected<Image, RenderError>> poll(const orv_async::Waker& waker);

 private:
  std::shared_ptr<ImageState> state_;
  std::vector<orv_spec::DrawItem> items_;
  double width_, height_, scale_;
  SharedSlot<RenderError> slot_;
  bool started_ = false;
};

ImageDecodeFuture decode_image(std::shared_ptr<ImageState> state,
                               std::shared_ptr<const Bytes> bytes);
BitmapRenderFuture render_bitmap(std::shared_ptr<ImageState> state,
                                 std::vector<orv_spec::DrawItem> items, double width,
                                 double height, double scale);

// The bitmap a render of width × height logical units at `scale` needs, or
// the refusal: no size, or more pixels than the limits allow.
std::expected<orv_spec::PixelSize, RenderError> bitmap_pixels(double width, double height,
                                                              double scale);

}  // namespace orv_core::image
