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
// With the first byte's third bit, the module itself follows redirects, as
// the transport never asks it to (it follows them on its own): the request
// goes through the module's C entries under the "always" policy, and the
// rest of the input is one reply per connection, split at kHopSeparator.
// Such a request ends or fails once, within its time-outs, after at most
// eleven replies, with nothing after a handle's closing. A Location naming
// another host reaches the reply server as a proxy: nothing leaves loopback.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <map>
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
#include "transport/winhttp_api.hpp"
#include "transport/winhttp_transport.hpp"

namespace {

using orv_fuzz::bytes_of;
using orv_fuzz::fail;
namespace client = orv_part_http::client;

// Where the input holds the next connection's reply, under the "always" policy.
constexpr std::string_view kHopSeparator("\n\0\n", 3);

// Answers each connection with the next of the current replies (the last
// one over again once they run out) when the request's head is in, then
// closes its sending side; lives as long as the process.
class ReplyServer {
 public:
  ReplyServer() {
    listener_ = orv::testing::listen_on_loopback(port_, 16);
    if (listener_ < 0) fail("cannot listen on a loopback port");
    std::thread([this] { serve(); }).detach();
  }

  int port() const { return port_; }
  void set_replies(std::vector<std::string> replies, bool in_pieces) {
    std::lock_guard lock(mutex_);
    replies_ = std::move(replies);
    in_pieces_ = in_pieces;
    answered_ = 0;
  }
  // The requests answered since the replies were set.
  int answered() {
    std::lock_guard lock(mutex_);
    return answered_;
  }

 private:
  void serve() {
    for (;;) {
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      // Each on its own: the module may keep one open (a HEAD request's
      // redirect) while it follows the redirect over another.
      std::thread([this, connection] {
        answer(connection);
        ::close(connection);
      }).detach();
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
      reply = replies_[std::min<std::size_t>(answered_++, replies_.size() - 1)];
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
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> replies_{""};
  bool in_pieces_ = false;
  int answered_ = 0;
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

std::vector<std::string> split_replies(std::string_view text) {
  std::vector<std::string> replies;
  for (std::size_t at;; text.remove_prefix(at + kHopSeparator.size())) {
    at = text.find(kHopSeparator);
    replies.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return replies;
  }
}

// Every connection to a host other than the reply server's goes to the
// reply server as its proxy, so that a Location the module follows leads
// nowhere else; set before the module's first connection.
void proxy_through(int port) {
  const std::string proxy = fmt::format("http://127.0.0.1:{}", port);
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy"}) ::setenv(name, proxy.c_str(), 1);
  ::setenv("no_proxy", "127.0.0.1", 1);
  ::unsetenv("NO_PROXY");
}

// One request through the module's C entries, driven to its end as the
// transport would: the response is read to the end or the first error,
// then its handles close.
class FollowingRequest {
 public:
  static void callback(HINTERNET handle, DWORD_PTR, DWORD status, void* info, DWORD length) {
    current_->on_notice(handle, status, info, length);
  }

  // Fails the run on a broken property.
  static void run(HINTERNET session, int port, bool head_request) {
    const auto& api = orv_part_http::transport::winhttp_functions();
    // One state for all runs: a stray notice of an earlier request is
    // noticed, not a read of freed memory.
    static FollowingRequest state;
    current_ = &state;
    std::unique_lock lock(state.mutex_);
    state.request_ = nullptr;
    state.closed_.clear();
    state.finals_ = 0;
    lock.unlock();

    const HINTERNET connection = api.WinHttpConnect(session, u"127.0.0.1", static_cast<WORD>(port), 0);
    if (!connection) fail("the module refused a connection handle");
    const HINTERNET request = api.WinHttpOpenRequest(connection, head_request ? u"HEAD" : u"GET", u"/reply",
                                                     nullptr, nullptr, nullptr, 0);
    if (!request) fail("the module refused a request handle");
    lock.lock();
    state.request_ = request;
    lock.unlock();
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
    if (!api.WinHttpSetTimeouts(request, 0, 3000, 3000, 3000) ||
        !api.WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy))
      fail("the module refused a request's options");
    if (!api.WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0)) fail("the module refused to send");

    lock.lock();
    if (!state.changed_.wait_for(lock, std::chrono::seconds(30), [&] { return state.finals_ > 0; }))
      fail("the request neither ended nor failed");
    lock.unlock();
    api.WinHttpCloseHandle(request);
    api.WinHttpCloseHandle(connection);
    lock.lock();
    if (!state.changed_.wait_for(lock, std::chrono::seconds(30), [&] { return state.closed_.size() == 2; }))
      fail("a handle closed without its closing notice");
    if (state.finals_ != 1) fail("a request ended more than once");
    if (state.after_closing_) fail("a notice came after a handle's closing");
  }

 private:
  void on_notice(HINTERNET handle, DWORD status, void*, DWORD length) {
    const auto& api = orv_part_http::transport::winhttp_functions();
    HINTERNET request;
    {
      std::lock_guard lock(mutex_);
      if (closed_.contains(handle)) after_closing_ = true;
      request = request_;
      if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) closed_[handle] = true;
      if (status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR ||
          (status == WINHTTP_CALLBACK_STATUS_READ_COMPLETE && length == 0))
        ++finals_;
      changed_.notify_all();
    }
    if (handle != request) return;
    switch (status) {
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        api.WinHttpReceiveResponse(request, nullptr);
        break;
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        api.WinHttpReadData(request, buffer_, sizeof buffer_, nullptr);
        break;
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        if (length > 0) api.WinHttpReadData(request, buffer_, sizeof buffer_, nullptr);
        break;
      default:
        break;
    }
  }

