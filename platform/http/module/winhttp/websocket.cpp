// WebSocket connections: the upgrade request over a socket of our own
// (plain or TLS, verified like every other request), then RFC 6455 framing
// on one I/O thread per connection. The thread reads from the peer only
// while a receive is outstanding, so a caller that stops receiving leaves
// the data with the peer, and it alone touches the socket and TLS state.

#include "websocket.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>
#include <utility>

#include "engine.hpp"
#include "refusal_body.hpp"
#include "thread_start.hpp"
#include "websocket_framing.hpp"

namespace orv_winhttp_module {

namespace {
constexpr std::size_t kMaxUpgradeHead = 64 * 1024;

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// The caller's header lines, then the session's agent unless they name one.
std::string upgrade_header_text(const Handle& handle, const Request& request) {
  std::string text = request.header_text;
  if (!handle.session->agent.empty() && !names_header(request.header_text, "user-agent")) {
    text += "User-Agent: " + handle.session->agent + "\r\n";
  }
  return text;
}
}  // namespace

struct WebSocketConnection : WebSocketFraming, std::enable_shared_from_this<WebSocketConnection> {
  ~WebSocketConnection() {
    if (ssl) SSL_free(ssl);
    if (context) SSL_CTX_free(context);
    if (fd >= 0) ::close(fd);
    if (wake_fd >= 0) ::close(wake_fd);
  }

  // Fixed at start.
  std::string host;
  WORD port = 0;
  bool secure = false;
  std::string path;
  std::string header_text;
  std::string cert_pem;
  std::string key_pem;
  int connect_timeout_ms = 60000;
  int receive_timeout_ms = 30000;
  // How long output may wait without a byte taken: a peer that stops
  // reading would otherwise hold a send, and whatever follows it, for ever.
  int send_timeout_ms = 30000;
  // When the closing handshake gives up: a peer that neither answers our
  // close nor takes our answer to its own would hold the connection open.
  std::int64_t close_deadline_ms = 0;
  std::weak_ptr<Handle> request_handle;

  // The I/O thread's own.
  int fd = -1;
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;

  bool certificate_asked_without_one = false;

  int wake_fd = -1;
  std::mutex mutex;
  std::condition_variable changed;
  std::weak_ptr<Handle> socket_handle;
  bool stop = false;
  bool receive_called = false;
  bool upgraded = false;
  long status = 0;
  // The body of an answer that refused the upgrade; the I/O thread's own.
  std::optional<RefusalBody> refusal;
  bool receive_unfinished = false;
  bool send_unfinished = false;
  bool sending_fragments = false;

