#pragma once
// The UI thread's image requests: numbering of requests and images, the
// requests still waiting for the backend's answer, and releases that must
// wait until the tree is free.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <orv/async/waker.hpp>
#include <orv/base/borrow_cell.hpp>
#include <orv/spec/drawing/draw_item.hpp>
#include <orv/spec/image/image_error.hpp>

#include "orv/core/backend/backend_values.hpp"
#include "orv/core/image/image_host.hpp"

namespace orv_core::image {

using orv_spec::ImageError;
using RenderError = orv_spec::ExportError;

// The largest bitmap a render may ask for: each side, and in area (tighter
// than the product of the sides), so one render stays within 256 MiB.
inline constexpr std::uint32_t kMaxBitmapSide = 16384;
inline constexpr std::uint64_t kMaxBitmapPixels = 67'108'864;

// A backend image as a request's result: the id assigned at the request.
struct MadeImage {
  std::uint64_t id = 0;
  ImageInfo info;
};

// A completion shared by a pending request and the operation waiting for it.
template <class Error>
struct ImageSlot {
  using Result = std::expected<MadeImage, Error>;
  std::optional<Result> value;
  std::optional<orv_async::Waker> waker;
  bool abandoned = false;
};
template <class Error>
using SharedSlot = std::shared_ptr<ImageSlot<Error>>;

template <class Error>
struct PendingImage {
  std::uint64_t image_id = 0;
  SharedSlot<Error> slot;
  std::move_only_function<void(std::expected<MadeImage, Error>)> callback;
};

using Bytes = std::vector<std::uint8_t>;

// What the backend answers a decode (kind 39) or a render (kind 41).
using DecodeAnswer = std::expected<ImageInfo, ImageError>;
using RenderAnswer = std::expected<ImageInfo, RenderError>;

struct CanvasSupport {
  bool bitmap = false;
  bool pdf = false;
  bool png_export = false;
};

class ImageState : public std::enable_shared_from_this<ImageState> {
 public:
  explicit ImageState(ImageHost* host) : host_(host) {}
  // The shell calls this when its per-thread state goes away: from then on
  // releases do nothing.
  void detach_host() { host_ = nullptr; }

  std::uint64_t submit_decode(std::shared_ptr<const Bytes> bytes, SharedSlot<ImageError> slot,
                              std::move_only_function<void(std::expected<MadeImage, ImageError>)>
                                  callback = nullptr);
  std::uint64_t submit_render(const std::vector<orv_spec::DrawItem>& items, double width,
                              double height, double scale, SharedSlot<RenderError> slot,
                              std::move_only_function<void(std::expected<MadeImage, RenderError>)>
                                  callback = nullptr);

  void on_image_decoded(std::uint64_t request_id, DecodeAnswer answer);
  void on_bitmap_rendered(std::uint64_t request_id, RenderAnswer answer);
  // Kinds 39 and 41 with the backend's payload; false for other events.
  bool deliver(const BackendEvent& event);

  void release_image(std::uint64_t image_id);
  void drain_image_releases();

  CanvasSupport canvas_support_cached();

  std::uint64_t next_request() const { return next_request_; }
  std::uint64_t next_image() const { return next_image_; }
  std::size_t pending_count() const;
  ImageHost* host() const { return host_; }

 private:
  template <class Error>
  void finish(orv::BorrowCell<std::map<std::uint64_t, PendingImage<Error>>>& table,
              std::uint64_t request_id, std::expected<ImageInfo, Error> answer);

  ImageHost* host_;
  orv::BorrowCell<std::vector<std::uint64_t>> release_queue_;
  orv::BorrowCell<std::map<std::uint64_t, PendingImage<ImageError>>> pending_decodes_;
  orv::BorrowCell<std::map<std::uint64_t, PendingImage<RenderError>>> pending_renders_;
  std::uint64_t next_request_ = 1;
  std::uint64_t next_image_ = 1;
  std::optional<CanvasSupport> canvas_support_;
};

// Hands a result to the entry's callback, or stores it in the slot and
// wakes the waiter.
template <class Error>
void complete_slot(PendingImage<Error> entry, std::expected<MadeImage, Error> result) {
  if (entry.callback) {
    entry.callback(std::move(result));
    return;
  }
  entry.slot->value = std::move(result);
  if (auto waker = std::exchange(entry.slot->waker, std::nullopt)) waker->wake();
}

}  // namespace orv_core::image
