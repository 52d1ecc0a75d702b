// The HTTP module through its C interface: notices per handle in every
// dispatch mode, the misuse checker, header checks and the loader.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "loopback.hpp"
#include "module_controls.hpp"
#include "orv/testing/eventually.hpp"
#include "orv/testing/fresh_process.hpp"
#include "orv/testing/loopback_acceptor.hpp"
#include "orv/testing/request_head.hpp"
#include "orv/winhttp/loader.hpp"
#include "recorder.hpp"
#include "websocket_upgrade.hpp"

namespace orv_winhttp {
namespace {

using testing::Api;
using testing::Dispatch;
using testing::ModuleControls;
using testing::Recorder;
using testing::open_recorded_session;
using ::testing::HasSubstr;

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(testing::kPython)) GTEST_SKIP() << "no " << testing::kPython;
    ASSERT_TRUE(server_.start({testing::kPython, (testing::server_scripts() / "http_server.py").string()}))
        << "the loopback HTTP server did not start";
    ModuleControls::get().take_misuse();
    Recorder::current = &recorder_;
  }
  void TearDown() override { ModuleControls::get().set_dispatch(Dispatch::Async); }

  // Closes `session` after the `closings` the recorder has seen so far, and
  // expects that its own is the last and the module saw no misuse.
  void close_session(HINTERNET session, std::size_t closings) {
    Api::get().close(session);
    ASSERT_TRUE(recorder_.wait_for_closings(closings + 1));
    EXPECT_EQ(ModuleControls::get().take_misuse(), "");
  }

  testing::ServerProcess server_;
  Recorder recorder_;
};

TEST_F(ModuleTest, EveryHandleGetsOneClosingNoticeAndItIsTheLast) {
  for (Dispatch mode : {Dispatch::Async, Dispatch::Inline, Dispatch::Chaos}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Recorder recorder;
    Recorder::current = &recorder;
    ModuleControls::get().set_dispatch(mode);
    const Api& api = Api::get();
    HINTERNET session = open_recorded_session();
    const orv::testing::ReservedLoopbackPort reserved;
    const int refused = testing::port_of(reserved);
    recorder.start(session, server_.port(), u"/bytes/200000");
    recorder.start(session, server_.port(), u"/short");
    recorder.start(session, server_.port(), u"/status/204");
    recorder.start(session, refused, u"/");
    // Closed at once, while its transfer is starting.
    HINTERNET early_connection = api.connect(session, u"127.0.0.1", static_cast<WORD>(server_.port()), 0);
    HINTERNET early = api.open_request(early_connection, u"GET", u"/bytes/10", nullptr, nullptr, nullptr, 0);
    // The requests above may have closed already and given their handles back.
    recorder.forget_earlier(early_connection);
    recorder.forget_earlier(early);
    ASSERT_TRUE(api.send(early, nullptr, 0, nullptr, 0, 0, 1));
    api.close(early);
    // 4 requests and their connections, the early request (its connection stays open).
    ASSERT_TRUE(recorder.wait_for_closings(9));
    api.close(session);
    ASSERT_TRUE(recorder.wait_for_closings(10));
    // The session's engine thread lives on for the connection still open;
    // closing that ends it.
    api.close(early_connection);
    ASSERT_TRUE(recorder.wait_for_closings(11));
    EXPECT_EQ(ModuleControls::get().wait_engine_threads(0, std::chrono::seconds(20)), 0);

    std::lock_guard lock(recorder.mutex);
    for (const auto& [handle, statuses] : recorder.notices) {
      EXPECT_EQ(std::count(statuses.begin(), statuses.end(), WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING), 1)
          << ::testing::PrintToString(statuses);
      EXPECT_EQ(statuses.back(), WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING);
    }
    EXPECT_EQ(ModuleControls::get().take_misuse(), "");
  }
}

// A delivery pool that can start no thread, as when the system has none or
// no memory to give: its notices are delivered by the threads that post
// them and the request still ends. In a fresh program, whose pool has not
// started yet.
TEST_F(ModuleTest, NoticesThePoolCannotTakeAreDeliveredByTheirPoster) {
  orv::testing::in_fresh_process([&] {
    ModuleControls::get().set_dispatch(Dispatch::Chaos);
    HINTERNET session = open_recorded_session();
    ModuleControls::get().arm_failure("pthread_create", ERROR_NOT_ENOUGH_MEMORY);
    HINTERNET request = recorder_.start(session, server_.port(), u"/bytes/10");
    ASSERT_TRUE(recorder_.wait_for_closings(2));
    {
      std::lock_guard lock(recorder_.mutex);
      EXPECT_EQ(recorder_.statuses[request], 200u);
      EXPECT_EQ(recorder_.bodies[request].size(), 10u);
    }
    // The refusal was the pool's: a session's engine thread starts.
    HINTERNET other = open_recorded_session();
    ASSERT_NE(other, nullptr) << "the pool never asked for its thread";
    Api::get().close(other);
    close_session(session, 3);
  });
}

