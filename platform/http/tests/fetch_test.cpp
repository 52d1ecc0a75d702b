// Whole-body GETs over the module against the loopback server: the body of
// a success, nothing for every failure, in each dispatch mode; each
// exchange ends its session and leaves no misuse behind.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fetch_watch.hpp"
#include "loopback.hpp"
#include "module_controls.hpp"
#include "orv/testing/loopback_acceptor.hpp"
#include "orv/testing/request_head.hpp"
#include "orv/winhttp/fetch.hpp"

namespace orv_winhttp {
namespace {

using testing::Dispatch;
using testing::ModuleControls;
using Body = std::optional<std::vector<std::uint8_t>>;

// The one answer of a fetch, waited for with a bound.
struct Answer {
  std::mutex mutex;
  std::condition_variable arrived;
  int calls = 0;
  Body body;

  FetchDone receiver() {
    return [this](Body result) {
      std::lock_guard lock(mutex);
      ++calls;
      body = std::move(result);
      arrived.notify_all();
    };
  }
  bool wait() {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(20), [&] { return calls > 0; });
  }
};

std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  return bytes;
}

class FetchTest : public ::testing::TestWithParam<Dispatch> {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(testing::kPython)) GTEST_SKIP() << "no " << testing::kPython;
    ASSERT_TRUE(server_.start({testing::kPython, (testing::server_scripts() / "http_server.py").string()}));
    ModuleControls::get().take_misuse();
    ModuleControls::get().set_dispatch(GetParam());
  }
  void TearDown() override {
    ModuleControls::get().set_dispatch(Dispatch::Async);
    // Every exchange closed its own session.
    EXPECT_EQ(ModuleControls::get().wait_engine_threads(0, std::chrono::seconds(20)), 0);
    EXPECT_EQ(ModuleControls::get().take_misuse(), "");
  }

  Body fetched(const std::string& path, FetchLimits limits = {1 << 20, std::chrono::seconds(20)}) {
    Answer answer;
    fetch(server_.origin() + path, limits, answer.receiver());
    EXPECT_TRUE(answer.wait()) << path;
    std::lock_guard lock(answer.mutex);
    EXPECT_EQ(answer.calls, 1) << path;
    return std::move(answer.body);
  }

  testing::ServerProcess server_;
};

TEST_P(FetchTest, ASuccessGivesItsWholeBodyThroughRedirects) {
  EXPECT_EQ(fetched("/bytes/200000"), pattern(200000));
  EXPECT_EQ(fetched("/bytes/0"), std::vector<std::uint8_t>{});
  EXPECT_EQ(fetched("/redirect-chain/3"), pattern(5));
  // A redirect's own body cut short does not cut the answer short.
  EXPECT_EQ(fetched("/framed/redirect-cut-short"), pattern(5));
  EXPECT_EQ(fetched("/status/204"), std::vector<std::uint8_t>{});
  // No content has no body, whatever lengths its head names.
  EXPECT_EQ(fetched("/framed/no-content-lengths-differ"), std::vector<std::uint8_t>{});
  // Chunks frame a body whatever lengths stand beside them.
  const std::string chunked = "0123456789";
  EXPECT_EQ(fetched("/framed/chunked-lengths-differ"), std::vector<std::uint8_t>(chunked.begin(), chunked.end()));
  // A length inside a folded field frames nothing: the body runs to the close.
  EXPECT_EQ(fetched("/framed/length-in-a-fold"), std::vector<std::uint8_t>(chunked.begin(), chunked.end()));
  // A time-out too long to add to the clock's time never falls due.
  EXPECT_EQ(fetched("/bytes/10", {1 << 20, std::chrono::milliseconds::max()}), pattern(10));
}

TEST_P(FetchTest, FailuresGiveNoBody) {
  const struct {
    const char* name;
    std::string path;
    FetchLimits limits;
  } cases[] = {
      {"not found", "/status/404", {1 << 20, std::chrono::seconds(20)}},
      {"a server error", "/status/500", {1 << 20, std::chrono::seconds(20)}},
      {"a body past the cap", "/bytes/1001", {1000, std::chrono::seconds(20)}},
      {"no answer within the time-out", "/stall", {1 << 20, std::chrono::milliseconds(300)}},
      {"a body that stalls past the time-out", "/stall-body", {1 << 20, std::chrono::milliseconds(300)}},
      // The module ends these as it ends a whole body: only the declared
      // length tells them apart.
      {"a body cut short of its length", "/short", {1 << 20, std::chrono::seconds(20)}},
      {"a gzip body cut short of its length", "/short-gzip", {1 << 20, std::chrono::seconds(20)}},
      {"a length it cannot check", "/short-listed", {1 << 20, std::chrono::seconds(20)}},
      {"chunks cut short", "/chunked-short", {1 << 20, std::chrono::seconds(20)}},
      {"chunks cut short beside a length", "/chunked-short-with-length", {1 << 20, std::chrono::seconds(20)}},
      {"a coding inside a folded field beside a length", "/framed/coding-in-a-fold-cut-short",
       {1 << 20, std::chrono::seconds(20)}},
  };
  for (const auto& c : cases) EXPECT_EQ(fetched(c.path, c.limits), std::nullopt) << c.name;
  // Exactly at the cap is still whole.
  EXPECT_EQ(fetched("/bytes/1000", {1000, std::chrono::seconds(20)}), pattern(1000));
}

