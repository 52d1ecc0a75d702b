#pragma once
// The logging facade every subsystem writes through. Call sites name a level
// and a target (the module path, "orv_core::tree"); one process-wide logger
// decides what is kept and where it goes. Until the shell installs its own,
// lines go to stderr in the shell's form, "LEVEL target: message", control
// characters escaped.

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orv::log {

enum class Level { off, error, warn, info, debug, trace };

inline constexpr Level off = Level::off;
inline constexpr Level error = Level::error;
inline constexpr Level warn = Level::warn;
inline constexpr Level info = Level::info;
inline constexpr Level debug = Level::debug;
inline constexpr Level trace = Level::trace;

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE" ("OFF" for off).
std::string_view level_name(Level level);
// Parses "off", "error", "warn", "info", "debug", "trace" (any case).
std::optional<Level> parse_level(std::string_view text);

struct Record {
  Level level;
  std::string_view target;
  std::string_view message;
};

class Logger {
 public:
  virtual ~Logger() = default;
  virtual bool enabled(Level level, std::string_view target) const = 0;
  virtual void write(const Record& record) = 0;
};

// Installs `logger` process-wide and returns the one it replaces. A null
// logger restores the default stderr logger.
std::shared_ptr<Logger> set_logger(std::shared_ptr<Logger> logger);
std::shared_ptr<Logger> current_logger();

bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

}  // namespace orv::log

// ORV_LOG(orv::log::warn, "orv_core::tree", "node {} is gone", id);
// The message is formatted only when the logger keeps the line.
#define ORV_LOG(level, target, ...)                                     \
  do {                                                                  \
    const ::orv::log::Level orv_log_level_ = (level);                   \
    const ::std::string_view orv_log_target_ = (target);                \
    if (::orv::log::enabled(orv_log_level_, orv_log_target_))           \
      ::orv::log::write(orv_log_level_, orv_log_target_,                \
                        ::fmt::format(__VA_ARGS__));                    \
  } while (0)