  void wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_fd, &one, sizeof one);
  }

  std::shared_ptr<Handle> socket() {
    std::lock_guard lock(mutex);
    return socket_handle.lock();
  }

  void post_socket(Notice notice) {
    if (auto handle = socket()) post(handle, std::move(notice));
  }

  // ---- blocking phase (connect, TLS, upgrade), bounded by deadlines ----

  bool wait_io(short events, std::int64_t deadline) {
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (stop) return false;
      }
      const std::int64_t left = deadline - now_ms();
      if (left <= 0) return false;
      pollfd fds[2] = {{fd, events, 0}, {wake_fd, POLLIN, 0}};
      const int ready = ::poll(fds, 2, static_cast<int>(std::min<std::int64_t>(left, 1000)));
      if (ready > 0 && fds[0].revents) return true;
    }
  }

  DWORD connect_socket() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string lookup = test_address(host).value_or(host);
    if (::getaddrinfo(lookup.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
      return ERROR_WINHTTP_NAME_NOT_RESOLVED;
    }
    const std::int64_t deadline = now_ms() + std::max(1, connect_timeout_ms);
    DWORD error = ERROR_WINHTTP_CANNOT_CONNECT;
    for (addrinfo* a = found; a; a = a->ai_next) {
      fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ||
          (errno == EINPROGRESS && wait_io(POLLOUT, deadline))) {
        int so_error = 0;
        socklen_t length = sizeof so_error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &length);
        if (so_error == 0) {
          error = 0;
          break;
        }
      } else if (now_ms() >= deadline) {
        error = ERROR_WINHTTP_TIMEOUT;
      }
      ::close(fd);
      fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd >= 0) {
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return error;
  }

  // Sets up the TLS state for the socket: 0, or ERROR_NOT_ENOUGH_MEMORY when
  // OpenSSL cannot make it, as the request engine reports the same failure.
  // Nothing is half set up: a store without our authorities or a check
  // without the host's name would let the handshake go on weaker.
  DWORD prepare_tls() {
    constexpr DWORD kFailed = ERROR_NOT_ENOUGH_MEMORY;
    context = armed_failure("SSL_CTX_new") ? nullptr : SSL_CTX_new(TLS_client_method());
    if (!context || SSL_CTX_set_default_verify_paths(context) != 1) return kFailed;
    if (!add_trusted_authorities(SSL_CTX_get_cert_store(context))) return kFailed;
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // Only asked when no certificate is configured: a server that insists
    // then ends the connection, which is reported as the missing certificate.
    SSL_CTX_set_client_cert_cb(context, [](SSL* ssl, X509**, EVP_PKEY**) {
      static_cast<WebSocketConnection*>(SSL_get_app_data(ssl))->certificate_asked_without_one = true;
      return 0;
    });
    if (!cert_pem.empty()) {
      BIO* bio = BIO_new_mem_buf(cert_pem.data(), static_cast<int>(cert_pem.size()));
      X509* certificate = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
      BIO_free(bio);
      bio = BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size()));
      EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
      BIO_free(bio);
      if (certificate) SSL_CTX_use_certificate(context, certificate);
      if (key) SSL_CTX_use_PrivateKey(context, key);
      X509_free(certificate);
      EVP_PKEY_free(key);
    }
    ssl = armed_failure("SSL_new") ? nullptr : SSL_new(context);
    if (!ssl) return kFailed;
    SSL_set_app_data(ssl, this);
    if (SSL_set_fd(ssl, fd) != 1) return kFailed;
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
      // A name ending in the root's dot is the same name; certificates and
      // the server name sent in the handshake carry it without the dot.
      const std::string name = host.size() > 1 && host.ends_with('.') ? host.substr(0, host.size() - 1) : host;
      // A wildcard stands for a whole leftmost label only ("w*.example"
      // names nothing), as the request engine checks names too.
      X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      if (X509_VERIFY_PARAM_set1_host(param, name.c_str(), 0) != 1) return kFailed;
      // Only a name too long for the extension is refused; the handshake
      // then goes without it, as the request engine's does.
      SSL_set_tlsext_host_name(ssl, name.c_str());
    }
    return 0;
  }

  DWORD start_tls() {
    if (const DWORD failed = prepare_tls()) return failed;
    const std::int64_t deadline = now_ms() + std::max(1, connect_timeout_ms);
    for (;;) {
      const int result = SSL_connect(ssl);
      if (result == 1) return 0;
      const int reason = SSL_get_error(ssl, result);
      if (reason == SSL_ERROR_WANT_READ && wait_io(POLLIN, deadline)) continue;
      if (reason == SSL_ERROR_WANT_WRITE && wait_io(POLLOUT, deadline)) continue;
      const long verify = SSL_get_verify_result(ssl);
      if (verify != X509_V_OK) return certificate_code(verify);
      if (certificate_asked_without_one) return ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED;
      return now_ms() >= deadline ? ERROR_WINHTTP_TIMEOUT : ERROR_WINHTTP_SECURE_CHANNEL_ERROR;
    }
  }

  // Non-blocking read or write of up to `size` bytes: the count, 0 when the
  // call would block, -1 on end of stream or error. `closed`, when given,
  // tells the two apart: whether the peer ended its stream, rather than the
  // connection failing (reset, say).
  long read_some(char* buffer, std::size_t size, bool* closed = nullptr) {
    if (ssl) {
      const int n = SSL_read(ssl, buffer, static_cast<int>(size));
      if (n > 0) return n;
      const int reason = SSL_get_error(ssl, n);
      if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) return 0;
      // A peer that closes without a closing alert has ended its stream as
      // surely as one over a plain socket.
      if (closed) {
        *closed = reason == SSL_ERROR_ZERO_RETURN ||
                  (reason == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING);
      }
      return -1;
    }
    const ssize_t n = ::recv(fd, buffer, size, 0);
    if (n > 0) return n;
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    if (closed) *closed = n == 0;
    return -1;
  }
  long write_some(const char* buffer, std::size_t size) {
    if (ssl) {
      const int n = SSL_write(ssl, buffer, static_cast<int>(size));
      if (n > 0) return n;
      const int reason = SSL_get_error(ssl, n);
      return reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE ? 0 : -1;
    }
    const ssize_t n = ::send(fd, buffer, size, MSG_NOSIGNAL);
    if (n >= 0) return n;
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
  }

  bool write_all(std::string_view bytes, std::int64_t deadline) {
    while (!bytes.empty()) {
      const long n = write_some(bytes.data(), bytes.size());
      if (n < 0) return false;
      if (n == 0 && !wait_io(POLLOUT | POLLIN, deadline)) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Sends the upgrade and reads the answer's head: 0 or an error code.
  DWORD upgrade(Request& request) {
    unsigned char nonce[16];
    unpredictable_bytes(nonce, sizeof nonce);
    const std::string key = base64_text(nonce, sizeof nonce);
    std::string text = "GET " + path + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
                       "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                       "\r\nSec-WebSocket-Version: 13\r\n" + header_text + "\r\n";
    const std::int64_t deadline = now_ms() + std::max(1, receive_timeout_ms);
    const DWORD lost = certificate_asked_without_one ? ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED
                                                     : ERROR_WINHTTP_CONNECTION_ERROR;
    if (!write_all(text, deadline)) return lost;
    std::string head;
    long code = 0;
    // An interim answer (100 Continue and its kind) is followed by the real
    // one; the bound on heads counts the interim ones too.
    std::size_t interim_bytes = 0;
    for (;;) {
      std::size_t end;
      while ((end = input.find("\r\n\r\n")) == std::string::npos) {
        if (interim_bytes + input.size() > kMaxUpgradeHead) return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
        char buffer[4096];
        const long n = read_some(buffer, sizeof buffer);
        if (n < 0) return certificate_asked_without_one ? ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED : lost;
        if (n == 0 && !wait_io(POLLIN, deadline)) return now_ms() >= deadline ? ERROR_WINHTTP_TIMEOUT
                                                                              : ERROR_WINHTTP_CONNECTION_ERROR;
        input.append(buffer, static_cast<std::size_t>(n));
      }
      head = input.substr(0, end + 4);
      input.erase(0, end + 4);
      const auto answered = upgrade_answer_status(head, text, key);
      if (!answered) return answered.error();
      code = *answered;
      if (code < 100 || code >= 200 || code == 101) break;
      interim_bytes += head.size();
    }
    if (code != 101) {
      auto body = RefusalBody::framed_by(code, head);
      if (!body) return body.error();
      refusal.emplace(std::move(*body));
    }
    {
      std::lock_guard lock(mutex);
      status = code;
    }
    std::lock_guard lock(request.mutex);
    request.head_block = head.substr(0, head.size() - 2);
    request.status = code;
    request.headers_complete = true;
    request.http_version = 2;
    return 0;
  }

  // ---- the thread ----

  void run() {
    // A peer that goes away makes TLS writes raise SIGPIPE, which would end
    // the process: blocked on this thread, the write just fails.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    auto request_handle_ = request_handle.lock();
    if (!request_handle_) return;
    Request& request = *request_handle_->request;
    DWORD error = connect_socket();
    if (!error && secure) error = start_tls();
    if (error) {
      post(request_handle_, async_result(WINHTTP_API_SEND_REQUEST, error));
      return;
    }
    Notice sent;
    sent.status = WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE;
    post(request_handle_, sent);
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return receive_called || stop; });
      if (stop) return;
    }
    error = upgrade(request);
    if (error) {
      post(request_handle_, async_result(WINHTTP_API_RECEIVE_RESPONSE, error));
      return;
    }
    {
      std::unique_lock lock(request.mutex);
      post_head_if_ready(request, request_handle_, lock);
    }
    if (refusal) {
      read_refusal(request_handle_, request);
      return;
    }
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return upgraded || stop; });
      if (stop) return;
    }
    request_handle_.reset();
    exchange_frames();
  }

  // The answer that refused the upgrade is read as any answer is: each read
  // of the caller takes what has come, the body's end gives a read of 0,
  // and a broken framing, a lost connection or a read waiting past the
  // receive time-out fails the read. Only an outstanding read takes bytes
  // from the peer, so what the caller leaves unread stays with it.
  void read_refusal(const std::shared_ptr<Handle>& handle, Request& request) {
    std::int64_t last_bytes_ms = 0;
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (stop) return;
      }
      bool waiting;
      std::int64_t deadline = 0;
      {
        std::lock_guard lock(request.mutex);
        if (request.closed) return;
        waiting = request.read_outstanding;
        deadline = std::max(request.last_activity_ms, last_bytes_ms) + std::max(1, receive_timeout_ms);
      }
      if (waiting) {
        // What came with the head first, then what the peer has sent since.
        std::string payload;
        DWORD error = refusal->feed(input, payload);
        input.clear();
        if (!error && payload.empty() && !refusal->done()) {
          char buffer[65536];
          bool closed = false;
          const long n = read_some(buffer, sizeof buffer, &closed);
          if (n < 0) {
            error = closed ? refusal->end_of_stream() : ERROR_WINHTTP_CONNECTION_ERROR;
          } else if (n > 0) {
            last_bytes_ms = now_ms();
            error = refusal->feed(std::string_view(buffer, static_cast<std::size_t>(n)), payload);
          } else if (now_ms() >= deadline) {
            error = ERROR_WINHTTP_TIMEOUT;
          }
        }
        if (error || !payload.empty() || refusal->done()) {
          if (!complete_refusal_read(handle, request, payload, error) || request_ended(request)) return;
          continue;
        }
      }
      const bool buffered = ssl && SSL_pending(ssl) > 0;
      pollfd fds[2] = {{waiting ? fd : -1, POLLIN, 0}, {wake_fd, POLLIN, 0}};
      const int timeout =
          !waiting ? -1 : buffered ? 0 : static_cast<int>(std::clamp<std::int64_t>(deadline - now_ms(), 0, INT_MAX));
      ::poll(fds, 2, timeout);
      if (fds[1].revents) {
        std::uint64_t count;
        [[maybe_unused]] auto read = ::read(wake_fd, &count, sizeof count);
      }
    }
  }

  // Completes the caller's outstanding read with `payload` (what does not
  // fit waits for the next read), or with the body's end or `error` when
  // there is none; after a payload, the end or the error waits for the read
  // after the last of it. False once the request is closed: its caller may
  // have freed the buffer.
  bool complete_refusal_read(const std::shared_ptr<Handle>& handle, Request& request, std::string_view payload,
                             DWORD error) {
    Notice notice;
    {
      std::lock_guard lock(request.mutex);
      if (request.closed) return false;
      request.read_outstanding = false;
      if (error || refusal->done()) {
        request.done = true;
        request.done_error = error;
      }
      if (!payload.empty()) {
        const std::size_t first = std::min<std::size_t>(payload.size(), request.read_capacity);
        std::copy_n(payload.data(), first, static_cast<char*>(request.read_target));
        request.buffer.assign(payload.substr(first));
        request.buffer_offset = 0;
        notice = read_complete(request.read_target, static_cast<DWORD>(first));
      } else if (error) {
        request.error_posted = true;
        notice = async_result(WINHTTP_API_READ_DATA, error);
      } else {
        notice = read_complete(request.read_target, 0);
      }
    }
    post(handle, std::move(notice));
    return true;
  }

  static bool request_ended(Request& request) {
    std::lock_guard lock(request.mutex);
    return request.done;
  }

  void exchange_frames() {
    std::int64_t output_waiting_since = 0;  // when the output last moved, 0 while there is none
    // Whether the input holds bytes not yet looked at: those that came with
    // the upgrade's answer. What a look leaves waits for the next receive,
    // which wakes the thread, or is a piece of a frame, which waits for the
    // rest from the peer as an empty buffer does.
    bool input_unseen = true;
    for (;;) {
      bool want_read;
      bool want_write;
      // Until woken (every call that gives the thread work wakes it), unless
      // a deadline comes first.
      std::int64_t wait_ms = -1;
      {
        std::unique_lock lock(mutex);
        if (stop || finished) break;
        // A deadline passed ends the connection with the call it held up
        // timing out; one still ahead bounds the wait.
        const auto expired = [&](std::int64_t deadline, DWORD call) {
          const std::int64_t left = deadline - now_ms();
          if (left > 0) {
            wait_ms = wait_ms < 0 ? left : std::min(wait_ms, left);
            return false;
          }
          finished = true;
          failure_code = ERROR_WINHTTP_TIMEOUT;
          lock.unlock();
          post_socket(async_result(call, ERROR_WINHTTP_TIMEOUT));
          return true;
        };
        if (out.empty()) output_waiting_since = 0;
        else if (output_waiting_since == 0) output_waiting_since = now_ms();
        if (output_waiting_since != 0 &&
            expired(output_waiting_since + std::max(1, send_timeout_ms), WINHTTP_API_WEBSOCKET_SEND)) {
          break;
        }
        if (close_queued && expired(close_deadline_ms, WINHTTP_API_WEBSOCKET_CLOSE)) break;
        // Bytes already buffered wait for the next receive like those the
        // peer still holds: reading on for them would spin this thread.
        want_read = receive_outstanding || (close_sent && !close_received);
        want_write = !out.empty();
      }
      const bool buffered = (ssl && SSL_pending(ssl) > 0) || (input_unseen && !unread().empty());
      // Asked for nothing, the socket would still report a reset or hang-up
      // at once and on every turn, with nothing here to take it up: it is left
      // out, and the next receive or send finds the end (reading first what
      // the peer sent before it).
      const short events = static_cast<short>((want_read ? POLLIN : 0) | (want_write ? POLLOUT : 0));
      pollfd fds[2] = {{events ? fd : -1, events, 0}, {wake_fd, POLLIN, 0}};
      const int timeout = buffered && want_read ? 0 : static_cast<int>(std::min<std::int64_t>(wait_ms, INT_MAX));
      note_socket_wait(timeout);
      note_socket_turn();
      ::poll(fds, 2, timeout);
      if (fds[1].revents) {
        std::uint64_t count;
        [[maybe_unused]] auto read = ::read(wake_fd, &count, sizeof count);
      }
      std::vector<Notice> notices;
      bool broken = false;
      std::string failure_close;
      {
        std::unique_lock lock(mutex);
        while (!out.empty()) {
          OutFrame& frame = out.front();
          lock.unlock();
          const long n = write_some(frame.bytes.data() + frame.offset, frame.bytes.size() - frame.offset);
          lock.lock();
          if (n < 0) {
            broken = true;
            break;
          }
          if (n == 0) break;
          output_waiting_since = now_ms();
          frame.offset += static_cast<std::size_t>(n);
          if (frame.offset < frame.bytes.size()) break;
          if (frame.completes_send) notices.push_back(dword_notice(WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, frame.payload_length));
          if (frame.is_close) {
            close_sent = true;
            if (close_received) finish(notices);
          }
          out.pop_front();
        }
        bool ended = false;
        if (!broken && want_read) {
          lock.unlock();
          char buffer[65536];
          const long n = unread().size() < sizeof buffer ? read_some(buffer, sizeof buffer) : 0;
          lock.lock();
          if (n < 0) ended = true;
          else input.append(buffer, static_cast<std::size_t>(n));
        }
        if (!broken && !process_input(notices)) {
          broken = true;
          failure_close = WebSocketFraming::failure_close();
        }
        input_unseen = false;
        // The frames the peer sent before the end of its stream are taken
        // first, one receive at a time: the end breaks the connection once
        // a receive, or our close, waits for more than is buffered.
        if (ended && (receive_outstanding || (close_sent && !close_received))) broken = true;
        if (broken && !finished) {
          finished = true;
          failure_code = ERROR_WINHTTP_CONNECTION_ERROR;
          notices.push_back(async_result(WINHTTP_API_WEBSOCKET_RECEIVE, ERROR_WINHTTP_CONNECTION_ERROR));
        }
      }
      // One try: the connection ends whether or not the peer takes it.
      if (!failure_close.empty()) write_some(failure_close.data(), failure_close.size());
      for (Notice& notice : notices) post_socket(std::move(notice));
      if (broken) break;
    }
    if (ssl) SSL_shutdown(ssl);
  }

  // Once the thread is done with the connection the peer hears the end of
  // the stream, not only when the last handle goes: a caller may hold its
  // handle long after a failure or a time-out, and the peer would wait on a
  // connection nobody reads. The descriptor stays until then.
  void end_stream() {
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  }

  // Once the thread is done with the connection: its TLS state goes with
  // the thread, not with the last handle, which any thread may let go of
  // at any time.
  void free_tls() {
    if (ssl) SSL_free(std::exchange(ssl, nullptr));
    if (context) SSL_CTX_free(std::exchange(context, nullptr));
  }

  void halt() {
    {
      std::lock_guard lock(mutex);
      stop = true;
      // The thread may be past its last look at `stop`, with frames still
      // buffered: a receive left outstanding takes none of them, as the
      // caller may free its buffer once the handle's closing notice is in.
      receive_outstanding = false;
      receive_target = nullptr;
    }
    changed.notify_all();
    wake();
  }
};

