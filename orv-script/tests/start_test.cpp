// The texts the engine reads from its environment and its wire before any
// step runs: the port, the UI wait, step time-outs and the token compare.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "lib/server_thread.hpp"
#include "orv/base/panic.hpp"
#include "orv/script/script_server.hpp"
#include "orv/script/script_start.hpp"
#include "orv/script/step_runner.hpp"
#include "orv/testing/eventually.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/loopback_socket.hpp"
#include "orv/testing/scoped_env.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;

TEST(Port, DecimalWithAnOptionalPlus) {
  const struct {
    std::string_view text;
    std::optional<std::uint16_t> expected;
  } cases[] = {
      {"8123", 8123}, {"+8123", 8123}, {"65535", 65535}, {"0", 0},
      {"8123 ", std::nullopt}, {" 8123", std::nullopt}, {"-1", std::nullopt}, {"65536", std::nullopt},
      {"", std::nullopt}, {"+", std::nullopt}, {"99999999999999999999", std::nullopt}, {"0x10", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_port(c.text), c.expected) << c.text;
}

TEST(UiWait, PositiveFiniteDecimalsElseThirtySeconds) {
  const struct {
    std::optional<std::string_view> text;
    double expected;
  } cases[] = {
      {std::nullopt, 30}, {"", 30}, {"abc", 30}, {"0", 30}, {"-5", 30}, {"inf", 30}, {"nan", 30},
      {" 7", 30}, {"7s", 30}, {"7.4", 7.4}, {"+2", 2}, {"1e3", 1000}, {"1e300", kMaxWaitSecs},
  };
  for (const auto& c : cases) EXPECT_EQ(ui_wait_base_secs(c.text), c.expected) << c.text.value_or("(unset)");
}

TEST(StepTimeout, OnlyTheWaitingKindsCarryTheirOwn) {
  const struct {
    orv_script_protocol::Step step;
    double expected;
  } cases[] = {
      {steps::WaitFor{.id = "a", .timeout_secs = 12}, 12},
      {steps::WaitFor{.id = "a", .timeout_secs = 0}, 5},
      {steps::WaitFor{.id = "a", .timeout_secs = -1}, 5},
      {steps::WaitFor{.id = "a", .timeout_secs = std::nan("")}, 5},
      {steps::WaitFor{.id = "a"}, 5},
      {steps::Screenshot{.name = "s", .timeout_secs = 1.5}, 1.5},
      {steps::WebEval{.id = "a", .script = "1", .timeout_secs = 2.5}, 2.5},
      {steps::RunTests{.timeout_secs = 40}, 40},
      {steps::AssertText{.id = "a", .timeout_secs = 1e30}, kMaxWaitSecs},
      {steps::Pause{.secs = 60}, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(step_timeout_secs(c.step), c.expected);
}

TEST(Token, EqualLengthAndBytes) {
  EXPECT_TRUE(tokens_equal("0123456789abcdef", "0123456789abcdef"));
  EXPECT_FALSE(tokens_equal("0123456789abcdeF", "0123456789abcdef"));
  EXPECT_FALSE(tokens_equal("0123456789abcde", "0123456789abcdef"));
  EXPECT_FALSE(tokens_equal("0123456789abcdef0", "0123456789abcdef"));
  EXPECT_FALSE(tokens_equal("", "0123456789abcdef"));
  EXPECT_FALSE(tokens_equal(std::string_view("0123456789abcdef\0", 17), "0123456789abcdef"));
}

TEST(Sequence, ConsecutiveNumbers) {
  const std::uint32_t first = next_step_sequence();
  EXPECT_EQ(next_step_sequence(), first + 1);
}

// The port a server started on port 0 reports, once it listens.
std::optional<int> logged_port(const orv::testing::LogCapture& log) {
  std::optional<int> port;
  orv::testing::eventually([&] {
    for (const std::string& message : log.messages("orv_script"))
      if (message.starts_with("orv-script: listening on 127.0.0.1:")) {
        port = std::stoi(message.substr(message.rfind(':') + 1));
        return true;
      }
    return false;
  });
  return port;
}

int connect_to(int fd, int port) {
  const sockaddr_in address = orv::testing::loopback_address(static_cast<std::uint16_t>(port));
  return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

TEST(ScriptServer, OnPortZeroItLogsThePortTheSystemChose) {
  orv::testing::LogCapture log;
  std::thread(ScriptServer::serve, std::uint16_t{0}, std::string("0123456789abcdef-long-enough")).detach();
  const std::optional<int> port = logged_port(log);
  ASSERT_TRUE(port) << "no record of the chosen port";
  EXPECT_GT(*port, 0);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(connect_to(fd, *port), 0) << "nobody listens there";
  ::close(fd);
}

// A client that has not shown the token and sends without reading its
// answers fills the connection within moments; it must not keep the next
// client waiting for the write time-out.
TEST(ScriptServer, AClientThatStopsReadingBeforeTheTokenIsDropped) {
  orv::testing::LogCapture log;
  std::thread(ScriptServer::serve, std::uint16_t{0}, std::string("0123456789abcdef-long-enough")).detach();
  const std::optional<int> port = logged_port(log);
  ASSERT_TRUE(port);
  const int flood = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(flood, 0);
  const int small = 4096;
  ::setsockopt(flood, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ASSERT_EQ(connect_to(flood, *port), 0);
  const std::string lines = [] {
    std::string text;
    for (int i = 0; i < 4096; ++i) text += "x\n";
    return text;
  }();
  const auto started = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - started < std::chrono::seconds(3) &&
         ::send(flood, lines.data(), lines.size(), MSG_DONTWAIT | MSG_NOSIGNAL) != -1) {
  }

  const int next = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(next, 0);
  const timeval wait{static_cast<time_t>(kFirstLineDeadline.count() + 5), 0};
  ::setsockopt(next, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  ASSERT_EQ(connect_to(next, *port), 0);
  ASSERT_EQ(::send(next, "x\n", 2, MSG_NOSIGNAL), 2);
  std::string answer(256, '\0');
  const ssize_t got = ::recv(next, answer.data(), answer.size(), 0);
  answer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  EXPECT_TRUE(answer.starts_with(R"({"ok":false,"error":"bad request: )")) << "answer: " << answer;
  ::close(next);
  ::close(flood);
}

// A program the application starts while a client is connected (the URL
// opener, a browser it starts) must not hold that connection: when the
// server ends it, the client sees the end at once, and no stranger can
// read or answer on it.
TEST(ScriptServer, AProgramStartedMeanwhileDoesNotKeepTheConnectionOpen) {
  orv::testing::LogCapture log;
  std::thread(ScriptServer::serve, std::uint16_t{0}, std::string("0123456789abcdef-long-enough")).detach();
  const std::optional<int> port = logged_port(log);
  ASSERT_TRUE(port);
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  const timeval wait{5, 0};
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  ASSERT_EQ(connect_to(client, *port), 0);
  const auto answer_line = [client] {
    std::string line;
    char byte = 0;
    while (::recv(client, &byte, 1, 0) == 1 && byte != '\n') line += byte;
    return line;
  };
  // Answered: the server holds the connection now.
  ASSERT_EQ(::send(client, "x\n", 2, MSG_NOSIGNAL), 2);
  ASSERT_TRUE(answer_line().starts_with(R"({"ok":false,"error":"bad request: )"));

  pid_t child = 0;
  char program[] = "sleep", seconds[] = "30";
  char* argv[] = {program, seconds, nullptr};
  ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  const std::string wrong = R"({"token":"another-token-of-some-length","step":{"op":"id_mounted"}})" "\n";
  ASSERT_EQ(::send(client, wrong.data(), wrong.size(), MSG_NOSIGNAL), ssize_t(wrong.size()));
  EXPECT_EQ(answer_line(), R"({"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false})");
  char byte = 0;
  EXPECT_EQ(::recv(client, &byte, 1, 0), 0) << "the connection stayed open in the program started";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(client);
}

// Requests reach the server in pieces of any size, split inside a line, its
// "\r\n" or a multi-byte white space around it: each line is answered once,
// whole and in order, as if it had come at once; a last line without "\n" is
// answered when the client stops sending, and a line that is not UTF-8 ends
// the connection without an answer.
TEST(ScriptServer, RequestsSplitAnywhereAreAnsweredAsWhole) {
  orv::testing::LogCapture log;
  const std::string token = "0123456789abcdef-long-enough";
  std::thread(ScriptServer::serve, std::uint16_t{0}, token).detach();
  const std::optional<int> port = logged_port(log);
  ASSERT_TRUE(port);
  const std::string ok = R"({"ok":true,"retryable":false,"screenshot_unsupported":false})";
  const std::string watch = R"({"step":["memory_watch",0],"token":")" + token + "\"}";
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    std::string stream, expected;
    const struct {
      std::string line, answer;
    } kLines[] = {
        {"x\r\n", R"({"ok":false,"error":"bad request: expected value at line 1 column 1","retryable":false,"screenshot_unsupported":false})"},
        {"\n", R"({"ok":false,"error":"bad request: EOF while parsing a value at line 1 column 0","retryable":false,"screenshot_unsupported":false})"},
        {"\xc2\xa0 " + watch + " \xe3\x80\x80\r\n", ok},
        {"[\"" + token + "\",{\"op\":\"memory_watch\",\"interval_ms\":0}]\n", ok},
    };
    for (int i = 0; i < 6; ++i) {
      const auto& [line, answer] = kLines[rng() % std::size(kLines)];
      stream += line;
      expected += answer + "\n";
    }
    const bool ends_unterminated = seed % 2;
    if (ends_unterminated) {
      stream += watch;
      expected += ok + "\n";
    } else {
      stream += "\xff" + watch + "\n";  // closed there, with no answer
    }

    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const timeval wait{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ASSERT_EQ(connect_to(client, *port), 0);
    std::thread sender([&, pieces_seed = rng()] {
      std::mt19937 pieces(pieces_seed);
      for (std::size_t at = 0; at < stream.size();) {
        const std::size_t size = std::min<std::size_t>(stream.size() - at, 1 + pieces() % 7);
        const ssize_t sent = ::send(client, stream.data() + at, size, MSG_NOSIGNAL);
        if (sent <= 0) return;
        at += static_cast<std::size_t>(sent);
        if (pieces() % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(pieces() % 2000));
      }
      ::shutdown(client, SHUT_WR);
    });
    std::string answers;
    char buffer[4096];
    ssize_t got;
    while ((got = ::recv(client, buffer, sizeof buffer, 0)) > 0) answers.append(buffer, static_cast<std::size_t>(got));
    sender.join();
    ::close(client);
    EXPECT_EQ(got, 0) << "seed " << seed << ": the server did not end the connection";
    EXPECT_EQ(answers, expected) << "seed " << seed;
  }
}

// A token given twice does not read, whichever of the two is right: the
// answer says so, the same for both orders, and the client may go on.
TEST(ScriptServer, ATokenGivenTwiceIsABadRequestInEitherOrder) {
  orv::testing::LogCapture log;
  const std::string token = "0123456789abcdef-long-enough";
  std::thread(ScriptServer::serve, std::uint16_t{0}, token).detach();
  const std::optional<int> port = logged_port(log);
  ASSERT_TRUE(port);
  const std::string watch = R"(,"step":["memory_watch",0]})";
  const std::string stream = R"({"token":")" + token + R"(","token":"wrong-token-of-28-bytes-long")" + watch + "\n" +
                             R"({"token":"wrong-token-of-28-bytes-long","token":")" + token + "\"" + watch + "\n" +
                             R"({"token":")" + token + "\"" + watch + "\n";
  const std::string duplicate =
      R"({"ok":false,"error":"bad request: duplicate field `token` at line 1 column 48","retryable":false,"screenshot_unsupported":false})";
  const std::string ok = R"({"ok":true,"retryable":false,"screenshot_unsupported":false})";

  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  const timeval wait{5, 0};
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  ASSERT_EQ(connect_to(client, *port), 0);
  ASSERT_EQ(::send(client, stream.data(), stream.size(), MSG_NOSIGNAL), ssize_t(stream.size()));
  ::shutdown(client, SHUT_WR);
  std::string answers;
  char buffer[4096];
  ssize_t got;
  while ((got = ::recv(client, buffer, sizeof buffer, 0)) > 0) answers.append(buffer, static_cast<std::size_t>(got));
  ::close(client);
  EXPECT_EQ(answers, duplicate + "\n" + duplicate + "\n" + ok + "\n");
}

// The descriptors this process has open.
std::size_t open_descriptors() {
  std::error_code error;
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd", error),
                                                std::filesystem::directory_iterator()));
}

// Clients that misbehave, hundreds of them one after another: one that
// leaves at once, one that stops inside a line, one with the wrong token,
// one that is not UTF-8, one whose line runs past the cap. Each connection
// ends, nothing of it stays open, and the next good client is served.
TEST(ScriptServer, MisbehavingClientsOneAfterAnotherLeaveNothingOpen) {
  orv::testing::LogCapture log;
  const std::string token = "0123456789abcdef-long-enough";
  std::thread(ScriptServer::serve, std::uint16_t{0}, token).detach();
  const std::optional<int> port = logged_port(log);
  ASSERT_TRUE(port);
  // What the server answers `bytes` with before it ends the connection; none
  // when it does not end it.
  const auto answered = [&](std::string_view bytes) -> std::optional<std::string> {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0) return std::nullopt;
    const timeval wait{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (connect_to(client, *port) != 0) return ::close(client), std::nullopt;
    // The cap's refusal may come, and the connection end, before all is sent.
    std::thread sender([&] {
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t sent = ::send(client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent <= 0) return;
        at += static_cast<std::size_t>(sent);
      }
      ::shutdown(client, SHUT_WR);
    });
    std::string answer;
    char buffer[4096];
    ssize_t got;
    while ((got = ::recv(client, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(got));
    const bool ended = got == 0 || (got < 0 && errno == ECONNRESET);
    ::shutdown(client, SHUT_RDWR);
    sender.join();
    ::close(client);
    if (!ended) return std::nullopt;
    return answer;
  };
  const std::string ok = R"({"ok":true,"retryable":false,"screenshot_unsupported":false})" "\n";
  const std::string good = R"({"token":")" + token + R"(","step":["memory_watch",0]})" "\n";
  ASSERT_EQ(answered(good), ok);
  const std::size_t before = open_descriptors();

  const std::string bad_token =
      R"({"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false})" "\n";
  const struct {
    std::string sent, answer;
  } clients[] = {
      {"", ""},
      {R"({"token":)", R"({"ok":false,"error":"bad request: EOF while parsing a value at line 1 column 9","retryable":false,"screenshot_unsupported":false})" "\n"},
      {R"({"token":"another-token-of-some-length","step":["memory_watch",0]})" "\n" + good, bad_token},
      {"\xff\n" + good, ""},
  };
  for (int round = 0; round < 100; ++round)
    for (const auto& client : clients) ASSERT_EQ(answered(client.sent), client.answer) << round << ": " << client.sent;
  EXPECT_EQ(answered(std::string(kMaxLineBytes + 1, 'x')),
            R"({"ok":false,"error":"bad request: line too long","retryable":false,"screenshot_unsupported":false})" "\n");

  EXPECT_EQ(answered(good), ok);
  EXPECT_TRUE(orv::testing::eventually([&] { return open_descriptors() == before; }))
      << open_descriptors() << " descriptors open, " << before << " before";
}

