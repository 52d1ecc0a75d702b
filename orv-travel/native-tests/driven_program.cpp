/*
 * Starts the program as a child process and talks to it over a loopback socket, one JSON line out
 * and one back. DrivenProgram::start puts the port and token into the child's environment, spawns
 * it and polls until a connection succeeds or the child ends. Afterwards a step goes through
 * exchange, which sends and receives, and successful, which checks the answer; close uses exchange
 * directly and then waits for the exit. pid_ and socket_ are -1 when there is nothing to reap or
 * close, and the destructor relies on that.
 */
#include "driven_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "orv/json/parse.hpp"
#include "orv/process/base64.hpp"
#include "orv/testing/eventually.hpp"
#include "orv/testing/loopback_socket.hpp"
#include "orv/ui/png.hpp"

extern char** environ;

namespace orv_travel::testing {
namespace {

// Goes into each request as it stands, so it may hold no character that JSON would need escaped.
constexpr std::string_view kToken = "travel-program-token-0123456789";
// Longer than any step the tests send may wait, so that a stalled program
// fails the step instead of hanging the test.
constexpr auto kAnswerPatience = std::chrono::seconds(200);
constexpr auto kListenPatience = std::chrono::seconds(60);

std::string name_of(std::string_view setting) { return std::string(setting.substr(0, setting.find('='))); }

// `text` as one word of the shell, taken as it is.
std::string shell_word(std::string_view text) {
  std::string word = "'";
  // A quote cannot stand inside single quotes, so it ends the word, adds an escaped quote and
  // opens the word again: it's becomes 'it'\''s'.
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The answer in `line` when it says the step succeeded, else why not.
std::expected<orv_json::Value, std::string> successful(std::string_view step, const std::string& line) {
  auto answer = orv_json::parse(line);
  if (!answer) return std::unexpected("unreadable answer to " + std::string(step) + ": " + line);
  const orv_json::Value* ok = answer->find("ok");
  if (!ok || ok->as_bool() != true) return std::unexpected(std::string(step) + " answered " + line);
  return std::move(*answer);
}

}  // namespace

std::vector<std::string> program_environment(const std::vector<std::string>& settings) {
  std::vector<std::string> names;
  for (const std::string& setting : settings) names.push_back(name_of(setting));
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string name = name_of(*entry);
    // A name that settings gives is left out here, or it would stand twice and the reader would
    // decide which value counts.
    if (!name.starts_with("ORV") && std::ranges::find(names, name) == names.end()) environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

std::string in_program_environment(const std::vector<std::string>& settings, const std::string& command) {
  std::string line = "env -i";
  for (const std::string& setting : program_environment(settings)) line += " " + shell_word(setting);
  return line + " " + command;
}

std::expected<DrivenProgram, std::string> DrivenProgram::start(const std::string& program,
                                                               const std::vector<std::string>& settings,
                                                               const std::filesystem::path& output) {
  // Held until the program's server listens there: a port merely released
  // could go to a server of a test running beside this one first.
  const orv::testing::ReservedLoopbackPort reserved;
  const std::optional<std::uint16_t> port = reserved.port();
  if (!port) return std::unexpected("no free loopback port");
  std::vector<std::string> environment = program_environment(settings);
  environment.push_back("ORVSCRIPT_PORT=" + std::to_string(*port));
  environment.push_back("ORVSCRIPT_TOKEN=" + std::string(kToken));
  std::vector<char*> envp;
  // envp points into these strings, so environment must neither grow nor change from here until
  // the spawn.
  for (std::string& setting : environment) envp.push_back(setting.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open: stderr becomes a copy of the new stdout, and sharing one file offset
  // keeps the two streams from overwriting each other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::unexpected("cannot start " + program + ": " + std::strerror(spawned));

  DrivenProgram driven(pid, output);
  const auto listening_or_ended = [&] {
    driven.socket_ = orv::testing::connect_loopback(*port);
    // waitpid is asked only when the connection failed; it answers 0 while the child runs and its
    // pid once it ended, which also reaps it.
    return driven.socket_ >= 0 || ::waitpid(pid, nullptr, WNOHANG) == pid;
  };
  if (!orv::testing::eventually(listening_or_ended, kListenPatience))
    return std::unexpected("the script server never listened:\n" + driven.output());
  if (driven.socket_ < 0) {
    // Already reaped by the poll above; the pid may belong to another process by now and must not
    // be signalled.
    driven.pid_ = -1;
    return std::unexpected("the program ended before its script server listened:\n" + driven.output());
  }
  // recv then fails with EAGAIN after 200 seconds of silence, which exchange reports as no answer
  // in time.
  const timeval patience{.tv_sec = kAnswerPatience.count(), .tv_usec = 0};
  ::setsockopt(driven.socket_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  return driven;
}

// The source is left with -1 for both, so its destructor neither closes the socket nor kills the
// child that now belongs to the new object.
DrivenProgram::DrivenProgram(DrivenProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      socket_(std::exchange(other.socket_, -1)),
      output_(std::move(other.output_)),
      unread_(std::move(other.unread_)) {}

DrivenProgram::~DrivenProgram() {
  if (socket_ >= 0) ::close(socket_);
  // The check must stay: kill with -1 would signal every process the user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::expected<std::optional<std::string>, std::string> DrivenProgram::exchange(std::string_view step) {
  if (socket_ < 0) return std::unexpected("not connected");
  // The step is spliced in as JSON, not as a string: {"op":"tap"} is sent as
  // {"token":"...","step":{"op":"tap"}}. It must hold no newline, which ends the request.
  const std::string request = R"({"token":")" + std::string(kToken) + R"(","step":)" + std::string(step) + "}\n";
  for (std::size_t sent = 0; sent < request.size();) {
    // send may take only part of the request, hence the loop; MSG_NOSIGNAL turns a closed
    // connection into an error instead of a SIGPIPE that ends the test process.
    const ssize_t n = ::send(socket_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return std::unexpected("the request " + std::string(step) + " could not be sent");
    sent += static_cast<std::size_t>(n);
  }
  std::size_t end;
  // Looks at what an earlier receive left before asking for more; bytes after the newline stay in
  // unread_ for the next answer.
  while ((end = unread_.find('\n')) == std::string::npos) {
    char chunk[65536];
    const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return std::unexpected("no answer to " + std::string(step) + " in time");
    if (got <= 0) return std::nullopt;
    unread_.append(chunk, static_cast<std::size_t>(got));
  }
  std::string line = unread_.substr(0, end);
  unread_.erase(0, end + 1);
  return line;
}

std::expected<orv_json::Value, std::string> DrivenProgram::step(std::string_view step) {
  auto line = exchange(step);
  if (!line) return std::unexpected(line.error());
  if (!*line) return std::unexpected("no answer to " + std::string(step) + ": the connection closed");
  return successful(step, **line);
}

std::expected<Screenshot, std::string> DrivenProgram::screenshot(std::string_view name, int timeout_secs) {
  // The name is not escaped, so it may hold no quote or backslash. timeout_secs has to stay below
  // the 200 seconds of kAnswerPatience, or recv gives up first.
  const auto shot = step(R"({"op":"screenshot","name":")" + std::string(name) + R"(","timeout_secs":)" +
                         std::to_string(timeout_secs) + "}");
  if (!shot) return std::unexpected(shot.error() + "\n" + output());
  const std::string none = "the screenshot " + std::string(name) + " carries no picture";
  const orv_json::Value* text = shot->find("png_base64");
  auto png = orv_process::base64_decode(text && text->as_string() ? text->as_string()->view() : "");
  if (!png || png->empty()) return std::unexpected(none);
  auto picture = orv_ui::decode_png(*png);
  if (!picture) return std::unexpected(none + ": " + picture.error().message);
  return Screenshot{std::move(*png), std::move(*picture)};
}

std::expected<int, std::string> DrivenProgram::close(std::chrono::seconds patience) {
  // The program may end before its answer is written: a closed connection
  // is as good as the answer.
  const std::string_view close_window = R"({"op":"close_window"})";
  auto line = exchange(close_window);
  if (!line) return std::unexpected(line.error());
  if (*line) {
    if (auto answer = successful(close_window, **line); !answer) return std::unexpected(answer.error());
  }
  ::close(std::exchange(socket_, -1));
  return wait(patience);
}

std::expected<int, std::string> DrivenProgram::wait(std::chrono::seconds patience) {
  int status = 0;
  pid_t ended = 0;
  // waitpid gives 0 while the child runs, so polling stops on its pid or on -1 for an error. After
  // a timeout pid_ is kept, and the destructor kills the child.
  if (!orv::testing::eventually([&] { return (ended = ::waitpid(pid_, &status, WNOHANG)) != 0; }, patience))
    return std::unexpected("the program did not end:\n" + output());
  if (ended < 0) return std::unexpected(std::string("waitpid: ") + std::strerror(errno));
  pid_ = -1;
  return status;
}

std::string DrivenProgram::output() const {
  std::ifstream in(output_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

::testing::AssertionResult ended_cleanly(int status, const std::string& out, std::string_view summary) {
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return ::testing::AssertionFailure() << "ended with status " << status << "\n" << out;
  const std::size_t line = out.find(summary);
  if (line == std::string::npos) return ::testing::AssertionFailure() << "no \"" << summary << "\" in\n" << out;
  // Starting one past the summary's first character keeps the summary itself from matching: found
  // at 40, the search goes on from 41. A summary may therefore have "Clean exit" only at its very
  // start.
  if (out.find("Clean exit", line + 1) != std::string::npos)
    return ::testing::AssertionFailure() << "more than one clean exit in\n" << out;
  return ::testing::AssertionSuccess();
}

}  // namespace orv_travel::testing