void complete_socket_operation(Handle& handle, bool read) {
  if (!handle.socket || handle.kind != Handle::Kind::Socket) return;
  std::lock_guard lock(handle.socket->mutex);
  if (read) handle.socket->receive_unfinished = false;
  else handle.socket->send_unfinished = false;
}

BOOL start_upgrade(const std::shared_ptr<Handle>& handle) {
  auto connection = std::make_shared<WebSocketConnection>();
  Request& request = *handle->request;
  {
    std::lock_guard lock(request.mutex);
    connection->host = orv_winhttp::from_wide(handle->connection->host);
    connection->port = handle->connection->port;
    connection->secure = request.secure;
    connection->path = request.path;
    connection->header_text = upgrade_header_text(*handle, request);
    connection->cert_pem = request.client_cert_pem;
    connection->key_pem = request.client_key_pem;
    connection->connect_timeout_ms = std::max(request.timeouts[0], request.timeouts[1]);
    connection->send_timeout_ms = request.timeouts[2];
    connection->receive_timeout_ms = request.timeouts[3];
  }
  connection->request_handle = handle;
  // Other threads reach the connection's loop (a send, a close) through its
  // wake-up: without one they never could, so the send fails, as one the
  // system refuses does.
  if (armed_failure("eventfd")) return 0;
  connection->wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (connection->wake_fd < 0) {
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  handle->socket = connection;
  connection_thread_started();
  const bool started = start_detached([connection]() mutable {
    connection->run();
    connection->end_stream();
    connection->free_tls();
    connection.reset();  // closes the socket unless the handle still holds it
    release_thread_tls_state();
    connection_thread_ended();
  });
  if (!started) {
    // A connection without its thread would never answer: the send fails,
    // as one the system refuses does, and the request holds no connection.
    handle->socket.reset();
    connection_thread_ended();
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return 1;
}

DWORD refuse_upgrade_head(const Handle& handle, const Request& request) {
  const auto unfit = [](std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return c == ' ' || is_control(c); });
  };
  if (unfit(orv_winhttp::from_wide(handle.connection->host)) || unfit(request.path)) {
    return ERROR_WINHTTP_INVALID_URL;
  }
  const std::string header_text = upgrade_header_text(handle, request);
  std::string_view lines = header_text;
  while (!lines.empty()) {
    const std::size_t end = lines.find("\r\n");
    const std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 2);
    // A value may hold tabs, nothing else of the kind.
    if (std::ranges::any_of(line, [](char c) { return c != '\t' && is_control(c); })) {
      return ERROR_INVALID_PARAMETER;
    }
  }
  return 0;
}