// A client the server ends a connection with, for a line past the cap or a
// wrong token, may still be sending: more of the line, or lines it sent
// ahead. Closing with those bytes unread would reset the connection, and the
// reset can throw the answer away before the client reads it. The client
// reads the answer and then the end; one that goes on sending for ever, or
// stays connected without closing, holds the server a bounded time only.
TEST(ScriptServer, AConnectionEndedByTheServerStillDeliversItsAnswer) {
  orv::testing::LogCapture log;
  const std::string token = "0123456789abcdef-long-enough";
  std::thread(ScriptServer::serve, std::uint16_t{0}, token).detach();
  const std::optional<int> port = logged_port(log);
  ASSERT_TRUE(port);
  const auto connected = [&] {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    EXPECT_EQ(connect_to(fd, *port), 0);
    return fd;
  };
  const std::string more(8 << 20, 'x');  // more than the connection buffers
  const std::string good = R"({"token":")" + token + R"(","step":["memory_watch",0]})" "\n";
  const struct {
    std::string name, first, answer;
  } cases[] = {
      {"line too long", std::string(kMaxLineBytes, 'x'),
       R"({"ok":false,"error":"bad request: line too long","retryable":false,"screenshot_unsupported":false})" "\n"},
      {"bad token", R"({"token":"another-token-of-some-length","step":["memory_watch",0]})" "\n" + good,
       R"({"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false})" "\n"},
  };
  enum class Then { closes, sends_for_ever, stays };
  for (const Then then : {Then::closes, Then::sends_for_ever, Then::stays}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(fmt::format("{}, then {}", c.name, int(then)));
      const int client = connected();
      std::atomic<bool> stop{false};
      std::thread sender([&] {
        auto send_all = [&](std::string_view bytes) {
          for (std::size_t at = 0; at < bytes.size() && !stop;) {
            const ssize_t sent = ::send(client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            at += static_cast<std::size_t>(sent);
          }
          return true;
        };
        if (!send_all(c.first)) return;
        do
          if (!send_all(more)) return;
        while (then == Then::sends_for_ever && !stop);
      });
      std::string answer;
      char buffer[4096];
      ssize_t got;
      while ((got = ::recv(client, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(got));
      EXPECT_EQ(got, 0) << "the connection did not end cleanly: " << std::strerror(errno);
      EXPECT_EQ(answer, c.answer);
      if (then == Then::closes) {
        stop = true;
        ::shutdown(client, SHUT_RDWR);
      }

      // The next client is served while this one, if it will, goes on.
      const auto ended = std::chrono::steady_clock::now();
      const int next = connected();
      ASSERT_EQ(::send(next, good.data(), good.size(), MSG_NOSIGNAL), ssize_t(good.size()));
      std::string next_answer(256, '\0');
      got = ::recv(next, next_answer.data(), next_answer.size(), 0);
      next_answer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      EXPECT_EQ(next_answer, R"({"ok":true,"retryable":false,"screenshot_unsupported":false})" "\n");
      EXPECT_LT(std::chrono::steady_clock::now() - ended, kEndingWait + std::chrono::seconds(3))
          << "the ended connection held the server";
      ::close(next);
      stop = true;
      sender.join();
      ::close(client);
    }
  }
}

// Whether thread `tid` of this process is blocked in accept: its syscall
// file names the call it waits in ("running" while it runs).
std::string syscall_file(pid_t tid) { return "/proc/self/task/" + std::to_string(tid) + "/syscall"; }
bool waits_in_accept(pid_t tid) {
  std::ifstream in(syscall_file(tid));
  long number = -1;
  return in >> number && number == SYS_accept4;
}

// With no descriptor left, a connection is accepted (a waiting accept holds
// its descriptor already) but its write half cannot be made: the server
// stops, the application does not. An accept begun under the limit would
// instead wait for descriptors to come free, so the limit comes only once
// the server waits in accept.
TEST(ScriptServer, AFatalErrorEndsTheServerThreadOnly) {
  orv::testing::LogCapture log;
  const auto server_tid = std::make_shared<std::atomic<pid_t>>(0);
  std::thread([server_tid] {
    *server_tid = ::gettid();
    ScriptServer::serve(0, "0123456789abcdef-long-enough");
  }).detach();
  const std::optional<int> port = logged_port(log);
  ASSERT_TRUE(port);
  if (!std::ifstream(syscall_file(*server_tid))) GTEST_SKIP() << "this system does not show what a thread waits in";
  ASSERT_TRUE(orv::testing::eventually([&] { return waits_in_accept(*server_tid); })) << "the server never waited in accept";
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  const int lowest_free = ::dup(client);
  ASSERT_GE(lowest_free, 0);
  ::close(lowest_free);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  const int connected = connect_to(client, *port);
  const bool stopped = orv::testing::eventually([&] {
    for (const std::string& message : log.messages("orv_script"))
      if (message.ends_with("; stopping the script server")) return true;
    return false;
  });
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(connected, 0);
  EXPECT_TRUE(stopped) << "no record of why the server stopped";
  char byte = 0;
  EXPECT_EQ(::recv(client, &byte, 1, 0), 0) << "the connection is closed, not left hanging";
  ::close(client);
  const int again = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_NE(connect_to(again, *port), 0) << "the listener went with the server";
  ::close(again);
}

}  // namespace
}  // namespace orv_script

