// The memory watch and the server's own answers share one connection from
// two threads: every line arrives whole, and a watch stopped while the
// server writes ends with its last sample and writes nothing after it. A
// watch whose client has gone ends by itself, and the application with it
// never does. A watch whose thread cannot start is a fatal error.

#include "orv/script/memory_watch.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "memory_watch/sampling_thread.hpp"
#include "orv/base/panic.hpp"
#include "orv/testing/eventually.hpp"

namespace orv_script {
namespace {

using namespace std::chrono_literals;

TEST(MemoryWatch, SamplesAndAnswersFromTwoThreadsNeverInterleave) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  auto writer = std::make_shared<ConnectionWriter>(fds[0]);
  std::vector<std::string> lines;
  std::jthread reading([&, peer = fds[1]] {
    LineReader reader(peer, 1 << 20);
    std::string line;
    while (reader.read_line(line, std::chrono::steady_clock::now() + 5s) == LineReader::Result::Line)
      lines.push_back(line);
    ::close(peer);
  });
  constexpr int kAnswers = 300;
  {
    MemoryWatchHandle watch = start_memory_watch(writer, 100);
    const std::string padding(2000, 'x');  // long enough to need several sends
    for (int i = 0; i < kAnswers; ++i) {
      ASSERT_TRUE(writer->write_line("answer " + std::to_string(i) + " " + padding + "\n"));
      if (i % 50 == 0) std::this_thread::sleep_for(10ms);
    }
    watch.stop();  // writes its last sample and ends
  }
  ASSERT_TRUE(writer->write_line("done\n"));
  writer.reset();  // closes our end: the reader sees the end
  reading.join();
  int answers = 0;
  int samples = 0;
  for (const std::string& line : lines) {
    if (line.starts_with("answer ")) {
      EXPECT_EQ(line, "answer " + std::to_string(answers) + " " + std::string(2000, 'x'));
      ++answers;
    } else if (line != "done") {
      EXPECT_TRUE(line.starts_with("{") && line.ends_with("}") && line.find("memory") != std::string::npos)
          << line.substr(0, 80);
      ++samples;
    }
  }
  EXPECT_EQ(answers, kAnswers);
  EXPECT_GE(samples, 2) << "the first sample at once, the last at the stop";
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "done") << "nothing of the stopped watch follows";
}

TEST(MemoryWatch, AWatchWhoseClientHasGoneEndsByItself) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  auto writer = std::make_shared<ConnectionWriter>(fds[0]);
  ::close(fds[1]);
  MemoryWatchHandle watch = start_memory_watch(writer, 100);
  // Its thread lets go of the writer as it ends, at its first failed sample.
  EXPECT_TRUE(orv::testing::eventually([&] { return writer.use_count() == 1; }));
  watch.stop();  // finds the thread ended
}

// For want of a thread or of memory alike: the fatal error the server
// contains, with the system's reason, and the writer let go of.
TEST(MemoryWatch, AThreadThatCannotStartIsAFatalError) {
  struct Restored {
    ~Restored() { sampling_thread_starter = start_sampling_thread; }
  } restored;
  const struct {
    const char* name;
    SamplingThreadStarter starter;
  } cases[] = {
      {"no thread",
       [](SamplingBody) -> std::thread {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
       }},
      {"no memory", [](SamplingBody) -> std::thread { throw std::bad_alloc(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    auto writer = std::make_shared<ConnectionWriter>(fds[0]);
    sampling_thread_starter = c.starter;
    try {
      start_memory_watch(writer, 100);
      ADD_FAILURE() << "the watch started";
    } catch (const orv::Panic& fault) {
      EXPECT_TRUE(std::string_view(fault.what()).starts_with("failed to spawn thread: ")) << fault.what();
    }
    EXPECT_EQ(writer.use_count(), 1);
    writer.reset();
    ::close(fds[1]);
  }
}

}  // namespace
}  // namespace orv_script
