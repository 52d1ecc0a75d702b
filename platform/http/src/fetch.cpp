#include "orv/winhttp/fetch.hpp"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "orv/base/ascii.hpp"
#include "orv/base/number.hpp"
#include "orv/url/url.hpp"
#include "orv/winhttp/loader.hpp"
#include "orv/winhttp/wide_text.hpp"
#include "fetch_watch.hpp"

namespace orv_winhttp {
namespace {

struct Entries {
  PFN_WinHttpOpen open = nullptr;
  PFN_WinHttpConnect connect = nullptr;
  PFN_WinHttpOpenRequest open_request = nullptr;
  PFN_WinHttpSetTimeouts set_timeouts = nullptr;
  PFN_WinHttpSetOption set_option = nullptr;
  PFN_WinHttpSendRequest send = nullptr;
  PFN_WinHttpReceiveResponse receive = nullptr;
  PFN_WinHttpQueryHeaders query_headers = nullptr;
  PFN_WinHttpReadData read = nullptr;
  PFN_WinHttpCloseHandle close = nullptr;
  PFN_WinHttpSetStatusCallback set_callback = nullptr;

  bool present() const {
    return open && connect && open_request && set_timeouts && set_option && send && receive && query_headers &&
           read && close && set_callback;
  }
};

const Entries& entries() {
  static const Entries loaded = [] {
    Loader& loader = Loader::system();
    Entries e;
    void* module = loader.LoadLibraryW(u"winhttp.dll");
    if (!module) return e;
    const auto entry = [&]<class F>(F& slot, const char* name) {
      slot = reinterpret_cast<F>(loader.GetProcAddress(module, name));
    };
    entry(e.open, "WinHttpOpen");
    entry(e.connect, "WinHttpConnect");
    entry(e.open_request, "WinHttpOpenRequest");
    entry(e.set_timeouts, "WinHttpSetTimeouts");
    entry(e.set_option, "WinHttpSetOption");
    entry(e.send, "WinHttpSendRequest");
    entry(e.receive, "WinHttpReceiveResponse");
    entry(e.query_headers, "WinHttpQueryHeaders");
    entry(e.read, "WinHttpReadData");
    entry(e.close, "WinHttpCloseHandle");
    entry(e.set_callback, "WinHttpSetStatusCallback");
    return e;
  }();
  return loaded;
}

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The body length a head declares: its first Content-Length, unless chunks
// frame the body. The module ends a body cut short of that length as it ends
// a whole one and leaves the comparison to its reader. A line that starts
// with a blank continues the field before it, as the connection reads it,
// so a framing name inside it frames nothing.
std::optional<std::uint64_t> declared_length(std::string_view head) {
  std::optional<std::uint64_t> length;
  bool seen = false;
  while (!head.empty()) {
    const std::size_t end = std::min(head.find('\n'), head.size());
    std::string_view line = head.substr(0, end);
    head.remove_prefix(std::min(end + 1, head.size()));
    if (line.starts_with(' ') || line.starts_with('\t')) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trimmed(line.substr(0, colon));
    std::string_view value = trimmed(line.substr(colon + 1));
    if (!value.empty() && value.back() == '\r') value = trimmed(value.substr(0, value.size() - 1));
    if (orv::ascii::equals_ignoring_case(name, "transfer-encoding")) return std::nullopt;
    if (seen || !orv::ascii::equals_ignoring_case(name, "content-length")) continue;
    seen = true;
    length = orv::number::parse_int<std::uint64_t>(value, true);
  }
  return length;
}

// One exchange on a session of its own, so that nothing outlives it: the
// request's closing notice, always its last, closes the rest. A handle's
// notices come one at a time; the gate keeps them apart from the watch,
// which closes the request once the time-out of the whole exchange has
// passed. The module bounds each wait on its own (the head, then every
// read), so a body sent a little at a time would outlast them all.
struct Exchange {
  const Entries& api;
  FetchLimits limits;
  FetchDone done;
  std::chrono::steady_clock::time_point deadline;
  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  std::vector<std::uint8_t> body;
  std::optional<std::uint64_t> expected;  // the length the head declares
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(64 * 1024);

  // Held over each notice and over the watch's close. Recursive: in inline
  // dispatch a call made under it delivers notices inside the call.
  std::recursive_mutex gate;
  std::condition_variable_any settled;
  bool closed = false;  // the request was closed: nothing more calls it
  // The reference the request's notices hold, let go by its closing notice.
  std::shared_ptr<Exchange> self;

  // Gate held.
  void close_request() {
    if (std::exchange(closed, true)) return;
    settled.notify_all();
    api.close(request);
  }

  // Answers once and closes the request; its closing notice frees the rest.
  void finish(std::optional<std::vector<std::uint8_t>> result) {
    if (done) std::exchange(done, nullptr)(std::move(result));
    close_request();
  }

  void read_more() {
    if (!api.read(request, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr)) finish(std::nullopt);
  }

  // A 2xx answer whose head could be read; it notes the declared length.
  bool answer_is_success() {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!api.query_headers(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status, &size,
                           nullptr))
      return false;
    if (status < 200 || status >= 300) return false;
    if (status == 204) return true;  // no body, whatever length it names
    DWORD bytes = 0;
    if (api.query_headers(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &bytes, nullptr) ||
        bytes == 0)
      return false;
    std::u16string head(bytes / sizeof(char16_t) + 1, u'\0');
    bytes = static_cast<DWORD>(head.size() * sizeof(char16_t));
    if (!api.query_headers(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, head.data(), &bytes, nullptr))
      return false;
    head.resize(bytes / sizeof(char16_t));
    expected = declared_length(from_wide(head));
    return true;
  }

