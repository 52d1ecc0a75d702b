#pragma once
// The process-wide logger behind the ORV_LOG facade. Each kept record becomes
// one line on standard error:
//
//   "WARN  orv_core::tree: message\n"
//
// the level name padded to five characters, the target, a colon, the
// message. On a colour-capable terminal only the level is wrapped in an
// escape sequence. NO_COLOR, CLICOLOR_FORCE, CLICOLOR and TERM are read
// afresh for every line.

#include <optional>
#include <string>
#include <string_view>

#include "orv/base/log.hpp"

namespace orv_core::logger {

using orv::log::Level;

// Reads ORV_LOG (off, error, warn, info, debug, trace in any case, nothing
// around it) and installs the logger. An absent or unknown value keeps the
// level an earlier call stored, or info on the first call. The logger is
// installed only once; later calls may still change the level.
void log_init();

// The level ceiling: records above it are dropped before formatting.
// Off until log_init stores one.
Level max_level();

// The line without its line feed and without colour.
std::string format_line(Level level, std::string_view target, std::string_view message);

// The colour switches as the environment holds them; absent variables are
// none (an empty value is present).
struct ColorSwitches {
  std::optional<std::string> no_color = std::nullopt;
  std::optional<std::string> clicolor_force = std::nullopt;
  std::optional<std::string> clicolor = std::nullopt;
  std::optional<std::string> term = std::nullopt;

  static ColorSwitches from_environment();
};

// Whether to colour a line, given whether the stream is a terminal that
// accepts escape sequences.
bool use_color(bool terminal_colors, const ColorSwitches& switches);

// The bytes written for one line, line feed included.
std::string render_line(Level level, std::string_view target, std::string_view message,
                        bool color);

// Writes kept records to one file descriptor, a whole line per write under
// one process-wide lock, so lines of different threads never interleave.
// log_init installs one on standard error; tests give their own pipe or pty.
class StreamLogger final : public orv::log::Logger {
 public:
  explicit StreamLogger(int fd) : fd_(fd) {}
  bool enabled(Level level, std::string_view target) const override;
  void write(const orv::log::Record& record) override;

 private:
  int fd_;
};

}  // namespace orv_core::logger
