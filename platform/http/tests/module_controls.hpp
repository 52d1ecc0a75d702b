#pragma once
// The HTTP module's test controls, resolved from the module the transport
// loads.

#include <chrono>
#include <limits>
#include <string>

#include "orv/winhttp/loader.hpp"

namespace orv_winhttp::testing {

enum class Dispatch : int { Async = 0, Inline = 1, Chaos = 2 };

class ModuleControls {
 public:
  static ModuleControls& get() {
    static ModuleControls controls;
    return controls;
  }

  void set_dispatch(Dispatch mode) { set_dispatch_(static_cast<int>(mode)); }
  void arm_failure(const std::string& call, DWORD error, unsigned skip = 0) {
    arm_failure_(call.c_str(), error, skip);
  }
  void clear_failures() { clear_failures_(); }
  void trust_authority(const std::string& pem) { trust_authority_(pem.c_str()); }
  // Connections to `host` look up `address` instead.
  void map_host(const std::string& host, const std::string& address) { map_host_(host.c_str(), address.c_str()); }
  std::string take_misuse() { return take(take_misuse_); }
  // Requests are recorded from the moment the controls are first used.
  void record_sent(bool on) { record_sent_(on ? 1 : 0); }
  std::string take_sent() { return take(take_sent_); }
  // What the latest engine turn waits for: milliseconds until the nearest
  // time-out, -1 with nothing in flight, -2 while transfers are in flight and
  // none waits on a time-out.
  int engine_wait() { return engine_wait_(); }
  // What the latest turn of a WebSocket connection waits for: milliseconds,
  // -1 until woken.
  int socket_wait() { return socket_wait_(); }
  // How many turns the frame loops of all WebSocket connections have taken.
  long socket_turns() { return socket_turns_(); }
  // Waits up to `limit` until at most `at_most` WebSocket connection threads
  // run (a connection's thread outlives its handle while it closes the
  // socket); answers how many do.
  int wait_connection_threads(int at_most, std::chrono::milliseconds limit) {
    return wait_connection_threads_(at_most, static_cast<int>(limit.count()));
  }
  int connection_threads() { return wait_connection_threads_(std::numeric_limits<int>::max(), 0); }
  // Waits up to `limit` until at most `at_most` sessions' engine threads run
  // (a thread outlives its session while it closes the session's
  // connections); answers how many do.
  int wait_engine_threads(int at_most, std::chrono::milliseconds limit) {
    return wait_engine_threads_(at_most, static_cast<int>(limit.count()));
  }

 private:
  ModuleControls() {
    Loader& loader = Loader::system();
    void* module = loader.LoadLibraryW(u"winhttp.dll");
    resolve(loader, module, "orv_winhttp_test_set_dispatch", set_dispatch_);
    resolve(loader, module, "orv_winhttp_test_arm_failure", arm_failure_);
    resolve(loader, module, "orv_winhttp_test_clear_failures", clear_failures_);
    resolve(loader, module, "orv_winhttp_test_trust_authority", trust_authority_);
    resolve(loader, module, "orv_winhttp_test_map_host", map_host_);
    resolve(loader, module, "orv_winhttp_test_take_misuse", take_misuse_);
    resolve(loader, module, "orv_winhttp_test_take_sent", take_sent_);
    resolve(loader, module, "orv_winhttp_test_record_sent", record_sent_);
    resolve(loader, module, "orv_winhttp_test_engine_wait", engine_wait_);
    resolve(loader, module, "orv_winhttp_test_socket_wait", socket_wait_);
    resolve(loader, module, "orv_winhttp_test_socket_turns", socket_turns_);
    resolve(loader, module, "orv_winhttp_test_wait_connection_threads", wait_connection_threads_);
    resolve(loader, module, "orv_winhttp_test_wait_engine_threads", wait_engine_threads_);
    record_sent(true);
  }
  template <typename F>
  static void resolve(Loader& loader, void* module, const char* name, F& entry) {
    entry = reinterpret_cast<F>(loader.GetProcAddress(module, name));
    if (!entry) std::abort();
  }
  using Take = size_t (*)(char*, size_t);
  static std::string take(Take entry) {
    std::string text(1 << 20, '\0');
    const size_t length = entry(text.data(), text.size());
    text.resize(std::min(length, text.size() - 1));
    return text;
  }

  void (*set_dispatch_)(int) = nullptr;
  void (*arm_failure_)(const char*, DWORD, unsigned) = nullptr;
  void (*clear_failures_)() = nullptr;
  void (*trust_authority_)(const char*) = nullptr;
  void (*map_host_)(const char*, const char*) = nullptr;
  Take take_misuse_ = nullptr;
  Take take_sent_ = nullptr;
  void (*record_sent_)(int) = nullptr;
  int (*engine_wait_)() = nullptr;
  int (*socket_wait_)() = nullptr;
  long (*socket_turns_)() = nullptr;
  int (*wait_connection_threads_)(int, int) = nullptr;
  int (*wait_engine_threads_)(int, int) = nullptr;
};

}  // namespace orv_winhttp::testing
