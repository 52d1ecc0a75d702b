#include "engine.hpp"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <limits>
#include <utility>

#include "orv/base/ascii.hpp"
#include "connection_sockets.hpp"
#include "redirects.hpp"
#include "thread_start.hpp"

namespace orv_winhttp_module {

namespace {

Request& request_of(void* user) { return *static_cast<Handle*>(user)->request; }

// How every transfer callback starts: the request locked and, unless it is
// closed (the callback then answers as for a closed request), marked active.
// The skipped body of a redirect is no progress towards the answer: a server
// sending it without end would hold off the wait for the target's head.
std::unique_lock<std::mutex> lock_for_transfer(Request& request) {
  std::unique_lock lock(request.mutex);
  if (!request.closed && !request.following) request.last_activity_ms = now_ms();
  return lock;
}

std::shared_ptr<Handle> shared_of(Handle* handle) {
  return handle->shared_from_this();
}

// A notice goes out only once the request is unlocked: it may be delivered
// at once, to a callback that calls back into the request.
void post_unlocked(Handle* handle, std::unique_lock<std::mutex>& lock, Notice notice) {
  lock.unlock();
  post(shared_of(handle), std::move(notice));
}

using orv::ascii::equals_ignoring_case;
using orv::ascii::starts_with_ignoring_case;

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

bool names_header(std::string_view header_text, std::string_view name) {
  std::string_view text = header_text;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (starts_with_ignoring_case(line, name) && trim(line.substr(name.size())).starts_with(':')) return true;
  }
  return false;
}

void post_head_if_ready(Request& request, const std::shared_ptr<Handle>& handle,
                        std::unique_lock<std::mutex>& lock) {
  if (!request.headers_complete || !request.receive_called || request.headers_posted ||
      request.error_posted) {
    return;
  }
  request.headers_posted = true;
  lock.unlock();
  Notice notice;
  notice.status = WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE;
  post(handle, std::move(notice));
}

namespace {

// The most the heads of an answer (interim ones and those of the redirects
// it followed included), or the trailer fields of its body, may take: within
// the connection's own bound on the heads of one request (300 KiB), past
// which it drops the connection instead.
constexpr std::size_t kMaxHead = 256 << 10;

void note_content_length(Request& request, std::string_view value) {
  // The reader of the head takes a line's value as one number.
  if (!read_length(value)) request.content_length_unclear = true;
  // A list ("4, 4") stands for as many lines of one value each.
  while (true) {
    const std::size_t comma = value.find(',');
    const auto length = read_length(trim(value.substr(0, comma)));
    if (!length) {
      // The connection would read its own idea of a length ("4abc" as 4)
      // where the reader of the head sees none.
      request.content_length_invalid = true;
    } else {
      if (request.content_length && *request.content_length != *length) {
        request.content_length_invalid = true;
        request.content_length_unclear = true;
      }
      request.content_length = length;
    }
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
}

// Whether the connection frames the body otherwise than the reader of the
// head would after the field line `line` (after `head` so far): a framing
// field with white space before its colon ("Content-Length : 4" frames
// nothing for the connection), or a fold continuing a framing field, which
// the connection reads unfolded. Other fields read the same either way.
bool read_apart(std::string_view line, std::string_view head) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const auto frames = [](std::string_view name) {
    return equals_ignoring_case(name, "content-length") || equals_ignoring_case(name, "transfer-encoding");
  };
  if (line.empty()) return false;
  if (blank(line.front())) {
    std::string_view previous = head.substr(0, head.size() - (head.ends_with('\n') ? 1 : 0));
    previous = previous.substr(previous.rfind('\n') + 1);
    return frames(trim(previous.substr(0, previous.find(':'))));
  }
  const std::size_t colon = line.find(':');
  return colon != std::string_view::npos && colon > 0 && blank(line[colon - 1]) &&
         frames(trim(line.substr(0, colon)));
}

// Whether the final response's head, now complete, is followed by a body.
bool body_follows(const Request& request) {
  return request.method != "HEAD" && request.status != 204 && request.status != 304;
}

bool following(Request& request) {
  std::lock_guard lock(request.mutex);
  return request.following;
}

// Ends the outstanding write: its piece was taken, or goes with a declined body.
Notice complete_write(Request& request) {
  request.write_outstanding = false;
  request.pending.clear();
  request.pending_offset = 0;
  return dword_notice(WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, request.write_length);
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  const std::size_t n = size * count;
  auto* handle = static_cast<Handle*>(user);
  Request& request = *handle->request;
  std::unique_lock lock = lock_for_transfer(request);
  if (request.closed) return n;
  const std::string_view line(data, n);
  // After the final head come only the trailer fields of a chunked body:
  // they are no part of the head and frame nothing, even one whose name
  // reads like a status line, and are bounded as a head is. (A redirect the
  // engine follows completes no head, so nothing comes after the final one.)
  if (request.headers_complete) {
    request.trailer_size += n;
    if (request.trailer_size <= kMaxHead) return n;
    request.head_refused = true;
    return 0;
  }
  // Interim heads count too: a server could send them without end.
  request.head_size += n;
  if (request.head_size > kMaxHead) {
    request.head_refused = true;
    return 0;
  }
  // Trailer fields of a redirect's body, which is no part of the answer.
  if (request.following) return n;
  // A CR that ends no line stays inside the line the connection hands over,
  // and would reach the caller inside a field's value.
  if (const std::size_t cr = line.find('\r'); cr != std::string_view::npos && cr + 2 != n) {
    request.head_refused = true;
    return 0;
  }
  // The protocol name is in capitals; the connection takes a line that
  // begins with it in any case for a status line, which the head would
  // take for a field line (and an interim answer for the final one).
  if (!line.starts_with("HTTP/") && starts_with_ignoring_case(line, "http/")) {
    request.head_refused = true;
    return 0;
  }
  if (line.starts_with("HTTP/")) {
    request.head_block.assign(line);
    request.content_length.reset();
    request.content_length_unclear = false;
    request.content_length_invalid = false;
    request.transfer_coded = false;
    request.chunked_reply = false;
    request.location.clear();
    request.status = 0;
    // The connection takes the code after any run of blanks.
    const std::optional<long> code = status_line_code(line);
    if (!code) {
      request.head_refused = true;
      return 0;
    }
    request.status = *code;
  } else if (line == "\r\n" || line == "\n") {
    // Only an empty line ends the head; one of white space is a fold.
    // An interim answer (100 Continue and its kind) is followed by the real one.
    if (request.status >= 100 && request.status < 200 && request.status != 101) {
      request.head_block.clear();
      return n;
    }
    // A server may switch protocols only when the request asked it to: an
    // unasked switch is no answer, and what follows it no body to read.
    if (request.status == 101 && !names_header(request.header_text, "upgrade")) {
      request.head_refused = true;
      return 0;
    }
    // Without a transfer coding, lengths that differ or cannot be read leave
    // the end of the body unknowable: any guess could take bytes of the next
    // answer for this one's, so the reply is refused and the connection dropped.
    if (request.content_length_invalid && !request.transfer_coded && body_follows(request)) {
      request.head_refused = true;
      return 0;
    }
    // The target's head, not this one, answers the request.
    if (follows_redirect(request)) {
      request.head_block.clear();
      request.following = true;
      return n;
    }
    request.head_block.append(line);
    request.headers_complete = true;
    if (request.chunked_reply && body_follows(request)) request.reply_chunks.emplace(kMaxHead);
    curl_easy_getinfo(request.easy, CURLINFO_HTTP_VERSION, &request.http_version);
    // A refusal while the body is still going out makes the connection stop
    // sending it, so the rest is declined now: waiting for the whole answer
    // could wait for ever once more of it arrives than is held for a read.
    if (request.uploads && !request.receive_called && request.status >= 300) {
      request.body_declined = true;
      if (request.write_outstanding) {
        post_unlocked(handle, lock, complete_write(request));
      }
      return n;
    }
    post_head_if_ready(request, shared_of(handle), lock);
  } else {
    if (read_apart(line, request.head_block)) {
      request.head_refused = true;
      return 0;
    }
    request.head_block.append(line);
    if (starts_with_ignoring_case(line, "content-length:")) note_content_length(request, trim(line.substr(15)));
    // The connection takes the first Location with a value, blanks of any kind trimmed.
    if (starts_with_ignoring_case(line, "location:") && request.location.empty()) {
      constexpr std::string_view blanks = " \t\r\n\v\f";
      const std::size_t first = line.find_first_not_of(blanks, 9);
      if (first != std::string_view::npos) {
        request.location.assign(line.substr(first, line.find_last_not_of(blanks) + 1 - first));
      }
    }
    // A transfer coding frames the body; a length beside it says nothing of the wire.
    if (starts_with_ignoring_case(line, "transfer-encoding:")) {
      request.transfer_coded = true;
      request.content_length_unclear = true;
      // The connection reads the body as chunks wherever a coding is chunked.
      for (std::string_view codings = line.substr(18); !codings.empty();) {
        const std::size_t comma = codings.find(',');
        const std::string_view coding = trim(codings.substr(0, comma));
        if (equals_ignoring_case(coding, "chunked")) request.chunked_reply = true;
        codings = comma == std::string_view::npos ? std::string_view() : codings.substr(comma + 1);
      }
    }
  }
  return n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  const std::size_t n = size * count;
  auto* handle = static_cast<Handle*>(user);
  Request& request = *handle->request;
  std::unique_lock lock = lock_for_transfer(request);
  // A redirect's body is skipped: the target's answers the request.
  if (request.closed || request.following) return n;
  // Held back, the same bytes come again once the transfer resumes.
  if (request.buffered() >= kReceiveHold) {
    request.download_paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  std::string_view body(data, n);
  std::string payload;
  if (request.reply_chunks) {
    if (!request.reply_chunks->feed(body, payload)) {
      // As the connection fails a broken chunk; trailer fields fail as a head would.
      request.body_refused = request.reply_chunks->in_trailer() ? ERROR_WINHTTP_INVALID_SERVER_RESPONSE
                                                                : ERROR_WINHTTP_CONNECTION_ERROR;
      return 0;
    }
    // Bytes past the last chunk: the server is out of step with its requests.
    if (request.reply_chunks->excess()) curl_easy_setopt(request.easy, CURLOPT_FORBID_REUSE, 1L);
    body = payload;
    if (body.empty()) return n;
  }
  if (request.read_outstanding && request.buffered() == 0) {
    const std::size_t first = std::min<std::size_t>(body.size(), request.read_capacity);
    std::copy_n(body.data(), first, static_cast<char*>(request.read_target));
    request.buffer.assign(body.data() + first, body.size() - first);
    request.buffer_offset = 0;
    request.read_outstanding = false;
    post_unlocked(handle, lock, read_complete(request.read_target, static_cast<DWORD>(first)));
    return n;
  }
  if (request.buffer_offset > 0 && request.buffer_offset == request.buffer.size()) {
    request.buffer.clear();
    request.buffer_offset = 0;
  }
  request.buffer.append(body);
  return n;
}

// The connection tells of bytes it read past the end of an answer only in
// its log: after a length it drops the connection itself, but after a
// bodiless answer it drops just the bytes and keeps the connection. (Past
// the last chunk, the reply's own reader sees them.) The server is then out
// of step with its requests, and what it sends later would pass for the
// next request's answer, so the connection goes with this transfer.
int on_transfer_note(CURL* easy, curl_infotype type, char* data, std::size_t size, void*) {
  if (type == CURLINFO_TEXT && std::string_view(data, size).starts_with("Excess found")) {
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  }
  return 0;
}

std::size_t on_upload(char* out, std::size_t size, std::size_t count, void* user) {
  const std::size_t n = size * count;
  auto* handle = static_cast<Handle*>(user);
  Request& request = *handle->request;
  std::unique_lock lock = lock_for_transfer(request);
  if (request.closed) return CURL_READFUNC_ABORT;
  if (request.pending_offset < request.pending.size()) {
    const std::size_t k = std::min(n, request.pending.size() - request.pending_offset);
    std::copy_n(request.pending.data() + request.pending_offset, k, out);
    request.pending_offset += k;
    if (request.pending_offset == request.pending.size() && request.write_outstanding) {
      post_unlocked(handle, lock, complete_write(request));
    }
    return k;
  }
  if (request.upload_finished) return 0;
  request.upload_paused = true;
  return CURL_READFUNC_PAUSE;
}

int ssl_index() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

int on_certificate_request(SSL* ssl, X509**, EVP_PKEY**) {
  // Only asked when no certificate was configured for the connection.
  if (auto* request = static_cast<Request*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), ssl_index()))) {
    request->certificate_asked_without_one = true;
  }
  return 0;
}

