// Clients of the script server over a real loopback socket, kept in step
// with a plain model of the server while the UI thread runs a button the
// scripts tap. Up to three clients connect at once and are served one after
// the other in the order they connected; each sends requests split at random
// bytes or many in one write: taps in object and array form, with extra
// members and fields, unknown steps, empty and malformed lines, values
// followed by more text, memory watches started, stopped and refused, wrong
// tokens (answered, then the connection closes), lines that are not UTF-8
// (closed without an answer) and lines past the cap. Clients end their last
// request with a half close, or leave mid-request or right after a step was
// sent without waiting for its answer. Every answer a client reads (ok, the
// exact error or its "bad request: " start, never retryable) is the model's,
// in order, and whenever the server is known to have caught up, the button
// took exactly the taps the model counts.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/json/parse.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/script/script_server.hpp"
#include "orv/testing/loopback_socket.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace script_server_model {

using orv_pieces::dress;
using orv_pieces::leaves::ButtonPiece;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;

constexpr std::string_view kToken = "model-token-0123456789";
constexpr std::string_view kEmptyLine = "bad request: EOF while parsing a value at line 1 column 0";

// One server for the whole program: nothing stops it once it serves.
std::uint16_t server_port() {
  static const std::uint16_t port = [] {
    // Held for the whole program: no server of a test beside this one takes it.
    static const orv::testing::ReservedLoopbackPort reserved;
    const std::uint16_t chosen = reserved.port().value_or(0);
    std::thread(orv_script::ScriptServer::serve, chosen, std::string(kToken)).detach();
    return chosen;
  }();
  return port;
}

// A connection once the server listens (it waits a moment before it binds).
int connect_to_server() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (const int fd = orv::testing::connect_loopback(server_port()); fd >= 0) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// What the model expects for one line: an answer (exact, or only its start),
// perhaps none (a line past the cap may be cut off by the close).
struct Expected {
  bool ok = false;
  std::string error;
  bool prefix = false;
  bool may_vanish = false;
};

struct Line {
  std::string text;                // with its "\n"
  std::optional<Expected> answer;  // none: the connection ends without one
  bool closes = false;             // the server ends the connection after it
  int taps = 0;                    // what serving it taps
};

Expected success() { return {.ok = true}; }
Expected failure(std::string text) { return {.error = std::move(text)}; }
Expected bad_request() { return {.error = "bad request: ", .prefix = true}; }

std::string request(std::string_view step) { return fmt::format(R"({{"token":"{}","step":{}}})", kToken, step); }
const std::string kTap = request(R"({"op":"tap","id":"go"})");

// The table of lines a client sends; past the cap only while it is served,
// as nobody reads so much from a client that waits.
Line random_line(std::mt19937_64& rng, bool served) {
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  switch (pick(16)) {
    case 0: return {kTap + "\n", success(), false, 1};
    case 1: return {fmt::format(R"(  ["{}",{{"id":"go","op":"tap"}}] )", kToken) + "\r\n", success(), false, 1};
    case 2:
      return {fmt::format(R"({{"step":{{"id":"go","speed":[1,{{"a":null}}],"op":"tap"}},"extra":{{}},"token":"{}"}})",
                          kToken) + "\n",
              success(), false, 1};
    case 3: return {request(R"({"op":"assert_missing","id":"nope"})") + "\n", success()};
    case 4: return {request(R"({"op":"assert_visible","id":"go"})") + "\n", success()};
    case 5: return {request(R"({"op":"warp","id":"go"})") + "\n", bad_request()};
    case 6: return {fmt::format(R"({{"token":"{}"}})", kToken) + "\n", bad_request()};
    case 7: return {kTap + R"( {"op":"tap"})" + "\n", bad_request()};
    case 8: return {std::string(pick(2) ? "" : " \t ") + "\n", failure(std::string(kEmptyLine))};
    case 9: {
      // ASCII that is no request (it cannot hold the token).
      static constexpr std::string_view kBytes = R"({}[]",:0-1e.tnrufals \)";
      std::string text(1 + pick(40), ' ');
      for (char& c : text) c = kBytes[pick(kBytes.size())];
      return {text + "\n", bad_request()};
    }
    case 10: {
      const int interval = std::array{0, 100, 99, 60001, 60000}[pick(5)];
      const bool accepted = interval == 0 || (interval >= 100 && interval <= 60000);
      return {request(fmt::format(R"({{"op":"memory_watch","interval_ms":{}}})", interval)) + "\n",
              accepted ? success() : failure("memory_watch interval must be 0 or 100..60000 ms")};
    }
    case 11:
      return {R"({"token":"wrong-token-0123456789","step":{"op":"tap","id":"go"}})" "\n", failure("bad token"), true};
    case 12:
      return {fmt::format(R"({{"token":"{}","step":{{"op":"tap","id":"g{}"}}}})", kToken, '\xff') + "\n",
              std::nullopt, true};
    case 13:
      if (served && pick(4) == 0)
        return {std::string(orv_script::kMaxLineBytes + 1, 'x') + "\n",
                Expected{.error = "bad request: line too long", .may_vanish = true}, true};
      [[fallthrough]];
    default: return {request(R"({"op":"pause","secs":0})") + "\n", success()};
  }
}

