// Random requests of the platform transport answered by a loopback server
// with random replies, well formed or not, written in random pieces with
// random pauses, and checked against a plain reading of each reply: the
// status, the final head's fields (interim heads and trailers left out,
// folds joined), the declared length, the body bytes, or the error that a
// broken reply must end in. The server checks that each request's method
// and body arrived whole; callers read with all credit or a few at a time
// and some cancel part way. After each seed every connection is closed.

#include <fmt/format.h>

#include <cstdlib>
#include <deque>
#include <random>

#include "loopback_fixture.hpp"
#include "orv/testing/model_seeds.hpp"
#include "scripted_server.hpp"

namespace orv_part_http::transport::testing {
namespace reply_model {

using orv_winhttp::testing::Dispatch;
using Rng = std::mt19937_64;

// What the caller must get for one reply.
struct Expected {
  std::string failure;  // "" when the request ends; "*" for any failure
  std::uint16_t status = 0;
  client::HeaderList headers;
  std::optional<std::uint64_t> content_length;
  std::string body;
};

struct Reply {
  std::string wire;
  bool close_after = false;  // the server closes once the reply is written
  bool overlong = false;     // bytes past its framing follow it on the connection
  Expected expected;
  std::string label;
};

struct Received {
  std::string method;
  std::string body;
};

// Answers every request it reads with the reply scripted for it, in random
// pieces with random pauses.
class ScriptedServer {
 public:
  std::string origin() const { return connections_.origin(); }

  void script(Reply reply, std::uint64_t seed) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
    rng_.seed(seed);
    received_.reset();
  }
  std::optional<Received> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  // Waits (bounded) until the server holds no connection open.
  bool wait_all_closed() { return connections_.wait_all_closed(); }
  // Waits (bounded) until the reply to a request for `target` is written whole.
  bool wait_answered(const std::string& target) { return connections_.wait_answered(target); }

 private:
  ScriptedConnections::Answer answer(const ScriptedConnections::Seen& seen) {
    Reply reply;
    std::uint64_t seed;
    {
      std::lock_guard lock(mutex_);
      received_ = Received{seen.method, seen.body};
      reply = reply_;
      seed = rng_();
    }
    Rng rng(seed);
    ScriptedConnections::Answer answer;
    for (std::size_t at = 0; at < reply.wire.size();) {
      const std::size_t piece = std::min<std::size_t>(reply.wire.size() - at, 1 + rng() % (rng() % 4 == 0 ? 9 : 40000));
      answer.pieces.push_back({reply.wire.substr(at, piece)});
      if (rng() % 8 == 0) answer.pieces.back().pause_after = std::chrono::microseconds(rng() % 2000);
      at += piece;
    }
    if (reply.close_after) answer.after = ScriptedConnections::After::Close;
    return answer;
  }