TEST_F(ModuleTest, ASecondOutstandingReadIsRefusedAndRecorded) {
  recorder_.read_twice = true;
  const Api& api = Api::get();
  HINTERNET session = open_recorded_session();
  recorder_.start(session, server_.port(), u"/bytes/100000");
  ASSERT_TRUE(recorder_.wait_for_closings(2));
  EXPECT_EQ(recorder_.second_read_error, ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  EXPECT_THAT(ModuleControls::get().take_misuse(), HasSubstr("WinHttpReadData: second outstanding read"));
  api.close(session);
  ASSERT_TRUE(recorder_.wait_for_closings(3));
}

TEST_F(ModuleTest, TrailerFieldsStayOutOfTheHead) {
  recorder_.receive_later = true;
  const Api& api = Api::get();
  HINTERNET session = open_recorded_session();
  // Plain trailers, and one whose name reads like a status line: no redirect
  // was followed, so it begins no head.
  const char16_t* const paths[] = {u"/framed/trailers", u"/framed/trailer-like-status"};
  std::size_t closings = 0;
  for (const char16_t* path : paths) {
    SCOPED_TRACE(closings / 2);
    HINTERNET request = recorder_.start(session, server_.port(), path);
    // The whole reply, trailers included, is in before the head is asked for.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    api.receive(request, nullptr);
    ASSERT_TRUE(recorder_.wait_for_closings(closings += 2));
    std::lock_guard lock(recorder_.mutex);
    EXPECT_EQ(recorder_.heads[request], "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX-Head: h\r\n\r\n");
    EXPECT_EQ(recorder_.statuses[request], 200u);
  }
  api.close(session);
  ASSERT_TRUE(recorder_.wait_for_closings(closings + 1));
}

// A redirect the connection follows is no answer of its own: the caller
// gets the target's head and body. One it does not follow is the answer.
TEST_F(ModuleTest, ARedirectTheConnectionFollowsGivesTheTargetsAnswer) {
  const std::string target_body("\x00\x01\x02\x03\x04", 5);
  const struct {
    const char* name;
    DWORD policy;
    const char16_t* path;
    DWORD status;  // 0: no head, the request fails with `error`
    std::string body;
    DWORD error;
  } cases[] = {
      {"followed", WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS, u"/redirect-chain/1", 200, target_body, 0},
      {"ten followed", WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS, u"/redirect-chain/10", 200, target_body, 0},
      {"one too many", WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS, u"/redirect-chain/11", 0, "",
       ERROR_WINHTTP_REDIRECT_FAILED},
      {"heads of the hops together past the bound", WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS,
       u"/padded-redirect-chain/5", 0, "", ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
      {"to a scheme other than http", WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS, u"/redirect-to/ftp://127.0.0.1/x", 0,
       "", ERROR_WINHTTP_REDIRECT_FAILED},
      {"nowhere to go", WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS, u"/status/302", 302, "", 0},
      {"its own body cut short", WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS, u"/framed/redirect-cut-short", 200,
       target_body, 0},
      // The target's head is read afresh, as it would be on its own.
      {"to a head whose first field line is a fold", WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS,
       u"/redirect-to//framed/fold-with-colon-before-any-field", 0, "", ERROR_WINHTTP_INVALID_SERVER_RESPONSE},
      {"not modified, though it names a Location", WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS,
       u"/framed/not-modified-with-location", 304, "", 0},
      {"not to be followed", WINHTTP_OPTION_REDIRECT_POLICY_NEVER, u"/redirect-chain/1", 302, "moved", 0},
  };
  HINTERNET session = open_recorded_session();
  std::size_t closings = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.redirect_policy = c.policy;
    HINTERNET request = recorder_.start(session, server_.port(), c.path);
    ASSERT_TRUE(recorder_.wait_for_closings(closings += 2));
    std::lock_guard lock(recorder_.mutex);
    EXPECT_EQ(recorder_.statuses[request], c.status);
    EXPECT_EQ(recorder_.bodies[request], c.body);
    EXPECT_EQ(recorder_.errors[request], c.error);
    if (c.status == 200) {
      // Only the target's fields: none of the redirect's.
      EXPECT_EQ(recorder_.heads[request].find("Location"), std::string::npos) << recorder_.heads[request];
      EXPECT_THAT(recorder_.heads[request], HasSubstr("Content-Length: 5\r\n"));
    }
  }
  close_session(session, closings);
}

// A redirect the engine follows repeats the request, unless its status
// turns it into a GET without its body and the headers that describe it (a
// HEAD stays a HEAD). A body already sent cannot go out again: a redirect
// that would repeat it fails.
TEST_F(ModuleTest, AFollowedRedirectRepeatsTheRequestOrTurnsItIntoAGet) {
  const std::string body = "name=value";
  const char16_t* const typed = u"Content-Type: text/plain\r\n";
  const struct {
    const char* name;
    const char16_t* method;
    const char16_t* path;
    std::string body;
    DWORD status;  // 0: no head, the request fails with `error`
    const char* target_method;
    std::string target_saw;  // the content headers and body the target got
    DWORD error;
  } cases[] = {
      {"POST, 303", u"POST", u"/redirect-with/303", body, 200, "GET", "\n", 0},
      {"POST, 302", u"POST", u"/redirect-with/302", body, 200, "GET", "\n", 0},
      {"POST, 301", u"POST", u"/redirect-with/301", body, 200, "GET", "\n", 0},
      {"PUT, 303", u"PUT", u"/redirect-with/303", body, 200, "GET", "\n", 0},
      {"HEAD, 303", u"HEAD", u"/redirect-with/303", "", 200, "HEAD", "", 0},
      {"POST without a body, 307", u"POST", u"/redirect-with/307", "", 200, "POST", "content-length: 0\n\n", 0},
      {"POST, 307", u"POST", u"/redirect-with/307", body, 0, "", "", ERROR_WINHTTP_REDIRECT_FAILED},
      {"POST, 308", u"POST", u"/redirect-with/308", body, 0, "", "", ERROR_WINHTTP_REDIRECT_FAILED},
      {"PUT, 302", u"PUT", u"/redirect-with/302", body, 0, "", "", ERROR_WINHTTP_REDIRECT_FAILED},
  };
  recorder_.redirect_policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
  HINTERNET session = open_recorded_session();
  std::size_t closings = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HINTERNET request = recorder_.start(session, server_.port(), c.path, c.method, c.body,
                                        c.body.empty() ? nullptr : typed);
    ASSERT_TRUE(recorder_.wait_for_closings(closings += 2));
    std::lock_guard lock(recorder_.mutex);
    EXPECT_EQ(recorder_.statuses[request], c.status);
    EXPECT_EQ(recorder_.errors[request], c.error);
    if (c.status == 200) {
      EXPECT_THAT(recorder_.heads[request], HasSubstr(std::string("X-Method: ") + c.target_method + "\r\n"));
      EXPECT_EQ(recorder_.bodies[request], c.target_saw);
    }
  }
  close_session(session, closings);
}