  // Gate held.
  void on_notice(DWORD status, void* info, DWORD length) {
    // Closed by the watch: what was on its way goes unread, and the
    // closing notice gives the answer.
    if (closed && status != WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) return;
    switch (status) {
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        if (!api.receive(request, nullptr)) finish(std::nullopt);
        break;
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        if (answer_is_success()) read_more();
        else finish(std::nullopt);
        break;
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        if (length == 0) {
          // A connection that closed early is not a whole body.
          if (expected && body.size() != *expected) return finish(std::nullopt);
          return finish(std::move(body));
        }
        if (length > limits.max_bytes - std::min(limits.max_bytes, body.size())) return finish(std::nullopt);
        body.insert(body.end(), static_cast<const std::uint8_t*>(info), static_cast<const std::uint8_t*>(info) + length);
        read_more();
        break;
      case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        finish(std::nullopt);
        break;
      case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        if (done) std::exchange(done, nullptr)(std::nullopt);
        api.close(connection);
        api.close(session);
        self.reset();
        break;
      default:
        break;
    }
  }

  static void callback(HINTERNET, DWORD_PTR context, DWORD status, void* info, DWORD length) {
    // The session's and the connection's notices carry no context.
    if (!context) return;
    // Alive until this notice is through, even the closing one.
    const std::shared_ptr<Exchange> exchange = reinterpret_cast<Exchange*>(context)->self;
    if (!exchange) return;
    std::lock_guard lock(exchange->gate);
    exchange->on_notice(status, info, length);
  }

  // Closes the request at the deadline unless it was closed before.
  static void watch(std::shared_ptr<Exchange> exchange) {
    watch_starter.load()([exchange = std::move(exchange)] {
      std::unique_lock lock(exchange->gate);
      if (!exchange->settled.wait_until(lock, exchange->deadline, [&] { return exchange->closed; }))
        exchange->close_request();
    });
  }
};

// The deadline of an exchange that starts now. A time-out too long to add to
// the clock's time never falls due, rather than wrapping round to the past.
std::chrono::steady_clock::time_point deadline_after(std::chrono::milliseconds time_out) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  if (time_out >= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now))
    return Clock::time_point::max();
  return now + time_out;
}

int milliseconds(std::chrono::milliseconds time_out) {
  return static_cast<int>(std::clamp<std::int64_t>(time_out.count(), 1, INT_MAX));
}

}  // namespace

void start_watch_thread(WatchBody watch) { std::thread(std::move(watch)).detach(); }

void fetch(std::string_view url, const FetchLimits& limits, FetchDone done) {
  const Entries& api = entries();
  auto parsed = orv_url::Url::parse(url);
  if (!api.present() || !parsed || (parsed->scheme() != "http" && parsed->scheme() != "https") ||
      parsed->host_text().empty())
    return done(std::nullopt);
  const bool secure = parsed->scheme() == "https";

  auto exchange =
      std::shared_ptr<Exchange>(new Exchange{api, limits, std::move(done), deadline_after(limits.time_out)});
  Exchange& x = *exchange;
  // Closes what was opened; the exchange answers no body.
  const auto give_up = [&] {
    if (x.request) api.close(x.request);
    if (x.connection) api.close(x.connection);
    if (x.session) api.close(x.session);
    std::exchange(x.done, nullptr)(std::nullopt);
  };
  x.session = api.open(u"Orv", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
  if (!x.session) return give_up();
  // Without its notices the exchange would never end.
  if (api.set_callback(x.session, Exchange::callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0) ==
      WINHTTP_INVALID_STATUS_CALLBACK)
    return give_up();
  x.connection = api.connect(x.session, to_wide(parsed->host_text()).c_str(),
                             static_cast<WORD>(parsed->port_or_default().value_or(secure ? 443 : 80)), 0);
  if (!x.connection) return give_up();
  x.request = api.open_request(x.connection, u"GET", to_wide(parsed->path_and_query()).c_str(), nullptr, nullptr,
                               nullptr, secure ? WINHTTP_FLAG_SECURE : 0);
  if (!x.request) return give_up();
  const int ms = milliseconds(limits.time_out);
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
  if (!api.set_timeouts(x.request, ms, ms, ms, ms) ||
      !api.set_option(x.request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy))
    return give_up();
  auto context = reinterpret_cast<DWORD_PTR>(&x);
  if (!api.set_option(x.request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) return give_up();
  // From here the request's notices hold the exchange, perhaps already
  // inside the send, and its closing notice ends the rest.
  x.self = exchange;
  // The watch starts only now, as its close needs the notices to end the
  // exchange, and the gate keeps it out until the send is made.
  std::lock_guard lock(x.gate);
  // Without its watch the exchange could last as long as the server likes,
  // so one whose thread cannot start (no thread or no memory to be had)
  // fails at once, and its closing notice ends the rest.
  try {
    Exchange::watch(exchange);
  } catch (const std::system_error&) {
    return x.finish(std::nullopt);
  } catch (const std::bad_alloc&) {
    return x.finish(std::nullopt);
  }
  if (!api.send(x.request, nullptr, 0, nullptr, 0, 0, context)) x.finish(std::nullopt);
}

}  // namespace orv_winhttp