CURLcode on_tls_context(CURL*, void* context, void* user) {
  auto* ssl_context = static_cast<SSL_CTX*>(context);
  // A store short of an authority, or a request that cannot learn that the
  // server asked for a certificate, would fail later for the wrong reason.
  if (!add_trusted_authorities(SSL_CTX_get_cert_store(ssl_context))) return CURLE_OUT_OF_MEMORY;
  if (ssl_index() < 0 || SSL_CTX_set_ex_data(ssl_context, ssl_index(), &request_of(user)) != 1) {
    return CURLE_OUT_OF_MEMORY;
  }
  SSL_CTX_set_client_cert_cb(ssl_context, on_certificate_request);
  return CURLE_OK;
}

// Called as a transfer is about to send its request: one on a kept
// connection that holds bytes nobody asked for is held back, to go again on
// a new connection.
int on_prerequest(void* user, char* peer_address, char* local_address, int peer_port, int local_port) {
  Request& request = request_of(user);
  std::lock_guard lock(request.mutex);
  if (request.easy && !request.fresh_connection &&
      holds_unasked_bytes(request.easy, {local_address, local_port}, {peer_address, peer_port})) {
    request.fresh_connection = true;
    request.held_back = true;
    return CURL_PREREQFUNC_ABORT;
  }
  // The request goes out now: the wait for its server starts here.
  request.on_connection = true;
  request.last_activity_ms = now_ms();
  request.head_wait_since_ms = request.last_activity_ms;
  return CURL_PREREQFUNC_OK;
}

