#include "transport/winhttp_request.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "client/credit.hpp"
#include "orv/base/number.hpp"
#include "transport/caller_code.hpp"

namespace orv_part_http::transport {

namespace {
using client::header_name_equals;

void notify(client::TransportEventSink& sink, client::TransportEvent event) {
  run_caller_code("a request event sink", [&] { sink.on_event(std::move(event)); });
}

// The first Content-Length read as a decimal u64 (optional "+", no overflow);
// none when a transfer coding frames the body, which overrides any length.
std::optional<std::uint64_t> content_length(const HeaderList& headers) {
  const auto transfer_coded = [](const client::Header& header) {
    return header_name_equals(header.name, "transfer-encoding");
  };
  if (std::ranges::any_of(headers, transfer_coded)) return std::nullopt;
  for (const client::Header& header : headers) {
    if (!header_name_equals(header.name, "content-length")) continue;
    std::string_view value = header.value;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return orv::number::parse_int<std::uint64_t>(value, true);
  }
  return std::nullopt;
}

template <class... Events>
std::vector<client::TransportEvent> events_of(Events&&... events) {
  std::vector<client::TransportEvent> out;
  (out.emplace_back(std::forward<Events>(events)), ...);
  return out;
}
}  // namespace

WinHttpRequest::WinHttpRequest(std::string url, std::shared_ptr<WinHttpSession> session,
                               std::shared_ptr<ClientCertificate> identity, OpenedRequest handles,
                               bool head_request, PreparedUpload upload,
                               std::shared_ptr<client::TransportEventSink> sink)
    : url_(std::move(url)),
      started_(std::chrono::steady_clock::now()),
      session_(std::move(session)),
      identity_(std::move(identity)),
      handles_(handles),
      head_request_(head_request),
      chunked_(upload.chunked),
      read_buffer_(kReadBufferSize, 0),
      sink_(std::move(sink)),
      upload_(std::move(upload.state)) {}

void WinHttpRequest::send(CallbackContext* context, DWORD total_length) {
  if (!functions().WinHttpSendRequest(handles_.request, nullptr, 0, nullptr, 0, total_length,
                                      reinterpret_cast<DWORD_PTR>(context))) {
    fail(last_winhttp_error());
  }
}

void WinHttpRequest::deliver(client::TransportEvent event) {
  std::shared_ptr<client::TransportEventSink> sink;
  {
    std::lock_guard lock(state_mutex_);
    if (!sink_) return;
    sink = sink_;
    ++handovers_;
  }
  notify(*sink, std::move(event));
  std::vector<client::TransportEvent> held;
  {
    std::lock_guard lock(state_mutex_);
    if (--handovers_ == 0) held = std::exchange(held_final_, {});
  }
  for (client::TransportEvent& final_event : held) notify(*sink, std::move(final_event));
}

void WinHttpRequest::finish_with(const std::shared_ptr<client::TransportEventSink>& sink,
                                 std::vector<client::TransportEvent> events) {
  {
    std::lock_guard lock(state_mutex_);
    // A callback thread is handing an event over as the caller's thread
    // ends the request: the last handover sends these after its event.
    if (handovers_ != 0) {
      held_final_ = std::move(events);
      return;
    }
  }
  for (client::TransportEvent& event : events) notify(*sink, std::move(event));
}

void WinHttpRequest::fail(HttpError error) {
  std::shared_ptr<client::TransportEventSink> sink;
  {
    std::lock_guard lock(state_mutex_);
    sink = std::move(sink_);
  }
  if (sink) finish_with(sink, events_of(client::FailedEvent{std::move(error)}));
  close();
}

void WinHttpRequest::close() {
  {
    std::lock_guard lock(state_mutex_);
    if (std::exchange(closed_, true)) return;
  }
  functions().WinHttpCloseHandle(handles_.request);
}

void WinHttpRequest::cancel() {
  std::shared_ptr<client::TransportEventSink> sink;
  {
    std::lock_guard lock(state_mutex_);
    sink = std::move(sink_);
  }
  if (sink) finish_with(sink, events_of(client::FailedEvent{HttpError::cancelled()}));
  close();
}

void WinHttpRequest::grant(std::uint32_t credits) {
  {
    std::lock_guard lock(state_mutex_);
    client::add_credit(credits_, credits);
  }
  read_if_possible();
}

void WinHttpRequest::on_headers_available() {
  auto head = query_head(functions(), handles_.request);
  if (!head) return fail(std::move(head.error()));
  // Nothing here decodes content, so a declared length is the length on the
  // wire whatever the encoding: a body cut short of it is always an error.
  const std::optional<std::uint64_t> length = content_length(head->headers);
  const std::uint16_t status = head->status;
  {
    std::lock_guard lock(state_mutex_);
    head_delivered_ = true;
    time_to_head_ = std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - started_);
    length_known_ = length && !head_request_ && !(status >= 100 && status <= 199) && status != 204 &&
                    status != 304;
    expected_length_ = length.value_or(0);
  }
  deliver(client::HeadEvent{length, std::move(head->headers), url_, status});
  read_if_possible();
}

