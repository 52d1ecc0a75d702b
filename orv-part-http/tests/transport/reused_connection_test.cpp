// Requests of one session one after another, on the connections it keeps
// for reuse, plain, over TLS and over HTTP/2: whatever the previous reply
// left on its connection never becomes the next request's answer.

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include "client/fake_transport.hpp"
#include "orv/http/client/authentication.hpp"
#include "orv/http/client/credentials.hpp"
#include "orv/testing/eventually.hpp"

#include "h2_scripted_server.hpp"
#include "loopback_fixture.hpp"
#include "orv/testing/model_seeds.hpp"
#include "scripted_server.hpp"

namespace orv_part_http::transport::testing {
namespace {

using namespace std::chrono_literals;
using After = ScriptedConnections::After;

class ReusedConnectionTest : public LoopbackTest {
 public:
  using LoopbackTest::client_over;
  using LoopbackTest::get;
  // The scripted server's certificate over TLS, one the transport trusts.
  static ScriptedConnections::Tls tls_files() { return {pki_->path("server.pem"), pki_->path("server.key")}; }
};

// A first reply and what its connection holds past its end.
struct LeftOver {
  const char* label;
  const char* method;
  std::string reply;  // the first reply, as the server writes it
  std::string extra;  // written after it, in a later piece
  std::string body;   // what the first request must get
  bool ticket = false;  // over TLS, a session ticket follows the reply
};

constexpr int kNoPrivateNetwork = 77;

bool write_text(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// Makes this (single-threaded, just forked) process the root of a user
// namespace with a network of its own whose loopback is up.
bool enter_private_network() {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
  if (!write_text("/proc/self/setgroups", "deny") || !write_text("/proc/self/uid_map", fmt::format("0 {} 1", uid)) ||
      !write_text("/proc/self/gid_map", fmt::format("0 {} 1", gid)))
    return false;
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  ifreq loopback{};
  std::strcpy(loopback.ifr_name, "lo");
  const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &loopback) == 0 &&
                  (loopback.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &loopback) == 0);
  if (fd >= 0) ::close(fd);
  return up;
}

bool local_ports(std::uint16_t first, std::uint16_t last) {
  return write_text("/proc/sys/net/ipv4/ip_local_port_range", fmt::format("{} {}", first, last));
}

// A loopback host of the test's own at `address` (IPv4 or IPv6 text) and
// `port` (0: any). Each request gets the next of `replies` (the last one
// again once they run out), in writes of its pieces; `written` counts the
// replies written whole.
struct TinyHost {
  std::string address;
  std::uint16_t port = 0;
  int listener = -1;
  std::atomic<int> written{0};

  bool listen(std::uint16_t wanted) {
    sockaddr_storage at{};
    socklen_t size = 0;
    auto& v4 = reinterpret_cast<sockaddr_in&>(at);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(at);
    if (::inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
      v4.sin_family = AF_INET;
      v4.sin_port = htons(wanted);
      size = sizeof v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
      v6.sin6_family = AF_INET6;
      v6.sin6_port = htons(wanted);
      size = sizeof v6;
    } else {
      return false;
    }
    listener = ::socket(at.ss_family, SOCK_STREAM, 0);
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&at), size) != 0 ||
        ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0)
      return false;
    port = ntohs(at.ss_family == AF_INET ? v4.sin_port : v6.sin6_port);
    return true;
  }
  // A URL naming the host as `name`, which the platform is told to look up
  // as the address (the transport takes no address in brackets).
  std::string url(const std::string& name, std::string_view path) const {
    const bool v6 = address.find(':') != std::string::npos;
    orv_winhttp::testing::ModuleControls::get().map_host(name, v6 ? "[" + address + "]" : address);
    return fmt::format("http://{}:{}{}", name, port, path);
  }
  // Serves on threads that live until the process ends.
  void serve(std::vector<std::vector<std::string>> replies) {
    std::thread([this, replies = std::move(replies)] {
      std::atomic<std::size_t> next{0};
      for (int fd; (fd = ::accept(listener, nullptr, nullptr)) >= 0;) {
        std::thread([this, fd, &replies, &next] {
          std::string buffer;
          char data[4096];
          for (ssize_t got; (got = ::recv(fd, data, sizeof data, 0)) > 0;) {
            buffer.append(data, static_cast<std::size_t>(got));
            for (std::size_t end; (end = buffer.find("\r\n\r\n")) != std::string::npos;) {
              buffer.erase(0, end + 4);
              const auto& reply = replies[std::min(next++, replies.size() - 1)];
              for (const std::string& piece : reply) {
                (void)::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
                std::this_thread::sleep_for(50ms);
              }
              ++written;
            }
          }
        }).detach();
      }
    }).detach();
  }
};