bool retries_on_fresh_connection(Request& request) {
  std::lock_guard lock(request.mutex);
  return std::exchange(request.held_back, false) && !request.closed;
}

// Appends `line` to `list`; false, with `list` as it was, when the engine
// cannot take it.
bool append_line(curl_slist*& list, const std::string& line) {
  curl_slist* longer = armed_failure("curl_slist_append") ? nullptr : curl_slist_append(list, line.c_str());
  if (!longer) return false;
  list = longer;
  return true;
}

// The caller's header lines as the engine sends them, but for those named
// in `dropped` (in lower case); the framing headers become the transfer's
// own framing. Null when a line could not be kept: the request must not go
// out without one of its headers.
curl_slist* header_list(Request& request, std::optional<curl_off_t>& declared_length,
                        const std::vector<std::string_view>& dropped = {}) {
  curl_slist* list = nullptr;
  const auto append = [&](const std::string& line) {
    if (append_line(list, line)) return true;
    curl_slist_free_all(std::exchange(list, nullptr));
    return false;
  };
  std::string_view text = request.header_text;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line = trim(line);
    if (line.empty()) continue;
    if (std::ranges::any_of(dropped, [&](std::string_view name) { return names_header(line, name); })) continue;
    if (starts_with_ignoring_case(line, "transfer-encoding:")) {
      request.chunked = true;
      continue;
    }
    if (starts_with_ignoring_case(line, "content-length:")) {
      curl_off_t length = 0;
      const std::string_view value = trim(line.substr(15));
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      // Only a whole number declares a length: "5abc" is none, and so are
      // "-4" and "-0", which would have the body dropped.
      if (!value.starts_with('-') && error == std::errc{} && end == value.data() + value.size()) {
        declared_length = length;
      }
      continue;
    }
    // The engine reads "Name:" as "drop the header"; "Name;" sends it empty.
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && trim(line.substr(colon + 1)).empty()) {
      if (!append(std::string(trim(line.substr(0, colon))) + ";")) return nullptr;
      continue;
    }
    if (!append(std::string(line))) return nullptr;
  }
  // A request opened without accept types carries no Accept header but its
  // caller's: the engine's default one is dropped.
  if (!names_header(request.header_text, "accept") && !append("Accept:")) return nullptr;
  // Uploads go out at once rather than after a 100 Continue.
  append("Expect:");
  return list;
}

