// The module's test controls, outside the platform interface: the dispatch
// mode, failures armed for named calls, extra trusted certificate
// authorities (verification itself is never switched off), addresses for
// names WebSocket connections look up, read-back of what was sent and of
// every misuse the checker saw, and waits for the threads still ending.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>

#include "engine.hpp"
#include "handles.hpp"

namespace orv_winhttp_module {

namespace {
std::atomic<ORV_SET_LAST_ERROR> last_error_hook{nullptr};
std::atomic<int> mode{static_cast<int>(DispatchMode::Async)};
std::atomic<bool> recording_sent{false};
std::atomic<int> latest_engine_wait{kTransfersInFlight};
std::atomic<int> latest_socket_wait{0};
std::atomic<long> socket_turns{0};

struct ArmedFailure {
  DWORD error = 0;
  unsigned skip = 0;
};
// Never destroyed: engine and delivery threads may read it during exit.
struct State {
  std::mutex mutex;
  std::vector<std::string> misuse_log;
  std::vector<std::string> sent_log;
  std::vector<std::string> trusted;
  std::map<std::string, ArmedFailure> failures;
  std::map<std::string, std::string> addresses;
  int connection_threads = 0;
  std::condition_variable connection_thread_ended;
};
State& state() {
  static auto* instance = new State;
  return *instance;
}

std::size_t copy_out(std::vector<std::string>& lines, char* buffer, std::size_t capacity) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  lines.clear();
  if (buffer && capacity > 0) {
    const std::size_t n = std::min(capacity - 1, text.size());
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return text.size();
}
}  // namespace

void set_last_error(DWORD code) {
  if (auto hook = last_error_hook.load()) hook(code);
}

void note_engine_wait(int wait_ms) { latest_engine_wait.store(wait_ms); }
void note_socket_wait(int wait_ms) { latest_socket_wait.store(wait_ms); }
void note_socket_turn() { socket_turns.fetch_add(1, std::memory_order_relaxed); }

void connection_thread_started() {
  std::lock_guard lock(state().mutex);
  ++state().connection_threads;
}

void connection_thread_ended() {
  {
    std::lock_guard lock(state().mutex);
    --state().connection_threads;
  }
  state().connection_thread_ended.notify_all();
}

void note_misuse(std::string text) {
  std::lock_guard lock(state().mutex);
  if (state().misuse_log.size() < 1000) state().misuse_log.push_back(std::move(text));
}

bool armed_failure(const std::string& call) {
  DWORD error = 0;
  {
    std::lock_guard lock(state().mutex);
    auto it = state().failures.find(call);
    if (it == state().failures.end()) return false;
    if (it->second.skip > 0) {
      --it->second.skip;
      return false;
    }
    error = it->second.error;
    state().failures.erase(it);
  }
  set_last_error(error);
  return true;
}

DispatchMode dispatch_mode() { return static_cast<DispatchMode>(mode.load()); }

void trusted_certificates(std::vector<std::string>& pem_out) {
  std::lock_guard lock(state().mutex);
  pem_out = state().trusted;
}

std::optional<std::string> test_address(const std::string& host) {
  std::lock_guard lock(state().mutex);
  const auto it = state().addresses.find(host);
  if (it == state().addresses.end()) return std::nullopt;
  return it->second;
}

bool recording_sent_requests() { return recording_sent.load(); }

void record_sent_request(std::string text) {
  std::lock_guard lock(state().mutex);
  if (state().sent_log.size() < 10000) state().sent_log.push_back(std::move(text));
}

}  // namespace orv_winhttp_module

using namespace orv_winhttp_module;

extern "C" {

__attribute__((visibility("default"))) void OrvModuleStart(ORV_SET_LAST_ERROR hook) {
  last_error_hook.store(hook);
}

// 0 async, 1 inline, 2 chaos; applies to notices posted from now on.
__attribute__((visibility("default"))) void orv_winhttp_test_set_dispatch(int dispatch) {
  if (dispatch >= 0 && dispatch <= 2) mode.store(dispatch);
}

// The (skip+1)-th next call of `call` fails with `error`. "WinHttpSetOption#88"
// names the calls for one option number; the set-up calls the module makes of
// the engine and of OpenSSL go by their own names ("SSL_CTX_new",
// "curl_easy_setopt#10036").
__attribute__((visibility("default"))) void orv_winhttp_test_arm_failure(const char* call, DWORD error,
                                                                         unsigned skip) {
  std::lock_guard lock(state().mutex);
  state().failures[call] = {error, skip};
}

__attribute__((visibility("default"))) void orv_winhttp_test_clear_failures() {
  std::lock_guard lock(state().mutex);
  state().failures.clear();
}

// Adds a PEM certificate authority trusted besides the system's.
__attribute__((visibility("default"))) void orv_winhttp_test_trust_authority(const char* pem) {
  std::lock_guard lock(state().mutex);
  state().trusted.emplace_back(pem);
}

// Connections to `host` look up `address` instead, so that a loopback
// server answers under names no resolver here knows.
__attribute__((visibility("default"))) void orv_winhttp_test_map_host(const char* host, const char* address) {
  std::lock_guard lock(state().mutex);
  state().addresses[host] = address;
}

// The misuse records so far, one per line, and forgets them. Returns the
// full length; the buffer receives as much as fits, NUL-terminated.
__attribute__((visibility("default"))) size_t orv_winhttp_test_take_misuse(char* buffer,
                                                                           size_t capacity) {
  std::lock_guard lock(state().mutex);
  return copy_out(state().misuse_log, buffer, capacity);
}

// Starts (1) or stops (0) keeping a line per request sent; off at first.
__attribute__((visibility("default"))) void orv_winhttp_test_record_sent(int on) {
  recording_sent.store(on != 0);
}

// One line per request sent while recording: method, URL, time-outs, options
// and headers.
__attribute__((visibility("default"))) size_t orv_winhttp_test_take_sent(char* buffer,
                                                                         size_t capacity) {
  std::lock_guard lock(state().mutex);
  return copy_out(state().sent_log, buffer, capacity);
}

// What the latest turn of any engine waits for: milliseconds until the
// nearest time-out, -1 with nothing in flight, -2 when transfers are in
// flight and none waits on a time-out.
__attribute__((visibility("default"))) int orv_winhttp_test_engine_wait() { return latest_engine_wait.load(); }

// What the latest turn of any WebSocket connection waits for: milliseconds,
// -1 until it is woken.
__attribute__((visibility("default"))) int orv_winhttp_test_socket_wait() { return latest_socket_wait.load(); }

// How many turns the frame loops of all WebSocket connections have taken.
__attribute__((visibility("default"))) long orv_winhttp_test_socket_turns() { return socket_turns.load(); }

// Waits up to `timeout_ms` until at most `at_most` WebSocket connection
// threads run; answers how many do.
__attribute__((visibility("default"))) int orv_winhttp_test_wait_connection_threads(int at_most, int timeout_ms) {
  std::unique_lock lock(state().mutex);
  state().connection_thread_ended.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                           [&] { return state().connection_threads <= at_most; });
  return state().connection_threads;
}

// Waits up to `timeout_ms` until at most `at_most` sessions' engine threads
// run; answers how many do. A thread runs until its session is gone and
// every connection it opened, kept for reuse or was still opening is closed.
__attribute__((visibility("default"))) int orv_winhttp_test_wait_engine_threads(int at_most, int timeout_ms) {
  return wait_for_engine_threads(at_most, std::chrono::milliseconds(timeout_ms));
}

}  // extern "C"