// A server that sends its head a line at a time, or interim answers without
// end, each well within the wait for the next, is still cut off at the
// time-out of the whole exchange, with its connection closed.
TEST_P(FetchTest, AHeadTrickledInIsCutOffAtTheTimeOutOfTheWholeExchange) {
  const struct {
    std::string_view start, repeated;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\n", "X-Slow: a\r\n"},
      {"", "HTTP/1.1 100 Continue\r\n\r\n"},
  };
  for (const auto& c : cases) {
    orv::testing::LoopbackAcceptor trickler;
    trickler.start([c](int fd, int) {
      std::string input;
      if (!orv::testing::receive_head(fd, input)) return;
      if (::send(fd, c.start.data(), c.start.size(), MSG_NOSIGNAL) != ssize_t(c.start.size())) return;
      // Thirty seconds of them, unless the client leaves first.
      for (int i = 0; i < 1500; ++i) {
        if (::send(fd, c.repeated.data(), c.repeated.size(), MSG_NOSIGNAL) != ssize_t(c.repeated.size())) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    const auto started = std::chrono::steady_clock::now();
    Answer answer;
    fetch("http://127.0.0.1:" + std::to_string(trickler.port()) + "/", {1 << 20, std::chrono::milliseconds(300)},
          answer.receiver());
    ASSERT_TRUE(answer.wait()) << c.repeated;
    EXPECT_EQ(answer.body, std::nullopt) << c.repeated;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << c.repeated;
    EXPECT_TRUE(trickler.wait_all_closed()) << c.repeated;
  }
}

// Keeps the calling thread, and the threads it starts, on one core while it
// lives: a thread just started then often runs before its starter goes on.
class OneCore {
 public:
  OneCore() {
    pthread_getaffinity_np(pthread_self(), sizeof before_, &before_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &before_)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
  }
  ~OneCore() { pthread_setaffinity_np(pthread_self(), sizeof before_, &before_); }
  OneCore(const OneCore&) = delete;
  OneCore& operator=(const OneCore&) = delete;

 private:
  cpu_set_t before_;
};

// A time-out over as the exchange starts: the watch's close may come first
// thing, and must neither find the exchange still being set up nor leave a
// handle open or close one twice; each fetch still answers once.
TEST_P(FetchTest, ATimeOutOverAtTheStartStillAnswersOnceAndClosesAll) {
  const OneCore one_core;
  for (int i = 0; i < 300; ++i) EXPECT_EQ(fetched("/stall", {1 << 20, std::chrono::milliseconds(1)}), std::nullopt);
}

// Each call of the exchange refused once: still one answer, no body, and
// nothing left open (the engine threads all end).
TEST_P(FetchTest, ARefusedCallEndsTheExchangeWithNoBody) {
  // "pthread_create": no thread for the session's engine.
  for (const char* call : {"WinHttpOpen", "pthread_create", "WinHttpSetStatusCallback", "WinHttpConnect",
                           "WinHttpOpenRequest", "WinHttpSetTimeouts", "WinHttpSetOption#88", "WinHttpSetOption#45",
                           "WinHttpSendRequest", "WinHttpReceiveResponse", "WinHttpQueryHeaders", "WinHttpReadData"}) {
    ModuleControls::get().arm_failure(call, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(fetched("/bytes/10"), std::nullopt) << call;
    ModuleControls::get().clear_failures();
  }
  EXPECT_EQ(fetched("/bytes/10"), pattern(10));
}

// A watch whose thread cannot start, for want of a thread or of memory:
// the fetch still answers once, with no body, and closes all it opened.
TEST_P(FetchTest, AWatchThatCannotStartEndsTheFetchWithNoBody) {
  struct Restored {
    ~Restored() { watch_starter = start_watch_thread; }
  } restored;
  const struct {
    const char* name;
    WatchStarter starter;
  } cases[] = {
      {"no thread",
       [](WatchBody) { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); }},
      {"no memory", [](WatchBody) { throw std::bad_alloc(); }},
  };
  for (const auto& c : cases) {
    watch_starter = c.starter;
    EXPECT_EQ(fetched("/bytes/10"), std::nullopt) << c.name;
  }
  watch_starter = start_watch_thread;
  EXPECT_EQ(fetched("/bytes/10"), pattern(10));
}

INSTANTIATE_TEST_SUITE_P(Dispatch, FetchTest, ::testing::Values(Dispatch::Async, Dispatch::Inline, Dispatch::Chaos));

TEST(Fetch, AddressesNoRequestCanTakeAnswerInsideTheCall) {
  for (const char* url : {"", "not a url", "ftp://127.0.0.1/x", "file:///etc/passwd", "http://"}) {
    int calls = 0;
    Body body{std::vector<std::uint8_t>{1}};
    fetch(url, {1 << 20, std::chrono::seconds(1)}, [&](Body result) {
      ++calls;
      body = std::move(result);
    });
    EXPECT_EQ(calls, 1) << url;
    EXPECT_EQ(body, std::nullopt) << url;
  }
}

}  // namespace
}  // namespace orv_winhttp