// The engine would label the empty body of a request that is neither a
// GET nor a HEAD as form data; only the caller names a body's type. False
// when `list` could not take the line that keeps the label off.
bool leave_empty_body_unlabelled(const Request& request, curl_slist*& list) {
  return names_header(request.header_text, "content-type") || append_line(list, "Content-Type:");
}

}  // namespace

namespace {
thread_local bool engine_thread = false;
}

bool on_engine_thread() { return engine_thread; }

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

// The engine threads still running, and those among them told to stop. A
// thread that frees the transfer library's state while the process exits
// would race the libraries' own clean-up at exit, so exit waits a little for
// the ones told to stop. Never destroyed: a thread still ending uses it while
// the process exits.
struct EngineThreads {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int ending = 0;
};
EngineThreads& engine_threads() {
  static EngineThreads* const threads = new EngineThreads;
  return *threads;
}

void wait_for_ending_engines() {
  EngineThreads& threads = engine_threads();
  std::unique_lock lock(threads.mutex);
  threads.changed.wait_for(lock, std::chrono::seconds(2), [&] { return threads.ending == 0; });
}

}  // namespace

bool add_trusted_authorities(X509_STORE* store) {
  std::vector<std::string> authorities;
  trusted_certificates(authorities);
  for (const std::string& pem : authorities) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return false;
    while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
      X509_STORE_add_cert(store, certificate);
      X509_free(certificate);
    }
    BIO_free(bio);
  }
  return true;
}

void release_thread_tls_state() {
  // OpenSSL keeps per-thread state (the thread's random generators and error
  // queue) that it frees as the thread ends, unless its clean-up at exit has
  // run by then: a thread counted as ended could still leave it behind.
  OPENSSL_thread_stop();
}

int wait_for_engine_threads(int at_most, std::chrono::milliseconds limit) {
  EngineThreads& threads = engine_threads();
  std::unique_lock lock(threads.mutex);
  threads.changed.wait_for(lock, limit, [&] { return threads.running <= at_most; });
  return threads.running;
}

std::shared_ptr<Engine> Engine::start() {
  std::shared_ptr<Engine> engine(new Engine);
  engine->multi_ = armed_failure("curl_multi_init") ? nullptr : curl_multi_init();
  if (!engine->multi_) return nullptr;
  {
    EngineThreads& threads = engine_threads();
    std::lock_guard lock(threads.mutex);
    ++threads.running;
  }
  // A session without its thread would never answer: when the system has
  // no thread or no memory to give, there is no session.
  const bool started = start_detached([engine]() mutable {
    engine->loop();  // which only a stop ends
    engine.reset();
    release_thread_tls_state();
    EngineThreads& threads = engine_threads();
    std::lock_guard lock(threads.mutex);
    --threads.running;
    --threads.ending;
    threads.changed.notify_all();
  });
  if (!started) {
    curl_multi_cleanup(std::exchange(engine->multi_, nullptr));
    EngineThreads& threads = engine_threads();
    std::lock_guard lock(threads.mutex);
    --threads.running;
    threads.changed.notify_all();
    return nullptr;
  }
  return engine;
}

