// WebSockets of the platform transport fed random frames by a loopback peer
// and checked against a plain reading of them: text and binary messages of
// every length form, cut into fragments with pings between them, the bytes
// written in random pieces with random pauses, ended by a close (with or
// without a status), by a frame that breaks the protocol, or by the peer
// going away. The caller must get each message whole, in order, then the
// one end the frames call for; the caller reads with all credit or a few
// at a time, and some close part way.

#include <fmt/format.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "loopback_fixture.hpp"
#include "orv/testing/loopback_acceptor.hpp"
#include "orv/testing/model_seeds.hpp"
#include "websocket_upgrade.hpp"

namespace orv_part_http::transport::testing {
namespace frame_model {

using orv_winhttp::testing::answer_upgrade;
using Rng = std::mt19937_64;

bool is_final(const client::WebSocketEvent& e) {
  return std::holds_alternative<client::WsClosed>(e) || std::holds_alternative<client::WsError>(e);
}
class Sink final : public client::WebSocketEventSink, public EventLog<client::WebSocketEvent, is_final> {
 public:
  void on_event(client::WebSocketEvent event) override { record(std::move(event)); }
};

// What the caller must get: the messages, then how the connection ends.
struct Expected {
  std::vector<client::WsMessage> messages;
  enum class End { Closed, Failed, ClosedOrFailed } end = End::Closed;
  std::uint16_t code = 1005;
  std::string reason;
};

struct Script {
  std::string frames;
  bool peer_closes = false;  // the frames end with the peer's close
  bool vanishes = false;     // the peer goes away after its frames
  Expected expected;
  std::string label;
};

// A message as one text, its kind first.
std::string kind_and_payload(const client::WsMessage& message) {
  if (const auto* text = std::get_if<client::WsText>(&message)) return "text:" + text->text;
  if (const auto* binary = std::get_if<client::WsBinary>(&message)) {
    return "binary:" + std::string(binary->bytes.begin(), binary->bytes.end());
  }
  return "close";
}

std::string frame(std::uint8_t first, std::string_view payload) {
  std::string out(1, static_cast<char>(first));
  if (payload.size() < 126) {
    out += static_cast<char>(payload.size());
  } else if (payload.size() < 65536) {
    out += '\x7E';
    out += static_cast<char>(payload.size() >> 8);
    out += static_cast<char>(payload.size() & 0xFF);
  } else {
    out += '\x7F';
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((payload.size() >> shift) & 0xFF);
  }
  return out.append(payload);
}

// Valid UTF-8 of one- to four-byte characters.
std::string random_text(Rng& rng, std::size_t characters) {
  static constexpr const char* kCharacters[] = {"a", "Z", " ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8C\x8D"};
  std::string out;
  for (std::size_t i = 0; i < characters; ++i) out += kCharacters[rng() % std::size(kCharacters)];
  return out;
}

std::size_t random_size(Rng& rng) {
  switch (rng() % 5) {
    case 0: return 0;
    case 1: return rng() % 126;
    case 2: return 126 + rng() % 1000;
    case 3: return 60000 + rng() % 10000;
    default: return rng() % 40000;
  }
}

Script random_script(Rng& rng) {
  Script script;
  std::string& wire = script.frames;
  Expected& e = script.expected;
  for (std::size_t m = 0, n = rng() % 6; m < n; ++m) {
    const bool text = rng() % 2;
    std::string payload;
    if (text) {
      payload = random_text(rng, random_size(rng) / 2);
      e.messages.emplace_back(client::WsText{payload});
    } else {
      payload.resize(random_size(rng));
      for (char& c : payload) c = static_cast<char>(rng());
      e.messages.emplace_back(client::WsBinary{client::Bytes(payload.begin(), payload.end())});
    }
    // Fragments anywhere, inside a character too, pings between them.
    std::vector<std::size_t> cuts = {0, payload.size()};
    for (std::size_t i = 0, k = rng() % 4; i < k && !payload.empty(); ++i) cuts.push_back(rng() % payload.size());
    std::ranges::sort(cuts);
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      const bool last = i + 2 == cuts.size();
      const std::uint8_t opcode = i == 0 ? (text ? 0x1 : 0x2) : 0x0;
      wire += frame(static_cast<std::uint8_t>((last ? 0x80 : 0) | opcode), payload.substr(cuts[i], cuts[i + 1] - cuts[i]));
      if (rng() % 4 == 0) wire += frame(0x89, std::string(rng() % 126, 'p'));
    }
  }
  switch (rng() % 6) {
    case 0:  // a close without a status
      wire += frame(0x88, "");
      script.peer_closes = true;
      script.label = "close without status";
      break;
    case 1: {  // a frame with a reserved bit, or a text that is no UTF-8
      wire += rng() % 2 ? frame(0xC1, "x") : frame(0x81, "a\xFF" "b");
      e.end = Expected::End::Failed;
      script.label = "broken frame";
      break;
    }
    case 2:  // the peer goes away with no close
      e.end = Expected::End::ClosedOrFailed;
      e.code = 1006;
      script.vanishes = true;
      script.label = "peer gone";
      break;
    default: {
      static constexpr std::uint16_t kCodes[] = {1000, 1001, 1003, 1011, 3000, 4000, 4999};
      e.code = kCodes[rng() % std::size(kCodes)];
      e.reason = random_text(rng, rng() % 30);
      std::string payload{static_cast<char>(e.code >> 8), static_cast<char>(e.code & 0xFF)};
      wire += frame(0x88, payload + e.reason);
      script.peer_closes = true;
      script.label = fmt::format("close {}", e.code);
    }
  }
  script.label = fmt::format("{} messages, {}", e.messages.size(), script.label);
  return script;
}

// Takes one upgrade, writes `script`'s frames in random pieces with random
// pauses, then reads until the client's close (answering it) or, when the
// script has the peer go away, ends its stream and reads until the client goes.
class FramePeer {
 public:
  FramePeer(Script script, std::uint64_t seed) : script_(std::move(script)), seed_(seed) {
    acceptor_.start([this](int fd, int) { serve(fd); });
  }
  std::string url() const { return fmt::format("ws://127.0.0.1:{}/", acceptor_.port()); }
  // Whether the connection has ended on the peer's side.
  bool wait_gone() { return acceptor_.wait_closed(1); }

