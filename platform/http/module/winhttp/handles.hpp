#pragma once
// The objects behind the module's handles. A handle is the address of a
// Handle; the registry keeps it alive from creation until its closing notice
// has been delivered, so a call with a stale or unknown handle is refused
// (and recorded by the misuse checker) instead of touching freed memory.

#include <curl/curl.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/winhttp/orv_winhttp.h"
#include "orv/winhttp/wide_text.hpp"
#include "reply_chunks.hpp"

namespace orv_winhttp_module {

class Engine;
struct Handle;
struct WebSocketConnection;

// Reports the failure of a call to the loader's last error; returns FALSE/null.
void set_last_error(DWORD code);

// Records a misuse of the interface (the call also fails).
void note_misuse(std::string text);

// True when a test armed a failure of this call ("WinHttpSetOption#88" names
// one option); the error is then the last error.
bool armed_failure(const std::string& call);

// The wait an engine turn chose, for the tests: milliseconds until the
// nearest time-out, kWaitUntilWoken with nothing in flight, or
// kTransfersInFlight when none of its transfers waits on a time-out.
inline constexpr int kWaitUntilWoken = -1;
inline constexpr int kTransfersInFlight = -2;
void note_engine_wait(int wait_ms);
// The wait a WebSocket connection's latest turn chose: milliseconds, or -1
// until it is woken.
void note_socket_wait(int wait_ms);
// Counts the turns of every WebSocket connection's frame loop, for the
// tests: a loop that turns with nothing to do shows as a count that runs on.
void note_socket_turn();
// Counts the WebSocket connection threads still running, for the tests: a
// thread outlives its handle while it closes the socket, and a test that
// ends meanwhile would cut it off.
void connection_thread_started();
void connection_thread_ended();

enum class DispatchMode : int { Async = 0, Inline = 1, Chaos = 2 };
DispatchMode dispatch_mode();
// True on a session's engine thread, which may deliver its own notices.
bool on_engine_thread();

struct Session {
  ~Session();
  // Sent as the User-Agent of every request that names none of its own;
  // fixed when the session opens.
  std::string agent;
  std::atomic<WINHTTP_STATUS_CALLBACK> callback{nullptr};
  std::atomic<bool> http2{false};
  std::atomic<DWORD> max_connections{0};
  std::shared_ptr<Engine> engine;
};

struct Connection {
  std::u16string host;
  WORD port = 0;
};

// The upload of a request whose body length is unknown arrives in chunked
// framing; the decoder recovers the payload so that the engine can frame it
// for whichever protocol the connection speaks.
class ChunkDecoder {
 public:
  // Appends the payload of `bytes` to `payload`; false on malformed framing.
  bool feed(const std::uint8_t* bytes, std::size_t length, std::string& payload);
  bool finished() const { return state_ == State::Done; }

 private:
  enum class State { Size, SizeLf, Data, DataCr, DataLf, LastCr, LastLf, Done };
  State state_ = State::Size;
  std::uint64_t remaining_ = 0;
  unsigned digits_ = 0;
};

struct Request {
  std::mutex mutex;
  // Set by the open and option calls.
  std::string method;
  std::string path;
  bool secure = false;
  std::string header_text;  // "name: value\r\n" lines as added
  int timeouts[4] = {0, 60000, 30000, 30000};
  DWORD redirect_policy = 1;
  DWORD disabled_features = 0;
  bool upgrade_to_websocket = false;
  std::string client_cert_pem;
  std::string client_key_pem;

  // Progress, as the caller's calls and the engine advance it.
  bool sent = false;
  bool receive_called = false;
  bool headers_complete = false;
  bool headers_posted = false;
  bool error_posted = false;
  bool done = false;
  bool closed = false;
  DWORD done_error = 0;
  std::string head_block;  // status line and header lines of the final response
  // The one length the final response's Content-Length headers give, and
  // whether the head leaves it unclear: an unreadable value, a list, two
  // lengths or a transfer coding.
  std::optional<std::uint64_t> content_length;
  bool content_length_unclear = false;
  bool content_length_invalid = false;  // values that differ, or one that is no length
  bool transfer_coded = false;
  bool chunked_reply = false;  // a Transfer-Encoding names chunked
  std::optional<ReplyChunks> reply_chunks;  // the final reply's chunked body, read to the letter
  DWORD body_refused = 0;  // the error a body the reply's own reader refused ends with
  bool head_refused = false;  // an answer the connection would read otherwise, or past the bound on heads
  std::size_t head_size = 0;     // bytes of the heads so far, interim ones included
  std::size_t trailer_size = 0;  // bytes of the trailer fields so far
  std::string location;          // where the head says a redirect goes, if it names a place
  bool following = false;        // the engine goes on to the Location of the head just ended
  int redirects = 0;             // followed so far
  std::string origin;            // "scheme://host:port" the request was opened for
  bool body_dropped = false;     // a redirect turned the request into one without its body
  long status = 0;
  long http_version = 0;

  // Upload.
  DWORD total_length = 0;  // as given to the send call
  bool uploads = false;
  bool chunked = false;
  ChunkDecoder decoder;
  std::string pending;  // payload bytes of the outstanding write
  std::size_t pending_offset = 0;
  bool write_outstanding = false;
  DWORD write_length = 0;
  bool upload_paused = false;
  bool upload_finished = false;
  // The server refused the body before taking it all (a status of 300 or
  // more), or gave its whole answer first: the rest of the body is written
  // to nowhere, so that the caller reaches the answer.
  bool body_declined = false;

