// Random replies, sound and hostile, from a scripted server on one session.
// Each reply carries what the client must make of it: the exact body of a
// sound one, whatever its framing (a length, chunks, the end of the
// connection); an error for one whose framing cannot be trusted; for a body
// cut short of its one readable length, an error or a short body the reader
// sees is short. The server also watches every connection: one that carried
// a reply the client could not frame, or that asked to be closed, must carry
// no further request.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "module_controls.hpp"
#include "orv/testing/loopback_acceptor.hpp"
#include "orv/testing/model_seeds.hpp"
#include "recorder.hpp"

namespace orv_winhttp::response_model {
namespace {

using testing::Api;
using testing::Recorder;

// What the client must report for one reply.
enum class Outcome {
  Body,         // success with exactly `body`
  Error,        // a request error, never success
  Short,        // an error, or a proper prefix of `body` shorter than `declared`
  BodyOrError,  // either is sound; a success carries exactly `body`
};

struct Reply {
  std::string wire;
  Outcome outcome = Outcome::Body;
  DWORD status = 200;
  std::string body;
  std::uint64_t declared = 0;
  bool close_after = false;  // the server ends the connection once it is sent
  bool last_on_connection = false;  // the client must send nothing more on it
  std::size_t drip = 0;  // bytes per piece, 0 for one piece
  std::string what;
};

std::string shown(std::string_view bytes) {
  std::string out;
  for (const char c : bytes.substr(0, 400)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n\n";
    else if (u < 0x20 || u >= 0x7f) out += fmt::format("\\x{:02x}", u);
    else out += c;
  }
  if (bytes.size() > 400) out += fmt::format("... ({} bytes)", bytes.size());
  return out;
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  Reply next() {
    Reply reply;
    switch (pick(4)) {
      case 0: length_framed(reply); break;
      case 1: chunked(reply); break;
      case 2: close_delimited(reply); break;
      default: bodiless(reply); break;
    }
    if (reply.wire.size() < 800 && pick(5) == 0) reply.drip = 1 + pick(7);
    if (pick(2) == 0) spoil(reply);
    return reply;
  }

 private:
  unsigned pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }

  std::string any_case(std::string_view name) {
    std::string out(name);
    const unsigned style = pick(3);
    for (char& c : out) {
      if (style == 1) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (style == 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
  }

  std::string random_body() {
    const unsigned sizes[] = {0, 1, 17, 500, 4096, 9000, 70000};
    std::string body(sizes[pick(std::size(sizes))] + (pick(2) ? pick(100) : 0), '\0');
    for (char& c : body) c = static_cast<char>(rng_());
    return body;
  }

  // Interim heads, the status line and some fields that frame nothing.
  std::string head_start(Reply& reply, bool bodied) {
    std::string head;
    if (pick(5) == 0) head += "HTTP/1.1 100 Continue\r\n\r\n";
    if (pick(8) == 0) head += "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n";
    const DWORD statuses[] = {200, 201, 203, 404, 500, 503};
    reply.status = bodied ? statuses[pick(std::size(statuses))] : (pick(2) ? 204 : 304);
    // An HTTP/1.0 server keeps the connection only when it says so.
    const bool old_version = pick(8) == 0;
    head += fmt::format("HTTP/1.{} {} Some Reason\r\n", old_version ? 0 : 1, reply.status);
    for (unsigned i = pick(4); i > 0; --i) head += fmt::format("X-Filler-{}: value {}\r\n", i, rng_() % 1000);
    if (pick(6) == 0) {
      head += any_case("Connection") + ": close\r\n";
      reply.last_on_connection = true;
    } else if (old_version) {
      if (pick(2)) head += any_case("Connection") + ": keep-alive\r\n";
      else reply.last_on_connection = true;
    }
    return head;
  }

  std::string length_field(std::uint64_t length) {
    const char* spaces[] = {"", " ", "   ", "\t"};
    return any_case("Content-Length") + ":" + spaces[pick(4)] + std::to_string(length) + spaces[pick(4)] + "\r\n";
  }

  void length_framed(Reply& reply) {
    reply.what = "length";
    reply.body = random_body();
    reply.declared = reply.body.size();
    std::string head = head_start(reply, true) + length_field(reply.body.size());
    if (pick(6) == 0) head += length_field(reply.body.size());  // the same length twice says nothing new
    head_end_ = head.size() + 2;
    reply.wire = head + "\r\n" + reply.body;
    reply.close_after = pick(4) == 0;
  }

  std::string chunk_size(std::size_t size) {
    std::string text = fmt::format("{}{:x}", pick(5) == 0 ? "00" : "", size);
    if (pick(2)) std::ranges::transform(text, text.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    if (pick(6) == 0) text += ";name=value";
    return text;
  }

  void chunked(Reply& reply) {
    reply.what = "chunked";
    reply.body = random_body();
    std::string head = head_start(reply, true) + any_case("Transfer-Encoding") + ": chunked\r\n";
    head_end_ = head.size() + 2;
    std::string wire = head + "\r\n";
    chunk_lines_.clear();
    for (std::size_t at = 0; at < reply.body.size();) {
      const std::size_t size = std::min<std::size_t>(reply.body.size() - at, 1 + pick(pick(2) ? 20 : 9000));
      chunk_lines_.push_back(wire.size());
      wire += chunk_size(size) + "\r\n" + reply.body.substr(at, size) + "\r\n";
      at += size;
    }
    last_chunk_ = wire.size();
    wire += "0\r\n";
    if (pick(4) == 0) wire += "X-Checksum: 1234\r\n";
    wire += "\r\n";
    reply.wire = wire;
    reply.close_after = pick(4) == 0;
  }

  void close_delimited(Reply& reply) {
    reply.what = "close-delimited";
    reply.body = random_body();
    const std::string head = head_start(reply, true);
    head_end_ = head.size() + 2;
    reply.wire = head + "\r\n" + reply.body;
    reply.close_after = true;
    reply.last_on_connection = true;
  }

  void bodiless(Reply& reply) {
    reply.what = "bodiless";
    std::string head = head_start(reply, false);
    // A 304 may tell the length of the copy it stands for.
    if (reply.status == 304 && pick(2)) head += length_field(1 + pick(1000));
    head_end_ = head.size() + 2;
    reply.wire = head + "\r\n";
    reply.close_after = pick(4) == 0;
  }

  // Places `field` among the final head's fields.
  void add_field(Reply& reply, const std::string& field) {
    const std::size_t at = reply.wire.rfind("\r\n", head_end_ - 3) + 2;
    reply.wire.insert(at, field);
    head_end_ += field.size();
    last_chunk_ += field.size();
    for (std::size_t& line : chunk_lines_) line += field.size();
  }

  // The reply cannot be trusted: the client must fail it and drop its
  // connection, which the server leaves open to see whether it comes back.
  void unframeable(Reply& reply, std::string what) {
    reply.outcome = Outcome::Error;
    reply.close_after = false;
    reply.last_on_connection = true;
    reply.what += " + " + std::move(what);
  }

  void spoil(Reply& reply) {
    const bool framed_by_length = reply.what == "length";
    const bool framed_by_chunks = reply.what == "chunked";
    switch (pick(12)) {
      case 0: {  // the connection ends at some byte
        const std::size_t cut = pick(static_cast<unsigned>(reply.wire.size()));
        reply.wire.resize(cut);
        reply.close_after = true;
        reply.last_on_connection = true;
        reply.what += fmt::format(" cut at {}", cut);
        if (cut < head_end_) {
          reply.outcome = Outcome::Error;
        } else if (reply.what.starts_with("close-delimited")) {
          reply.body.resize(cut - head_end_);
        } else if (framed_by_length) {
          reply.outcome = Outcome::Short;
        } else if (framed_by_chunks) {
          reply.outcome = cut < last_chunk_ + 3 ? Outcome::Error : Outcome::BodyOrError;
        }
        return;
      }
      case 1: {  // a length that is none, or two that differ
        const char* values[] = {"-5", "abc", "5x", "", "99999999999999999999999", "0x10", "1 2", "4, 5"};
        std::string field;
        if (pick(3) == 0) field = length_field(7) + length_field(8);
        else field = any_case("Content-Length") + ": " + values[pick(std::size(values))] + "\r\n";
        if (framed_by_chunks || reply.what == "bodiless") return;
        add_field(reply, field);
        unframeable(reply, "bad length " + shown(field));
        return;
      }
      case 2: {  // a chunk size that is none, or past any length
        if (!framed_by_chunks || chunk_lines_.empty()) return;
        const char* sizes[] = {"zz", "-1", "", "FFFFFFFFFFFFFFFFFF", " 5", "0x5", "+5"};
        const std::size_t line = chunk_lines_[pick(static_cast<unsigned>(chunk_lines_.size()))];
        const std::size_t end = reply.wire.find("\r\n", line);
        const char* size = sizes[pick(std::size(sizes))];
        if (pick(3) == 0) {
          // Letters after the size, which a lenient reader skips.
          std::size_t digits_end = line;
          while (std::isxdigit(static_cast<unsigned char>(reply.wire[digits_end]))) ++digits_end;
          reply.wire.insert(digits_end, "zz");
          unframeable(reply, "letters after a chunk size");
          return;
        }
        reply.wire.replace(line, end - line, size);
        unframeable(reply, fmt::format("chunk size '{}'", size));
        return;
      }
      case 3: {  // chunk data that overruns its size
        if (!framed_by_chunks || chunk_lines_.empty()) return;
        const std::size_t line = chunk_lines_[pick(static_cast<unsigned>(chunk_lines_.size()))];
        const std::size_t data = reply.wire.find("\r\n", line) + 2;
        const std::size_t end = reply.wire.find("\r\n", data + std::stoul(reply.wire.substr(line, data - line), nullptr, 16));
        reply.wire.insert(end, "XY");
        unframeable(reply, "chunk overrun");
        return;
      }
      case 4: {  // a status line that is none
        const char* lines[] = {"HTTP/1.1 abc OK", "HTTX/1.1 200 OK", "garbage", "HTTP/1.1 20 OK", "HTTP/1.1  OK",
                               "HTTP/1.1 -200 OK"};
        const std::size_t start = reply.wire.rfind("HTTP/1.", head_end_);
        const char* line = lines[pick(std::size(lines))];
        reply.wire.replace(start, reply.wire.find("\r\n", start) - start, line);
        unframeable(reply, fmt::format("status line '{}'", line));
        return;
      }
      case 5: {  // a NUL in a field
        add_field(reply, std::string("X-Nul: a\0b\r\n", 12));
        unframeable(reply, "NUL in a field");
        return;
      }
      case 6: {  // control bytes in a value, or a fold of a field that frames nothing
        const char* fields[] = {"X-Ctl: a\x01\x1b\x7f" "b\r\n", "X-Folded: a\r\n b\r\n", "X-Folded: a\r\n\tb\r\n"};
        add_field(reply, fields[pick(std::size(fields))]);
        if (reply.outcome == Outcome::Body) reply.outcome = Outcome::BodyOrError;
        reply.what += " + odd field";
        return;
      }
      case 7: {  // a head past any bound
        std::string fields;
        if (pick(2)) {
          for (int i = 0; i < 6000; ++i) fields += fmt::format("X-Many-{}: {}\r\n", i, std::string(40, 'v'));
        } else {
          fields = "X-Huge: " + std::string(300 << 10, 'h') + "\r\n";
        }
        add_field(reply, fields);
        unframeable(reply, "huge head");
        reply.drip = 0;
        return;
      }
      case 8: {  // bytes past the reply's end, arriving with it
        if (reply.close_after || reply.what.starts_with("close-delimited") || reply.outcome != Outcome::Body) return;
        const char* excess[] = {"garbage", "\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nbad"};
        reply.wire += excess[pick(std::size(excess))];
        reply.last_on_connection = true;
        reply.what += " + excess";
        reply.drip = 0;
        return;
      }
      case 9: {  // lines ended by LF alone, which a reader may take
        const std::string head = reply.wire.substr(0, head_end_);
        std::string bare;
        for (std::size_t at = 0; at < head.size(); ++at) {
          if (!head.compare(at, 2, "\r\n")) continue;
          bare += head[at];
        }
        reply.wire.replace(0, head_end_, bare);
        if (reply.outcome == Outcome::Body) reply.outcome = Outcome::BodyOrError;
        reply.what += " + LF line ends";
        return;
      }
      case 10: {  // a coding other than chunked beside a length: the body runs to the connection's end
        if (!framed_by_length || reply.outcome != Outcome::Body) return;
        add_field(reply, any_case("Transfer-Encoding") + ": gzip\r\n");
        reply.wire += "tail";
        reply.body += "tail";
        reply.close_after = true;
        reply.last_on_connection = true;
        reply.outcome = Outcome::BodyOrError;
        reply.what += " + gzip coding beside a length";
        return;
      }
      default: {  // a length beside the transfer coding, which overrides it
        if (!framed_by_chunks) return;
        add_field(reply, length_field(pick(2) ? 3 : reply.body.size() + 10));
        reply.outcome = Outcome::BodyOrError;
        reply.what += " + length beside chunks";
        return;
      }
    }
  }

  std::mt19937_64 rng_;
  std::size_t head_end_ = 0;  // where the final head's empty line ends
  std::size_t last_chunk_ = 0;  // where the last chunk ("0") begins
  std::vector<std::size_t> chunk_lines_;  // where each chunk's size line begins
};

// Answers GET /<n> with reply n, and notes any request that comes on a
// connection after a reply that must have been its last.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<Reply> replies) : replies_(std::move(replies)) {
    acceptor_.start([this](int fd, int connection) { serve(fd, connection); });
  }
  ~ScriptedServer() { acceptor_.stop(); }
  WORD port() const { return acceptor_.port(); }
  std::vector<std::string> reused() {
    std::lock_guard lock(mutex_);
    return reused_;
  }

 private:
  void serve(int fd, int connection) {
    const timeval patience{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string input;
    std::optional<std::size_t> ended_by;  // the reply after which nothing may come
    char buffer[4096];
    for (;;) {
      std::size_t end;
      while ((end = input.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        input.append(buffer, static_cast<std::size_t>(n));
      }
      const std::size_t index = std::strtoul(input.c_str() + input.find('/') + 1, nullptr, 10);
      input.erase(0, end + 4);
      if (index >= replies_.size()) return;
      if (ended_by) {
        std::lock_guard lock(mutex_);
        const Reply& last = replies_[*ended_by];
        reused_.push_back(fmt::format("request {} came on connection {} after reply {} ({})\n{}", index, connection,
                                      *ended_by, last.what, shown(last.wire)));
      }
      const Reply& reply = replies_[index];
      if (reply.drip == 0) {
        ::send(fd, reply.wire.data(), reply.wire.size(), MSG_NOSIGNAL);
      } else {
        for (std::size_t at = 0; at < reply.wire.size(); at += reply.drip) {
          ::send(fd, reply.wire.data() + at, std::min(reply.drip, reply.wire.size() - at), MSG_NOSIGNAL);
          std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
      }
      if (reply.last_on_connection) ended_by = index;
      if (reply.close_after) {
        // Ended in an orderly way: what the client still sends is read and
        // dropped, so that no reset overtakes the reply.
        ::shutdown(fd, SHUT_WR);
        const timeval brief{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &brief, sizeof brief);
        while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
        return;
      }
    }
  }

  const std::vector<Reply> replies_;
  std::mutex mutex_;
  std::vector<std::string> reused_;
  orv::testing::LoopbackAcceptor acceptor_;  // last: its threads use everything above
};

// Asks for each reply in turn, on one session, and checks what the client
// reports against its outcome. `label` names the replies in failures.
void run_replies(const std::vector<Reply>& replies, const std::string& label) {
  const int kTurns = static_cast<int>(replies.size());
  ScriptedServer server(replies);
  Recorder recorder;
  Recorder::current = &recorder;
  recorder.receive_timeout_ms = 10000;
  HINTERNET session = testing::open_recorded_session();
  for (int turn = 0; turn < kTurns; ++turn) {
    const Reply& reply = replies[turn];
    SCOPED_TRACE(fmt::format("{} turn {}: {}\n{}", label, turn, reply.what, shown(reply.wire)));
    const std::u16string path = u"/" + std::u16string(1, static_cast<char16_t>(u'0' + turn));
    HINTERNET request = recorder.start(session, server.port(), path.c_str());
    ASSERT_TRUE(recorder.wait_for_closings(2 * (turn + 1))) << "the request did not end";
    std::lock_guard lock(recorder.mutex);
    const DWORD error = recorder.errors.contains(request) ? recorder.errors[request] : 0;
    const std::string& body = recorder.bodies[request];
    switch (reply.outcome) {
      case Outcome::Body:
        EXPECT_EQ(error, 0u);
        EXPECT_EQ(recorder.statuses[request], reply.status);
        EXPECT_TRUE(body == reply.body) << body.size() << " bytes of " << reply.body.size();
        break;
      case Outcome::Error:
        EXPECT_NE(error, 0u) << "taken as a whole answer of " << body.size() << " bytes";
        break;
      case Outcome::Short:
        if (!error) {
          EXPECT_LT(body.size(), reply.declared);
          EXPECT_TRUE(reply.body.starts_with(body));
        }
        break;
      case Outcome::BodyOrError:
        if (!error) {
          EXPECT_TRUE(body == reply.body) << body.size() << " bytes of " << reply.body.size();
        }
        break;
    }
  }
  Api::get().close(session);
  ASSERT_TRUE(recorder.wait_for_closings(2 * kTurns + 1));
  Recorder::current = nullptr;
  for (const std::string& reuse : server.reused()) ADD_FAILURE() << label << ": " << reuse;
}

void run_seed(std::uint64_t seed) {
  constexpr int kTurns = 8;
  Generator generator(seed);
  std::vector<Reply> replies;
  for (int i = 0; i < kTurns; ++i) replies.push_back(generator.next());
  run_replies(replies, fmt::format("seed {}", seed));
}

// A status code is three digits standing alone: one read from a longer
// run of digits, or from digits run into letters, is no code at all (an
// interim "1000" would have the client wait for another head).
TEST(ResponseModel, StatusCodesAreThreeDigitsStandingAlone) {
  testing::ModuleControls::get().take_misuse();
  std::vector<Reply> replies;
  for (const std::string_view line : {"HTTP/1.1 200 OK", "HTTP/1.1 200", "HTTP/1.1 2000 OK", "HTTP/1.1 200x OK",
                                      "HTTP/1.1 20x OK", "HTTP/1.1 1000 Continue", "HTTP/1.1 404"}) {
    Reply reply;
    reply.wire = std::string(line) + "\r\nContent-Length: 2\r\n\r\nok";
    reply.what = std::string(line);
    const bool whole = line == "HTTP/1.1 200 OK" || line == "HTTP/1.1 200" || line == "HTTP/1.1 404";
    reply.outcome = whole ? Outcome::Body : Outcome::Error;
    reply.status = line == "HTTP/1.1 404" ? 404 : 200;
    reply.body = "ok";
    reply.close_after = reply.last_on_connection = !whole;
    replies.push_back(std::move(reply));
  }
  run_replies(replies, "status lines");
  EXPECT_EQ(testing::ModuleControls::get().take_misuse(), "");
}

TEST(ResponseModel, RandomRepliesGiveTheirBodiesOrAClearErrorAndUnframedConnectionsGo) {
  testing::ModuleControls::get().take_misuse();
  orv::testing::for_each_model_seed(1, 40, [&](std::uint64_t seed) { run_seed(seed); });
  EXPECT_EQ(testing::ModuleControls::get().take_misuse(), "");
}

}  // namespace
}  // namespace orv_winhttp::response_model
