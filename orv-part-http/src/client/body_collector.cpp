// The body sink HttpClient::send installs: it gathers the whole body and
// completes the caller's slot with the response, or with the error that
// ended the body. Bodies above the client's byte limit fail with TooLarge
// instead of growing memory without bound.

#include "body_collector.hpp"

#include <algorithm>

namespace orv_part_http::client {

namespace {
constexpr std::uint64_t kReserveCap = 16'777'216;  // 16 MiB

class BodyCollector final : public BodySink {
 public:
  // `expected` is the length of the body that follows, when known.
  BodyCollector(ResponseHead& head, std::optional<std::uint64_t> expected, std::shared_ptr<ResponseSlot> slot,
                std::weak_ptr<Exchange> exchange, std::uint64_t limit)
      : headers_(std::move(head.headers)),
        url_(std::move(head.url)),
        status_(head.status),
        slot_(std::move(slot)),
        exchange_(std::move(exchange)),
        limit_(limit) {
    if (expected) buffer_.reserve(std::min(*expected, kReserveCap));
  }
  BodyCollector(const BodyCollector&) = delete;
  BodyCollector& operator=(const BodyCollector&) = delete;

  ~BodyCollector() override {
    if (!delivered_) slot_->close();
  }

  bool on_event(BodyEvent event) override {
    if (auto* chunk = std::get_if<BodyChunk>(&event)) {
      if (chunk->bytes.size() > limit_ - std::min<std::uint64_t>(limit_, buffer_.size())) {
        deliver(std::unexpected(HttpError::too_large(limit_)));
        return false;
      }
      buffer_.insert(buffer_.end(), chunk->bytes.begin(), chunk->bytes.end());
      return true;
    }
    if (auto* failed = std::get_if<BodyFailed>(&event)) {
      deliver(std::unexpected(std::move(failed->error)));
      return true;
    }
    HttpResponse response;
    response.status = status_;
    response.headers = std::move(headers_);
    response.url = std::move(url_);
    response.body = std::move(buffer_);
    if (auto exchange = exchange_.lock()) response.metrics = exchange->metrics();
    deliver(std::move(response));
    return true;
  }

 private:
  void deliver(ResponseResult result) {
    if (delivered_) return;
    delivered_ = true;
    slot_->complete(std::move(result));
  }

  HeaderList headers_;
  std::string url_;
  std::uint16_t status_;
  Bytes buffer_;
  std::shared_ptr<ResponseSlot> slot_;
  bool delivered_ = false;
  std::weak_ptr<Exchange> exchange_;
  std::uint64_t limit_;
};
}  // namespace

SendHeadCallback::~SendHeadCallback() {
  if (slot_ && !called_) slot_->close();
}

void SendHeadCallback::operator()(HeadOutcome outcome) {
  called_ = true;
  if (!outcome) {
    slot_->complete(std::unexpected(std::move(outcome.error())));
    return;
  }
  ResponseHead& head = *outcome;
  // A HEAD answer, a 1xx, 204 or 304 names the length of a resource it does
  // not carry: only a body that is coming counts against the limit.
  const bool body_follows = !head_request_ && !(head.status >= 100 && head.status <= 199) &&
                            head.status != 204 && head.status != 304;
  if (body_follows && head.content_length && *head.content_length > limit_) {
    // The handle is dropped untaken, which cancels the transfer.
    slot_->complete(std::unexpected(HttpError::too_large(limit_)));
    return;
  }
  std::shared_ptr<Exchange> exchange = head.exchange.take();
  // Nothing is reserved for a body that does not come: the response would
  // keep that room for nothing.
  const auto expected = body_follows ? head.content_length : std::nullopt;
  auto collector = std::make_shared<BodyCollector>(head, expected, slot_, exchange, limit_);
  exchange->install_sink(std::move(collector));
}

}  // namespace orv_part_http::client