void WinHttpRequest::read_if_possible() {
  {
    std::lock_guard lock(state_mutex_);
    if (!sink_ || !head_delivered_ || read_in_flight_ || credits_ == 0 || closed_) return;
    read_in_flight_ = true;
  }
  if (!functions().WinHttpReadData(handles_.request, read_buffer_.data(), kReadBufferSize, nullptr)) {
    fail(last_winhttp_error());
  }
}

void WinHttpRequest::on_read_complete(DWORD bytes) {
  if (bytes == 0) return end_of_body();
  const std::size_t n = std::min<std::size_t>(bytes, kReadBufferSize);
  client::Bytes chunk(read_buffer_.begin(), read_buffer_.begin() + static_cast<std::ptrdiff_t>(n));
  {
    std::lock_guard lock(state_mutex_);
    if (credits_ > 0) --credits_;
    bytes_received_ += bytes;
  }
  deliver(client::ChunkEvent{std::move(chunk)});
  {
    std::lock_guard lock(state_mutex_);
    read_in_flight_ = false;
  }
  read_if_possible();
}

void WinHttpRequest::end_of_body() {
  std::shared_ptr<client::TransportEventSink> sink;
  std::optional<Duration> time_to_head;
  std::uint64_t received = 0;
  std::optional<std::uint64_t> cut_short_of;
  {
    std::lock_guard lock(state_mutex_);
    read_in_flight_ = false;
    received = bytes_received_;
    if (length_known_ && bytes_received_ < expected_length_) {
      cut_short_of = expected_length_;
    } else {
      sink = std::move(sink_);
      time_to_head = time_to_head_;
    }
  }
  if (cut_short_of) {
    return fail(HttpError::transport(
        fmt::format("the connection closed after {} of {} body bytes", received, *cut_short_of)));
  }
  if (!sink) return;
  std::uint64_t sent;
  {
    std::lock_guard lock(upload_mutex_);
    sent = upload_.bytes_sent;
  }
  client::TransferMetrics metrics;
  metrics.bytes_sent = sent;
  metrics.bytes_received = received;
  metrics.time_to_head = time_to_head;
  metrics.total_time = std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - started_);
  DWORD protocol = 0;
  DWORD size = sizeof protocol;
  if (functions().WinHttpQueryOption(handles_.request, WINHTTP_OPTION_HTTP_PROTOCOL_USED, &protocol, &size)) {
    metrics.protocol = (protocol & WINHTTP_PROTOCOL_FLAG_HTTP3)   ? "h3"
                       : (protocol & WINHTTP_PROTOCOL_FLAG_HTTP2) ? "h2"
                                                                  : "http/1.1";
  }
  finish_with(sink, events_of(client::MetricsEvent{std::move(metrics)}, client::EndEvent{}));
  close();
}

void WinHttpRequest::on_handle_closing() {
  std::shared_ptr<client::TransportEventSink> sink;
  {
    std::lock_guard lock(state_mutex_);
    sink = std::move(sink_);
  }
  if (sink) finish_with(sink, events_of(client::FailedEvent{HttpError::transport("the request closed")}));
  functions().WinHttpCloseHandle(handles_.connection);
}

}  // namespace orv_part_http::transport
