#include "orv/script/connection.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "orv/testing/model_seeds.hpp"

namespace orv_script {
namespace {

using Result = LineReader::Result;
using namespace std::chrono_literals;

struct SocketPair {
  SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
  ~SocketPair() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void send(std::string_view text) const { ASSERT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size())); }
  void close_peer() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST(LineReader, SplitsLinesAndServesALastOneWithoutNewline) {
  SocketPair pair;
  pair.send("one\ntwo\r\n\nlast");
  pair.close_peer();
  LineReader reader(pair.fds[0], 64);
  std::string line;
  std::vector<std::string> lines;
  while (reader.read_line(line) == Result::Line) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two\r", "", "last"}));
}

// Each read takes one packet, so a line's end may come in any later piece,
// after lines that ended in earlier ones.
TEST(LineReader, SplitsLinesThatArriveInPieces) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  for (std::string_view piece : {"ab", "c\nde", "\n", "f", "g", "h\ni\nj", "k\n"})
    ASSERT_EQ(::send(fds[1], piece.data(), piece.size(), 0), ssize_t(piece.size()));
  ::close(fds[1]);
  LineReader reader(fds[0], 64);
  std::string line;
  std::vector<std::string> lines;
  while (reader.read_line(line) == Result::Line) lines.push_back(line);
  ::close(fds[0]);
  EXPECT_EQ(lines, (std::vector<std::string>{"abc", "de", "fgh", "i", "jk"}));
}

TEST(LineReader, StopsAtTheCapWithoutReadingOn) {
  SocketPair pair;
  pair.send("short\n" + std::string(100, 'x'));
  LineReader reader(pair.fds[0], 64);
  std::string line;
  EXPECT_EQ(reader.read_line(line), Result::Line);
  EXPECT_EQ(reader.read_line(line), Result::TooLong) << "no newline needed to refuse the line";
}

TEST(LineReader, ADeadlineEndsASilentPeer) {
  SocketPair pair;
  pair.send("par");
  LineReader reader(pair.fds[0], 64);
  std::string line;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(reader.read_line(line, started + 100ms), Result::End);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

// Random lines (carriage returns, NUL, broken UTF-8, lines at and past the
// cap) sent in random pieces with pauses between, so the reader meets every
// split a line can have: each line comes out whole and in order, a last one
// without "\n" included, and the first line past the cap stops the reading.
// A failure names its seed and how to run that seed alone.
TEST(LineReader, LinesComeOutWholeHoweverTheBytesArrive) {
  orv::testing::for_each_model_seed(1, 150, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const std::size_t cap = pick(3) == 0 ? 1 + pick(40) : 100 + pick(20000);
    std::vector<std::string> lines;
    for (std::size_t count = pick(12); count > 0; --count) {
      std::string line;
      std::size_t length = pick(4) == 0 ? cap - 1 + pick(3) : pick(std::min<std::size_t>(cap, 200) + 1);
      if (pick(10) == 0) length = cap + 1 + pick(9000);
      static constexpr std::string_view kBytes[] = {"a", "{", "\"", "\r", " ", std::string_view("\0", 1), "\xff", "\xc3\xa9"};
      while (line.size() < length) line += kBytes[pick(std::size(kBytes))];
      line.resize(length);
      lines.push_back(line);
    }
    const bool last_has_newline = lines.empty() || pick(2);
    std::string stream;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      stream += lines[i];
      if (i + 1 < lines.size() || last_has_newline) stream += '\n';
    }
    // What the reader must give: the lines up to the first one past the cap.
    std::vector<std::string> expected;
    bool too_long = false;
    for (const std::string& line : lines) {
      if (line.size() > cap) {
        too_long = true;
        break;
      }
      expected.push_back(line);
    }
    if (!last_has_newline && !too_long && !expected.empty() && expected.back().empty()) expected.pop_back();

    SocketPair pair;
    std::thread writer([&, piece_seed = rng()] {
      std::mt19937_64 pieces(piece_seed);
      for (std::size_t at = 0; at < stream.size();) {
        const std::size_t size = std::min(stream.size() - at, 1 + pieces() % (pieces() % 4 == 0 ? 20000 : 9));
        const ssize_t sent = ::send(pair.fds[1], stream.data() + at, size, MSG_NOSIGNAL);
        if (sent <= 0) return;  // the reader has stopped and gone
        at += static_cast<std::size_t>(sent);
        if (pieces() % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(pieces() % 300));
      }
      ::shutdown(pair.fds[1], SHUT_WR);
    });
    LineReader reader(pair.fds[0], cap);
    std::vector<std::string> read;
    std::string line;
    Result result;
    const auto deadline = seed % 2 ? std::optional(std::chrono::steady_clock::now() + 20s) : std::nullopt;
    while ((result = reader.read_line(line, deadline)) == Result::Line) read.push_back(line);
    ::shutdown(pair.fds[0], SHUT_RDWR);
    writer.join();
    ASSERT_EQ(result, too_long ? Result::TooLong : Result::End) << "seed " << seed << ", cap " << cap;
    ASSERT_EQ(read.size(), expected.size()) << "seed " << seed << ", cap " << cap;
    for (std::size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i], expected[i]) << "seed " << seed << ", line " << i;
  });
}

TEST(ConnectionWriter, APeerThatLeftIsAFailureNotASignal) {
  SocketPair pair;
  ConnectionWriter writer(::dup(pair.fds[0]));
  EXPECT_TRUE(writer.write_line("hello\n"));
  pair.close_peer();
  bool failed = false;
  for (int i = 0; i < 3 && !failed; ++i) failed = !writer.write_line("again\n");
  EXPECT_TRUE(failed);
}

// A write that times out may leave part of its line on the wire. Whatever
// is written after it would continue that line, so the connection ends
// there: later writes fail, from whichever thread, and the read half sees
// its end instead of waiting on a client no answer can reach.
TEST(ConnectionWriter, AWriteCutShortEndsTheConnection) {
  SocketPair pair;
  const int write_fd = ::dup(pair.fds[0]);
  const timeval timeout{0, 100'000};
  ASSERT_EQ(::setsockopt(write_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout), 0);
  ConnectionWriter writer(write_fd);
  // Far more than the socket holds while the peer does not read.
  EXPECT_FALSE(writer.write_line(std::string(8 << 20, 'x') + "\n"));
  std::thread draining([&] {
    char chunk[65536];
    std::string tail;
    while (true) {
      const ssize_t got = ::recv(pair.fds[1], chunk, sizeof chunk, 0);
      if (got <= 0) break;
      tail.append(chunk, static_cast<std::size_t>(got));
      if (tail.size() > 64) tail.erase(0, tail.size() - 64);
    }
    EXPECT_EQ(tail.find('\n'), std::string::npos) << "no line may be completed after the cut";
  });
  EXPECT_FALSE(writer.write_line("{\"ok\":true}\n"));
  char byte;
  EXPECT_EQ(::recv(pair.fds[0], &byte, 1, MSG_DONTWAIT), 0) << "the read half is at its end";
  ::shutdown(pair.fds[1], SHUT_RDWR);
  draining.join();
}

}  // namespace
}  // namespace orv_script
