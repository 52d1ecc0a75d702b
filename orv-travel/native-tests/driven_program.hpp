#pragma once
// A program started beside the test with its script server on a free
// loopback port, and a client on that server: one request line per step,
// one answer line each. Its output goes to a file; a program the test gives
// up on is killed rather than left running.

#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/json/value.hpp"
#include "orv/ui/bitmap.hpp"

namespace orv_travel::testing {

// A window's picture as a screenshot step answers it: the PNG file's bytes
// and what they decode to.
struct Screenshot {
  std::vector<std::uint8_t> png;
  orv_ui::Bitmap picture;
};

class DrivenProgram {
 public:
  // Starts `program` in program_environment(settings) and connects once
  // its server listens.
  static std::expected<DrivenProgram, std::string> start(const std::string& program,
                                                         const std::vector<std::string>& settings,
                                                         const std::filesystem::path& output);
  DrivenProgram(DrivenProgram&& other) noexcept;
  DrivenProgram& operator=(DrivenProgram&&) = delete;
  ~DrivenProgram();

  // The answer to `step` (a JSON object's text) when it succeeded, else why
  // not: the failed answer, or what became of the connection.
  std::expected<orv_json::Value, std::string> step(std::string_view step);
  // The window's picture, taken as `name` once it is idle and rendered
  // (waiting up to `timeout_secs`), or why there is none.
  std::expected<Screenshot, std::string> screenshot(std::string_view name, int timeout_secs);
  // Closes the window and answers the program's exit status (as waitpid
  // gives it) once it ended, or why it did not within `patience`.
  std::expected<int, std::string> close(std::chrono::seconds patience);
  // What the program printed so far.
  std::string output() const;

 private:
  DrivenProgram(pid_t pid, std::filesystem::path output) : pid_(pid), output_(std::move(output)) {}
  // The answer line to `step`; none when the connection closed first.
  std::expected<std::optional<std::string>, std::string> exchange(std::string_view step);
  std::expected<int, std::string> wait(std::chrono::seconds patience);

  pid_t pid_ = -1;
  int socket_ = -1;
  std::filesystem::path output_;
  std::string unread_;
};

// This process's environment for a program it starts, with `settings`
// ("NAME=value") on top: without the program's own settings (every name
// beginning "ORV"), which a developer's shell may hold and which would
// change what the test sees, unless `settings` names them.
std::vector<std::string> program_environment(const std::vector<std::string>& settings);
// A shell command running `command` in program_environment(settings).
std::string in_program_environment(const std::vector<std::string>& settings, const std::string& command);

// Whether a run of the program that ended with `status` (as waitpid gives
// it) and printed `out` ended cleanly: it exited with 0 and printed
// `summary`, its clean-exit line, once.
::testing::AssertionResult ended_cleanly(int status, const std::string& out,
                                         std::string_view summary = "Clean exit for Orv Travel");

}  // namespace orv_travel::testing