// A Content-Length the caller names frames the body only when it is a whole
// number: "4xyz", "-4" or "-0" declares nothing, and the body goes out at
// the length given to the send, not cut to its first digits or dropped.
TEST_F(ModuleTest, OnlyAWholeNumberTheCallerNamesDeclaresTheBodysLength) {
  const std::string body = "name=value";
  HINTERNET session = open_recorded_session();
  std::size_t closings = 0;
  for (const char16_t* headers :
       {u"Content-Length: 10\r\n", u"Content-Length: 4xyz\r\n", u"Content-Length: -4\r\n", u"Content-Length: -0\r\n"}) {
    SCOPED_TRACE(std::string(headers, headers + std::char_traits<char16_t>::length(headers)));
    HINTERNET request = recorder_.start(session, server_.port(), u"/echo", u"POST", body, headers);
    ASSERT_TRUE(recorder_.wait_for_closings(closings += 2));
    std::lock_guard lock(recorder_.mutex);
    EXPECT_EQ(recorder_.errors[request], 0u);
    EXPECT_EQ(recorder_.bodies[request], "content-length: 10\n\nname=value");
  }
  close_session(session, closings);
}

// Credentials the caller named, and the Host it named, go along a redirect
// within the origin the request was opened for, and no further; other
// headers go everywhere.
TEST_F(ModuleTest, CredentialsAndTheHostTheCallerNamedFollowARedirectOnlyWithinTheirOrigin) {
  testing::ServerProcess elsewhere;
  ASSERT_TRUE(elsewhere.start({testing::kPython, (testing::server_scripts() / "http_server.py").string()}));
  const auto to = [](int port) {
    const std::string path = "/redirect-to/http://127.0.0.1:" + std::to_string(port) + "/headers";
    return std::u16string(path.begin(), path.end());
  };
  const struct {
    const char* name;
    std::u16string path;
    bool credentials_sent;
  } cases[] = {
      {"the same origin", to(server_.port()), true},
      {"another port", to(elsewhere.port()), false},
  };
  recorder_.redirect_policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
  HINTERNET session = open_recorded_session();
  std::size_t closings = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HINTERNET request = recorder_.start(session, server_.port(), c.path.c_str(), u"GET", "",
                                        u"Authorization: Basic dTpw\r\nCookie: a=b\r\nHost: named.test\r\n"
                                        u"X-Note: n\r\n");
    ASSERT_TRUE(recorder_.wait_for_closings(closings += 2));
    std::lock_guard lock(recorder_.mutex);
    EXPECT_EQ(recorder_.statuses[request], 200u);
    const std::string& seen = recorder_.bodies[request];
    EXPECT_THAT(seen, HasSubstr("x-note: n\n"));
    EXPECT_EQ(seen.find("authorization: Basic dTpw\n") != std::string::npos, c.credentials_sent) << seen;
    EXPECT_EQ(seen.find("cookie: a=b\n") != std::string::npos, c.credentials_sent) << seen;
    EXPECT_EQ(seen.find("host: named.test\n") != std::string::npos, c.credentials_sent) << seen;
  }
  close_session(session, closings);
}

// Each hop of a followed redirect is a transfer of its own, yet the cookies
// the hops before it were given go with it.
TEST_F(ModuleTest, ACookieAFollowedRedirectSetsGoesToItsTarget) {
  recorder_.redirect_policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
  HINTERNET session = open_recorded_session();
  HINTERNET request = recorder_.start(session, server_.port(), u"/framed/redirect-setting-cookie");
  ASSERT_TRUE(recorder_.wait_for_closings(2));
  {
    std::lock_guard lock(recorder_.mutex);
    EXPECT_EQ(recorder_.statuses[request], 200u);
    EXPECT_THAT(recorder_.bodies[request], HasSubstr("cookie: hop=1\n"));
  }
  close_session(session, 2);
}

// Replies the connection cannot read, status lines it reads otherwise than
// the head does, heads past what it takes, or a switch of protocols nobody
// asked for, fail as invalid server responses, whether the fault is in the
// head or after it.
TEST_F(ModuleTest, UnreadableOrOversizedRepliesFailAsInvalidServerResponses) {
  const struct {
    const char16_t* path;
    bool head_delivered;
  } cases[] = {
      {u"/framed/field-without-colon", false},
      {u"/framed/fold-before-any-field", false},
      {u"/framed/fold-with-colon-before-any-field", false},
      {u"/framed/bare-cr-field", false},
      {u"/framed/bare-cr-status", false},
      {u"/framed/bare-cr-interim", false},
      {u"/framed/nul-field", false},
      {u"/framed/nul-interim", false},
      {u"/framed/trailer-without-colon", true},
      {u"/framed/interim-flood", false},
      {u"/framed/unasked-switch", false},
      {u"/framed/lowercase-status", false},
      {u"/framed/lowercase-interim", false},
      {u"/framed/many-fields", false},
      {u"/endless-trailers", true},
  };
  HINTERNET session = open_recorded_session();
  std::size_t closings = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(closings / 2);
    HINTERNET request = recorder_.start(session, server_.port(), c.path);
    ASSERT_TRUE(recorder_.wait_for_closings(closings += 2));
    std::lock_guard lock(recorder_.mutex);
    EXPECT_EQ(recorder_.errors[request], ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
    EXPECT_EQ(std::ranges::count(recorder_.notices[request], WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE),
              c.head_delivered ? 1 : 0);
  }
  close_session(session, closings);
}

// The wait the engine settles on once its transfers are over: anything but
// -1 is a turn with a transfer still in flight.
int settled_engine_wait() {
  int wait = 0;
  orv::testing::eventually([&] { return (wait = ModuleControls::get().engine_wait()) == -1; },
                           std::chrono::seconds(20));
  return wait;
}

TEST_F(ModuleTest, AnEngineWithNothingInFlightSleepsUntilGivenWork) {
  const Api& api = Api::get();
  HINTERNET session = open_recorded_session();
  recorder_.start(session, server_.port(), u"/short");
  ASSERT_TRUE(recorder_.wait_for_closings(2));
  EXPECT_EQ(settled_engine_wait(), -1) << "an idle engine wakes on a timer";
  // Asleep without a deadline, it still takes up the next request and the end.
  recorder_.start(session, server_.port(), u"/short");
  ASSERT_TRUE(recorder_.wait_for_closings(4));
  EXPECT_EQ(settled_engine_wait(), -1);
  api.close(session);
  ASSERT_TRUE(recorder_.wait_for_closings(5));
  EXPECT_EQ(ModuleControls::get().take_misuse(), "");
}