void Engine::run(std::function<void()> command) {
  {
    std::lock_guard lock(mutex_);
    commands_.push_back(std::move(command));
  }
  curl_multi_wakeup(multi_);
}

void Engine::stop() {
  // Registered once the transfer library has set itself up, so that exit
  // runs the wait before that library's own clean-up.
  static const bool waits_at_exit = std::atexit(wait_for_ending_engines) == 0;
  (void)waits_at_exit;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // Counted before the thread can see the stop and end.
    EngineThreads& threads = engine_threads();
    std::lock_guard counting(threads.mutex);
    ++threads.ending;
    stopping_ = true;
    // Woken while the stop is still unseen: once the thread sees it, it
    // frees the multi handle.
    curl_multi_wakeup(multi_);
  }
}

void Engine::wake() { curl_multi_wakeup(multi_); }

void Engine::set_max_connections(long count) {
  curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, count);
}

void Engine::loop() {
  // The thread's own reference; released when it ends.
  std::shared_ptr<Engine> self = shared_from_this();
  engine_thread = true;
  // Writes to a connection the peer closed fail instead of raising SIGPIPE.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  for (;;) {
    std::vector<std::function<void()>> commands;
    bool stopping;
    {
      std::lock_guard lock(mutex_);
      commands.swap(commands_);
      stopping = stopping_;
    }
    const bool idle = commands.empty();
    for (auto& command : commands) command();
    // What the commands hold (a closed handle, and through it its session)
    // is let go now, not when the thread next wakes, which may be never.
    commands.clear();
    if (stopping && idle) break;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
    }
    // Only a command or a call that starts a wait (both wake the multi
    // handle), the transfers' sockets, curl's own timers or the nearest of
    // our time-outs can give the thread work, so it sleeps until one does.
    const std::optional<int> deadline_ms = check_timeouts();
    note_engine_wait(active_.empty() ? kWaitUntilWoken : deadline_ms.value_or(kTransfersInFlight));
    curl_multi_poll(multi_, nullptr, 0, deadline_ms.value_or(std::numeric_limits<int>::max()), nullptr);
  }
  for (auto& [easy, handle] : active_) {
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(handle->request->curl_headers);
    curl_slist_free_all(std::exchange(handle->request->curl_resolve, nullptr));
    handle->request->easy = nullptr;
  }
  active_.clear();
  // Here, before the thread counts as ended, and not wherever the last
  // reference to the engine goes: the connections kept for reuse close with
  // the multi handle, their TLS state freed. Nothing calls into the engine
  // once it is told to stop.
  curl_multi_cleanup(std::exchange(multi_, nullptr));
}