  static inline FollowingRequest* current_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  HINTERNET request_ = nullptr;
  std::map<HINTERNET, bool> closed_;
  int finals_ = 0;
  bool after_closing_ = false;
  char buffer_[4096];
};

// The module follows this many redirects, and gives up on the one after.
constexpr int kMaxRedirects = 10;

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  // Options: answer in small pieces in bit 0, a HEAD request in bit 1, the
  // module following redirects in bit 2.
  auto seed = [](std::uint8_t options, std::string_view reply) {
    std::vector<std::uint8_t> out = bytes_of(reply);
    out.insert(out.begin(), options);
    return out;
  };
  auto hops = [](std::initializer_list<std::string_view> replies) {
    std::string text;
    for (std::string_view reply : replies) (text += reply) += kHopSeparator;
    text.resize(text.size() - kHopSeparator.size());
    return text;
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
      seed(4, hops({"HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 5\r\n\r\nmoved",
                    "HTTP/1.1 301 Moved\r\nLocation: http://orv.example/b\r\n\r\n",
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"})),
      // Past ten hops.
      seed(5, "HTTP/1.1 307 Again\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n"),
      seed(4, hops({"HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\n\r\n"})),
      seed(6, hops({"HTTP/1.1 303 See Other\r\nLocation: https://orv.example/\r\n\r\n",
                    "HTTP/1.1 200 Connection established\r\n\r\n"})),
      seed(4, hops({"HTTP/1.1 302 Found\r\nLocation: /t\r\nX-Pad: " + std::string(3000, 'p') + "\r\n\r\n",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\nno colon\r\n\r\n"})),
      seed(4, hops({"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 302 Found\r\nLocation: /c\r\n\r\n",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\nX-T: 1\r\n\r\n"})),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static ReplyServer* const server = new ReplyServer;
  static auto* const transport = new std::shared_ptr(
      orv_part_http::transport::WinHttpTransport::create(client::TransportSettings{}));
  auto& controls = orv_winhttp::testing::ModuleControls::get();

  static const bool proxied = (proxy_through(server->port()), true);
  (void)proxied;

  const bool head_request = data[0] & 2;
  const std::string_view reply(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 4) {
    static const HINTERNET session = [] {
      const auto& api = orv_part_http::transport::winhttp_functions();
      const HINTERNET opened =
          api.WinHttpOpen(u"orv-fuzz", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
      if (!opened) fail("the module refused a session");
      api.WinHttpSetStatusCallback(opened, FollowingRequest::callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
      return opened;
    }();
    server->set_replies(split_replies(reply), data[0] & 1);
    FollowingRequest::run(session, server->port(), head_request);
    if (server->answered() > 1 + kMaxRedirects) fail("the module followed more redirects than it may");
    if (const std::string misuse = controls.take_misuse(); !misuse.empty()) fail("the module was misused", misuse);
    return 0;
  }
  server->set_replies({std::string(reply)}, data[0] & 1);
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
