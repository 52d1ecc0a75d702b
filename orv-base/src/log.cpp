#include "orv/base/log.hpp"
#include "orv/base/ascii.hpp"
#include "orv/base/console_text.hpp"

#include <fmt/core.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace orv::log {
namespace {

class StderrLogger final : public Logger {
 public:
  bool enabled(Level level, std::string_view) const override {
    return level != Level::off && level <= Level::info;
  }
  // A line standard error cannot take is dropped: logging never fails its
  // caller.
  void write(const Record& record) override {
    const std::string line = fmt::format("{:<5} {}: {}\n", level_name(record.level), console::escaped(record.target),
                                         console::escaped(record.message));
    (void)std::fwrite(line.data(), 1, line.size(), stderr);
  }
};

std::mutex& logger_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Never destroyed: other threads may still log while exit destroys static
// objects.
std::shared_ptr<Logger>& logger_slot() {
  static auto* const logger = new std::shared_ptr<Logger>(std::make_shared<StderrLogger>());
  return *logger;
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::off: return "OFF";
    case Level::error: return "ERROR";
    case Level::warn: return "WARN";
    case Level::info: return "INFO";
    case Level::debug: return "DEBUG";
    case Level::trace: return "TRACE";
  }
  return "OFF";
}

std::optional<Level> parse_level(std::string_view text) {
  for (Level level : {Level::off, Level::error, Level::warn, Level::info, Level::debug, Level::trace}) {
    if (ascii::equals_ignoring_case(text, level_name(level))) return level;
  }
  return std::nullopt;
}

namespace {

// Bumped on every installation. Each thread keeps its own reference to the
// logger it last saw and refreshes it only when the generation moved, so a
// call that is filtered out costs one atomic load, not a lock.
std::atomic<std::uint64_t> g_generation{1};

// Raised once the thread's cache is gone. Trivially destructible, so it
// still reads true from thread-local destructors that run after the cache's.
thread_local bool t_cache_gone = false;

struct ThreadLogger {
  std::uint64_t generation = 0;
  std::shared_ptr<Logger> logger;
  ~ThreadLogger() { t_cache_gone = true; }
};

// The thread's cache, refreshed when the generation moved; none once it has
// been destroyed at thread exit.
ThreadLogger* thread_cache() {
  if (t_cache_gone) return nullptr;
  thread_local ThreadLogger cached;
  const std::uint64_t now = g_generation.load(std::memory_order_acquire);
  if (cached.generation != now) {
    std::lock_guard lock(logger_mutex());
    cached.logger = logger_slot();
    cached.generation = g_generation.load(std::memory_order_relaxed);
  }
  return &cached;
}

// Calls `use` with the thread's logger. A line logged from a thread-local
// destructor that runs after the cache's takes the current logger under the
// lock for that one call instead of reviving the cache.
template <class F>
decltype(auto) with_thread_logger(F&& use) {
  if (ThreadLogger* cached = thread_cache()) return use(*cached->logger);
  std::shared_ptr<Logger> logger;
  {
    std::lock_guard lock(logger_mutex());
    logger = logger_slot();
  }
  return use(*logger);
}

}  // namespace

std::shared_ptr<Logger> set_logger(std::shared_ptr<Logger> logger) {
  if (!logger) logger = std::make_shared<StderrLogger>();
  std::lock_guard lock(logger_mutex());
  auto previous = std::exchange(logger_slot(), std::move(logger));
  g_generation.fetch_add(1, std::memory_order_release);
  return previous;
}

std::shared_ptr<Logger> current_logger() {
  std::lock_guard lock(logger_mutex());
  return logger_slot();
}

bool enabled(Level level, std::string_view target) {
  if (level == Level::off) return false;
  return with_thread_logger([&](Logger& logger) { return logger.enabled(level, target); });
}

void write(Level level, std::string_view target, std::string_view message) {
  if (level == Level::off) return;
  with_thread_logger([&](Logger& logger) { logger.write(Record{level, target, message}); });
}

}  // namespace orv::log