void notify_read_called(const std::shared_ptr<Handle>& handle) {
  if (handle->socket) handle->socket->wake();
}

void notify_receive_called(const std::shared_ptr<Handle>& handle) {
  if (!handle->socket) return;
  {
    std::lock_guard lock(handle->socket->mutex);
    handle->socket->receive_called = true;
  }
  handle->socket->changed.notify_all();
}

void close_socket_handle(const std::shared_ptr<Handle>& handle) {
  if (!handle->socket) return;
  // The upgrade request handle closes after the upgrade: the socket handle
  // then owns the connection.
  if (handle->kind == Handle::Kind::Request) {
    std::lock_guard lock(handle->socket->mutex);
    if (handle->socket->upgraded) return;
  }
  handle->socket->halt();
}

}  // namespace orv_winhttp_module

using namespace orv_winhttp_module;

#define ORV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::shared_ptr<Handle> find_socket(HINTERNET raw, const char* call) {
  auto handle = find_handle(raw, call);
  if (handle && handle->kind != Handle::Kind::Socket) {
    note_misuse(std::string(call) + ": not a WebSocket handle");
    set_last_error(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return handle;
}

DWORD misuse_code(const char* call, const char* what) {
  note_misuse(std::string(call) + ": " + what);
  return ERROR_WINHTTP_INCORRECT_HANDLE_STATE;
}
}  // namespace

