#include "orv/script/script_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>

#include "orv/base/log.hpp"
#include "orv/base/panic.hpp"
#include "orv/base/utf8.hpp"
#include "orv/script/connection.hpp"
#include "orv/script/memory_watch.hpp"
#include "orv/script/step_runner.hpp"
#include "orv/script_protocol/request.hpp"
#include "orv/script_protocol/text.hpp"

namespace orv_script {
namespace {

using namespace std::chrono_literals;
using orv_script_protocol::Response;

constexpr std::string_view kTarget = "orv_script";
constexpr int kBacklog = 8;

std::string error_text(int error) { return std::system_category().message(error); }

// ---- the listener ----

int open_listener(std::uint16_t port, int& error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  // Rebinding past TIME_WAIT after a restart; never SO_REUSEPORT, which
  // would let another process listen on the same port.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 || ::listen(fd, kBacklog) < 0) {
    error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

// A listener within 15 s, warning once while the port is busy; -1 after
// logging why there is none.
int bind_with_retry(std::uint16_t port) {
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  bool warned = false;
  while (true) {
    int error = 0;
    const int fd = open_listener(port, error);
    if (fd >= 0) return fd;
    if (std::chrono::steady_clock::now() >= deadline) {
      ORV_LOG(orv::log::error, kTarget,
              "orv-script: bind 127.0.0.1:{} failed after 15s: {} — this app has NO orvscript engine; "
              "anything driving this port is reaching a DIFFERENT process",
              port, error_text(error));
      return -1;
    }
    if (!warned) {
      ORV_LOG(orv::log::warn, kTarget, "orv-script: 127.0.0.1:{} still busy ({}) — waiting for it", port,
              error_text(error));
      warned = true;
    }
    std::this_thread::sleep_for(250ms);
  }
}

// Port 0 leaves the choice to the system, which only this record tells.
void log_chosen_port(int listener) {
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  if (::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &size) == 0)
    ORV_LOG(orv::log::info, kTarget, "orv-script: listening on 127.0.0.1:{}", ntohs(bound.sin_port));
}

// Errors of one pending connection, or of a signal: accepting again is right.
bool accept_error_is_transient(int error) {
  switch (error) {
    case EINTR:
    case EAGAIN:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH: return true;
    default: return false;
  }
}

// Running out of descriptors or memory passes; the listener is not at fault.
bool accept_error_is_exhaustion(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// ---- one connection ----

void set_send_timeout(int fd, std::chrono::seconds timeout) {
  const timeval value{static_cast<time_t>(timeout.count()), 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

class Connection {
 public:
  Connection(int fd, const std::string& token) : fd_(fd), token_(token), reader_(fd, kMaxLineBytes) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    set_send_timeout(fd, 15s);
    // Closed on exec like the connection itself: a program the application
    // starts must not keep the client's connection open, nor talk on it.
    const int write_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (write_fd < 0) {
      const int error = errno;
      ::close(fd);
      orv::panic("clone stream: " + error_text(error));
    }
    writer_ = std::make_shared<ConnectionWriter>(write_fd);
  }
  ~Connection() {
    line_ = {};
    watch_.stop();
    writer_.reset();
    ::close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void serve() {
    // Until a request carries the right token, a silent or slow client
    // cannot hold the only connection slot for long, nor one that stops
    // reading: its answers go out only as far as the connection takes them
    // at once (`deadline` is set until then).
    std::optional<std::chrono::steady_clock::time_point> deadline =
        std::chrono::steady_clock::now() + kFirstLineDeadline;
    while (true) {
      const LineReader::Result read = reader_.read_line(line_, deadline);
      if (read == LineReader::Result::End) return;
      if (read == LineReader::Result::TooLong) {
        if (write(orv_script_protocol::bad_request_response("line too long"), deadline.has_value())) end_answered();
        return;
      }
      if (!orv::utf8::is_valid(line_)) return;
      bool close = false;
      const Response response = answer(orv_script_protocol::trim_white_space(line_), close, deadline);
      if (!write(response, deadline.has_value())) return;
      if (close) return end_answered();
    }
  }

 private:
  // Closing while the client's bytes wait unread would reset the connection,
  // and a reset can destroy the answer before the client has read it: the
  // end of the stream goes out after the answer instead, and what the client
  // still sends is dropped until it closes too, within bounds, so that it
  // cannot hold the server.
  void end_answered() {
    watch_.stop();
    writer_->end_writing();
    reader_.discard(std::chrono::steady_clock::now() + kEndingWait, kEndingBytes);
  }

  Response answer(std::string_view text, bool& close,
                  std::optional<std::chrono::steady_clock::time_point>& deadline) {
    const std::optional<std::string> token = orv_script_protocol::read_request_token(text);
    if (!token) return orv_script_protocol::bad_request_response(orv_script_protocol::read_request(text).error().message);
    if (!tokens_equal(*token, token_)) {
      close = true;  // no guessing at loopback speed
      return orv_script_protocol::bad_token_response();
    }
    deadline.reset();
    auto request = orv_script_protocol::read_request(text);
    if (!request) return orv_script_protocol::bad_request_response(request.error().message);
    if (const auto* watch = std::get_if<orv_script_protocol::steps::MemoryWatch>(&request->step))
      return memory_watch(watch->interval_ms);
    return StepRunner::run(*request);
  }

  Response memory_watch(std::uint64_t interval_ms) {
    if (interval_ms != 0 && (interval_ms < 100 || interval_ms > 60000))
      return orv_script_protocol::failure_response("memory_watch interval must be 0 or 100..60000 ms");
    watch_.stop();
    if (interval_ms != 0) watch_ = start_memory_watch(writer_, interval_ms);
    Response ok;
    ok.ok = true;
    return ok;
  }

  bool write(const Response& response, bool at_once) {
    std::string out;
    out.reserve(128);
    if (!orv_script_protocol::write_response(response, out)) out = orv_script_protocol::kFallbackResponse;
    out += '\n';
    return writer_->write_line(out, at_once);
  }

  int fd_;
  const std::string& token_;
  LineReader reader_;
  std::string line_;
  std::shared_ptr<ConnectionWriter> writer_;
  MemoryWatchHandle watch_;
};

}  // namespace

bool tokens_equal(std::string_view given, std::string_view expected) {
  unsigned char difference = given.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i)
    difference |= static_cast<unsigned char>(expected[i] ^ (i < given.size() ? given[i] : 0));
  return difference == 0;
}

void ScriptServer::serve(std::uint16_t port, std::string token) {
  std::this_thread::sleep_for(300ms);
  bool replacement = false;
  while (true) {
    const int listener = bind_with_retry(port);
    if (listener < 0) return;
    if (port == 0) log_chosen_port(listener);
    while (true) {
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        const int error = errno;
        if (accept_error_is_transient(error)) continue;
        if (accept_error_is_exhaustion(error)) {
          std::this_thread::sleep_for(100ms);
          continue;
        }
        ::close(listener);
        if (replacement) {
          ORV_LOG(orv::log::error, kTarget,
                  "orv-script: replacement listener also failed ({}); stopping the script server",
                  error_text(error));
          return;
        }
        ORV_LOG(orv::log::warn, kTarget, "orv-script: accept failed ({}); reopening the listener",
                error_text(error));
        std::this_thread::sleep_for(250ms);
        replacement = true;
        break;
      }
      try {
        Connection(fd, token).serve();
      } catch (const orv::Panic& fault) {
        // A fatal error ends this thread, not the application, which runs on
        // without automation.
        ORV_LOG(orv::log::error, kTarget, "orv-script: {}; stopping the script server", fault.what());
        ::close(listener);
        return;
      }
      replacement = false;
    }
  }
}

}  // namespace orv_script
