/*
 * Pairs asynchronous image requests with the answers the backend sends later, using the request id
 * as the key. A submit stores who is waiting and then calls the backend; the answer returns as an
 * event through deliver, whose handler takes the entry out of its table and completes it. Tables
 * sit in borrow cells, so no borrow may be held while a callback or a tree operation runs. Images
 * nobody will receive are released, at once or through a queue when the tree is busy.
 */
#include "orv/core/image/image_state.hpp"

#include <utility>

#include "orv/core/image/image.hpp"

namespace orv_core::image {

std::uint64_t ImageState::submit_decode(
    std::shared_ptr<const Bytes> bytes, SharedSlot<ImageError> slot,
    std::move_only_function<void(std::expected<MadeImage, ImageError>)> callback) {
  // Both ids are fixed before the call: the backend makes the image under image_id, so its answer
  // needs to carry only the request id.
  auto request = next_request_++;
  auto image_id = next_image_++;
  // Registered before the backend is called, so even an answer that came during the call would
  // find its entry. The borrow ends with this statement.
  pending_decodes_.borrow_mut("image requests already in use")
      ->insert_or_assign(request, PendingImage<ImageError>{image_id, std::move(slot), std::move(callback)});
  // The backend copies the bytes during the call.
  host_->backend_call([&](tree::NodeOps& tree) { tree.image_decode(request, image_id, *bytes); });
  return request;
}

std::uint64_t ImageState::submit_render(
    const std::vector<orv_spec::DrawItem>& items, double width, double height, double scale,
    SharedSlot<RenderError> slot,
    std::move_only_function<void(std::expected<MadeImage, RenderError>)> callback) {
  auto request = next_request_++;
  auto image_id = next_image_++;
  pending_renders_.borrow_mut("image requests already in use")
      ->insert_or_assign(request, PendingImage<RenderError>{image_id, std::move(slot), std::move(callback)});
  // The operation captures the items by reference, so it must run before this function returns.
  host_->backend_call([&](tree::NodeOps& tree) {
    tree.render_drawing(request, image_id, items, width, height, scale);
  });
  return request;
}

template <class Error>
void ImageState::finish(orv::BorrowCell<std::map<std::uint64_t, PendingImage<Error>>>& table,
                        std::uint64_t request_id, std::expected<ImageInfo, Error> answer) {
  // Lives outside the block so that the entry survives the erase and the end of the borrow.
  std::optional<PendingImage<Error>> entry;
  {
    auto pending = table.borrow_mut("image requests already in use");
    auto found = pending->find(request_id);
    if (found == pending->end()) return;  // nobody asked, or asked twice
    entry = std::move(found->second);
    pending->erase(found);
  }
  // The table is released: a callback may make the next request.
  if (entry->callback || !entry->slot->abandoned) {
    // A callback gets the result even if the slot was abandoned; either one is enough to count as
    // a receiver.
    std::expected<MadeImage, Error> result =
        answer ? std::expected<MadeImage, Error>(MadeImage{entry->image_id, *answer})
               : std::unexpected(std::move(answer.error()));
    complete_slot(std::move(*entry), std::move(result));
    return;
  }
  // With no callback and an abandoned slot, a decoded image would have no owner, so its id is
  // released here. A failed request has nothing to release.
  if (answer) release_image(entry->image_id);
}

void ImageState::on_image_decoded(std::uint64_t request_id, DecodeAnswer answer) {
  finish(pending_decodes_, request_id, std::move(answer));
}

void ImageState::on_bitmap_rendered(std::uint64_t request_id, RenderAnswer answer) {
  finish(pending_renders_, request_id, std::move(answer));
}

namespace {

constexpr std::string_view kTableInUse = "image requests already in use";

// A request id already present gives up its old entry, which goes back to the caller rather than
// being destroyed while the table is borrowed.
template <class Entry>
std::optional<Entry> insert_entry(orv::BorrowCell<std::map<std::uint64_t, Entry>>& table,
                                  std::uint64_t request_id, Entry entry) {
  auto pending = table.borrow_mut(kTableInUse);
  std::optional<Entry> replaced;
  if (auto found = pending->find(request_id); found != pending->end()) {
    replaced = std::move(found->second);
    found->second = std::move(entry);
  } else {
    pending->emplace(request_id, std::move(entry));
  }
  return replaced;
}

// The borrow ends on return, leaving the caller free to complete the entry. An unknown or already
// answered id gives nothing.
template <class Entry>
std::optional<Entry> take_entry(orv::BorrowCell<std::map<std::uint64_t, Entry>>& table,
                                std::uint64_t request_id) {
  auto pending = table.borrow_mut(kTableInUse);
  auto found = pending->find(request_id);
  if (found == pending->end()) return std::nullopt;
  Entry entry = std::move(found->second);
  pending->erase(found);
  return entry;
}

// A result event's payload is the request id paired with the value or with
// the error; `to` gets the id and the answer. Any other payload is dropped.
template <class Value, class Error, class To>
bool hand_result(const BackendEvent& event, To&& to) {
  using Answer = std::expected<Value, Error>;
  if (auto* made = event.payload.get_if<std::pair<std::uint64_t, Value>>())
    to(made->first, Answer(made->second));
  else if (auto* failed = event.payload.get_if<std::pair<std::uint64_t, Error>>())
    to(failed->first, Answer(std::unexpected(failed->second)));
  // True tells that the kind was recognised, even when the payload matched neither type and was
  // dropped.
  return true;
}

}  // namespace

// Only registers the waiter: unlike the submit functions, it takes the id from the caller and
// makes no backend call.
std::optional<PendingBytes<ImageError>> ImageState::insert_pending_export(
    std::uint64_t request_id, PendingBytes<ImageError> entry) {
  return insert_entry(pending_exports_, request_id, std::move(entry));
}

std::optional<PendingBytes<RenderError>> ImageState::insert_pending_pdf(
    std::uint64_t request_id, PendingBytes<RenderError> entry) {
  return insert_entry(pending_pdfs_, request_id, std::move(entry));
}

void ImageState::on_image_exported(std::uint64_t request_id,
                                   std::expected<Bytes, ImageError> answer) {
  // The table is released before the result is handed on: a callback may
  // register the next request.
  if (auto entry = take_entry(pending_exports_, request_id))
    complete_slot(std::move(*entry), std::move(answer));
}

void ImageState::on_pdf_rendered(std::uint64_t request_id,
                                 std::expected<Bytes, RenderError> answer) {
  if (auto entry = take_entry(pending_pdfs_, request_id))
    complete_slot(std::move(*entry), std::move(answer));
}

bool ImageState::deliver(const BackendEvent& event) {
  auto decoded = [this](std::uint64_t id, DecodeAnswer a) { on_image_decoded(id, std::move(a)); };
  auto exported = [this](std::uint64_t id, std::expected<Bytes, ImageError> a) {
    on_image_exported(id, std::move(a));
  };
  auto rendered = [this](std::uint64_t id, RenderAnswer a) { on_bitmap_rendered(id, std::move(a)); };
  auto pdf = [this](std::uint64_t id, std::expected<Bytes, RenderError> a) {
    on_pdf_rendered(id, std::move(a));
  };
  switch (event.kind) {
    // The kinds must match those ThreadImages registers a consumer for, 39 to 42. The error type
    // matters too: a RenderError under kind 39 matches nothing.
    case 39: return hand_result<ImageInfo, ImageError>(event, decoded);
    case 40: return hand_result<Bytes, ImageError>(event, exported);
    case 41: return hand_result<ImageInfo, RenderError>(event, rendered);
    case 42: return hand_result<Bytes, RenderError>(event, pdf);
    default: return false;
  }
}

void ImageState::release_image(std::uint64_t image_id) {
  // The host is gone once the thread's state has ended, while images may live on.
  if (!host_) return;
  switch (host_->tree_slot()) {
    case TreeSlot::Absent: return;
    case TreeSlot::Free:
      host_->with_tree([&](tree::NodeOps& tree) { tree.release_image(image_id); });
      return;
    case TreeSlot::InUse:
      // Inside a tree operation: entering the tree again would be a nested
      // borrow, so the next pump pass releases it.
      release_queue_.borrow_mut("image release queue already in use")->push_back(image_id);
      host_->set_events_pending();
      return;
  }
}

void ImageState::drain_image_releases() {
  // Swapped out in one statement so the queue is free again before any release runs; the loop
  // itself may push to it.
  auto queued = std::exchange(*release_queue_.borrow_mut("image release queue already in use"), {});
  for (auto id : queued) {
    // Checked for each id, as a release could change the tree's state. With the tree in use, a
    // queue of 5 and 6 is put back in the same order for a later drain.
    if (host_ && host_->tree_slot() == TreeSlot::Free)
      host_->with_tree([&](tree::NodeOps& tree) { tree.release_image(id); });
    else
      release_queue_.borrow_mut("image release queue already in use")->push_back(id);
  }
}

CanvasSupport ImageState::canvas_support_cached() {
  if (canvas_support_) return *canvas_support_;
  // Without a free tree there is no answer to keep: a later call asks again.
  const std::uint32_t packed = host_ ? host_->canvas_export_support() : kNoCanvasAnswer;
  if (packed == kNoCanvasAnswer) return {};
  // One flag sits in the lowest bit of each of the three low bytes: 0x010001 gives true, false,
  // true.
  canvas_support_ = CanvasSupport{(packed & 1) != 0, (packed >> 8 & 1) != 0, (packed >> 16 & 1) != 0};
  return *canvas_support_;
}

// Exports and PDFs still waiting are not counted.
std::size_t ImageState::pending_count() const {
  return pending_decodes_.borrow()->size() + pending_renders_.borrow()->size();
}

}  // namespace orv_core::image
