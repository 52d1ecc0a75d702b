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

using Bytes = std::vector<std::uint8_t>;

// A completion shared by a pending request and the operation waiting for it.
template <class Value, class Error>
struct CompletionSlot {
  using Result = std::expected<Value, Error>;
  std::optional<Result> value;
  std::optional<orv_async::Waker> waker;
  bool abandoned = false;
};
template <class Error>
using ImageSlot = CompletionSlot<MadeImage, Error>;
template <class Error>
using SharedSlot = std::shared_ptr<ImageSlot<Error>>;

template <class Error>
struct PendingImage {
  std::uint64_t image_id = 0;
  SharedSlot<Error> slot;
  std::move_only_function<void(std::expected<MadeImage, Error>)> callback;
};

// An export to encoded bytes (kind 40, failing with ImageError) or a PDF
// render (kind 42, failing with RenderError): no image id, bytes as result.
template <class Error>
struct PendingBytes {
  std::shared_ptr<CompletionSlot<Bytes, Error>> slot;
  std::move_only_function<void(std::expected<Bytes, Error>)> callback;
};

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

  // Registers a waiting export or PDF render under its request id and
  // answers the entry it replaces. Nothing in the framework issues these
  // yet; the tables and their delivery are ready for the operations that
  // will.
  std::optional<PendingBytes<ImageError>> insert_pending_export(std::uint64_t request_id,
                                                                PendingBytes<ImageError> entry);
  std::optional<PendingBytes<RenderError>> insert_pending_pdf(std::uint64_t request_id,
                                                              PendingBytes<RenderError> entry);
  // Kinds 40 and 42: the entry leaves its table and takes the result; a
  // result nobody waits for is dropped.
  void on_image_exported(std::uint64_t request_id, std::expected<Bytes, ImageError> answer);
  void on_pdf_rendered(std::uint64_t request_id, std::expected<Bytes, RenderError> answer);

  // Kinds 39 to 42 with the backend's payload; false for other events.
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
  orv::BorrowCell<std::map<std::uint64_t, PendingBytes<ImageError>>> pending_exports_;
  orv::BorrowCell<std::map<std::uint64_t, PendingBytes<RenderError>>> pending_pdfs_;
  std::uint64_t next_request_ = 1;
  std::uint64_t next_image_ = 1;
  std::optional<CanvasSupport> canvas_support_;
};

// Hands a result to the entry's callback, or stores it in the slot and
// wakes the waiter.
template <class Entry, class Result>
void complete_slot(Entry entry, Result result) {
  if (entry.callback) {
    entry.callback(std::move(result));
    return;
  }
  entry.slot->value = std::move(result);
  if (auto waker = std::exchange(entry.slot->waker, std::nullopt)) waker->wake();
}

}  // namespace orv_core::image
