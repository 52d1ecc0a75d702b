#include "orv/core/logger/logger.hpp"

#include "orv/base/fd_write.hpp"

#include <fmt/format.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "orv/base/console_text.hpp"
#include "orv/base/utf8.hpp"

namespace orv_core::logger {
namespace {

// Both start "nothing stored": the ceiling at off, so nothing is written
// before log_init.
std::atomic<int> g_max_level{static_cast<int>(Level::off)};
std::atomic<bool> g_level_set{false};
std::once_flag g_installed;

std::mutex& stream_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string_view color_of(Level level) {
  switch (level) {
    case Level::error: return "\x1b[31m";
    case Level::warn: return "\x1b[33m";
    case Level::info: return "\x1b[32m";
    case Level::debug: return "\x1b[34m";
    case Level::trace: return "\x1b[36m";
    case Level::off: break;
  }
  return "";
}

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::size_t kLevelWidth = 5;

// Terminals here take ANSI sequences natively; there is no console mode to
// switch on first.
bool terminal_colors(int fd) { return ::isatty(fd) == 1; }

// Writes the line with SIGPIPE held back on this thread: standard error
// piped to a reader that has gone must fail the write, not end the process.
// A SIGPIPE the write raised is taken back before the mask is restored; one
// that was already pending stays for its owner.
bool write_line(int fd, std::string_view line) {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  const bool written = orv::write_all(fd, line);
  if (!written && errno == EPIPE && !was_pending) {
    const timespec no_wait{};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) == -1 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return written;
}

}  // namespace

void log_init() {
  std::optional<Level> level;
  if (std::optional<std::string> text = env("ORV_LOG"); text && orv::utf8::is_valid(*text))
    level = orv::log::parse_level(*text);
  if (level) {
    g_max_level.store(static_cast<int>(*level), std::memory_order_relaxed);
    g_level_set.store(true);
  } else if (!g_level_set.exchange(true)) {
    g_max_level.store(static_cast<int>(Level::info), std::memory_order_relaxed);
  }
  std::call_once(g_installed,
                 [] { orv::log::set_logger(std::make_shared<StreamLogger>(STDERR_FILENO)); });
}

Level max_level() { return static_cast<Level>(g_max_level.load(std::memory_order_relaxed)); }

std::string format_line(Level level, std::string_view target, std::string_view message) {
  std::string line = fmt::format("{:<5} ", orv::log::level_name(level));
  orv::console::append_escaped(line, target);
  line += ": ";
  orv::console::append_escaped(line, message);
  return line;
}

ColorSwitches ColorSwitches::from_environment() {
  return {env("NO_COLOR"), env("CLICOLOR_FORCE"), env("CLICOLOR"), env("TERM")};
}

bool use_color(bool terminal_colors, const ColorSwitches& switches) {
  if (switches.no_color && !switches.no_color->empty()) return false;
  if (switches.clicolor_force && *switches.clicolor_force != "0") return true;
  if (!terminal_colors) return false;
  if (switches.clicolor == "0") return false;
  if (switches.term == "dumb") return false;
  return true;
}

std::string render_line(Level level, std::string_view target, std::string_view message,
                        bool color) {
  std::string line = format_line(level, target, message);
  if (color) {
    std::string colored;
    colored.reserve(line.size() + 16);
    colored += color_of(level);
    colored.append(line, 0, kLevelWidth);
    colored += kReset;
    colored.append(line, kLevelWidth);
    line = std::move(colored);
  }
  line.push_back('\n');
  return line;
}

bool StreamLogger::enabled(Level level, std::string_view) const {
  return level != Level::off && level <= max_level();
}

void StreamLogger::write(const orv::log::Record& record) {
  if (!enabled(record.level, record.target)) return;
  const bool color = use_color(terminal_colors(fd_), ColorSwitches::from_environment());
  const std::string line = render_line(record.level, record.target, record.message, color);
  std::lock_guard lock(stream_mutex());
  (void)write_line(fd_, line);  // logging never fails its caller
}

}  // namespace orv_core::logger