DWORD Engine::begin(const std::shared_ptr<Handle>& handle, const Session& session) {
  Request& request = *handle->request;
  std::unique_lock lock(request.mutex);
  if (request.closed) return 0;
  CURL* easy = armed_failure("curl_easy_init") ? nullptr : curl_easy_init();
  if (!easy) return refuse_transfer(request, ERROR_NOT_ENOUGH_MEMORY);
  request.easy = easy;
  std::optional<curl_off_t> declared;
  request.curl_headers = header_list(request, declared);
  // Every option the engine copies can fail for want of memory; the first
  // failure fails the request rather than sending it with, say, the wrong
  // method. The protocol version is a wish, left to the engine's default
  // where it speaks no other.
  CURLcode set_up = request.curl_headers ? CURLE_OK : CURLE_OUT_OF_MEMORY;
  const auto set = [&](CURLoption option, auto value) {
    if (set_up != CURLE_OK) return;
    set_up = armed_failure("curl_easy_setopt#" + std::to_string(option)) ? CURLE_OUT_OF_MEMORY
                                                                          : curl_easy_setopt(easy, option, value);
  };

  const std::string url = std::string(request.secure ? "https://" : "http://") +
                          orv_winhttp::from_wide(handle->connection->host) + ":" +
                          std::to_string(handle->connection->port) + request.path;
  set(CURLOPT_URL, url.c_str());
  if (const auto address = test_address(orv_winhttp::from_wide(handle->connection->host))) {
    if (!append_line(request.curl_resolve, orv_winhttp::from_wide(handle->connection->host) + ":" +
                                               std::to_string(handle->connection->port) + ":" + *address)) {
      set_up = CURLE_OUT_OF_MEMORY;
    }
    set(CURLOPT_RESOLVE, request.curl_resolve);
  }
  set(CURLOPT_PRIVATE, handle.get());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_ERRORBUFFER, request.error_text);
  set(CURLOPT_HEADERFUNCTION, on_header);
  // A proxy's answer to the tunnel request is no part of the server's.
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_HEADERDATA, handle.get());
  set(CURLOPT_WRITEFUNCTION, on_body);
  set(CURLOPT_WRITEDATA, handle.get());
  set(CURLOPT_DEBUGFUNCTION, on_transfer_note);
  set(CURLOPT_VERBOSE, 1L);
  set(CURLOPT_HTTPHEADER, request.curl_headers);
  // A User-Agent header of the request's own replaces this one.
  if (!session.agent.empty()) set(CURLOPT_USERAGENT, session.agent.c_str());
  set(CURLOPT_BUFFERSIZE, 65536L);
  // A chunked body comes framed, to be read again by the reply's own reader.
  set(CURLOPT_HTTP_TRANSFER_DECODING, 0L);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, session.http2 ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_1_1);
  // Requests that start together share one connection where it multiplexes
  // instead of each opening its own.
  set(CURLOPT_PIPEWAIT, 1L);
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, std::max(request.timeouts[0], request.timeouts[1]))));
  // Redirects are followed by the engine itself, not by the connection:
  // only between transfers can the method and the headers change as a
  // redirect's status says.
  request.origin = origin_of(url.c_str());
  if ((request.disabled_features & WINHTTP_DISABLE_COOKIES) == 0) {
    set(CURLOPT_COOKIEFILE, "");
  }
  set(CURLOPT_SSL_CTX_FUNCTION, on_tls_context);
  set(CURLOPT_SSL_CTX_DATA, handle.get());
  set(CURLOPT_OPENSOCKETFUNCTION, open_socket);
  set(CURLOPT_SOCKOPTFUNCTION, on_socket_opened);
  set(CURLOPT_CLOSESOCKETFUNCTION, on_socket_closing);
  set(CURLOPT_PREREQFUNCTION, on_prerequest);
  set(CURLOPT_PREREQDATA, handle.get());
  if (!request.client_cert_pem.empty()) {
    curl_blob cert{request.client_cert_pem.data(), request.client_cert_pem.size(), CURL_BLOB_COPY};
    curl_blob key{request.client_key_pem.data(), request.client_key_pem.size(), CURL_BLOB_COPY};
    set(CURLOPT_SSLCERT_BLOB, &cert);
    set(CURLOPT_SSLCERTTYPE, "PEM");
    if (!request.client_key_pem.empty()) {
      set(CURLOPT_SSLKEY_BLOB, &key);
      set(CURLOPT_SSLKEYTYPE, "PEM");
    }
  }

  if (request.method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
  } else {
    // Named even for GET: the engine sends any upload as PUT otherwise.
    set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.method != "HEAD") {
    if (!declared) declared = static_cast<curl_off_t>(request.total_length);
    if (request.chunked || (declared && *declared > 0)) {
      request.uploads = true;
      set(CURLOPT_UPLOAD, 1L);
      set(CURLOPT_READFUNCTION, on_upload);
      set(CURLOPT_READDATA, handle.get());
      set(CURLOPT_INFILESIZE_LARGE, request.chunked ? static_cast<curl_off_t>(-1) : *declared);
    } else {
      request.uploads = false;
      request.upload_finished = true;
      if (request.method != "GET") {
        set(CURLOPT_POSTFIELDS, "");
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        if (request.curl_headers && !leave_empty_body_unlabelled(request, request.curl_headers)) {
          set_up = CURLE_OUT_OF_MEMORY;
        }
        set(CURLOPT_HTTPHEADER, request.curl_headers);
      }
    }
  }
  if (set_up != CURLE_OK) return refuse_transfer(request, map_transfer_result(set_up, 0, false));
  request.write_length = 0;
  request.on_connection = false;
  request.last_activity_ms = now_ms();
  lock.unlock();
  if ((armed_failure("curl_multi_add_handle") ? CURLM_OUT_OF_MEMORY : curl_multi_add_handle(multi_, easy)) !=
      CURLM_OK) {
    lock.lock();
    return refuse_transfer(request, ERROR_NOT_ENOUGH_MEMORY);
  }
  active_.emplace(easy, handle);
  return 0;
}

// A transfer that could not be set up: nothing of it is kept, and the
// request ends with `error` as if the transfer had failed at once.
DWORD Engine::refuse_transfer(Request& request, DWORD error) {
  if (request.easy) curl_easy_cleanup(std::exchange(request.easy, nullptr));
  curl_slist_free_all(std::exchange(request.curl_headers, nullptr));
  curl_slist_free_all(std::exchange(request.curl_resolve, nullptr));
  request.done = true;
  request.done_error = error;
  request.error_posted = true;
  return error;
}

