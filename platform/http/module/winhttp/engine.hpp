#pragma once
// One transfer engine per session: a thread that owns a multi handle and
// every transfer of the session's requests. Other threads hand it work as
// commands; nothing outside this thread touches a transfer.

#include <curl/curl.h>
#include <openssl/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "handles.hpp"

namespace orv_winhttp_module {

// Bytes a request holds for its reader before the transfer pauses.
inline constexpr std::size_t kReceiveHold = 65536;

std::int64_t now_ms();

// Posts HEADERS_AVAILABLE once the final head is complete and the caller
// asked for it; unlocks `lock` when it posts.
void post_head_if_ready(Request& request, const std::shared_ptr<Handle>& handle,
                        std::unique_lock<std::mutex>& lock);

// Adds the authorities the tests trust to `store`: false when memory runs
// out on the way.
bool add_trusted_authorities(X509_STORE* store);

// Frees what OpenSSL keeps for the calling thread; a thread that used it
// calls this last, before anything counts the thread as ended.
void release_thread_tls_state();

// Waits up to `limit` until at most `at_most` engine threads run; answers
// how many do. A thread runs until its engine has closed every connection.
int wait_for_engine_threads(int at_most, std::chrono::milliseconds limit);

class Engine : public std::enable_shared_from_this<Engine> {
 public:
  // Null when the engine cannot be set up.
  static std::shared_ptr<Engine> start();

  // Runs `command` on the engine thread, after the commands queued before it.
  void run(std::function<void()> command);
  // The thread ends once the queued commands have run, with every transfer
  // and connection of the engine closed. Called once its session is gone,
  // after which nothing calls the engine.
  void stop();
  // Has the thread look again at its transfers' time-outs: a call that
  // starts a wait for the network starts a deadline the thread sleeps past
  // unless told.
  void wake();

  // Engine thread only.
  // Starts the request's transfer: 0, or the error it ends with at once.
  DWORD begin(const std::shared_ptr<Handle>& request, const Session& session);
  void end(Handle* request);
  // Continues a transfer paused in a direction that can now move.
  void resume(Handle* request);
  void set_max_connections(long count);

 private:
  Engine() = default;
  void loop();
  void finish(CURL* easy, CURLcode result);
  // Starts the transfer to the Location of the redirect `easy` just got, on
  // a copy of `easy` that then takes its place: 0, or the error the request
  // ends with instead.
  DWORD follow(CURL*& easy, const std::shared_ptr<Handle>& handle);
  // Request locked.
  static DWORD refuse_transfer(Request& request, DWORD error);
  // Ends the transfers whose wait has run out: the milliseconds until the
  // nearest other one runs out, if any waits.
  std::optional<int> check_timeouts();

  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::vector<std::function<void()>> commands_;
  bool stopping_ = false;
  std::unordered_map<CURL*, std::shared_ptr<Handle>> active_;
};

}  // namespace orv_winhttp_module
