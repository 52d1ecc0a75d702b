// The module's exported entry points: the session, connection and request
// calls. Every call checks its handle and the request's state first; a call
// out of order or a second outstanding operation fails and is recorded as a
// misuse, as the caller must never make one.

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>

#include "engine.hpp"
#include "handles.hpp"
#include "websocket.hpp"

// C linkage and default visibility let the loader find the entries by plain name; everything in
// the unnamed namespace stays internal.
#define ORV_EXPORT extern "C" __attribute__((visibility("default")))

using namespace orv_winhttp_module;

namespace orv_winhttp_module {

// Connection and request handles share the session, so the engine stops when the last of them lets
// go, not when the session handle is closed. The null test covers a WinHttpOpen whose engine did
// not start.
Session::~Session() {
  if (engine) engine->stop();
}

}  // namespace orv_winhttp_module

namespace {

// Looks the handle up and insists on its kind. Entry points test this result first, so a bad
// handle is reported even while a failure is armed for the call.
std::shared_ptr<Handle> find_kind(HINTERNET raw, Handle::Kind kind, const char* call) {
  auto handle = find_handle(raw, call);
  if (handle && handle->kind != kind) {
    note_misuse(std::string(call) + ": wrong kind of handle");
    set_last_error(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return handle;
}

// Sets the code and returns the BOOL for failure, so that entry points can leave in one statement.
BOOL fail(DWORD code) {
  set_last_error(code);
  return 0;
}

// For calls the caller must never make, as opposed to fail, which covers ordinary bad arguments
// and is not recorded.
BOOL misuse(const char* call, const char* what, DWORD code = ERROR_WINHTTP_INCORRECT_HANDLE_STATE) {
  note_misuse(std::string(call) + ": " + what);
  return fail(code);
}

// Header lines separated by CR LF; a lone CR or LF, a NUL or a line without
// a name would let one header become several, so the whole text is refused.
bool add_header_lines(Request& request, std::string_view text) {
  // Lines collect here and join the request only once the whole text has passed. "A: 1\r\nbad"
  // therefore adds nothing, not even its first line.
  std::string lines;
  while (!text.empty()) {
    std::size_t end = text.find("\r\n");
    // Without a further CR LF, end is npos and substr takes the rest, so a last line without a
    // terminator still counts and gains one below.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
    // An empty line would end the header block on the wire, so "A: 1\r\n\r\nB: 2" is stored as two
    // adjacent headers.
    if (line.empty()) continue;
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
    // would stop before it.
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    lines.append(line).append("\r\n");
  }
  request.header_text += lines;
  return true;
}

// Returns the PEM text, or an empty string when the DER does not parse or cannot be written.
// Callers recognise failure by the empty result.
std::string der_to_pem(const BYTE* der, DWORD length, bool key) {
  std::string out;
  const unsigned char* cursor = der;
  BIO* bio = BIO_new(BIO_s_mem());
  bool written = false;
  if (key) {
    if (EVP_PKEY* pkey = d2i_AutoPrivateKey(nullptr, &cursor, length)) {
      written = PEM_write_bio_PrivateKey(bio, pkey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
      EVP_PKEY_free(pkey);
    }
  } else if (X509* certificate = d2i_X509(nullptr, &cursor, length)) {
    written = PEM_write_bio_X509(bio, certificate) == 1;
    X509_free(certificate);
  }
  if (written) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // `data` points into the BIO's own memory, so the text is copied out before BIO_free.
    out.assign(data, static_cast<std::size_t>(size));
  }
  BIO_free(bio);
  return out;
}

// Describes a request in one line for the recorder. The caller holds the request's mutex, as the
// fields read here are guarded by it.
std::string sent_record(const Handle& handle, const Request& request) {
  std::string out = request.method;
  out += request.secure ? " https://" : " http://";
  out += orv_winhttp::from_wide(handle.connection->host);
  out += ":" + std::to_string(handle.connection->port);
  out += request.path;
  out += " timeouts=";
  for (int i = 0; i < 4; ++i) out += std::to_string(request.timeouts[i]) + (i < 3 ? "," : "");
  out += " redirect_policy=" + std::to_string(request.redirect_policy);
  out += " disabled=" + std::to_string(request.disabled_features);
  // Only whether a certificate is set goes into the record, never its contents or the key.
  out += request.client_cert_pem.empty() ? " client_cert=0" : " client_cert=1";
  out += request.upgrade_to_websocket ? " websocket=1" : " websocket=0";
  out += handle.session->http2 ? " http2=1" : " http2=0";
  out += " max_connections=" + std::to_string(handle.session->max_connections.load());
  out += " total=" + std::to_string(request.total_length);
  out += " headers=";
  // Keeps the record on one line: LF is dropped and CR becomes '|', so "A: 1\r\nB: 2\r\n" reads
  // "A: 1|B: 2|".
  for (char c : request.header_text) {
    if (c == '\n') continue;
    out += c == '\r' ? '|' : c;
  }
  return out;
}

void resume_transfer(const std::shared_ptr<Handle>& handle) {
  auto engine = handle->session->engine;
  // The closure holds the shared handle, so the object stays alive until the engine has run it,
  // even if the caller closes the handle meanwhile.
  engine->run([engine, handle] { engine->resume(handle.get()); });
}

// After a call that starts a wait for the network: its time-out is one more
// deadline for the engine, which sleeps until the nearest one it knows of.
void watch_wait(const std::shared_ptr<Handle>& handle, bool resume) {
  if (resume) resume_transfer(handle);
  else handle->session->engine->wake();
}

}  // namespace

ORV_EXPORT HINTERNET WinHttpOpen(const WCHAR* agent, DWORD, const WCHAR*, const WCHAR*, DWORD flags) {
  if (armed_failure("WinHttpOpen")) return nullptr;
  if ((flags & WINHTTP_FLAG_ASYNC) == 0) {
    misuse("WinHttpOpen", "only asynchronous sessions are provided", ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto session = std::make_shared<Session>();
  if (agent) session->agent = orv_winhttp::from_wide(wide_text(agent));
  // The engine is started before a handle is registered, so a failed start leaves no handle behind
  // for the caller to close.
  session->engine = Engine::start();
  if (!session->engine) {
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto handle = std::make_shared<Handle>();
  handle->kind = Handle::Kind::Session;
  handle->session = std::move(session);
  return register_handle(std::move(handle));
}

ORV_EXPORT WINHTTP_STATUS_CALLBACK WinHttpSetStatusCallback(HINTERNET raw, WINHTTP_STATUS_CALLBACK callback,
                                                            DWORD, DWORD_PTR) {
  auto handle = find_kind(raw, Handle::Kind::Session, "WinHttpSetStatusCallback");
  if (!handle || armed_failure("WinHttpSetStatusCallback")) return WINHTTP_INVALID_STATUS_CALLBACK;
  // The callback belongs to the session, so connections and requests opened from it share the one
  // set here. exchange swaps it in one step and returns the previous one.
  return handle->session->callback.exchange(callback);
}

ORV_EXPORT HINTERNET WinHttpConnect(HINTERNET raw, const WCHAR* host, WORD port, DWORD) {
  auto session = find_kind(raw, Handle::Kind::Session, "WinHttpConnect");
  if (!session || armed_failure("WinHttpConnect")) return nullptr;
  if (!host || !*host) {
    set_last_error(ERROR_WINHTTP_INVALID_URL);
    return nullptr;
  }
  auto handle = std::make_shared<Handle>();
  handle->kind = Handle::Kind::Connection;
  // Shares ownership of the session, which keeps its engine running for as long as this connection
  // or one of its requests exists.
  handle->session = session->session;
  handle->connection = std::make_shared<Connection>(Connection{wide_text(host), port});
  return register_handle(std::move(handle));
}

ORV_EXPORT HINTERNET WinHttpOpenRequest(HINTERNET raw, const WCHAR* verb, const WCHAR* path, const WCHAR*,
                                        const WCHAR*, const WCHAR**, DWORD flags) {
  auto connection = find_kind(raw, Handle::Kind::Connection, "WinHttpOpenRequest");
  if (!connection || armed_failure("WinHttpOpenRequest")) return nullptr;
  auto request = std::make_shared<Request>();
  request->method = verb && *verb ? orv_winhttp::from_wide(wide_text(verb)) : "GET";
  request->path = path && *path ? orv_winhttp::from_wide(wide_text(path)) : "/";
  // Method and path go into the request line, where a space or line break would split it: "/a b"
  // is refused and must arrive as "/a%20b". front() is valid because an empty path has become "/"
  // already.
  if (request->path.front() != '/' || request->path.find_first_of(" \r\n") != std::string::npos ||
      request->method.find_first_of(" \r\n:") != std::string::npos) {
    set_last_error(ERROR_WINHTTP_INVALID_URL);
    return nullptr;
  }
  request->secure = (flags & WINHTTP_FLAG_SECURE) != 0;
  auto handle = std::make_shared<Handle>();
  handle->kind = Handle::Kind::Request;
  handle->session = connection->session;
  handle->connection = connection->connection;
  handle->request = std::move(request);
  return register_handle(std::move(handle));
}

ORV_EXPORT BOOL WinHttpSetTimeouts(HINTERNET raw, int resolve, int connect, int send, int receive) {
  auto handle = find_handle(raw, "WinHttpSetTimeouts");
  if (!handle) return 0;
  if (armed_failure("WinHttpSetTimeouts")) return 0;
  // All four values are checked before any is stored, so a refused call leaves the earlier
  // time-outs as they were.
  if (resolve < -1 || connect < -1 || send < -1 || receive < -1) return fail(ERROR_INVALID_PARAMETER);
  if (handle->request) {
    std::lock_guard lock(handle->request->mutex);
    const int values[4] = {resolve, connect, send, receive};
    // -1 becomes 2^30 ms, about 12 days, so deadline code can add it like any other number. 0 is
    // stored as 0.
    for (int i = 0; i < 4; ++i) handle->request->timeouts[i] = values[i] < 0 ? 1 << 30 : values[i];
  }
  return 1;
}

ORV_EXPORT BOOL WinHttpSetOption(HINTERNET raw, DWORD option, void* buffer, DWORD length) {
  auto handle = find_handle(raw, "WinHttpSetOption");
  if (!handle) return 0;
  // A test can arm a failure for the call as a whole or for one option, for example
  // "WinHttpSetOption#88".
  if (armed_failure("WinHttpSetOption") || armed_failure("WinHttpSetOption#" + std::to_string(option))) {
    return 0;
  }
  // Demands exactly four bytes and copies them with memcpy, so the caller's buffer needs no
  // particular alignment.
  auto read_dword = [&](DWORD& out) {
    if (!buffer || length != sizeof(DWORD)) return false;
    std::memcpy(&out, buffer, sizeof out);
    return true;
  };
  DWORD value = 0;
  Request* request = handle->request.get();
  switch (option) {
    case WINHTTP_OPTION_CONTEXT_VALUE: {
      if (!buffer || length != sizeof(DWORD_PTR)) return fail(ERROR_INVALID_PARAMETER);
      DWORD_PTR context = 0;
      std::memcpy(&context, buffer, sizeof context);
      // The context is atomic and needs no request lock, so it can be set on any kind of handle,
      // even after sending.
      handle->context.store(context);
      return 1;
    }
    case WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL:
      if (handle->kind != Handle::Kind::Session || !read_dword(value)) return fail(ERROR_INVALID_PARAMETER);
      handle->session->http2.store((value & WINHTTP_PROTOCOL_FLAG_HTTP2) != 0);
      return 1;
    case WINHTTP_OPTION_MAX_CONNS_PER_SERVER:
    case WINHTTP_OPTION_MAX_CONNS_PER_1_0_SERVER: {
      if (handle->kind != Handle::Kind::Session || !read_dword(value) || value == 0) {
        return fail(ERROR_INVALID_PARAMETER);
      }
      // Kept in the session for the request record and also handed to the engine, which applies
      // the limit in its own run of work.
      handle->session->max_connections.store(value);
      auto engine = handle->session->engine;
      engine->run([engine, value] { engine->set_max_connections(static_cast<long>(value)); });
      return 1;
    }
    // Options not handled so far need a request that is not yet sent; the second switch deals with
    // them under its lock.
    default:
      break;
  }
  if (!request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
  std::lock_guard lock(request->mutex);
  // WinHttpSendRequest sets `sent` under this same mutex, so an option either lands before the
  // send or is refused, never halfway.
  if (request->sent) return misuse("WinHttpSetOption", "option set after the request was sent");
  switch (option) {
    case WINHTTP_OPTION_REDIRECT_POLICY:
      if (!read_dword(value) || value > WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS) return fail(ERROR_INVALID_PARAMETER);
      request->redirect_policy = value;
      return 1;
    case WINHTTP_OPTION_DISABLE_FEATURE:
      if (!read_dword(value)) return fail(ERROR_INVALID_PARAMETER);
      request->disabled_features |= value;
      return 1;
    case WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET:
      request->upgrade_to_websocket = true;
      return 1;
    case WINHTTP_OPTION_CLIENT_CERT_CONTEXT: {
      // The old pair is dropped first. A failed replacement thus leaves the request with no
      // certificate instead of silently keeping the earlier one.
      request->client_cert_pem.clear();
      request->client_key_pem.clear();
      // WINHTTP_NO_CLIENT_CERT_CONTEXT: clearing the pair was the whole job.
      if (!buffer) return 1;
      if (length != sizeof(CERT_CONTEXT)) return fail(ERROR_INVALID_PARAMETER);
      const auto* certificate = static_cast<const CERT_CONTEXT*>(buffer);
      // Converted to the request's own PEM text at once, so the caller may free the certificate
      // context as soon as this call returns.
      request->client_cert_pem = der_to_pem(certificate->pbCertEncoded, certificate->cbCertEncoded, false);
      if (certificate->pbPrivateKey) {
        request->client_key_pem = der_to_pem(certificate->pbPrivateKey, certificate->cbPrivateKey, true);
      }
      if (request->client_cert_pem.empty()) return fail(ERROR_INVALID_PARAMETER);
      return 1;
    }
    default:
      return fail(ERROR_INVALID_PARAMETER);
  }
}

ORV_EXPORT BOOL WinHttpQueryOption(HINTERNET raw, DWORD option, void* buffer, DWORD* length) {
  auto handle = find_handle(raw, "WinHttpQueryOption");
  if (!handle) return 0;
  if (armed_failure("WinHttpQueryOption") || armed_failure("WinHttpQueryOption#" + std::to_string(option))) {
    return 0;
  }
  if (!length) return fail(ERROR_INVALID_PARAMETER);
  // Supports asking for the size first: with a null or short buffer it stores the size needed and
  // fails with ERROR_INSUFFICIENT_BUFFER. On success length holds the bytes written.
  auto write = [&](const void* value, DWORD size) -> BOOL {
    if (!buffer || *length < size) {
      *length = size;
      return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, value, size);
    *length = size;
    return 1;
  };
  switch (option) {
    case WINHTTP_OPTION_CONTEXT_VALUE: {
      const DWORD_PTR context = handle->context.load();
      return write(&context, sizeof context);
    }
    case WINHTTP_OPTION_HTTP_PROTOCOL_USED: {
      if (!handle->request) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
      long version;
      {
        std::lock_guard lock(handle->request->mutex);
        // The protocol is settled only once the answer's headers are in, so an earlier question is
        // refused instead of answered with 0.
        if (!handle->request->headers_complete) return fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        version = handle->request->http_version;
      }
      DWORD flags = 0;
      if (version == CURL_HTTP_VERSION_2_0) flags = WINHTTP_PROTOCOL_FLAG_HTTP2;
      if (version == CURL_HTTP_VERSION_3) flags = WINHTTP_PROTOCOL_FLAG_HTTP3;
      return write(&flags, sizeof flags);
    }
    default:
      return fail(ERROR_INVALID_PARAMETER);
  }
}

ORV_EXPORT BOOL WinHttpAddRequestHeaders(HINTERNET raw, const WCHAR* headers, DWORD length, DWORD) {
  auto handle = find_kind(raw, Handle::Kind::Request, "WinHttpAddRequestHeaders");
  if (!handle || armed_failure("WinHttpAddRequestHeaders")) return 0;
  if (!headers) return fail(ERROR_INVALID_PARAMETER);
  Request& request = *handle->request;
  std::lock_guard lock(request.mutex);
  if (request.sent) return misuse("WinHttpAddRequestHeaders", "headers added after sending");
  if (!add_header_lines(request, orv_winhttp::from_wide(wide_text(headers, length)))) return fail(ERROR_INVALID_PARAMETER);
  return 1;
}

ORV_EXPORT BOOL WinHttpSendRequest(HINTERNET raw, const WCHAR* headers, DWORD headers_length, void*,
                                   DWORD optional_length, DWORD total_length, DWORD_PTR context) {
  auto handle = find_kind(raw, Handle::Kind::Request, "WinHttpSendRequest");
  if (!handle || armed_failure("WinHttpSendRequest")) return 0;
  // A body cannot be passed along with the send; it goes through WinHttpWriteData afterwards.
  if (optional_length > 0) return fail(ERROR_INVALID_PARAMETER);
  Request& request = *handle->request;
  bool websocket;
  {
    std::lock_guard lock(request.mutex);
    if (request.sent) return misuse("WinHttpSendRequest", "request sent twice");
    if (headers && !add_header_lines(request, orv_winhttp::from_wide(wide_text(headers, headers_length)))) {
      return fail(ERROR_INVALID_PARAMETER);
    }
    if (request.upgrade_to_websocket) {
      // Tested before `sent` is set, so a refused upgrade fails inside this call and no
      // notification follows.
      if (const DWORD refused = refuse_upgrade_head(*handle, request)) return fail(refused);
    }
    // From here on options, further headers and a second send are refused. The flag is set under
    // the lock, so of two simultaneous sends only one gets through.
    request.sent = true;
    request.total_length = total_length;
    websocket = request.upgrade_to_websocket;
    if (recording_sent_requests()) record_sent_request(sent_record(*handle, request));
  }
  // Stored before any work is started, so that the first notification already finds the caller's
  // context.
  handle->context.store(context);
  // Upgrades have a start of their own and never reach the engine's begin.
  if (websocket) return start_upgrade(handle);
  auto engine = handle->session->engine;
  engine->run([engine, handle] {
    // This call may already have returned success, so a failed start can be reported only as a
    // notification.
    if (const DWORD error = engine->begin(handle, *handle->session)) {
      post(handle, async_result(WINHTTP_API_SEND_REQUEST, error));
      return;
    }
    Notice notice;
    notice.status = WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE;
    post(handle, std::move(notice));
  });
  return 1;
}

// Copies the bytes into the request, so the caller's buffer is free again on return.
// WRITE_COMPLETE still has to arrive before the next write.
ORV_EXPORT BOOL WinHttpWriteData(HINTERNET raw, const void* buffer, DWORD length, DWORD*) {
  auto handle = find_kind(raw, Handle::Kind::Request, "WinHttpWriteData");
  if (!handle || armed_failure("WinHttpWriteData")) return 0;
  if (!buffer && length > 0) return fail(ERROR_INVALID_PARAMETER);
  Request& request = *handle->request;
  bool completed_at_once = false;
  bool resume = false;
  {
    std::lock_guard lock(request.mutex);
    if (!request.sent || request.receive_called || request.upgrade_to_websocket) {
      return misuse("WinHttpWriteData", "write outside the upload");
    }
    if (request.write_unfinished) return misuse("WinHttpWriteData", "second outstanding write");
    if (!request.uploads) return misuse("WinHttpWriteData", "the request announced no body");
    // A transfer that is over refuses writes, except where the server answered without wanting the
    // rest: those still succeed, so the caller can finish its upload normally.
    if (request.error_posted || (request.done && !request.body_declined)) {
      return fail(request.done_error ? request.done_error : ERROR_WINHTTP_CONNECTION_ERROR);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::string payload;
    if (request.body_declined) {
      // The server answered without the rest of the body: it goes nowhere.
    } else if (request.chunked) {
      // The caller's bytes carry chunk framing and only the payload goes on. From
      // "5\r\nhello\r\n", 10 bytes, the payload is "hello"; a write of just "5\r\n" leaves none.
      if (!request.decoder.feed(bytes, length, payload)) return fail(ERROR_INVALID_PARAMETER);
      if (request.decoder.finished()) request.upload_finished = true;
    } else {
      payload.assign(reinterpret_cast<const char*>(bytes), length);
    }
    // The caller's count, framing included, since that is what the completion must report: 10 in
    // the example above, not 5.
    request.write_length = length;
    // Two flags: this one bars a second write until the current one is finished, while
    // write_outstanding says that bytes are waiting for the engine to take them.
    request.write_unfinished = true;
    request.last_activity_ms = now_ms();
    // An empty write, bare chunk framing or a declined body leaves the engine nothing to take, so
    // nothing later would complete the write; it is completed here.
    if (payload.empty()) {
      completed_at_once = true;
    } else {
      request.pending = std::move(payload);
      request.pending_offset = 0;
      request.write_outstanding = true;
    }
    // The engine reads the pending bytes at its next call unless it paused.
    resume = request.upload_paused;
  }
  if (completed_at_once) {
    // Posted after the lock is released, as are the other notices this function leads to.
    post(handle, dword_notice(WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE, length));
    if (resume) resume_transfer(handle);
  } else {
    watch_wait(handle, resume);
  }
  return 1;
}

ORV_EXPORT BOOL WinHttpReceiveResponse(HINTERNET raw, void*) {
  auto handle = find_kind(raw, Handle::Kind::Request, "WinHttpReceiveResponse");
  if (!handle || armed_failure("WinHttpReceiveResponse")) return 0;
  Request& request = *handle->request;
  bool resume;
  {
    // A unique_lock instead of a lock_guard, because post_head_if_ready is handed the lock itself.
    std::unique_lock lock(request.mutex);
    if (!request.sent || request.receive_called) return misuse("WinHttpReceiveResponse", "response asked twice or before sending");
    if (request.write_unfinished) return misuse("WinHttpReceiveResponse", "response asked during a write");
    request.receive_called = true;
    // Asking for the response ends the upload, even if a chunked body never brought its final
    // chunk.
    request.upload_finished = true;
    request.last_activity_ms = now_ms();
    // The wait for the head is timed from this call, not from the send, so a slow upload does not
    // use up its time.
    request.head_wait_since_ms = request.last_activity_ms;
    resume = request.upload_paused;
    // The server may have answered during the upload; the head is then posted now, since no later
    // event would announce it.
    post_head_if_ready(request, handle, lock);
  }
  notify_receive_called(handle);
  watch_wait(handle, resume);
  return 1;
}

ORV_EXPORT BOOL WinHttpQueryHeaders(HINTERNET raw, DWORD level, const WCHAR*, void* buffer, DWORD* length,
                                    DWORD*) {
  auto handle = find_kind(raw, Handle::Kind::Request, "WinHttpQueryHeaders");
  if (!handle || armed_failure("WinHttpQueryHeaders")) return 0;
  if (!length) return fail(ERROR_INVALID_PARAMETER);
  Request& request = *handle->request;
  std::lock_guard lock(request.mutex);
  // Tests whether the head was posted, not merely received, so the caller cannot read headers
  // ahead of their notification.
  if (!request.headers_posted) return misuse("WinHttpQueryHeaders", "headers queried before they arrived");
  if (level == (WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER)) {
    const DWORD status = static_cast<DWORD>(request.status);
    if (!buffer || *length < sizeof status) {
      *length = sizeof status;
      return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, &status, sizeof status);
    *length = sizeof status;
    return 1;
  }
  if (level == WINHTTP_QUERY_RAW_HEADERS_CRLF) {
    const std::u16string text = orv_winhttp::to_wide(request.head_block);
    // The size needed includes the terminating NUL, while a successful call reports the length
    // without it: 10 characters need 22 bytes and report 20.
    const DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
    if (!buffer || *length < needed) {
      *length = needed;
      return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), needed);
    *length = needed - sizeof(char16_t);
    return 1;
  }
  return fail(ERROR_INVALID_PARAMETER);
}

ORV_EXPORT BOOL WinHttpReadData(HINTERNET raw, void* buffer, DWORD length, DWORD*) {
  auto handle = find_kind(raw, Handle::Kind::Request, "WinHttpReadData");
  if (!handle || armed_failure("WinHttpReadData")) return 0;
  if (!buffer || length == 0) return fail(ERROR_INVALID_PARAMETER);
  Request& request = *handle->request;
  std::optional<Notice> notice;
  bool resume = false;
  {
    std::lock_guard lock(request.mutex);
    if (!request.headers_posted) return misuse("WinHttpReadData", "read before the headers");
    // An upgrade agreed to has no body: its bytes are the WebSocket's.
    if (request.upgrade_to_websocket && request.status == 101) return misuse("WinHttpReadData", "read of an agreed upgrade");
    if (request.read_unfinished) return misuse("WinHttpReadData", "second outstanding read");
    // The failure was already delivered once by notification, so later reads fail directly with
    // the same code.
    if (request.error_posted) return fail(request.done_error ? request.done_error : ERROR_WINHTTP_CONNECTION_ERROR);
    request.last_activity_ms = now_ms();
    request.read_unfinished = true;
    // Buffered bytes come before the end or an error, so a body cut short still yields all that
    // arrived before the failure is told.
    if (request.buffered() > 0) {
      const std::size_t k = std::min<std::size_t>(length, request.buffered());
      std::memcpy(buffer, request.buffer.data() + request.buffer_offset, k);
      // With 100 bytes buffered and room for 64, this read takes 64 and moves the offset; the next
      // takes 36 and empties the buffer. Bytes left over are never shifted, so small reads stay
      // cheap.
      request.buffer_offset += k;
      if (request.buffer_offset == request.buffer.size()) {
        request.buffer.clear();
        request.buffer_offset = 0;
      }
      notice = read_complete(buffer, static_cast<DWORD>(k));
      // Taking bytes makes room, so a download paused on a full buffer can go on.
      resume = request.download_paused;
    } else if (request.done) {
      if (request.done_error) {
        request.error_posted = true;
        notice = async_result(WINHTTP_API_READ_DATA, request.done_error);
      } else {
        // No bytes left and no error: the 0-byte completion tells the caller that the body is
        // complete.
        notice = read_complete(buffer, 0);
      }
    } else {
      // Nothing has arrived yet, so the caller's buffer is remembered and filled later. It must
      // stay valid until the completion.
      request.read_outstanding = true;
      request.read_target = buffer;
      request.read_capacity = length;
      resume = request.download_paused;
    }
  }
  if (notice) {
    post(handle, std::move(*notice));
    if (resume) resume_transfer(handle);
  } else if (handle->socket) {
    notify_read_called(handle);  // an upgrade's connection reads the answer that refused it
  } else {
    watch_wait(handle, resume);
  }
  return 1;
}

ORV_EXPORT BOOL WinHttpCloseHandle(HINTERNET raw) {
  auto handle = find_handle(raw, "WinHttpCloseHandle");
  if (!handle) return 0;
  if (armed_failure("WinHttpCloseHandle")) return 0;
  if (handle->request) {
    {
      std::lock_guard lock(handle->request->mutex);
      // Marked under the lock before the engine is asked to end the transfer, so work running in
      // between can already see that the handle is closed.
      handle->request->closed = true;
    }
    auto engine = handle->session->engine;
    // The closure keeps the handle alive until the engine has let go of it, though the caller may
    // not use it after this call.
    engine->run([engine, handle] { engine->end(handle.get()); });
  }
  if (handle->socket) close_socket_handle(handle);
  // Comes last, after the transfer's end has been requested and a socket has been closed.
  post_closing(handle);
  return 1;
}
