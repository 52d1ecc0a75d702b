#include "orv/script/connection.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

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

TEST(ConnectionWriter, APeerThatLeftIsAFailureNotASignal) {
  SocketPair pair;
  ConnectionWriter writer(::dup(pair.fds[0]));
  EXPECT_TRUE(writer.write_line("hello\n"));
  pair.close_peer();
  bool failed = false;
  for (int i = 0; i < 3 && !failed; ++i) failed = !writer.write_line("again\n");
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace orv_script