namespace orv_script {
namespace {

TEST(ScriptStart, TheTokenLeavesTheEnvironmentAndAWeakOneStartsNoServer) {
  orv::testing::LogCapture log;
  orv::testing::ScopedEnv env;
  {
    env.unset("ORVSCRIPT_PORT").set("ORVSCRIPT_TOKEN", "0123456789abcdef-long-enough");
    script_start();
    EXPECT_EQ(std::getenv("ORVSCRIPT_TOKEN"), nullptr) << "children must not inherit it";
  }
  {
    env.set("ORVSCRIPT_PORT", "1").set("ORVSCRIPT_TOKEN", "short");
    script_start();
    EXPECT_EQ(std::getenv("ORVSCRIPT_TOKEN"), nullptr);
  }
  EXPECT_EQ(log.messages("orv_script"),
            std::vector<std::string>{
                "orv-script: ORVSCRIPT_TOKEN too short (at least 16 bytes); server not started"});
}

// For want of a thread or of memory alike: the fatal error with the
// system's reason.
TEST(ScriptStart, AServerThreadThatCannotStartIsAFatalError) {
  struct Restored {
    ~Restored() { server_thread_starter = start_server_thread; }
  } restored;
  const struct {
    const char* name;
    ServerThreadStarter starter;
  } cases[] = {
      {"no thread",
       [](std::uint16_t, std::string) {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
       }},
      {"no memory", [](std::uint16_t, std::string) { throw std::bad_alloc(); }},
  };
  orv::testing::ScopedEnv env;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.set("ORVSCRIPT_PORT", "0").set("ORVSCRIPT_TOKEN", "0123456789abcdef-long-enough");
    server_thread_starter = c.starter;
    try {
      script_start();
      ADD_FAILURE() << "the server started";
    } catch (const orv::Panic& fault) {
      EXPECT_TRUE(std::string_view(fault.what()).starts_with("failed to spawn thread: ")) << fault.what();
    }
  }
}

}  // namespace
}  // namespace orv_script