void Engine::end(Handle* handle) {
  Request& request = *handle->request;
  CURL* easy;
  {
    std::lock_guard lock(request.mutex);
    easy = std::exchange(request.easy, nullptr);
  }
  if (!easy) return;
  auto it = active_.find(easy);
  curl_multi_remove_handle(multi_, easy);
  curl_easy_cleanup(easy);
  curl_slist_free_all(std::exchange(request.curl_headers, nullptr));
  curl_slist_free_all(std::exchange(request.curl_resolve, nullptr));
  if (it != active_.end()) active_.erase(it);
}

void Engine::resume(Handle* handle) {
  Request& request = *handle->request;
  int still_paused = 0;
  CURL* easy;
  bool changed = false;
  {
    std::lock_guard lock(request.mutex);
    easy = request.easy;
    if (!easy || request.closed) return;
    if (request.upload_paused &&
        (request.pending_offset < request.pending.size() || request.upload_finished)) {
      request.upload_paused = false;
      changed = true;
    }
    if (request.download_paused && request.buffered() < kReceiveHold) {
      request.download_paused = false;
      changed = true;
    }
    if (request.upload_paused) still_paused |= CURLPAUSE_SEND;
    if (request.download_paused) still_paused |= CURLPAUSE_RECV;
  }
  if (changed) curl_easy_pause(easy, still_paused);
}

DWORD Engine::follow(CURL*& easy, const std::shared_ptr<Handle>& handle) {
  Request& request = *handle->request;
  std::unique_lock lock(request.mutex);
  if (request.closed) return ERROR_WINHTTP_OPERATION_CANCELLED;
  // One past the limit, or to where the connection does not go (another
  // scheme, no URL at all), the redirect fails.
  const std::string target = redirect_target(easy, request.location);
  if (++request.redirects > kMaxRedirects || target.empty()) return ERROR_WINHTTP_REDIRECT_FAILED;
  const std::string origin = origin_of(target.c_str());
  if (!origin.starts_with("http://") && !origin.starts_with("https://")) return ERROR_WINHTTP_REDIRECT_FAILED;
  const bool drops_body = redirect_drops_body(request.method, request.status);
  // The body went out as it was written and is not kept: it cannot go out again.
  if (!drops_body && request.uploads && !request.body_dropped) return ERROR_WINHTTP_REDIRECT_FAILED;
  if (drops_body) {
    request.body_dropped = true;
    request.method = "GET";
  }
  std::vector<std::string_view> dropped;
  if (request.body_dropped) dropped.push_back("content-type");
  // Credentials the caller named go only to the origin it named, and so
  // does a Host it named: another origin is told its own.
  if (origin != request.origin) dropped.insert(dropped.end(), {"authorization", "cookie", "host"});
  std::optional<curl_off_t> declared;
  curl_slist* headers = header_list(request, declared, dropped);
  // A request repeated with its empty body is labelled as it first went out.
  if (headers && !request.uploads && request.method != "GET" && request.method != "HEAD" &&
      !leave_empty_body_unlabelled(request, headers)) {
    curl_slist_free_all(std::exchange(headers, nullptr));
  }
  if (!headers) return ERROR_NOT_ENOUGH_MEMORY;
  curl_slist* old_headers = std::exchange(request.curl_headers, headers);
  request.following = false;
  request.on_connection = false;
  request.last_activity_ms = now_ms();
  // The rest of a body the request no longer sends is written to nowhere.
  std::optional<Notice> written;
  if (drops_body && !request.upload_finished) {
    request.body_declined = true;
    if (request.write_outstanding) written = complete_write(request);
  }
  lock.unlock();
  curl_multi_remove_handle(multi_, easy);
  // The target is asked with a copy of the transfer made afresh, holding its
  // options and the cookies it has so far but nothing of the head just read:
  // a handle run again keeps pointing at the last field of that head after
  // it lets the fields go, and a first field line of the target's head that
  // continues a field would be joined onto freed memory.
  CURL* fresh = curl_easy_duphandle(easy);
  CURLcode set_up = fresh ? CURLE_OK : CURLE_OUT_OF_MEMORY;
  if (fresh) {
    curl_slist* cookies = nullptr;
    curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &cookies);
    for (const curl_slist* cookie = cookies; cookie && set_up == CURLE_OK; cookie = cookie->next) {
      set_up = curl_easy_setopt(fresh, CURLOPT_COOKIELIST, cookie->data);
    }
    curl_slist_free_all(cookies);
    {
      std::lock_guard swap(request.mutex);
      request.easy = fresh;
    }
    active_.erase(easy);
    active_.emplace(fresh, handle);
    curl_easy_cleanup(std::exchange(easy, fresh));
  }
  if (set_up == CURLE_OK) set_up = curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
  if (set_up == CURLE_OK) set_up = curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (set_up == CURLE_OK && drops_body) {
    set_up = curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    if (set_up == CURLE_OK) set_up = curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
  }
  curl_slist_free_all(old_headers);
  if (written) post(handle, std::move(*written));
  if (set_up != CURLE_OK || curl_multi_add_handle(multi_, easy) != CURLM_OK) return ERROR_NOT_ENOUGH_MEMORY;
  return 0;
}