 private:
  void serve(int fd) {
    if (!answer_upgrade(fd)) return;
    Rng rng(seed_);
    const Script& script = script_;
    bool written = true;
    for (std::size_t at = 0; at < script.frames.size() && written;) {
      const std::size_t piece = std::min<std::size_t>(script.frames.size() - at, 1 + rng() % (rng() % 3 == 0 ? 7 : 30000));
      written = ::send(fd, script.frames.data() + at, piece, MSG_NOSIGNAL) == static_cast<ssize_t>(piece);
      at += piece;
      if (rng() % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000));
    }
    if (written && !script.vanishes) read_until_close(fd, script.peer_closes);
    if (written && script.vanishes) {
      // The end of its stream, with no close; what the client still sends
      // is read, so that it draws no reset, which would take the peer's
      // last bytes with it.
      ::shutdown(fd, SHUT_WR);
      char buffer[65536];
      while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
      }
    }
  }

  // Reads the client's masked frames until its close (answered unless the
  // peer closed first) or the end of the connection.
  static void read_until_close(int fd, bool closed) {
    std::string in;
    char buffer[65536];
    while (true) {
      while (in.size() >= 2) {
        std::size_t length = static_cast<unsigned char>(in[1]) & 0x7F;
        std::size_t header = 2;
        if (length == 126) header = 4;
        if (length == 127) header = 10;
        if (in.size() < header) break;
        if (length >= 126) {
          length = 0;
          for (std::size_t i = 2; i < header; ++i) length = length << 8 | static_cast<unsigned char>(in[i]);
        }
        if (in.size() < header + 4 + length) break;
        if ((in[0] & 0x0F) == 0x08) {
          if (!closed) ::send(fd, "\x88\x00", 2, MSG_NOSIGNAL);
          return;
        }
        in.erase(0, header + 4 + length);
      }
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      in.append(buffer, static_cast<std::size_t>(n));
    }
  }

  const Script script_;
  const std::uint64_t seed_;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its thread uses everything above
};