struct Client {
  int fd = -1;
  bool open = true;   // not closed by the test
  bool ended = false;  // the server ends it once it has served what it was sent
  bool done = false;   // and it has: the test read the end of its stream
  std::deque<Expected> owed;  // answers still to read, in order
  std::string received;
  int taps = 0;  // what serving all it was sent taps
};

class ScriptServerModel {
 public:
  explicit ScriptServerModel(std::uint64_t seed) : rng_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    taps_ = Signal<int>::create(0);
    pipeline.build(dress(ButtonPiece(TextSource("Go")).on_click([t = taps_] { t.set(t.get_untracked() + 1); }))
                       .id("go"));
    const std::size_t descriptors = descriptors_while_served();
    pipeline.run_turns(turns, [this] { turn(); }, [this](const std::string& when) { check(when); });
    // Every client read to its end and gone, then one more whose answer
    // shows the server has caught up: no step may be under way when the UI
    // goes.
    while (Client* client = front()) finish(*client);
    Client& last = connect();
    send(last, kTap + "\n", 0);
    last.owed.push_back(success());
    ++last.taps;
    finish(last);
    EXPECT_EQ(taps_.get_untracked(), ran_ + last.taps) << "taps at the end";
    // Connections the server is done with leave no descriptor behind, nor
    // do the memory watches that wrote to them.
    EXPECT_EQ(descriptors_while_served(), descriptors) << "descriptors";
  }

 private:
  std::size_t pick(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }

  Client& connect() {
    auto client = std::make_unique<Client>();
    client->fd = connect_to_server();
    EXPECT_GE(client->fd, 0) << "no server";
    clients_.push_back(std::move(client));
    return *clients_.back();
  }

  // The process's open descriptors while a new client is served: the
  // server is then done with every connection before it.
  std::size_t descriptors_while_served() {
    Client& probe = connect();
    send(probe, request(R"({"op":"pause","secs":0})") + "\n", 0);
    probe.owed.push_back(success());
    drain(probe);
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator(); ++it)
      ++count;
    finish(probe);
    return count;
  }

  // The client the server serves, or will once those left before it are done.
  Client* front() const {
    for (const auto& c : clients_)
      if (c->open) return c.get();
    return nullptr;
  }

  // Sends `text` whole, at once, in random pieces or byte by byte, running
  // the UI loop while the connection is full.
  void send(Client& client, std::string_view text, std::size_t mode) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!text.empty()) {
      std::size_t size = text.size();
      if (mode == 1) size = 1;
      if (mode == 2) size = 1 + pick(std::min<std::size_t>(text.size(), 64));
      const ssize_t sent = ::send(client.fd, text.data(), size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent > 0) {
        text.remove_prefix(static_cast<std::size_t>(sent));
      } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the server stopped reading";
        pollfd wait{client.fd, POLLOUT, 0};
        if (::poll(&wait, 1, 2) == 0) pipeline_->settle();
      } else {
        return;  // the server closed it, as the model knows
      }
    }
  }

  // The lines of one write, with what each is owed and what it taps.
  std::string lines_for(Client& client, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      Line line = random_line(rng_, &client == front());
      text += line.text;
      if (client.ended) continue;  // the server reads no more of it
      if (line.answer) client.owed.push_back(*line.answer);
      client.taps += line.taps;
      client.ended = line.closes;
    }
    return text;
  }

  void turn() {
    std::vector<Client*> open;
    for (const auto& c : clients_)
      if (c->open) open.push_back(c.get());
    const std::size_t action = pick(10);
    if (open.empty() || (action == 0 && open.size() < 3 && clients_.size() < 6)) {
      connect();
      return;
    }
    Client& client = *open[pick(open.size())];
    switch (action) {
      case 1: {
        // Its last request without "\n", then it stops sending: answered,
        // and the connection ends (an empty last line is no line).
        const bool was_ended = client.ended;
        std::string text = lines_for(client, 1);
        text.pop_back();
        if (text.empty() && !was_ended) client.owed.pop_back();
        send(client, text, pick(3));
        ::shutdown(client.fd, SHUT_WR);
        client.ended = true;
        break;
      }
      case 2: {
        // It leaves mid-request, or right after a tap, owed nothing before:
        // the tap still runs, the cut request does nothing.
        if (&client == front()) drain(client);
        if (!client.owed.empty() || !client.open) break;
        std::string text;
        if (pick(2) && !client.ended) {
          text = kTap + "\n";
          ++client.taps;
        }
        text += kTap.substr(0, pick(kTap.size()));
        send(client, text, pick(3));
        ::close(client.fd);
        client.open = false;
        break;
      }
      default: send(client, lines_for(client, 1 + pick(pick(4) == 0 ? 12 : 3)), pick(3));
    }
  }

  // One line, with the UI loop running meanwhile; none at the end of the
  // stream (or after a long wait, which fails).
  std::optional<std::string> read_line(Client& client, bool& at_end) {
    at_end = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      if (const std::size_t newline = client.received.find('\n'); newline != std::string::npos) {
        std::string line = client.received.substr(0, newline);
        client.received.erase(0, newline + 1);
        return line;
      }
      pollfd wait{client.fd, POLLIN, 0};
      if (::poll(&wait, 1, 1) > 0) {
        char chunk[4096];
        const ssize_t got = ::recv(client.fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
          at_end = true;
          return std::nullopt;
        }
        client.received.append(chunk, static_cast<std::size_t>(got));
        continue;
      }
      pipeline_->settle();
    }
    ADD_FAILURE() << "no answer within 30 s";
    return std::nullopt;
  }

  // Reads every answer the client is owed, memory samples aside, and, when
  // the server ends it, the end of the stream.
  void drain(Client& client) {
    while (!client.owed.empty() && !::testing::Test::HasFailure()) {
      const Expected expected = client.owed.front();
      bool at_end = false;
      const std::optional<std::string> line = read_line(client, at_end);
      if (!line) {
        EXPECT_TRUE(at_end && expected.may_vanish)
            << "the connection ended before the answer " << (expected.ok ? "ok" : expected.error);
        client.owed.clear();
        break;
      }
      const auto answer = orv_json::parse(*line);
      ASSERT_TRUE(answer && answer->is_object()) << "not an answer: " << *line;
      if (answer->find("memory_sample") != nullptr) continue;
      client.owed.pop_front();
      caught_up(client);
      const orv_json::Value* error = answer->find("error");
      const std::string text = error && error->as_string() ? std::string(error->as_string()->view()) : "";
      EXPECT_EQ(answer->find("ok")->as_bool(), expected.ok) << *line;
      EXPECT_EQ(answer->find("retryable")->as_bool(), false) << *line;
      if (expected.ok)
        EXPECT_EQ(error, nullptr) << *line;
      else if (expected.prefix)
        EXPECT_TRUE(text.starts_with(expected.error) && text.size() > expected.error.size()) << *line;
      else
        EXPECT_EQ(text, expected.error) << *line;
    }
    if (client.ended && client.open && !::testing::Test::HasFailure()) {
      bool at_end = false;
      while (const std::optional<std::string> line = read_line(client, at_end))
        EXPECT_NE(line->find("memory_sample"), std::string::npos) << "unowed: " << *line;
      EXPECT_TRUE(at_end) << "the server kept open a connection it ends";
      ::close(client.fd);
      client.open = false;
      client.done = true;
      caught_up(client);
    }
  }

  // An answer on `client`: the server is done with every client before it,
  // and has served all they were sent.
  void caught_up(const Client& client) {
    while (clients_.front().get() != &client) {
      ran_ += clients_.front()->taps;
      clients_.pop_front();
    }
  }

  void finish(Client& client) {
    drain(client);
    if (client.open) {
      ::close(client.fd);
      client.open = false;
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(when);
    // The clients the server ends are read to their end, the one it serves
    // on to its last answer.
    Client* served = front();
    while (served != nullptr && !::testing::Test::HasFailure()) {
      drain(*served);
      if (served->open) break;
      served = front();
    }
    // With nobody left before it, that client's last answer means every step
    // sent to it and before it has run, and none sent after.
    if (served == nullptr || !served->owed.empty()) return;
    int expected = ran_;
    for (const auto& c : clients_) {
      expected += c->taps;
      if (c.get() == served) break;
      if (!c->done) return;
    }
    EXPECT_EQ(taps_.get_untracked(), expected) << "taps";
  }

  std::mt19937_64 rng_;
  PiecePipeline* pipeline_ = nullptr;
  Signal<int> taps_;
  int ran_ = 0;  // taps of the clients the server is done with and left
  std::deque<std::unique_ptr<Client>> clients_;
};

}  // namespace script_server_model

TEST(ScriptServerModel, ClientsAreAnsweredAndServedAsTheModelSays) {
  for_each_model_seed(12, [](std::uint64_t seed) { script_server_model::ScriptServerModel(seed).run(40); });
}

}  // namespace orv_toolkit_winui::headless
