// Per-request overhead of the client core (settings copy, transport choice,
// activity recording, exchange lock and actions, body collection) over a
// transport that answers at once, and the throughput of reading a
// multipart body through its reader chain.

#include <benchmark/benchmark.h>

#include "orv/http/client/client.hpp"

namespace orv_part_http::client {
namespace {

// Holds the body back until the first grant, then delivers it whole as one chunk followed by the
// end event. Both grant and cancel move the sink out, so a request finishes once and later calls
// do nothing.
class InstantHandle final : public RequestHandle {
 public:
  InstantHandle(std::shared_ptr<TransportEventSink> sink, SharedBytes body)
      : sink_(std::move(sink)), body_(std::move(body)) {}
  void grant(std::uint32_t) override {
    if (!sink_) return;
    // Moving the sink to a local before sending keeps it alive through both events, and a grant or
    // cancel made from inside a callback finds the member already null.
    auto sink = std::move(sink_);
    sink->on_event(ChunkEvent{*body_});
    sink->on_event(EndEvent{});
  }
  void answer(std::uintptr_t, QuestionReply) override {}
  void cancel() override {
    if (auto sink = std::move(sink_)) sink->on_event(FailedEvent{HttpError::cancelled()});
  }

 private:
  std::shared_ptr<TransportEventSink> sink_;
  SharedBytes body_;
};

class InstantTransport final : public Transport {
 public:
  // The body is built once and shared by all requests, so its allocation stays out of the measured
  // loop.
  explicit InstantTransport(std::size_t body_size)
      : body_(std::make_shared<const Bytes>(body_size, 'x')) {}
  NetworkStatus network_status() override { return {0, 0}; }
  TransportCapabilities capabilities() override { return {1, 2, 3, 4, 11}; }
  std::shared_ptr<RequestHandle> start_request(TransportRequest request,
                                               std::shared_ptr<TransportEventSink> sink) override {
    auto handle = std::make_shared<InstantHandle>(sink, body_);
    // The head is sent before the handle is returned; the body waits for a grant.
    sink->on_event(HeadEvent{body_->size(), {{"Content-Type", "application/x-protobuf"}},
                             std::move(request.url), 200});
    return handle;
  }

 private:
  SharedBytes body_;
};

void BM_SendSmallResponse(benchmark::State& state) {
  ClientConfig config;
  config.transport = std::make_shared<InstantTransport>(static_cast<std::size_t>(state.range(0)));
  config.default_headers = {{"User-Agent", "orv"}};
  const HttpClient client = HttpClient::from_config(std::move(config));
  const orv_async::Waker waker;
  for (auto _ : state) {
    auto future = client.send(
        HttpRequest::get("https://tiles.example/v1/12/2048/1361.pbf").with_header("Range", "bytes=0-1023"));
    // The transport does everything synchronously, so a single poll is expected to finish the
    // request, and value() relies on that.
    auto poll = future.poll(waker);
    benchmark::DoNotOptimize(poll.value()->body.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendSmallResponse)->Arg(1024)->Arg(65536);

void BM_ReadMultipart(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  MultipartBody body{"orv-bench", {{"a", std::nullopt, std::nullopt, Bytes(size, 'a')},
                                   {"b", "b.bin", "application/octet-stream", Bytes(size, 'b')}}};
  std::vector<std::uint8_t> buffer(65536);
  for (auto _ : state) {
    // Reading uses up the chain, so each iteration encodes the body anew.
    auto stream = encode_multipart(body);
    std::uint64_t total = 0;
    while (auto n = stream->chain->read(buffer)) {
      // A read of zero bytes marks the end of the body.
      if (*n == 0) break;
      total += *n;
    }
    benchmark::DoNotOptimize(total);
  }
  // Counts the two parts' payload only, 2 MiB per iteration for the size below, without boundaries
  // and part headers.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size * 2));
}
BENCHMARK(BM_ReadMultipart)->Arg(1 << 20);

}  // namespace
}  // namespace orv_part_http::client