void Engine::finish(CURL* easy, CURLcode result) {
  auto it = active_.find(easy);
  if (it == active_.end()) return;
  std::shared_ptr<Handle> handle = it->second;
  Request& request = *handle->request;
  // Held back before it sent anything, the transfer starts again on a new
  // connection.
  if (result == CURLE_ABORTED_BY_CALLBACK && retries_on_fresh_connection(request)) {
    curl_multi_remove_handle(multi_, easy);
    if (curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L) == CURLE_OK && curl_multi_add_handle(multi_, easy) == CURLM_OK) {
      return;
    }
    result = CURLE_OUT_OF_MEMORY;
  }
  // A redirect's transfer ends with its body; the request goes on to the
  // target. The body is skipped, so one cut short of its length ends it too.
  DWORD redirect_error = 0;
  if ((result == CURLE_OK || result == CURLE_PARTIAL_FILE) && following(request)) {
    redirect_error = follow(easy, handle);
    if (!redirect_error) return;
  }
  long verify = 0;
  curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verify);
  std::optional<Notice> notice;
  {
    std::lock_guard lock(request.mutex);
    request.done = true;
    DWORD error = request.head_refused ? ERROR_WINHTTP_INVALID_SERVER_RESPONSE
                                       : map_transfer_result(result, verify, request.certificate_asked_without_one);
    // A field line the connection cannot split into a name and a value (a
    // trailer field with no colon, a fold before any field of a head) ends
    // the answer so.
    if (result == CURLE_BAD_FUNCTION_ARGUMENT && (request.headers_complete || request.status != 0)) {
      error = ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    }
    if (request.body_refused) error = request.body_refused;
    if (redirect_error) error = redirect_error;
    // Where the connection saw the body end, its chunks must have ended too.
    if (!error && request.reply_chunks && !request.reply_chunks->done()) error = ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    // A body cut short of its declared length ends like a complete one: the
    // reader compares what it got with the Content-Length it was told. It
    // can do so only when that header gives one readable length; otherwise
    // the cut is an error here, or it would pass for a whole body.
    if (result == CURLE_PARTIAL_FILE && request.headers_complete && request.content_length &&
        !request.content_length_unclear) {
      error = 0;
    }
    request.done_error = error;
    if (!error && request.headers_complete && !request.receive_called) request.body_declined = true;
    if (!request.closed && !request.error_posted) {
      if (!request.headers_complete) {
        request.error_posted = true;
        notice = async_result(request.write_outstanding ? WINHTTP_API_WRITE_DATA
                                                        : WINHTTP_API_RECEIVE_RESPONSE,
                              error ? error : ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
      } else if (request.read_outstanding && request.buffered() == 0) {
        request.read_outstanding = false;
        if (error) {
          request.error_posted = true;
          notice = async_result(WINHTTP_API_READ_DATA, error);
        } else {
          notice = read_complete(request.read_target, 0);  // the end of the body
        }
      } else if (request.write_outstanding) {
        // The transfer ended before it took this piece of the body: it never
        // will. After a whole answer the piece goes with the declined rest;
        // otherwise the write fails as any later one would, instead of
        // leaving the writer waiting for ever.
        if (request.body_declined) {
          notice = complete_write(request);
        } else {
          request.write_outstanding = false;
          request.error_posted = true;
          notice = async_result(WINHTTP_API_WRITE_DATA, error ? error : ERROR_WINHTTP_CONNECTION_ERROR);
        }
      }
    }
  }
  end(handle.get());
  if (notice) post(handle, std::move(*notice));
}

std::optional<int> Engine::check_timeouts() {
  const std::int64_t now = now_ms();
  std::vector<CURL*> expired;
  std::optional<std::int64_t> nearest;
  for (auto& [easy, handle] : active_) {
    Request& request = *handle->request;
    std::lock_guard lock(request.mutex);
    if (!request.on_connection) continue;
    const bool waiting_for_head = request.receive_called && !request.headers_complete;
    const bool waiting_for_body = request.read_outstanding && request.buffered() == 0;
    if (!waiting_for_head && !waiting_for_body && !request.write_outstanding) continue;
    const int limit = std::max(1, request.write_outstanding ? request.timeouts[2] : request.timeouts[3]);
    const std::int64_t since = waiting_for_head ? request.head_wait_since_ms : request.last_activity_ms;
    // Run out once the whole limit has passed.
    const std::int64_t left = since + limit + 1 - now;
    if (left <= 0) expired.push_back(easy);
    else nearest = std::min(nearest.value_or(left), left);
  }
  for (CURL* easy : expired) finish(easy, CURLE_OPERATION_TIMEDOUT);
  if (!nearest) return std::nullopt;
  return static_cast<int>(std::min<std::int64_t>(*nearest, std::numeric_limits<int>::max()));
}

}  // namespace orv_winhttp_module
