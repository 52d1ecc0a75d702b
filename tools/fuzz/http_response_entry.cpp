// Fuzz entry for what a server answers a request with: any bytes, sent over
// a real loopback connection by a server in this process, read by the
// platform's HTTP module (its engine and its checks of the head) and handed
// to the client's platform transport. The first byte chooses whether the
// answer goes out in small pieces and whether the request is a HEAD. The
// request reaches its end or fails (besides "never crash"):
//   - within its time-outs, with nothing after its final event;
//   - a reply that ends well has a head, and one whose length frames its
//     body delivers exactly that many bytes;
//   - the transport never misuses the module.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "entry_support.hpp"
#include "module_controls.hpp"
#include "orv/testing/loopback_socket.hpp"
#include "transport/winhttp_transport.hpp"

namespace {

using orv_fuzz::bytes_of;
using orv_fuzz::fail;
namespace client = orv_part_http::client;

// Answers every connection with the current reply once the request's head
// is in, then closes its sending side; lives as long as the process.
class ReplyServer {
 public:
  ReplyServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = orv::testing::loopback_address(0);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      fail("cannot listen on a loopback port");
    port_ = ntohs(address.sin_port);
    std::thread([this] { serve(); }).detach();
  }

  int port() const { return port_; }
  void set_reply(std::string reply, bool in_pieces) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
    in_pieces_ = in_pieces;
  }

 private:
  void serve() {
    for (;;) {
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      answer(connection);
      ::close(connection);
    }
  }

  void answer(int connection) {
    const timeval wait{2, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    std::string reply;
    bool in_pieces;
    {
      std::lock_guard lock(mutex_);
      reply = reply_;
      in_pieces = in_pieces_;
    }
    for (std::size_t at = 0; at < reply.size();) {
      const std::size_t piece = in_pieces ? 1 + at % 13 : reply.size();
      const ssize_t n = ::send(connection, reply.data() + at, std::min(piece, reply.size() - at), MSG_NOSIGNAL);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::shutdown(connection, SHUT_WR);
    while (::recv(connection, buffer, sizeof buffer, 0) > 0) {
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::string reply_;
  bool in_pieces_ = false;
};

class Sink final : public client::TransportEventSink {
 public:
  void on_event(client::TransportEvent event) override {
    std::lock_guard lock(mutex_);
    if (final_) after_final_ = true;
    if (const auto* head = std::get_if<client::HeadEvent>(&event)) head_ = *head;
    if (const auto* chunk = std::get_if<client::ChunkEvent>(&event)) body_ += chunk->bytes.size();
    if (std::holds_alternative<client::EndEvent>(event)) final_ = ended_ = true;
    if (std::holds_alternative<client::FailedEvent>(event)) final_ = true;
    changed_.notify_all();
  }

  bool wait_final(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return final_; });
  }
  // Read once the final event is in; a late event is noticed on the next input.
  bool after_final() {
    std::lock_guard lock(mutex_);
    return after_final_;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<client::HeadEvent> head_;
  std::size_t body_ = 0;
  bool final_ = false;
  bool ended_ = false;
  bool after_final_ = false;
};

// Whether the head's length frames a body, as the transport decides it.
bool length_frames_body(const client::HeadEvent& head, bool head_request) {
  return head.content_length && !head_request && !(head.status >= 100 && head.status <= 199) &&
         head.status != 204 && head.status != 304;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  // Options: answer in small pieces in bit 0, a HEAD request in bit 1.
  auto seed = [](std::uint8_t options, std::string_view reply) {
    std::vector<std::uint8_t> out = bytes_of(reply);
    out.insert(out.begin(), options);
    return out;
  };
  return {
      seed(0, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcd"),
      seed(1, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 10\r\n\r\nabcdefghij"),
      seed(0, "HTTP/1.1 200 OK\r\nContent-Length: 4, 4\r\n\r\nabcd"),
      seed(0, "HTTP/1.1 200 OK\r\nContent-Length: 4abc\r\n\r\nabcdefghij"),
      seed(1, "HTTP/1.1 200 OK\r\nContent-Length : 10\r\n\r\nabcd"),
      seed(0, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n 0\r\n\r\nabcd"),
      seed(0, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n"
              "a;x=1\r\n0123456789\r\n0\r\n\r\n"),
      seed(1, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n0\r\nX-Trail: t\r\n"
              "HTTP/1.1 404: gone\r\nContent-Length: 99\r\n\r\n"),
      seed(0, "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
              "HTTP/1.1 200 OK\r\nX-Folded: one\r\n  two\r\nContent-Length: 2\r\n\r\nok"),
      seed(2, "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n"),
      seed(0, "HTTP/1.1 304 Not Modified\r\nContent-Length: 50\r\n\r\n"),
      seed(0, "HTTP/1.1 302 Found\r\nLocation: /next\r\nSet-Cookie: a=b; Max-Age=10\r\nContent-Length: 0\r\n\r\n"),
      seed(1, "HTTP/1.0 200 OK\r\nX-Bytes: \xC3\xA9\xFF\r\n\r\nuntil the end"),
      seed(0, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n"),
      seed(0, "HTTP/1.1 2000 Odd\r\n\r\nok"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static ReplyServer* const server = new ReplyServer;
  static auto* const transport = new std::shared_ptr(
      orv_part_http::transport::WinHttpTransport::create(client::TransportSettings{}));
  auto& controls = orv_winhttp::testing::ModuleControls::get();

  const bool head_request = data[0] & 2;
  server->set_reply(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), data[0] & 1);
  client::TransportRequest request;
  request.method = head_request ? "HEAD" : "GET";
  request.url = fmt::format("http://127.0.0.1:{}/reply", server->port());
  request.timeout = std::chrono::seconds(3);
  const auto sink = std::make_shared<Sink>();
  const auto handle = (*transport)->start_request(std::move(request), sink);
  handle->grant(std::numeric_limits<std::uint32_t>::max());

  if (!sink->wait_final(std::chrono::seconds(30))) fail("the request neither ended nor failed");
  if (sink->after_final()) fail("an event came after the final one");
  {
    std::lock_guard lock(sink->mutex_);
    if (sink->ended_ && !sink->head_) fail("a reply ended without a head");
    if (sink->ended_ && length_frames_body(*sink->head_, head_request) && sink->body_ != *sink->head_->content_length)
      fail("a reply ended well short of or beyond its length", fmt::format("{} bytes of {}", sink->body_,
                                                                           *sink->head_->content_length));
  }
  if (const std::string misuse = controls.take_misuse(); !misuse.empty())
    fail("the transport misused the module", misuse);
  return 0;
}