class FrameModelTest : public LoopbackTest {
 protected:
  void run_seed(std::uint64_t seed);
};

void FrameModelTest::run_seed(std::uint64_t seed) {
  SCOPED_TRACE(fmt::format("seed {}", seed));
  Rng rng(seed);
  auto transport = WinHttpTransport::create(client::TransportSettings{});
  for (int turn = 0; turn < 12; ++turn) {
    Script script = random_script(rng);
    SCOPED_TRACE(fmt::format("turn {}: {}", turn, script.label));
    const Expected& e = script.expected;
    // Handed over on the connection's thread, notices bring the next receive
    // at once, while more of what the peer sent is buffered.
    controls().set_dispatch(rng() % 3 == 0 ? orv_winhttp::testing::Dispatch::Inline
                                           : orv_winhttp::testing::Dispatch::Async);
    FramePeer peer(script, rng());
    auto sink = std::make_shared<Sink>();
    auto handle = transport->start_websocket(get(peer.url()), sink);
    const bool paced = rng() % 2;
    handle->grant(paced ? 1 : 1000);
    std::size_t granted = 1;
    // The caller closes once this many messages arrived, if at all.
    const long close_after = rng() % 6 == 0 ? static_cast<long>(rng() % 3) : -1;
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!sink->wait_final(std::chrono::seconds(0))) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no final event within 20 s";
      const std::size_t messages = sink->count<client::WsMessageEvent>();
      if (!closed && close_after >= 0 && messages >= static_cast<std::size_t>(close_after) &&
          sink->count<client::WsOpen>() > 0) {
        handle->close(3001, "bye");
        closed = true;
      }
      if (paced && messages >= granted) {
        const std::uint32_t more = static_cast<std::uint32_t>(1 + rng() % 2);
        handle->grant(more);
        granted += more;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::vector<client::WsMessage> got;
    for (const auto& event : sink->events()) {
      if (const auto* m = std::get_if<client::WsMessageEvent>(&event)) got.push_back(m->message);
    }
    EXPECT_FALSE(sink->extra_after_final());
    EXPECT_EQ(sink->count<client::WsOpen>(), 1u);
    ASSERT_LE(got.size(), e.messages.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(kind_and_payload(got[i]) == kind_and_payload(e.messages[i])) << "message " << i << " differs";
    const auto closed_event = sink->first<client::WsClosed>();
    const auto error = sink->first<client::WsError>();
    if (std::getenv("MODEL_DEBUG")) {
      fmt::print("{} | {}{} | {} of {} | {}\n", script.label, closed ? "closed by caller | " : "",
                 closed_event ? fmt::format("closed {} {}", closed_event->code, closed_event->reason)
                              : error->error.message(),
                 got.size(), e.messages.size(), paced);
    }
    if (!closed) {
      EXPECT_EQ(got.size(), e.messages.size()) << "messages lost";
      switch (e.end) {
        case Expected::End::Closed:
          ASSERT_TRUE(closed_event) << (error ? error->error.message() : "");
          EXPECT_EQ(closed_event->code, e.code);
          EXPECT_EQ(closed_event->reason, e.reason);
          break;
        case Expected::End::Failed:
          ASSERT_TRUE(error);
          EXPECT_EQ(error->error.message(), "connection failed");
          break;
        case Expected::End::ClosedOrFailed:
          if (closed_event) {
            EXPECT_EQ(closed_event->code, e.code);
          }
          break;
      }
    }
    handle.reset();
    EXPECT_TRUE(peer.wait_gone()) << "the connection outlived its end";
    if (HasFailure()) return;
  }
}

TEST_F(FrameModelTest, EveryPeersFramesReachTheCallerAsTheirPlainReadingSays) {
  orv::testing::for_each_model_seed(1, 4, [&](std::uint64_t seed) { run_seed(seed); });
}

}  // namespace frame_model
}  // namespace orv_part_http::transport::testing
