#include "http_ranges.hpp"

#include <condition_variable>
#include <mutex>

#include "orv/async/waker.hpp"

namespace {

using orv_part_http::client::HttpRequest;
using orv_part_http::client::ResponseFuture;
using orv_part_http::client::ResponseResult;

// The exchange's own time-outs end every request, so this wait ends too.
ResponseResult wait(ResponseFuture& future) {
  struct Signal {
    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
  };
  auto signal = std::make_shared<Signal>();
  orv_async::Waker waker([signal] {
    std::lock_guard lock(signal->mutex);
    signal->wake = true;
    signal->woken.notify_all();
  });
  for (;;) {
    auto poll = future.poll(waker);
    if (poll.is_ready()) return std::move(poll.value());
    std::unique_lock lock(signal->mutex);
    signal->woken.wait(lock, [&] { return signal->wake; });
    signal->wake = false;
  }
}

}  // namespace

orv_piece_map::source::RangeGet http_ranges(orv_part_http::client::HttpClient client) {
  return [client](const std::string& url, const std::string& range)
             -> std::expected<orv_piece_map::source::HttpAnswer, orv_piece_map::MapError> {
    auto future = client.send(HttpRequest::get(url).with_header("Range", range));
    auto response = wait(future);
    if (!response) return std::unexpected(orv_piece_map::MapError::request(response.error().message()));
    return orv_piece_map::source::HttpAnswer{response->status, std::move(response->body)};
  };
}
