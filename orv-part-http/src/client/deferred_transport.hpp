#pragma once
// A transport made on its first use: the platform's loads its libraries and
// opens a session with a thread of its own, which a client that never sends
// a request through it should not pay for at start-up.

#include <functional>
#include <memory>
#include <mutex>

#include "orv/http/client/transport.hpp"

namespace orv_part_http::client {

class DeferredTransport final : public Transport {
 public:
  using Maker = std::function<std::shared_ptr<Transport>()>;
  explicit DeferredTransport(Maker make) : make_(std::move(make)) {}

  NetworkStatus network_status() override { return made().network_status(); }
  TransportCapabilities capabilities() override { return made().capabilities(); }
  std::shared_ptr<RequestHandle> start_request(TransportRequest request,
                                               std::shared_ptr<TransportEventSink> sink) override {
    return made().start_request(std::move(request), std::move(sink));
  }
  std::shared_ptr<WebSocketHandle> start_websocket(TransportRequest request,
                                                   std::shared_ptr<WebSocketEventSink> sink) override {
    return made().start_websocket(std::move(request), std::move(sink));
  }
  std::vector<std::string> operation_5() override { return made().operation_5(); }
  void operation_6() override { made().operation_6(); }
  void operation_7() override { made().operation_7(); }

 private:
  // Made once, whichever thread asks first; the others wait for it.
  Transport& made() {
    std::call_once(once_, [this] {
      transport_ = make_();
      make_ = nullptr;
    });
    return *transport_;
  }

  std::once_flag once_;
  Maker make_;
  std::shared_ptr<Transport> transport_;
};

}  // namespace orv_part_http::client