  // Download: bytes received and not yet read, and the caller's read.
  std::string buffer;
  std::size_t buffer_offset = 0;
  bool download_paused = false;
  bool read_outstanding = false;  // waiting for bytes from the network
  bool read_unfinished = false;   // its completion not yet delivered
  bool write_unfinished = false;
  void* read_target = nullptr;
  DWORD read_capacity = 0;

  // Engine-side.
  CURL* easy = nullptr;
  curl_slist* curl_headers = nullptr;
  curl_slist* curl_resolve = nullptr;  // a test's address for the host
  bool certificate_asked_without_one = false;
  bool held_back = false;         // from a kept connection that held bytes nobody asked for
  bool fresh_connection = false;  // and so sent on new connections only
  // The transfer has its connection and goes out. Until then it waits for a
  // free one (the session's connection limit) or connects under the
  // engine's connect time-out: no wait for the server, so its own
  // time-outs do not run yet.
  bool on_connection = false;
  std::int64_t last_activity_ms = 0;
  // When the wait for the head began: the later of the response asked for
  // and the transfer going out (each redirect followed goes out afresh).
  // The head is one receive: all of it, interim answers included, comes
  // within the receive time-out of this, however steadily its lines come.
  std::int64_t head_wait_since_ms = 0;
  char error_text[CURL_ERROR_SIZE] = {};

  std::size_t buffered() const { return buffer.size() - buffer_offset; }
};

// One queued status notice for a handle.
struct Notice {
  DWORD status = 0;
  void* external = nullptr;  // READ_COMPLETE of a request: the caller's buffer
  std::uint8_t inline_info[16] = {};
  DWORD length = 0;
  bool uses_inline = false;
  // The read or write this notice completes: until it is delivered the
  // caller may not start another one.
  enum class Completes : std::uint8_t { Nothing, Read, Write } completes = Completes::Nothing;
};

struct Handle : std::enable_shared_from_this<Handle> {
  enum class Kind { Session, Connection, Request, Socket };
  Kind kind = Kind::Session;
  std::shared_ptr<Session> session;
  std::shared_ptr<Connection> connection;  // Connection, Request, Socket
  std::shared_ptr<Request> request;        // Request
  std::shared_ptr<WebSocketConnection> socket;  // Socket, and a Request being upgraded
  std::atomic<DWORD_PTR> context{0};

  // Per-handle FIFO of notices; the closing notice is the last one.
  std::mutex queue_mutex;
  std::deque<Notice> queue;
  bool delivering = false;
  bool closing_queued = false;
};

std::shared_ptr<Handle> find_handle(HINTERNET handle, const char* call);
HINTERNET register_handle(std::shared_ptr<Handle> handle);
void unregister_handle(Handle* handle);

// Queues a notice for the handle; dropped once the closing notice is queued.
void post(const std::shared_ptr<Handle>& handle, Notice notice);
// Queues the closing notice (once); the handle leaves the registry after it.
void post_closing(const std::shared_ptr<Handle>& handle);

Notice async_result(DWORD api, DWORD error);
// The completion of a read of `length` bytes into the caller's `target`.
Notice read_complete(void* target, DWORD length);
Notice dword_notice(DWORD status, DWORD value);

// The platform's error code for a failed certificate check.
DWORD certificate_code(long verify_result);
// The platform's error code for a finished transfer.
DWORD map_transfer_result(CURLcode code, long verify_result, bool certificate_asked_without_one);

// The code of a status line read from where it begins: three digits, then a
// blank, the line's end or nothing. None for "20", "2000" or "200x", whose
// code one reader would take for another's.
inline std::optional<long> status_code(std::string_view text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.size() < 3 || !digit(text[0]) || !digit(text[1]) || !digit(text[2])) return std::nullopt;
  if (text.size() > 3 && text[3] != ' ' && text[3] != '\t' && text[3] != '\r' && text[3] != '\n') return std::nullopt;
  return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
}

// The code of the status line `line`, taken after any run of blanks past
// the protocol name, as a reader of a status line may take it. Read at a
// fixed place, a code after two spaces would be none: an interim answer
// would pass for the final one, and an upgrade's answer would be read
// otherwise than a request's.
inline std::optional<long> status_line_code(std::string_view line) {
  const std::size_t space = line.find(' ');
  const std::size_t digits = space == std::string_view::npos ? space : line.find_first_not_of(" \t", space);
  return digits == std::string_view::npos ? std::nullopt : status_code(line.substr(digits));
}

// A length as the reader of a head reads one: an optional "+" and decimal
// digits, within 64 bits.
inline std::optional<std::uint64_t> read_length(std::string_view value) {
  const std::string_view digits = value.starts_with('+') ? value.substr(1) : value;
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return length;
}

// Whether one of the "name: value" lines of a request's header text is
// named `name` (given in lower case), in any letter case.
bool names_header(std::string_view header_text, std::string_view name);

// The NUL-terminated text, or the first `length` units (length (DWORD)-1: up to the NUL).
inline std::u16string wide_text(const WCHAR* text, DWORD length = static_cast<DWORD>(-1)) {
  if (!text) return {};
  return length == static_cast<DWORD>(-1) ? std::u16string(text) : std::u16string(text, length);
}

// Test API state.
void trusted_certificates(std::vector<std::string>& pem_out);
// The address a test named for `host`, if any.
std::optional<std::string> test_address(const std::string& host);
// What was sent is kept only while a test asks for it: the text holds the
// request's headers, credentials and cookies included.
bool recording_sent_requests();
void record_sent_request(std::string text);

}  // namespace orv_winhttp_module
