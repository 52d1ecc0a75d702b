#include "orv/script/script_start.hpp"

#include <csignal>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "lib/server_thread.hpp"
#include "orv/base/env_text.hpp"
#include "orv/base/log.hpp"
#include "orv/base/panic.hpp"
#include "orv/core/shell/start.hpp"
#include "orv/script/action_recorder.hpp"
#include "orv/script/script_server.hpp"

namespace orv_script {
namespace {

// Standard output and the script server's socket may be closed by their
// reader at any time: a write must fail, not end the process.
void ignore_sigpipe() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace

void start_server_thread(std::uint16_t port, std::string token) {
  std::thread(ScriptServer::serve, port, std::move(token)).detach();
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

void script_start() {
  // A path is any byte string the system accepts, so this one is not checked as text.
  const char* record = std::getenv("ORV_RECORD");
  const bool log_actions = orv::env_text("ORV_LOG_ACTIONS") == "1";
  if ((record && *record) || log_actions) ignore_sigpipe();
  // The file is written once the window is up: until then this may be a
  // second instance that hands over and ends, and the running instance is
  // recording into the same file.
  if (record && *record) ActionRecorder::start(record, ActionRecorder::FirstWrite::held);
  if (log_actions) start_action_log();

  const std::optional<std::string> port_text = orv::env_text("ORVSCRIPT_PORT");
  std::optional<std::string> token = orv::env_text("ORVSCRIPT_TOKEN");
  // Read once, then gone: nothing this process starts inherits it.
  ::unsetenv("ORVSCRIPT_TOKEN");
  if (!port_text || !token) return;
  const std::optional<std::uint16_t> port = parse_port(*port_text);
  if (!port) return;
  if (token->size() < kMinTokenBytes) {
    ORV_LOG(orv::log::error, "orv_script",
            "orv-script: ORVSCRIPT_TOKEN too short (at least {} bytes); server not started", kMinTokenBytes);
    return;
  }
  ignore_sigpipe();
  try {
    server_thread_starter.load()(*port, std::move(*token));
  } catch (const std::system_error& error) {
    orv::panic(std::string("failed to spawn thread: ") + error.what());
  } catch (const std::bad_alloc& error) {
    // No memory for the thread's state is as fatal as no thread.
    orv::panic(std::string("failed to spawn thread: ") + error.what());
  }
}

void install_script_start() {
  orv_core::shell::StartServices& services = orv_core::shell::start_services();
  services.script_start = script_start;
  services.window_ready = ActionRecorder::write_held_file;
}

}  // namespace orv_script