ORV_EXPORT HINTERNET WinHttpWebSocketCompleteUpgrade(HINTERNET raw, DWORD_PTR context) {
  auto request = find_handle(raw, "WinHttpWebSocketCompleteUpgrade");
  if (!request || armed_failure("WinHttpWebSocketCompleteUpgrade")) return nullptr;
  auto connection = request->socket;
  if (request->kind != Handle::Kind::Request || !connection) {
    misuse_code("WinHttpWebSocketCompleteUpgrade", "not an upgrade request");
    set_last_error(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  auto socket = std::make_shared<Handle>();
  socket->kind = Handle::Kind::Socket;
  socket->session = request->session;
  socket->connection = request->connection;
  socket->socket = connection;
  socket->context.store(context);
  {
    std::lock_guard lock(connection->mutex);
    if (connection->status != 101 || connection->upgraded) {
      set_last_error(misuse_code("WinHttpWebSocketCompleteUpgrade", "no upgrade to complete"));
      return nullptr;
    }
    connection->upgraded = true;
    connection->socket_handle = socket;
  }
  connection->changed.notify_all();
  return register_handle(std::move(socket));
}

ORV_EXPORT DWORD WinHttpWebSocketSend(HINTERNET raw, WINHTTP_WEB_SOCKET_BUFFER_TYPE type, void* buffer, DWORD length) {
  auto handle = find_socket(raw, "WinHttpWebSocketSend");
  if (!handle) return ERROR_INVALID_HANDLE;
  if (armed_failure("WinHttpWebSocketSend")) return ERROR_WINHTTP_CONNECTION_ERROR;
  if (!buffer && length > 0) return ERROR_INVALID_PARAMETER;
  if (type > WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE) return ERROR_INVALID_PARAMETER;
  WebSocketConnection& c = *handle->socket;
  {
    std::lock_guard lock(c.mutex);
    if (c.send_unfinished) return misuse_code("WinHttpWebSocketSend", "second outstanding send");
    if (c.failure_code) return c.failure_code;
    if (c.close_queued || c.finished) return ERROR_INVALID_OPERATION;
    const bool text = type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE ||
                      type == WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE;
    const bool fin = type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE ||
                     type == WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE;
    const int opcode = c.sending_fragments ? 0 : text ? 1 : 2;
    c.sending_fragments = !fin;
    c.send_unfinished = true;
    c.out.push_back({WebSocketConnection::frame(opcode, fin,
                                                std::string_view(static_cast<const char*>(buffer), length)),
                     0, true, length, false});
  }
  c.wake();
  return 0;
}

ORV_EXPORT DWORD WinHttpWebSocketReceive(HINTERNET raw, void* buffer, DWORD length, DWORD*,
                                         WINHTTP_WEB_SOCKET_BUFFER_TYPE*) {
  auto handle = find_socket(raw, "WinHttpWebSocketReceive");
  if (!handle) return ERROR_INVALID_HANDLE;
  if (armed_failure("WinHttpWebSocketReceive")) return ERROR_WINHTTP_CONNECTION_ERROR;
  if (!buffer || length == 0) return ERROR_INVALID_PARAMETER;
  WebSocketConnection& c = *handle->socket;
  std::optional<Notice> closed;
  {
    std::lock_guard lock(c.mutex);
    if (c.receive_unfinished) return misuse_code("WinHttpWebSocketReceive", "second outstanding receive");
    if (c.close_unreported) {
      c.close_unreported = false;
      closed = WebSocketConnection::read_notice(0, WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE);
    } else if (c.close_received) {
      return ERROR_INVALID_OPERATION;
    } else if (c.finished) {
      return c.failure_code ? c.failure_code : ERROR_INVALID_OPERATION;
    }
    c.receive_unfinished = true;
    if (!closed) {
      c.receive_outstanding = true;
      c.receive_target = buffer;
      c.receive_capacity = length;
    }
  }
  if (closed) post(handle, std::move(*closed));
  c.wake();
  return 0;
}

ORV_EXPORT DWORD WinHttpWebSocketClose(HINTERNET raw, USHORT status, void* reason, DWORD length) {
  auto handle = find_socket(raw, "WinHttpWebSocketClose");
  if (!handle) return ERROR_INVALID_HANDLE;
  if (armed_failure("WinHttpWebSocketClose")) return ERROR_WINHTTP_CONNECTION_ERROR;
  // 1005 goes out as a close without a status.
  if ((!reason && length > 0) ||
      !close_may_be_sent(status, std::string_view(static_cast<const char*>(reason), reason ? length : 0))) {
    return ERROR_INVALID_PARAMETER;
  }
  WebSocketConnection& c = *handle->socket;
  std::optional<Notice> cancelled;
  {
    std::lock_guard lock(c.mutex);
    if (c.failure_code) return c.failure_code;
    if (c.close_queued || c.finished) return ERROR_INVALID_OPERATION;
    c.close_queued = true;
    c.close_deadline_ms = now_ms() + std::max(1, c.receive_timeout_ms);
    std::string payload;
    if (status != 1005) {
      payload.push_back(static_cast<char>(status >> 8));
      payload.push_back(static_cast<char>(status));
      payload.append(static_cast<const char*>(reason ? reason : ""), length);
    }
    c.out.push_back({WebSocketConnection::frame(8, true, payload), 0, false, 0, true});
    if (c.receive_outstanding) {
      c.receive_outstanding = false;
      cancelled = async_result(WINHTTP_API_WEBSOCKET_RECEIVE, ERROR_WINHTTP_OPERATION_CANCELLED);
      cancelled->completes = Notice::Completes::Read;
    }
  }
  if (cancelled) post(handle, std::move(*cancelled));
  c.wake();
  return 0;
}

ORV_EXPORT DWORD WinHttpWebSocketQueryCloseStatus(HINTERNET raw, USHORT* status, void* reason, DWORD length,
                                                  DWORD* consumed) {
  auto handle = find_socket(raw, "WinHttpWebSocketQueryCloseStatus");
  if (!handle) return ERROR_INVALID_HANDLE;
  if (!status || !consumed || (!reason && length > 0)) return ERROR_INVALID_PARAMETER;
  WebSocketConnection& c = *handle->socket;
  std::lock_guard lock(c.mutex);
  if (!c.close_received) return ERROR_INVALID_OPERATION;
  *status = c.close_status;
  *consumed = static_cast<DWORD>(c.close_reason.size());
  if (length < c.close_reason.size()) return ERROR_INSUFFICIENT_BUFFER;
  if (!c.close_reason.empty()) std::memcpy(reason, c.close_reason.data(), c.close_reason.size());
  return 0;
}