// A transfer waiting for its server sleeps until its time-out runs out, not
// on a short timer, and a wait started while the engine sleeps is seen to.
TEST_F(ModuleTest, ATransferWaitingForItsServerSleepsUntilItsTimeOut) {
  constexpr int kTimeoutMs = 1500;
  const struct {
    const char* name;
    const char16_t* path;
    bool receive_later;  // while the engine sleeps with no deadline
  } cases[] = {
      {"waiting for the head", u"/stall", true},
      {"waiting for the body", u"/stall-body", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    Recorder::current = &recorder;
    recorder.receive_later = c.receive_later;
    recorder.receive_timeout_ms = kTimeoutMs;
    const Api& api = Api::get();
    HINTERNET session = open_recorded_session();
    HINTERNET request = recorder.start(session, server_.port(), c.path);
    if (c.receive_later) {
      ASSERT_TRUE(recorder.wait_for_notice(request, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      api.receive(request, nullptr);
    }
    int wait = 0;
    orv::testing::eventually([&] { return (wait = ModuleControls::get().engine_wait()) > 0; },
                             std::chrono::seconds(5));
    EXPECT_GT(wait, 0) << "the engine does not wait for the time-out";
    EXPECT_LE(wait, kTimeoutMs + 1) << "the engine sleeps past the time-out";
    ASSERT_TRUE(recorder.wait_for_closings(2));
    {
      std::lock_guard lock(recorder.mutex);
      EXPECT_EQ(recorder.errors[request], ERROR_WINHTTP_TIMEOUT);
    }
    api.close(session);
    ASSERT_TRUE(recorder.wait_for_closings(3));
  }
  Recorder::current = &recorder_;
}

// A request waiting for one of the session's connections has nothing on the
// network yet: its time-out runs from when its connection is there, not
// from when it was sent.
TEST_F(ModuleTest, TimeWaitingForAFreeConnectionIsNoPartOfTheTimeOut) {
  recorder_.receive_timeout_ms = 1000;
  const Api& api = Api::get();
  HINTERNET session = open_recorded_session();
  DWORD one = 1;
  ASSERT_TRUE(api.set_option(session, WINHTTP_OPTION_MAX_CONNS_PER_SERVER, &one, sizeof one));
  // A body that never ends, a byte every 50 ms: the one connection stays
  // busy and this request never runs out of time.
  HINTERNET busy = recorder_.start(session, server_.port(), u"/endless-redirect");
  ASSERT_TRUE(recorder_.wait_for_notice(busy, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE));
  HINTERNET queued = recorder_.start(session, server_.port(), u"/bytes/5");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  recorder_.finish(busy);
  ASSERT_TRUE(recorder_.wait_for_closings(4));
  {
    std::lock_guard lock(recorder_.mutex);
    EXPECT_EQ(recorder_.errors.count(queued), 0u) << "error " << recorder_.errors[queued];
    EXPECT_EQ(recorder_.statuses[queued], 200u);
    EXPECT_EQ(recorder_.bodies[queued].size(), 5u);
  }
  close_session(session, 4);
}

// The skipped body of a redirect is no answer: bytes of it, however long
// they go on, do not hold off the receive time-out.
TEST_F(ModuleTest, ARedirectWhoseBodyNeverEndsTimesOut) {
  recorder_.redirect_policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
  recorder_.receive_timeout_ms = 1000;
  const Api& api = Api::get();
  HINTERNET session = open_recorded_session();
  HINTERNET request = recorder_.start(session, server_.port(), u"/endless-redirect");
  ASSERT_TRUE(recorder_.wait_for_closings(2));
  {
    std::lock_guard lock(recorder_.mutex);
    EXPECT_EQ(recorder_.statuses[request], 0u);
    EXPECT_EQ(recorder_.errors[request], ERROR_WINHTTP_TIMEOUT);
  }
  api.close(session);
  ASSERT_TRUE(recorder_.wait_for_closings(3));
  EXPECT_EQ(ModuleControls::get().take_misuse(), "");
}

// The head is one receive: a server that sends it a line at a time, or
// interim answers without end, each well within the receive time-out, is
// cut off once that time-out has passed since the response was asked for,
// and its connection is closed.
TEST(ModuleCallsTest, AHeadTrickledInTimesOutAsAWhole) {
  const struct {
    const char* name;
    std::string_view first, repeated;  // then `repeated` every 50 ms, for 50 s
  } cases[] = {
      {"field lines", "HTTP/1.1 200 OK\r\n", "X-Slow: a\r\n"},
      {"interim answers", "", "HTTP/1.1 100 Continue\r\n\r\n"},
  };
  const Api& api = Api::get();
  ModuleControls::get().take_misuse();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    orv::testing::LoopbackAcceptor trickler;
    trickler.start([&c](int fd, int) {
      std::string input;
      if (!orv::testing::receive_head(fd, input) ||
          ::send(fd, c.first.data(), c.first.size(), MSG_NOSIGNAL) != ssize_t(c.first.size()))
        return;
      for (int i = 0; i < 1000; ++i) {
        if (::send(fd, c.repeated.data(), c.repeated.size(), MSG_NOSIGNAL) != ssize_t(c.repeated.size())) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    Recorder recorder;
    Recorder::current = &recorder;
    recorder.receive_timeout_ms = 500;
    HINTERNET session = open_recorded_session();
    const auto started = std::chrono::steady_clock::now();
    HINTERNET request = recorder.start(session, trickler.port(), u"/");
    EXPECT_TRUE(recorder.wait_for_closings(2));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    {
      std::lock_guard lock(recorder.mutex);
      EXPECT_EQ(recorder.statuses.count(request), 0u);
      EXPECT_EQ(recorder.errors[request], ERROR_WINHTTP_TIMEOUT);
    }
    api.close(session);
    EXPECT_TRUE(recorder.wait_for_closings(3));
    Recorder::current = nullptr;
    EXPECT_TRUE(trickler.wait_all_closed());
  }
  EXPECT_EQ(ModuleControls::get().take_misuse(), "");
}

TEST(ModuleCallsTest, UnknownHandlesAndSplittingHeadersAreRefused) {
  const Api& api = Api::get();
  ModuleControls::get().take_misuse();
  int not_a_handle = 0;
  EXPECT_FALSE(api.close(&not_a_handle));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_THAT(ModuleControls::get().take_misuse(), HasSubstr("unknown or released handle"));

  HINTERNET session = api.open(u"test", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
  HINTERNET connection = api.connect(session, u"127.0.0.1", 80, 0);
  HINTERNET request = api.open_request(connection, u"GET", u"/", nullptr, nullptr, nullptr, 0);
  const struct {
    const char16_t* text;
    bool accepted;
  } cases[] = {
      {u"A: 1\r\nB: 2\r\n", true},
      {u"A: 1\nInjected: yes\r\n", false},
      {u"A: 1\rInjected: yes\r\n", false},
      {u"no colon\r\n", false},
      {u": no name\r\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(api.add_headers(request, c.text, static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD) != 0, c.accepted)
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).size();
  }
  EXPECT_TRUE(api.close(request));
  EXPECT_FALSE(api.close(request)) << "a second close of one handle";
  api.close(connection);
  api.close(session);
  ModuleControls::get().take_misuse();
}

std::size_t thread_count() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// A session's engine thread ends with the session, even when the last work
// the engine took was ending a request and nothing wakes it after: what it
// ran must not keep the request, and through it the session, alive.
TEST(ModuleCallsTest, AClosedSessionEndsItsEngineThread) {
  const Api& api = Api::get();
  const auto open_and_close_all = [&] {
    HINTERNET session = api.open(u"test", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
    HINTERNET connection = api.connect(session, u"127.0.0.1", 80, 0);
    HINTERNET request = api.open_request(connection, u"GET", u"/", nullptr, nullptr, nullptr, 0);
    // The close wakes an engine that is asleep, which then sleeps again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    api.close(request);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    api.close(connection);
    api.close(session);
  };
  // Once first, so that threads started once for the process are counted.
  open_and_close_all();
  const std::size_t before = thread_count();
  open_and_close_all();
  EXPECT_TRUE(orv::testing::eventually([&] { return thread_count() <= before; }))
      << "the engine thread outlived its session";
}

TEST(ModuleCallsTest, AnUpgradeHeadWithAControlCharacterIsRefusedBeforeConnecting) {
  const Api& api = Api::get();
  ModuleControls& controls = ModuleControls::get();
  controls.take_sent();
  HINTERNET session = api.open(u"test", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
  const struct {
    std::u16string host;
    const char16_t* path;
    const char16_t* headers;
    DWORD refusal;  // 0: the upgrade starts
  } cases[] = {
      {u"evil\r\nX-Injected: 1", u"/", nullptr, ERROR_WINHTTP_INVALID_URL},
      {u"a\x01" u"b", u"/", nullptr, ERROR_WINHTTP_INVALID_URL},
      {u"a\x7f", u"/", nullptr, ERROR_WINHTTP_INVALID_URL},
      {u"a b", u"/", nullptr, ERROR_WINHTTP_INVALID_URL},
      {u"127.0.0.1", u"/x\x01", nullptr, ERROR_WINHTTP_INVALID_URL},
      {u"127.0.0.1", u"/x?q=\x7f", nullptr, ERROR_WINHTTP_INVALID_URL},
      {u"127.0.0.1", u"/x\ty", nullptr, ERROR_WINHTTP_INVALID_URL},
      {u"127.0.0.1", u"/", u"X-Note: a\x01" u"b\r\n", ERROR_INVALID_PARAMETER},
      {u"127.0.0.1", u"/", u"Sec-WebSocket-Protocol: chat\x7f\r\n", ERROR_INVALID_PARAMETER},
      {u"127.0.0.1", u"/", u"X-Note: a\tb\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.host.begin(), c.host.end())));
    // Port 1: an upgrade that starts finds nothing there.
    HINTERNET connection = api.connect(session, c.host.c_str(), 1, 0);
    HINTERNET request = api.open_request(connection, u"GET", c.path, nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(request);
    ASSERT_TRUE(api.set_option(request, WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0));
    if (c.headers) {
      ASSERT_TRUE(api.add_headers(request, c.headers, static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD));
    }
    const BOOL started = api.send(request, nullptr, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(started != 0, c.refusal == 0);
    if (c.refusal) {
      EXPECT_EQ(GetLastError(), c.refusal);
      EXPECT_EQ(controls.take_sent(), "");
    } else {
      EXPECT_THAT(controls.take_sent(), HasSubstr("websocket=1"));
    }
    api.close(request);
    api.close(connection);
  }
  api.close(session);
  controls.take_misuse();
}

// An upgrade whose connection thread cannot start, for want of a thread or
// of memory, fails its send at once instead of throwing out of the call,
// and its handles close as those of any failed send.
// Without its thread, or without the wake-up other threads reach it by, the
// connection could never answer: the send fails and leaves nothing running.
TEST(ModuleCallsTest, AnUpgradeWhoseThreadOrWakeUpCannotBeHadFailsItsSend) {
  const Api& api = Api::get();
  ModuleControls& controls = ModuleControls::get();
  for (const char* refused : {"pthread_create", "eventfd"}) {
    SCOPED_TRACE(refused);
    controls.take_misuse();
    const int threads_before = controls.connection_threads();
    HINTERNET session = api.open(u"test", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
    ASSERT_TRUE(session);
    // Port 1: had it started, the upgrade would find nothing there.
    HINTERNET connection = api.connect(session, u"127.0.0.1", 1, 0);
    HINTERNET request = api.open_request(connection, u"GET", u"/", nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(request);
    ASSERT_TRUE(api.set_option(request, WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0));
    controls.arm_failure(refused, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_FALSE(api.send(request, nullptr, 0, nullptr, 0, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    controls.clear_failures();
    // At most as many: a connection of an earlier test in the same process
    // may still be ending its thread.
    EXPECT_LE(controls.connection_threads(), threads_before);
    for (HINTERNET handle : {request, connection, session}) EXPECT_TRUE(api.close(handle));
    EXPECT_EQ(controls.take_misuse(), "");
  }
}

// A peer that upgrades one connection and at once sends `frames`, then
// reads what the client sends until the client ends the stream.
class UpgradingPeer {
 public:
  // `status` stands in the answer's status line for "101 Switching Protocols".
  explicit UpgradingPeer(std::string frames, std::string status = "101 Switching Protocols")
      : frames_(std::move(frames)), status_(std::move(status)) {
    acceptor_.start([this](int fd, int) { serve(fd); });
  }
  WORD port() const { return acceptor_.port(); }
  // What the client sent after its upgrade request, once it has ended the
  // stream; none while it keeps the stream open, ten seconds at most.
  std::optional<std::string> sent_until_end() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(10), [&] { return ended_; })) return std::nullopt;
    return sent_;
  }

 private:
  void serve(int fd) {
    const std::optional<std::string> request = testing::read_upgrade_request(fd);
    if (!request) return;
    std::string answer = testing::switching_answer(*request) + frames_;
    answer.replace(9, answer.find("\r\n") - 9, status_);
    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    std::string sent = request->substr(request->find("\r\n\r\n") + 4);
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) sent.append(buffer, static_cast<std::size_t>(n));
    std::lock_guard lock(mutex_);
    sent_ = std::move(sent);
    ended_ = n == 0;
    changed_.notify_all();
  }

  const std::string frames_;
  const std::string status_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string sent_;
  bool ended_ = false;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its thread uses everything above
};

// Notices of one upgrade and its socket handle, and what the caller's
// receive buffer held when the socket's closing notice came.
struct UpgradeRecorder {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<HINTERNET, std::vector<DWORD>> notices;
  HINTERNET socket = nullptr;
  const std::vector<char>* watched = nullptr;
  std::optional<std::vector<char>> at_closing;

  static UpgradeRecorder* current;
  static void callback(HINTERNET handle, DWORD_PTR, DWORD status, void*, DWORD) {
    UpgradeRecorder& self = *current;
    std::lock_guard lock(self.mutex);
    self.notices[handle].push_back(status);
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING && handle == self.socket && self.watched) {
      self.at_closing = *self.watched;
    }
    self.changed.notify_all();
  }
  bool wait_for(HINTERNET handle, DWORD status) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20),
                            [&] { return std::ranges::count(notices[handle], status) > 0; });
  }
};
UpgradeRecorder* UpgradeRecorder::current = nullptr;

// A session reporting to `UpgradeRecorder::current`, and on it a request to
// upgrade a connection to `port`; `sent` tells whether it went out.
struct UpgradeRequest {
  HINTERNET session;
  HINTERNET connection;
  HINTERNET request;
  bool sent;
};

UpgradeRequest send_upgrade(const Api& api, WORD port) {
  HINTERNET session = api.open(u"test", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC);
  api.set_callback(session, UpgradeRecorder::callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
  HINTERNET connection = api.connect(session, u"127.0.0.1", port, 0);
  HINTERNET request = api.open_request(connection, u"GET", u"/", nullptr, nullptr, nullptr, 0);
  const bool sent = api.set_option(request, WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0) &&
                    api.send(request, nullptr, 0, nullptr, 0, 0, 1);
  return {session, connection, request, sent};
}

// Completes the upgrade `send_upgrade` sent once its answer is in, and
// closes the request: the socket handle, or null when that failed.
HINTERNET complete_sent_upgrade(const Api& api, UpgradeRecorder& recorder, const UpgradeRequest& upgrade) {
  if (!upgrade.sent || !recorder.wait_for(upgrade.request, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE) ||
      !api.receive(upgrade.request, nullptr) ||
      !recorder.wait_for(upgrade.request, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE))
    return nullptr;
  HINTERNET socket = api.complete_upgrade(upgrade.request, 2);
  api.close(upgrade.request);
  return socket;
}

// Once a socket handle's closing notice is in, its caller may free the
// buffer of a receive it left outstanding: nothing may be written into it
// after that, even from frames that were already buffered.
TEST(ModuleCallsTest, ClosingASocketWithAReceiveOutstandingLeavesItsBufferAlone) {
  const Api& api = Api::get();
  ModuleControls& controls = ModuleControls::get();
  controls.take_misuse();
  // The closing notice comes inside the close call, so what the buffer held
  // then is known before the connection's thread goes on.
  controls.set_dispatch(Dispatch::Inline);
  const struct Restore {
    ~Restore() { ModuleControls::get().set_dispatch(Dispatch::Async); }
  } restore;
  UpgradeRecorder recorder;
  UpgradeRecorder::current = &recorder;
  // The connection's thread wakes for the receive as the close goes in: a
  // few turns make the outcome of that race certain.
  for (int turn = 0; turn < 8; ++turn) {
    SCOPED_TRACE(turn);
    // Two messages in one piece: the first receive takes one, the other
    // waits in the connection for the next receive.
    UpgradingPeer peer("\x81\x05" "first" "\x81\x06" "second");
    {
      // Handles of an earlier turn may come back at the same addresses.
      std::lock_guard lock(recorder.mutex);
      recorder.notices.clear();
    }
    const UpgradeRequest upgrade = send_upgrade(api, peer.port());
    HINTERNET socket = complete_sent_upgrade(api, recorder, upgrade);
    ASSERT_TRUE(socket);

    std::vector<char> first(64);
    ASSERT_EQ(api.websocket_receive(socket, first.data(), 64, nullptr, nullptr), 0u);
    ASSERT_TRUE(recorder.wait_for(socket, WINHTTP_CALLBACK_STATUS_READ_COMPLETE));
    // The connection's thread is back asleep, "second" buffered.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<char> second(64, 'x');
    {
      std::lock_guard lock(recorder.mutex);
      recorder.socket = socket;
      recorder.watched = &second;
      recorder.at_closing.reset();
    }
    ASSERT_EQ(api.websocket_receive(socket, second.data(), 64, nullptr, nullptr), 0u);
    api.close(socket);
    ASSERT_TRUE(recorder.wait_for(socket, WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING));
    api.close(upgrade.connection);
    api.close(upgrade.session);
    ASSERT_EQ(controls.wait_connection_threads(0, std::chrono::seconds(20)), 0);
    std::lock_guard lock(recorder.mutex);
    ASSERT_TRUE(recorder.at_closing);
    EXPECT_EQ(std::string(second.begin(), second.end()),
              std::string(recorder.at_closing->begin(), recorder.at_closing->end()))
        << "the buffer was written after the socket's closing notice";
    recorder.watched = nullptr;
  }
  EXPECT_EQ(controls.take_misuse(), "");
}

// A close goes out only as a frame may carry it: a status the wire allows,
// or 1005 for no status and then no reason either, and a reason of whole
// UTF-8 characters within 123 bytes. A refused close leaves the connection
// as it was, so the caller's next close still goes out, and alone.
TEST(ModuleCallsTest, ACloseIsSentOnlyAsAFrameMayCarryIt) {
  const Api& api = Api::get();
  UpgradeRecorder recorder;
  UpgradeRecorder::current = &recorder;
  UpgradingPeer peer("\x88\x02\x03\xE8");  // the peer's close of 1000, answered below
  const UpgradeRequest upgrade = send_upgrade(api, peer.port());
  HINTERNET socket = complete_sent_upgrade(api, recorder, upgrade);
  ASSERT_TRUE(socket);

  const struct {
    USHORT status;
    std::string reason;
  } refused[] = {
      {999, ""},  {1004, ""}, {1005, "why"}, {1006, ""}, {1015, ""}, {1016, ""}, {2999, ""}, {5000, ""},
      {1000, std::string(124, 'a')},
      {1000, "\xFF"},           // no UTF-8 lead
      {1000, "ab\xE2\x82"},     // a character cut short
      {1000, "\xED\xA0\x80"},   // a surrogate
      {1000, "\xC0\xAF"},       // an overlong form
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::to_string(c.status) + " " + ::testing::PrintToString(c.reason));
    std::string reason = c.reason;
    EXPECT_EQ(api.websocket_close(socket, c.status, reason.data(), static_cast<DWORD>(reason.size())),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  std::string reason = std::string(120, 'a') + "\xE2\x82\xAC";  // 123 bytes
  ASSERT_EQ(api.websocket_close(socket, 1000, reason.data(), static_cast<DWORD>(reason.size())), 0u);
  ASSERT_TRUE(recorder.wait_for(socket, WINHTTP_CALLBACK_STATUS_CLOSE_COMPLETE));
  api.close(socket);
  api.close(upgrade.connection);
  api.close(upgrade.session);

  const std::optional<std::string> sent = peer.sent_until_end();
  ASSERT_TRUE(sent) << "the stream stayed open after the close";
  // One masked close frame: its header, the mask, the status and the reason.
  ASSERT_EQ(sent->size(), 2u + 4u + 125u);
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>((*sent)[i]); };
  EXPECT_EQ(byte(0), 0x88);
  EXPECT_EQ(byte(1), 0x80 | 125);
  std::string payload;
  for (std::size_t i = 0; i < 125; ++i) payload.push_back(static_cast<char>(byte(6 + i) ^ byte(2 + i % 4)));
  EXPECT_EQ(payload, "\x03\xE8" + reason);
  for (HINTERNET handle : {upgrade.request, socket, upgrade.connection, upgrade.session}) {
    EXPECT_TRUE(recorder.wait_for(handle, WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING));
  }
  EXPECT_EQ(ModuleControls::get().wait_connection_threads(0, std::chrono::seconds(20)), 0);
}

// A peer that breaks the protocol is told why and then hears the end of the
// stream, though the caller still holds the socket handle: a caller may
// close it long after the failure, and the peer would wait all that time
// on a connection nobody reads.
TEST(ModuleCallsTest, AFailedConnectionEndsItsStreamWhileItsHandleIsStillOpen) {
  const Api& api = Api::get();
  UpgradeRecorder recorder;
  UpgradeRecorder::current = &recorder;
  UpgradingPeer peer("\xC1\x01" "A");  // a reserved bit set
  const UpgradeRequest upgrade = send_upgrade(api, peer.port());
  HINTERNET socket = complete_sent_upgrade(api, recorder, upgrade);
  ASSERT_TRUE(socket);
  std::vector<char> buffer(64);
  ASSERT_EQ(api.websocket_receive(socket, buffer.data(), 64, nullptr, nullptr), 0u);
  ASSERT_TRUE(recorder.wait_for(socket, WINHTTP_CALLBACK_STATUS_REQUEST_ERROR));

  const std::optional<std::string> sent = peer.sent_until_end();
  EXPECT_TRUE(sent) << "the stream stayed open after the failure";
  if (sent) {
    // One masked close frame: its header, the mask, a status of two bytes.
    ASSERT_EQ(sent->size(), 8u);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>((*sent)[i]); };
    EXPECT_EQ(byte(0), 0x88);
    EXPECT_EQ((byte(6) ^ byte(2)) << 8 | (byte(7) ^ byte(3)), 1002);
  }
  api.close(socket);
  api.close(upgrade.connection);
  api.close(upgrade.session);
  // The recorder goes with this test: every closing notice is in first.
  for (HINTERNET handle : {upgrade.request, socket, upgrade.connection, upgrade.session}) {
    EXPECT_TRUE(recorder.wait_for(handle, WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING));
  }
  EXPECT_EQ(ModuleControls::get().wait_connection_threads(0, std::chrono::seconds(20)), 0);
}

// An answer agrees to the upgrade only with the code 101 standing alone:
// "101x" or "1010" is no code, whatever digits it begins with. The code is
// read after any run of blanks, as every status line is.
TEST(ModuleCallsTest, AnUpgradeIsAgreedToOnlyByAWhole101) {
  const Api& api = Api::get();
  ModuleControls& controls = ModuleControls::get();
  controls.take_misuse();
  UpgradeRecorder recorder;
  UpgradeRecorder::current = &recorder;
  for (const auto& [status, agreed] : {std::pair{"101 Switching Protocols", true}, {"101", true},
                                       {"  101 Switching Protocols", true}, {"\t101 Switching Protocols", true},
                                       {"101x Switching Protocols", false}, {"1010 Switching Protocols", false},
                                       {"10 Switching Protocols", false},
                                       // An interim answer is followed by the real one.
                                       {"100 Continue\r\n\r\nHTTP/1.1 101 Switching Protocols", true},
                                       {"102 Processing\r\nX-Note: a\r\n\r\nHTTP/1.1 101", true}}) {
    SCOPED_TRACE(status);
    UpgradingPeer peer("", status);
    {
      std::lock_guard lock(recorder.mutex);
      recorder.notices.clear();
    }
    const auto [session, connection, request, sent] = send_upgrade(api, peer.port());
    ASSERT_TRUE(sent);
    if (recorder.wait_for(request, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE)) api.receive(request, nullptr);
    const DWORD ended = agreed ? WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE : WINHTTP_CALLBACK_STATUS_REQUEST_ERROR;
    EXPECT_TRUE(recorder.wait_for(request, ended));
    std::vector<HINTERNET> handles{request, connection, session};
    if (agreed) {
      // Its bytes are the WebSocket's: a read is refused at once, not left waiting.
      char byte = 0;
      EXPECT_FALSE(api.read(request, &byte, 1, nullptr));
      EXPECT_EQ(controls.take_misuse(), "WinHttpReadData: read of an agreed upgrade\n");
      HINTERNET socket = api.complete_upgrade(request, 0);
      EXPECT_TRUE(socket);
      if (socket) handles.insert(handles.begin(), socket);
    }
    for (HINTERNET handle : handles) api.close(handle);
    ASSERT_EQ(controls.wait_connection_threads(0, std::chrono::seconds(20)), 0);
    // The recorder hears of every handle until its closing notice.
    for (HINTERNET handle : handles) EXPECT_TRUE(recorder.wait_for(handle, WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING));
    std::lock_guard lock(recorder.mutex);
    EXPECT_EQ(std::ranges::count(recorder.notices[request], WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE), agreed ? 1 : 0);
  }
  UpgradeRecorder::current = nullptr;
  EXPECT_EQ(controls.take_misuse(), "");
}

// A server that answers a TLS connection in plain text, sends what is no
// TLS at all without end, or drips a handshake record a byte at a time
// fails the request, and the upgrade alike, at once or within the connect
// time-out, and its connection is closed.
TEST(ModuleCallsTest, AServerThatSpeaksNoTlsOnATlsConnectionFailsIt) {
  const struct {
    const char* name;
    std::string_view first;  // sent once the client has sent its first bytes
    std::string_view repeated;  // then a thousand times, every `pause`
    std::chrono::milliseconds pause;
    DWORD error;
  } cases[] = {
      {"a plain answer", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "", {}, ERROR_WINHTTP_SECURE_CHANNEL_ERROR},
      {"no TLS without end", "", std::string_view("\x17\x17\x17\x17\x17\x17\x17\x17", 8), {}, ERROR_WINHTTP_SECURE_CHANNEL_ERROR},
      {"a record dripped", std::string_view("\x16\x03\x03\x40\x00", 5), "a", std::chrono::milliseconds(20),
       ERROR_WINHTTP_TIMEOUT},
  };
  const Api& api = Api::get();
  ModuleControls::get().take_misuse();
  for (const bool upgrade : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (upgrade ? ", upgrading" : ""));
      orv::testing::LoopbackAcceptor peer;
      peer.start([&c](int fd, int) {
        char buffer[4096];
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0 ||
            ::send(fd, c.first.data(), c.first.size(), MSG_NOSIGNAL) != ssize_t(c.first.size()))
          return;
        for (int i = 0; i < 1000 && !c.repeated.empty(); ++i) {
          if (::send(fd, c.repeated.data(), c.repeated.size(), MSG_NOSIGNAL) != ssize_t(c.repeated.size())) return;
          std::this_thread::sleep_for(c.pause);
        }
        while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
      });
      Recorder recorder;
      Recorder::current = &recorder;
      HINTERNET session = open_recorded_session();
      HINTERNET connection = api.connect(session, u"127.0.0.1", peer.port(), 0);
      HINTERNET request = api.open_request(connection, u"GET", u"/", nullptr, nullptr, nullptr, WINHTTP_FLAG_SECURE);
      {
        std::lock_guard lock(recorder.mutex);
        recorder.connection_of[request] = connection;
      }
      ASSERT_TRUE(api.set_timeouts(request, 0, 500, 500, 500));
      if (upgrade) {
        ASSERT_TRUE(api.set_option(request, WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0));
      }
      ASSERT_TRUE(api.send(request, nullptr, 0, nullptr, 0, 0, 1));
      EXPECT_TRUE(recorder.wait_for_closings(2));
      {
        std::lock_guard lock(recorder.mutex);
        EXPECT_EQ(recorder.errors[request], c.error);
      }
      api.close(session);
      EXPECT_TRUE(recorder.wait_for_closings(3));
      Recorder::current = nullptr;
      EXPECT_TRUE(peer.wait_all_closed());
    }
  }
  EXPECT_EQ(ModuleControls::get().take_misuse(), "");
}

TEST(LoaderTest, HiddenLibrariesAndEntriesAreMissing) {
  Loader loader;
  loader.hide("crypt32.dll");
  loader.hide("WinHttpWebSocketSend");
  EXPECT_EQ(loader.LoadLibraryW(u"crypt32.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(loader.LoadLibraryW(u"kernel32.dll"), nullptr);
  void* module = loader.LoadLibraryW(u"WINHTTP.DLL");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(loader.GetProcAddress(module, "WinHttpOpen"), nullptr);
  EXPECT_EQ(loader.GetProcAddress(module, "WinHttpWebSocketSend"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(loader.GetProcAddress(module, "NoSuchEntry"), nullptr);
}

}  // namespace
}  // namespace orv_winhttp
