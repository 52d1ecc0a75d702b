// Any thread may log, also while the logger is being replaced and while the
// thread itself is tearing down its thread-local objects.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "orv/base/log.hpp"

namespace {

std::atomic<int> g_loggers_alive{0};

class CountingLogger final : public orv::log::Logger {
 public:
  CountingLogger() { ++g_loggers_alive; }
  ~CountingLogger() override { --g_loggers_alive; }
  bool enabled(orv::log::Level, std::string_view) const override { return true; }
  void write(const orv::log::Record&) override { written.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<int> written{0};
};

// Restores the logger that was installed before the test.
struct LoggerRestore {
  std::shared_ptr<orv::log::Logger> previous = orv::log::current_logger();
  ~LoggerRestore() { orv::log::set_logger(previous); }
};

TEST(LogThreads, EveryLineOfManyThreadsReachesALoggerWhileLoggersAreReplaced) {
  LoggerRestore restore;
  constexpr int kThreads = 6;
  constexpr int kLines = 2000;
  std::vector<std::shared_ptr<CountingLogger>> installed;
  installed.push_back(std::make_shared<CountingLogger>());
  orv::log::set_logger(installed.back());
  std::atomic<int> running{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kLines; ++i) ORV_LOG(orv::log::warn, "orv_test", "line {}", i);
      --running;
    });
  }
  while (running > 0) {
    installed.push_back(std::make_shared<CountingLogger>());
    orv::log::set_logger(installed.back());
  }
  for (std::thread& thread : threads) thread.join();
  int written = 0;
  for (const auto& logger : installed) written += logger->written;
  EXPECT_EQ(written, kThreads * kLines);
}

// Built before the thread's first line, so destroyed after whatever that
// line left behind.
struct LogsWhenDestroyed {
  ~LogsWhenDestroyed() { ORV_LOG(orv::log::warn, "orv_test", "last words"); }
};

TEST(LogThreads, AThreadLocalDestructorLogsAfterTheThreadsLoggerWasReplacedAndReleased) {
  LoggerRestore restore;
  const int alive_before = g_loggers_alive;
  orv::log::set_logger(std::make_shared<CountingLogger>());
  auto current = std::make_shared<CountingLogger>();
  std::atomic<bool> logged{false};
  std::atomic<bool> replaced{false};
  std::thread thread([&] {
    thread_local LogsWhenDestroyed last_words;
    (void)&last_words;
    ORV_LOG(orv::log::warn, "orv_test", "first words");  // the thread now holds the first logger
    logged = true;
    while (!replaced) std::this_thread::yield();
  });
  while (!logged) std::this_thread::yield();
  orv::log::set_logger(current);  // the thread's reference is the first logger's last
  replaced = true;
  thread.join();
  EXPECT_EQ(current->written, 1) << "the last words reach the logger installed then";
  current.reset();
  orv::log::set_logger(restore.previous);
  EXPECT_EQ(g_loggers_alive, alive_before) << "no logger is released twice or kept";
}

}  // namespace
