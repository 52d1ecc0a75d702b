#pragma once
// A program started beside the test with its script server on a free
// loopback port, and a client on that server: one request line per step,
// one answer line each. Its output goes to a file; a program the test gives
// up on is killed rather than left running.

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/json/value.hpp"

namespace orv_travel::testing {

class DrivenProgram {
 public:
  // Starts `program` with this process's environment and `settings`
  // ("NAME=value") on top, and connects once its server listens.
  static std::expected<DrivenProgram, std::string> start(const std::string& program,
                                                         const std::vector<std::string>& settings,
                                                         const std::filesystem::path& output);
  DrivenProgram(DrivenProgram&& other) noexcept;
  DrivenProgram& operator=(DrivenProgram&&) = delete;
  ~DrivenProgram();

  // The answer to `step` (a JSON object's text) when it succeeded, else why
  // not: the failed answer, or what became of the connection.
  std::expected<orv_json::Value, std::string> step(std::string_view step);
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

}  // namespace orv_travel::testing