// Two hosts on the same port: requests to `other` and then to `reused`
// open one kept connection each, both from the one local port the system
// may choose; the reply to `reused` leaves bytes past its end on its
// connection. What a second request to `reused` gets goes to `out` (or
// what went wrong); the exit status says whether the scene could be set
// and the answer was the second reply.
int same_ports_second_answer(int out, const char* reused_address, const char* other_address) {
  const auto report = [out](const std::string& text, int status) {
    (void)!::write(out, text.data(), text.size());
    return status;
  };
  if (!enter_private_network()) return kNoPrivateNetwork;
  TinyHost reused{reused_address};
  TinyHost other{other_address};
  if (!reused.listen(0) || !other.listen(reused.port)) return report("cannot listen on both hosts", 1);
  const std::string forged = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nforged";
  reused.serve({{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst", forged},
                {"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecond"}});
  other.serve({{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nother"}});

  const std::uint16_t shared_local = reused.port == 45000 ? 45001 : 45000;
  if (!local_ports(shared_local, shared_local)) return report("cannot narrow the local ports", 1);
  auto transport = WinHttpTransport::create(client::TransportSettings{});
  const auto request = [&](const std::string& url) {
    auto sink = std::make_shared<RecordingSink>();
    auto handle = transport->start_request(ReusedConnectionTest::get(url), sink);
    handle->grant(std::numeric_limits<std::uint32_t>::max());
    sink->wait_final();
    return sink;
  };
  if (const auto answer = request(other.url("other.test", "/other")); answer->body() != "other")
    return report("the other host answered '" + answer->body() + "' " + answer->failure(), 1);
  if (const auto one = request(reused.url("reused.test", "/first")); one->body() != "first")
    return report("the first request got '" + one->body() + "' " + one->failure(), 1);
  // The bytes past the reply have arrived before the next request goes.
  if (!orv::testing::eventually([&] { return reused.written >= 1; })) return report("no first reply", 1);
  std::this_thread::sleep_for(100ms);
  // A new connection, when one is needed, may take any local port again.
  if (!local_ports(32768, 60999)) return report("cannot widen the local ports", 1);
  const auto two = request(reused.url("reused.test", "/second"));
  const bool second = two->failure().empty() && two->body() == "second";
  return report(two->failure().empty() ? two->body() : two->failure(), second ? 0 : 1);
}

TEST_F(ReusedConnectionTest, BytesPastTheEndOfAReplyAreNeverTheNextAnswer) {
  const std::string forged = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nforged";
  const LeftOver cases[] = {
      {"past its length", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst", forged, "first"},
      {"past its length, in the same write", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst" + forged, "",
       "first"},
      {"past a long body's length", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\n" + std::string(200000, 'x'),
       forged, std::string(200000, 'x')},
      {"past its length, after interim replies", "GET",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: "
       "5\r\n\r\nfirst",
       forged, "first"},
      {"past its length, after a 100", "GET", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst",
       forged, "first"},
      {"past its length, after a 103", "GET",
       "HTTP/1.1 103 Early Hints\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst", forged, "first"},
      {"past its last chunk", "GET", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nfirst\r\n0\r\n\r\n",
       forged, "first"},
      {"a body after a 204", "GET", "HTTP/1.1 204 No Content\r\n\r\n", forged, ""},
      {"a body after a 304", "GET", "HTTP/1.1 304 Not Modified\r\nContent-Length: 6\r\n\r\n", forged, ""},
      {"a body after the answer to a HEAD", "HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n", forged, ""},
      {"a session ticket", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst", "", "first", true},
      {"a session ticket, then bytes", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst", forged, "first",
       true},
  };
  for (const bool tls : {false, true}) {
    for (const LeftOver& c : cases) {
      SCOPED_TRACE(fmt::format("{}{}", c.label, tls ? ", over TLS" : ""));
      ScriptedConnections server([&](const ScriptedConnections::Seen& seen) {
        if (seen.target == "/first") {
          ScriptedConnections::Answer answer{{{c.reply, 100ms}}};
          if (c.ticket) answer.pieces.push_back({"", 10ms, true});
          if (!c.extra.empty()) answer.pieces.push_back({c.extra});
          return answer;
        }
        return ScriptedConnections::Answer{{{"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecond"}}};
      }, tls ? std::optional(tls_files()) : std::nullopt);
      auto transport = WinHttpTransport::create(client::TransportSettings{});
      client::TransportRequest first = get(server.origin() + "/first");
      first.method = c.method;
      auto one = run(*transport, std::move(first));
      EXPECT_EQ(one->failure(), "");
      EXPECT_EQ(one->body(), c.body);
      // The extra bytes have arrived before the next request starts: bytes
      // that come after it is sent cannot be told from its answer.
      ASSERT_TRUE(server.wait_answered("/first"));
      auto two = run(*transport, get(server.origin() + "/second"));
      EXPECT_EQ(two->failure(), "");
      EXPECT_EQ(two->body(), "second");
      transport.reset();
      EXPECT_TRUE(server.wait_all_closed());
    }
  }
}

// Connections to two hosts may share both port numbers: the system may give
// connections to different addresses the same local port. One to the
// other host, opened first, says nothing about what the reused one holds.
// The ports are made to coincide in a network of the test's own, which
// needs an unprivileged user namespace; without one the test is skipped.
// Each scene runs in a new run of this program, which has no thread yet: a
// process with threads cannot enter a user namespace, and a forked copy of
// one that has run other tests keeps the state of threads it does not have.
TEST_F(ReusedConnectionTest, BytesPastAReplyAreFoundWhenAnotherHostsConnectionHasTheSamePorts) {
  const struct {
    const char* reused;
    const char* other;
  } cases[] = {
      {"127.0.0.1", "127.0.0.2"},
      {"::1", "127.0.0.1"},
      {"127.0.0.1", "::1"},
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-runs this program for the one test
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} after {}", c.reused, c.other));
    int status = 0;
    const auto set_or_skipped = [&status](int exit_status) {
      status = exit_status;
      return WIFEXITED(exit_status) && (WEXITSTATUS(exit_status) == 0 || WEXITSTATUS(exit_status) == kNoPrivateNetwork);
    };
    EXPECT_EXIT(_exit(same_ports_second_answer(STDERR_FILENO, c.reused, c.other)), set_or_skipped, "");
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoPrivateNetwork)
      GTEST_SKIP() << "no user namespace with a network of its own";
  }
}

// Over HTTP/2 every byte past an answer is a frame of some stream: one of a
// stream that has ended, or one the client has not opened yet, never answers
// the next request.
TEST_F(ReusedConnectionTest, OverHttp2FramesPastAnAnswerAreNeverTheNextAnswer) {
  using H2 = H2ScriptedServer;
  const struct {
    const char* label;
    std::string extra;  // written with the first answer, in the same write
  } cases[] = {
      {"data on the stream that ended", H2::frame(H2::kData, H2::kEndStream, 1, "forged")},
      {"a second head on the stream that ended", H2::frame(H2::kHeaders, H2::kEndHeaders | H2::kEndStream, 1, "\x88")},
      {"an answer on the next stream before it opens", H2::answer(3, "forged")},
      {"a head alone on the next stream before it opens", H2::frame(H2::kHeaders, H2::kEndHeaders, 3, "\x88")},
      {"data alone on the next stream before it opens", H2::frame(H2::kData, H2::kEndStream, 3, "forged")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto script = [&](int n, std::uint32_t stream) {
      return n == 0 ? H2::answer(stream, "first") + c.extra : H2::answer(stream, "second");
    };
    H2ScriptedServer server(script, pki_->path("server.pem"), pki_->path("server.key"));
    auto transport = WinHttpTransport::create(client::TransportSettings{});
    auto one = run(*transport, get(server.origin() + "/first"));
    EXPECT_EQ(one->failure(), "");
    EXPECT_EQ(one->body(), "first");
    ASSERT_TRUE(one->first<client::MetricsEvent>());
    EXPECT_EQ(one->first<client::MetricsEvent>()->metrics.protocol, "h2");
    std::this_thread::sleep_for(300ms);
    auto two = run(*transport, get(server.origin() + "/second"));
    EXPECT_EQ(two->failure(), "");
    EXPECT_EQ(two->body(), "second");
    transport.reset();
  }
}

// What one turn's request must end in.
struct Turn {
  std::string method = "GET";
  ScriptedConnections::Answer answer;
  std::string failure;  // "" when it ends
  std::uint16_t status = 200;
  std::string body;
  std::string label;
};

// A random reply shape for turn `n`, its body naming the turn so that an
// answer handed to the wrong request shows.
Turn random_turn(std::mt19937_64& rng, int n) {
  Turn t;
  const std::string body = fmt::format("body of turn {}:{}", n, std::string(rng() % 3 == 0 ? rng() % 200000 : rng() % 40, 'x'));
  const std::string forged = fmt::format("HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\nforged {:06}", n % 1000000);
  const std::string interim = rng() % 4 == 0 ? "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" : "";
  auto& pieces = t.answer.pieces;
  const auto sized = [&](std::string_view status_line, const std::string& content) {
    return fmt::format("{}HTTP/1.1 {}\r\nContent-Length: {}\r\n\r\n{}", interim, status_line, content.size(), content);
  };
  switch (rng() % 10) {
    case 0:
      t.label = "sized";
      pieces = {{sized("200 OK", body)}};
      t.body = body;
      break;
    case 1:
      t.label = fmt::format("sized {}, then bytes past its end", body.size());
      pieces = {{sized("200 OK", body), 5ms}, {forged}};
      t.body = body;
      break;
    case 2: {
      t.label = "chunked with extensions and trailers";
      std::string wire = interim + "HTTP/1.1 201 Created\r\nTransfer-Encoding: chunked\r\n\r\n";
      for (std::size_t at = 0; at < body.size();) {
        const std::size_t size = std::min<std::size_t>(body.size() - at, 1 + rng() % 5000);
        wire += fmt::format("{:x};ext=v\r\n{}\r\n", size, body.substr(at, size));
        at += size;
      }
      wire += "0\r\nX-Trailer: t\r\n\r\n";
      if (rng() % 2) wire += forged;
      pieces = {{wire}};
      t.status = 201;
      t.body = body;
      break;
    }
    case 3:
      t.label = "until the connection closes";
      pieces = {{interim + "HTTP/1.1 200 OK\r\n\r\n" + body}};
      t.answer.after = After::Close;
      t.body = body;
      break;
    case 4:
      t.label = "HEAD, with or without a body sent anyway";
      t.method = "HEAD";
      pieces = {{fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\n\r\n", body.size()), 5ms}};
      if (rng() % 2) pieces.push_back({body});
      break;
    case 5: {
      const bool not_modified = rng() % 2;
      t.label = not_modified ? "304, with or without a body" : "204, with or without a body";
      t.status = not_modified ? 304 : 204;
      pieces = {{fmt::format("HTTP/1.1 {}\r\n{}\r\n", not_modified ? "304 Not Modified" : "204 No Content",
                             rng() % 2 ? "Content-Length: 5\r\n" : ""), 5ms}};
      if (rng() % 2) pieces.push_back({forged});
      break;
    }
    case 6:
      t.label = "sized, the server closing after it";
      pieces = {{sized("200 OK", body), std::chrono::milliseconds(rng() % 5)}};
      t.answer.after = After::Close;
      t.body = body;
      break;
    case 7: {
      t.label = "closed part way through the body";
      const std::string wire = sized("200 OK", body);
      const std::size_t head = wire.size() - body.size();
      const std::size_t sent = rng() % body.size();
      pieces = {{wire.substr(0, head + sent)}};
      t.answer.after = After::Close;
      t.failure = fmt::format("the connection closed after {} of {} body bytes", sent, body.size());
      break;
    }
    case 8:
      t.label = "a stall after the head";
      pieces = {{fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\n\r\n", body.size() + 1) + body}};
      t.answer.after = After::Stall;
      t.failure = "request timed out";
      break;
    default:
      t.label = "a 404 with Connection: close";
      pieces = {{interim + fmt::format("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: {}\r\n\r\n{}",
                                       body.size(), body)}};
      t.answer.after = After::Close;
      t.status = 404;
      t.body = body;
  }
  // Over TLS, a record that carries no reply bytes now and then follows.
  if (rng() % 4 == 0) pieces.push_back({"", {}, true});
  return t;
}

void run_seed(std::uint64_t seed, bool tls) {
  SCOPED_TRACE(fmt::format("seed {}{}", seed, tls ? ", over TLS" : ""));
  std::mt19937_64 rng(seed);
  std::mutex mutex;
  std::vector<Turn> turns;
  ScriptedConnections server([&](const ScriptedConnections::Seen& seen) {
    std::lock_guard lock(mutex);
    const int n = std::atoi(seen.target.c_str() + 2);  // "/t<n>"
    if (seen.target.starts_with("/t") && n >= 0 && static_cast<std::size_t>(n) < turns.size()) return turns[n].answer;
    return ScriptedConnections::Answer{{{"HTTP/1.1 500 Unknown\r\nContent-Length: 0\r\n\r\n"}}};
  }, tls ? std::optional(ReusedConnectionTest::tls_files()) : std::nullopt);
  auto transport = WinHttpTransport::create(client::TransportSettings{});
  for (int n = 0; n < 25; ++n) {
    Turn turn = random_turn(rng, n);
    SCOPED_TRACE(fmt::format("turn {}: {}", n, turn.label));
    if (std::getenv("MODEL_DEBUG")) fmt::print("turn {}: {} pieces {}\n", n, turn.label, turn.answer.pieces.size());
    {
      std::lock_guard lock(mutex);
      turns.push_back(turn);
    }
    client::TransportRequest request = ReusedConnectionTest::get(fmt::format("{}/t{}", server.origin(), n));
    request.method = turn.method;
    if (turn.failure == "request timed out") request.timeout = 300ms;
    auto sink = std::make_shared<RecordingSink>();
    auto handle = transport->start_request(std::move(request), sink);
    handle->grant(std::numeric_limits<std::uint32_t>::max());
    ASSERT_TRUE(sink->wait_final()) << "no final event within 20 s";
    EXPECT_EQ(sink->failure(), turn.failure);
    if (turn.failure.empty()) {
      const auto head = sink->first<client::HeadEvent>();
      ASSERT_TRUE(head);
      EXPECT_EQ(head->status, turn.status);
      EXPECT_TRUE(sink->body() == turn.body) << "a body of " << sink->body().size() << " bytes: "
                                             << sink->body().substr(0, 40);
    }
    // What the answer leaves on its connection has arrived before the next
    // request: bytes that come after it is sent cannot be told from its answer.
    EXPECT_TRUE(server.wait_answered(fmt::format("/t{}", n)));
    std::this_thread::sleep_for(5ms);
    if (::testing::Test::HasFailure()) return;
  }
  transport.reset();
  EXPECT_TRUE(server.wait_all_closed()) << "a connection outlived its transport";
}

TEST_F(ReusedConnectionTest, RequestsOneAfterAnotherGetTheirOwnAnswersWhateverTheRepliesBefore) {
  for (const bool tls : {false, true}) {
    orv::testing::for_each_model_seed(1, 4, [&](std::uint64_t seed) { run_seed(seed, tls); });
  }
}

// One hop of a redirect chain as the server must see it.
struct Hop {
  std::string method;
  std::string body;
  std::string authorization;  // lower case, as the server reads heads; "" for none
  bool content_type = false;
};

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Answers every question with the password `right` says.
class PasswordProvider final : public client::CredentialProvider {
 public:
  std::atomic<bool> right{true};
  std::atomic<int> asked{0};
  void request_credentials(const client::CredentialRequest&, client::CredentialAnswer answer) override {
    ++asked;
    answer(client::PasswordCredentials{"ann", right ? "pw" : "wrong"});
  }
};

// A client over the transport follows random redirect chains between two
// origins, the redirects' own bodies left on kept connections or not, the
// first hop now and then asking for a password that is right or wrong: each
// hop reaches its server with the method, body and credentials the redirect
// rules give, a wrong password is tried no more than three times, and the
// caller gets the final answer, the last challenge or the redirect limit.
void run_redirect_seed(std::uint64_t seed, bool tls) {
  SCOPED_TRACE(fmt::format("seed {}{}", seed, tls ? ", over TLS" : ""));
  std::mt19937_64 rng(seed);
  std::mutex mutex;
  std::map<std::string, ScriptedConnections::Answer> answers;
  std::map<std::string, std::string> required;  // target -> the authorization it takes, lower case
  const auto script = [&](const ScriptedConnections::Seen& seen) {
    std::lock_guard lock(mutex);
    if (const auto needs = required.find(seen.target);
        needs != required.end() && seen.head.find("\r\nauthorization: " + needs->second + "\r\n") == std::string::npos) {
      return ScriptedConnections::Answer{{{fmt::format("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"{}\"\r\n"
                                                       "Content-Length: 6\r\n\r\ndenied", seen.target)}}};
    }
    const auto found = answers.find(seen.target);
    if (found != answers.end()) return found->second;
    return ScriptedConnections::Answer{{{"HTTP/1.1 500 Unknown\r\nContent-Length: 0\r\n\r\n"}}};
  };
  const auto files = tls ? std::optional(ReusedConnectionTest::tls_files()) : std::nullopt;
  ScriptedConnections a(script, files), b(script, files);
  ScriptedConnections* servers[] = {&a, &b};
  auto transport = WinHttpTransport::create(client::TransportSettings{});
  auto provider = std::make_shared<PasswordProvider>();
  auto slot = std::make_shared<client::SimulationSlot>();
  slot->set_transport_factory(std::make_shared<const client::TransportFactory>(
      [transport](const client::TransportSettings&) { return transport; }));
  client::ClientConfig config;
  config.simulation_slot = slot;
  config.credential_provider = provider;
  auto http = client::HttpClient::from_config(std::move(config));
  const std::string basic = lower(*client::basic_authorization("ann", "pw"));
  static constexpr std::uint16_t kRedirects[] = {301, 302, 303, 307, 308};
  static constexpr client::Method kMethods[] = {client::Method::Get, client::Method::Post, client::Method::Put,
                                                client::Method::Head};
  for (int n = 0; n < 12; ++n) {
    const std::size_t redirects = rng() % 8 == 0 ? 11 : rng() % 4;
    std::vector<int> server_of(redirects + 1);
    for (int& s : server_of) s = rng() % 3 == 0 ? 1 : 0;
    server_of[0] = 0;
    const auto target = [&](std::size_t k) { return fmt::format("/r{}-{}", n, k); };
    const auto url = [&](std::size_t k) { return servers[server_of[k]]->origin() + target(k); };
    std::vector<std::uint16_t> statuses;
    {
      std::lock_guard lock(mutex);
      for (std::size_t k = 0; k < redirects; ++k) {
        statuses.push_back(kRedirects[rng() % std::size(kRedirects)]);
        const std::string location = server_of[k + 1] == server_of[k] && rng() % 2 ? target(k + 1) : url(k + 1);
        const std::string moved = fmt::format("moved from hop {}", k);
        std::string wire = fmt::format("HTTP/1.1 {} Moved\r\nLocation: {}\r\nContent-Length: {}\r\n\r\n{}",
                                       statuses.back(), location, moved.size(), moved);
        // Bytes past its end in the same write: the next hop follows at
        // once, and bytes that came after it was sent could not be told
        // from its answer.
        if (rng() % 3 == 0) wire += "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nforged";
        answers[target(k)] = {{{wire}}};
      }
      const std::string final_body = fmt::format("final of turn {}", n);
      answers[target(redirects)] = {{{fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\n\r\n{}", final_body.size(),
                                                  final_body)}}};
    }
    client::HttpRequest request = client::HttpRequest::get(url(0));
    request.method = kMethods[rng() % std::size(kMethods)];
    Hop hop{std::string(client::method_name(request.method))};
    if (request.method == client::Method::Post || request.method == client::Method::Put) {
      hop.body = fmt::format("upload of turn {}", n);
      request.body = client::BytesBody{std::make_shared<const client::Bytes>(hop.body.begin(), hop.body.end())};
      request = std::move(request).with_header("Content-Type", "text/plain");
      hop.content_type = true;
    }
    const bool challenged = rng() % 3 == 0;
    provider->right = rng() % 2;
    if (challenged) {
      std::lock_guard lock(mutex);
      required[target(0)] = basic;
    } else if (rng() % 2) {
      request = std::move(request).with_header("Authorization", fmt::format("Bearer secret-{}", n));
      hop.authorization = fmt::format("bearer secret-{}", n);
    }
    const bool refused = challenged && !provider->right;
    const int asked_before = provider->asked;
    // Asked once, or three times for a wrong password; the fourth
    // challenge is the answer.
    if (challenged) hop.authorization = refused ? lower(*client::basic_authorization("ann", "wrong")) : basic;
    // The plain reading of the redirect rules.
    std::vector<Hop> expected = {hop};
    for (std::size_t k = 0; k < (refused ? 0 : std::min<std::size_t>(redirects, 10)); ++k) {
      const std::uint16_t status = statuses[k];
      if (((status == 301 || status == 302) && hop.method == "POST") || (status == 303 && hop.method != "HEAD")) {
        hop = {"GET", "", hop.authorization, false};
      }
      if (server_of[k + 1] != server_of[k]) hop.authorization = "";
      expected.push_back(hop);
    }
    SCOPED_TRACE(fmt::format("turn {}: {} with {} redirects{}", n, expected[0].method, redirects,
                             challenged ? (refused ? ", a wrong password" : ", a password") : ""));

    auto future = http.send(std::move(request));
    auto response = client::testing::wait_for(future);
    if (challenged) {
      EXPECT_EQ(provider->asked - asked_before, refused ? 3 : 1);
    }
    if (refused) {
      ASSERT_TRUE(response.has_value()) << response.error().message();
      EXPECT_EQ(response->status, 401);
      EXPECT_EQ(client::testing::body_text(*response), expected[0].method == "HEAD" ? "" : "denied");
    } else if (redirects > 10) {
      ASSERT_FALSE(response.has_value()) << response->status << " from " << response->url;
      EXPECT_EQ(response.error().message(), "too many redirects");
    } else {
      ASSERT_TRUE(response.has_value()) << response.error().message();
      EXPECT_EQ(response->status, 200);
      EXPECT_EQ(client::testing::body_text(*response), expected.back().method == "HEAD" ? "" : fmt::format("final of turn {}", n));
      EXPECT_EQ(response->url, url(redirects));
    }
    for (std::size_t k = 0; k < expected.size(); ++k) {
      SCOPED_TRACE(fmt::format("hop {}", k));
      std::vector<ScriptedConnections::Seen> seen;
      for (const auto& s : servers[server_of[k]]->seen()) {
        if (s.target == target(k)) seen.push_back(s);
      }
      // The first hop of a challenged turn goes out once without a password
      // and once with each answer.
      ASSERT_EQ(seen.size(), k == 0 && challenged ? (refused ? 4u : 2u) : 1u);
      const auto& last = seen.back();
      EXPECT_EQ(last.method, expected[k].method);
      EXPECT_EQ(last.body, expected[k].body);
      const std::size_t at = last.head.find("\r\nauthorization: ");
      EXPECT_EQ(at == std::string::npos ? "" : last.head.substr(at + 17, last.head.find("\r\n", at + 2) - at - 17),
                expected[k].authorization);
      EXPECT_EQ(last.head.find("\r\ncontent-type:") != std::string::npos, expected[k].content_type);
    }
    for (std::size_t k = 0; k < expected.size() - 1; ++k) EXPECT_TRUE(servers[server_of[k]]->wait_answered(target(k)));
    std::this_thread::sleep_for(5ms);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST_F(ReusedConnectionTest, RedirectChainsAndPasswordChallengesOverKeptConnectionsFollowTheirRules) {
  for (const bool tls : {false, true}) {
    orv::testing::for_each_model_seed(1, 4, [&](std::uint64_t seed) { run_redirect_seed(seed, tls); });
  }
}

}  // namespace
}  // namespace orv_part_http::transport::testing