  std::mutex mutex_;
  Reply reply_;
  Rng rng_;
  std::optional<Received> received_;
  // Last, so that its connections stop before what they answer from goes.
  ScriptedConnections connections_{[this](const ScriptedConnections::Seen& seen) { return answer(seen); }};
};

std::string random_bytes(Rng& rng, std::size_t size) {
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

std::size_t random_size(Rng& rng) {
  switch (rng() % 4) {
    case 0: return 0;
    case 1: return rng() % 20;
    case 2: return rng() % 3000;
    default: return rng() % 300000;
  }
}

std::string random_token(Rng& rng, std::size_t max) {
  static constexpr std::string_view kChars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.";
  std::string out;
  for (std::size_t i = 0, n = 1 + rng() % max; i < n; ++i) out += kChars[rng() % kChars.size()];
  return out;
}

std::string random_value(Rng& rng) {
  static constexpr std::string_view kChars = "abc XYZ 019:;,=/\"()<>?@[]{}\t!#$%&'*+-.^_`|~";
  std::string out;
  for (std::size_t i = 0, n = rng() % 30; i < n; ++i) out += kChars[rng() % kChars.size()];
  return out;
}

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

constexpr const char* kNames[] = {"X-One", "x-two", "Set-Cookie", "Cache-Control", "Link", "Content-Type",
                                  "Vary", "ETag", "Location", "X-Empty"};

// A random reply to a request of `method`, with what the caller must get.
Reply random_reply(Rng& rng, const std::string& method) {
  Reply reply;
  Expected& e = reply.expected;
  std::string& wire = reply.wire;
  // Interim answers, their fields no part of the answer.
  for (std::size_t i = 0, n = rng() % 5 == 0 ? 1 + rng() % 2 : 0; i < n; ++i) {
    wire += rng() % 2 ? "HTTP/1.1 100 Continue\r\n\r\n" : "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n";
  }
  static constexpr std::uint16_t kStatuses[] = {200, 200, 201, 204, 206, 301, 302, 304, 400, 404, 500, 503};
  e.status = kStatuses[rng() % std::size(kStatuses)];
  const bool http10 = rng() % 10 == 0;
  wire += fmt::format("HTTP/1.{} {} {}\r\n", http10 ? 0 : 1, e.status, rng() % 4 == 0 ? "" : "Some Reason");
  reply.close_after = http10;
  const auto field = [&](std::string name, std::string value, std::string_view pad_before = "",
                         std::string_view pad_after = "") {
    wire += fmt::format("{}:{}{}{}\r\n", name, pad_before, value, pad_after);
    e.headers.push_back({std::move(name), trim(value)});
  };
  bool large = false;
  for (std::size_t i = 0, n = rng() % 8; i < n; ++i) {
    const std::string name = kNames[rng() % std::size(kNames)];
    switch (large ? 2 : rng() % 12) {
      case 0: {  // an obsolete line fold
        const std::string first = random_token(rng, 6), second = random_token(rng, 6);
        wire += fmt::format("{}: {}\r\n \t{}\r\n", name, first, second);
        e.headers.push_back({name, first + " " + second});
        break;
      }
      case 1:  // one large field, the heads well within their bound
        field(name, std::string(1000 + rng() % 60000, 'h'), " ");
        large = true;
        break;
      default:
        field(name, random_value(rng), rng() % 2 ? " " : "", rng() % 4 == 0 ? " \t" : "");
    }
  }
  if (rng() % 5 == 0) field("Content-Encoding", rng() % 2 ? "gzip" : "deflate", " ");
  if (rng() % 4 == 0) {
    field("Connection", "close", " ");
    reply.close_after = true;
  }
  const bool no_body = method == "HEAD" || e.status == 204 || e.status == 304;
  const std::string body = random_bytes(rng, random_size(rng));
  // How the body is framed, and how a broken reply breaks.
  const int framing = static_cast<int>(rng() % (http10 ? 2 : 3));  // 0 length, 1 until close, 2 chunked
  const int fault = rng() % 4 == 0 ? static_cast<int>(1 + rng() % 8) : 0;
  if (no_body) {
    // The length of the body there would be, and no body.
    if (rng() % 2) {
      field("Content-Length", std::to_string(body.size()), " ");
      e.content_length = body.size();
    }
    wire += "\r\n";
    reply.label = fmt::format("{} {} without body", method, e.status);
    return reply;
  }
  switch (fault) {
    case 1: {  // closed in the head
      wire.resize(rng() % wire.size());
      reply.close_after = true;
      e = {"*"};
      reply.label = "closed in the head";
      return reply;
    }
    case 2: {  // a NUL in a field
      wire += "X-Nul: a";
      wire += '\0';
      wire += "b\r\nContent-Length: 0\r\n\r\n";
      reply.close_after = true;
      e = {"*"};
      reply.label = "NUL in a field";
      return reply;
    }
    case 3: {  // heads past their bound
      for (int i = 0; i < 40; ++i) wire += fmt::format("X-Pad-{}: {}\r\n", i, std::string(8000, 'p'));
      wire += "Content-Length: 0\r\n\r\n";
      reply.close_after = true;
      e = {"winhttp error 12152"};
      reply.label = "oversize head";
      return reply;
    }
    case 4: {  // a length no reader can read
      wire += "Content-Length: 12x\r\n\r\n" + body;
      reply.close_after = true;
      e = {"winhttp error 12152"};
      reply.label = "unreadable length";
      return reply;
    }
    default:
      break;
  }
  if (framing == 0) {
    field("Content-Length", std::to_string(body.size()), rng() % 2 ? " " : "");
    e.content_length = body.size();
    wire += "\r\n";
    if (fault == 5 && !body.empty()) {  // cut short of its length
      const std::size_t sent = rng() % body.size();
      wire += body.substr(0, sent);
      reply.close_after = true;
      e = {fmt::format("the connection closed after {} of {} body bytes", sent, body.size())};
      reply.label = "cut short of its length";
      return reply;
    }
    wire += body;
    e.body = body;
    if (fault == 6) {  // longer than its length: the length frames it
      // They wait on the connection, which no later request may use.
      wire += random_bytes(rng, 1 + rng() % 100);
      reply.overlong = true;
      reply.label = "longer than its length";
      return reply;
    }
    reply.label = fmt::format("{} {} sized {}", method, e.status, body.size());
    return reply;
  }
  if (framing == 1) {
    wire += "\r\n" + body;
    e.body = body;
    reply.close_after = true;
    reply.label = fmt::format("{} {} until close {}", method, e.status, body.size());
    return reply;
  }
  field(rng() % 2 ? "Transfer-Encoding" : "transfer-encoding", "chunked", " ");
  wire += "\r\n";
  for (std::size_t at = 0; at < body.size();) {
    const std::size_t size = std::min<std::size_t>(body.size() - at, 1 + rng() % (rng() % 2 ? 10 : 70000));
    wire += rng() % 2 ? fmt::format("{:x}", size) : fmt::format("{:X}", size);
    if (rng() % 4 == 0) wire += ";ext=" + random_token(rng, 5);
    wire += "\r\n" + body.substr(at, size) + "\r\n";
    at += size;
  }
  if (fault == 7 || fault == 8) {  // cut in a chunk, or no last chunk
    if (fault == 7 && !body.empty()) wire.resize(wire.size() - 1 - rng() % std::min<std::size_t>(body.size(), 20));
    reply.close_after = true;
    e = {"connection failed"};
    reply.label = "chunks cut short";
    return reply;
  }
  wire += "0\r\n";
  for (std::size_t i = 0, n = rng() % 3 == 0 ? 1 + rng() % 3 : 0; i < n; ++i) {
    wire += fmt::format("X-Trailer-{}: {}\r\n", i, random_token(rng, 8));
  }
  wire += "\r\n";
  e.body = body;
  reply.label = fmt::format("{} {} chunked {}", method, e.status, body.size());
  return reply;
}

class ReplyModelTest : public LoopbackTest {
 protected:
  void run_seed(std::uint64_t seed);
};

void ReplyModelTest::run_seed(std::uint64_t seed) {
  SCOPED_TRACE(fmt::format("seed {}", seed));
  Rng rng(seed);
  ScriptedServer server;
  auto transport = WinHttpTransport::create(client::TransportSettings{});
  static constexpr const char* kMethods[] = {"GET", "GET", "HEAD", "POST", "PUT", "DELETE", "PATCH", "OPTIONS"};
  for (int turn = 0; turn < 40; ++turn) {
    const std::string method = kMethods[rng() % std::size(kMethods)];
    Reply reply = random_reply(rng, method);
    SCOPED_TRACE(fmt::format("turn {}: {}", turn, reply.label));
    if (std::getenv("MODEL_DEBUG")) fmt::print("turn {} ", turn);
    controls().set_dispatch(rng() % 3 == 0 ? Dispatch::Inline : Dispatch::Async);
    server.script(reply, rng());

    // Never a dot segment ("/." or "/.."), which the client's URL reading
    // turns into "/" before the request goes out.
    const std::string target = "/t" + random_token(rng, 8);
    client::TransportRequest request = get(server.origin() + target);
    request.method = method;
    std::string upload;
    if (method != "GET" && method != "HEAD" && rng() % 4 != 0) {
      upload = random_bytes(rng, random_size(rng));
      if (rng() % 2) {
        request.body = client::BytesSource{std::make_shared<const client::Bytes>(upload.begin(), upload.end())};
      } else {
        request.body = client::StreamSource{
            std::nullopt, std::make_shared<client::ReaderSlot>(std::make_unique<client::MemoryReader>(upload))};
      }
    }
    // A slow reader, once a seed: it reads nothing for longer than the
    // time-out, which bounds waits on the server, never on the reader.
    const bool slow = turn == static_cast<int>(seed % 40);
    if (slow) request.timeout = std::chrono::milliseconds(250);
    const bool paced = slow || rng() % 3 == 0;
    int pauses = slow ? 2 : 0;
    // Cancel once this many chunks arrived (after the head), if at all.
    const long cancel_after = rng() % 8 == 0 ? static_cast<long>(rng() % 3) : -1;

    auto sink = std::make_shared<RecordingSink>();
    auto handle = transport->start_request(std::move(request), sink);
    handle->grant(paced ? 1 : std::numeric_limits<std::uint32_t>::max());
    std::size_t granted = 1;
    bool cancelled = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!sink->wait_final(std::chrono::seconds(0))) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no final event within 20 s";
      const std::size_t chunks = sink->count<client::ChunkEvent>();
      if (cancel_after >= 0 && sink->count<client::HeadEvent>() > 0 && chunks >= static_cast<std::size_t>(cancel_after)) {
        handle->cancel();
        cancelled = true;
        break;
      }
      if (paced && chunks >= granted) {
        if (pauses > 0) {
          --pauses;
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        const std::uint32_t more = 1 + static_cast<std::uint32_t>(rng() % 3);
        handle->grant(more);
        granted += more;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(sink->wait_final());
    EXPECT_FALSE(sink->extra_after_final());
    EXPECT_EQ(sink->count<client::EndEvent>() + sink->count<client::FailedEvent>(), 1u);
    const Expected& e = reply.expected;
    const std::string failure = sink->failure();
    const std::string body = sink->body();
    if (std::getenv("MODEL_DEBUG")) fmt::print("{} | {}{} | {}\n", reply.label, cancelled ? "cancelled | " : "", failure, body.size());

    if (cancelled && failure == "request cancelled") {
      // What arrived before the cancel is the start of the body.
      if (e.failure.empty()) {
        EXPECT_TRUE(e.body.starts_with(body)) << "the body's start differs";
      }
    } else if (e.failure == "*") {
      EXPECT_NE(failure, "") << "a broken reply ended as a success";
    } else {
      EXPECT_EQ(failure, e.failure);
    }
    if (e.failure.empty() && failure.empty()) {
      const auto head = sink->first<client::HeadEvent>();
      ASSERT_TRUE(head);
      EXPECT_EQ(head->status, e.status);
      EXPECT_EQ(head->headers, e.headers);
      EXPECT_EQ(head->content_length, e.content_length);
      EXPECT_TRUE(body == e.body) << "body of " << body.size() << " bytes, " << e.body.size() << " expected";
      const auto metrics = sink->first<client::MetricsEvent>();
      ASSERT_TRUE(metrics);
      EXPECT_EQ(metrics->metrics.bytes_received, e.body.size());
    }
    // The request reached the server whole whenever an answer came.
    if (sink->count<client::HeadEvent>() > 0) {
      const auto received = server.received();
      ASSERT_TRUE(received);
      EXPECT_EQ(received->method, method);
      EXPECT_TRUE(received->body == upload) << "upload of " << upload.size() << " bytes arrived as "
                                            << received->body.size();
    }
    // Bytes past a reply's framing may come after the caller has its whole
    // answer; only once they have arrived can the next request know to
    // leave the connection they wait on.
    if (reply.overlong && failure.empty()) {
      EXPECT_TRUE(server.wait_answered(target)) << "the excess never went out";
    }
    if (HasFailure()) {
      if (std::getenv("MODEL_DEBUG")) fmt::print("{:?}\n", reply.wire.substr(0, 3000));
      return;
    }
  }
  transport.reset();
  EXPECT_TRUE(server.wait_all_closed()) << "a connection outlived its transport";
}

TEST_F(ReplyModelTest, EveryReplyReachesTheCallerAsItsPlainReadingSays) {
  orv::testing::for_each_model_seed(1, 4, [&](std::uint64_t seed) { run_seed(seed); });
}

}  // namespace reply_model
}  // namespace orv_part_http::transport::testing
