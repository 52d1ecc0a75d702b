#include "platform/os/shell.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "orv/base/utf8.hpp"
#include "reaper_thread.hpp"
#include "uri_scheme.hpp"

extern char** environ;

namespace platform_os {
namespace {

struct ShellState {
  std::vector<TrayRecord> tray;
  std::function<void(std::uint32_t, TrayInput)> tray_input;
  std::vector<std::vector<TrayMenuItem>> menus;
  std::uint32_t next_choice = 0;
  std::optional<TaskbarBadge> badge;
  TaskbarProgress progress;
  std::map<std::string, std::vector<JumpTask>, std::less<>> jump_lists;
  bool record_launches = false;
  std::vector<std::string> launched;
};

ShellState& shell() {
  static ShellState state;
  return state;
}

// The shell holds what it shows in UTF-16: bytes that are not UTF-8 become
// replacement characters on the way in.
void hold_titles(std::vector<TrayMenuItem>& items) {
  for (TrayMenuItem& item : items) {
    orv::utf8::make_valid(item.title);
    hold_titles(item.children);
  }
}

// Reaped on a thread of its own, so no child is left a zombie and the UI
// never waits; false when the system refuses the thread, for want of a
// thread or of memory.
bool reap_aside(pid_t pid) {
  try {
    reaper_thread_starter.load()(pid);
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

void start_reaper_thread(pid_t child) {
  std::thread([child] {
    int status = 0;
    waitpid(child, &status, 0);
  }).detach();
}

void notify_tray(TrayRecord record) { shell().tray.push_back(std::move(record)); }

void set_tray_input_handler(std::function<void(std::uint32_t, TrayInput)> handler) {
  shell().tray_input = std::move(handler);
}

std::uint32_t track_tray_menu(std::vector<TrayMenuItem> items) {
  ShellState& s = shell();
  hold_titles(items);
  s.menus.push_back(std::move(items));
  return std::exchange(s.next_choice, 0);
}

void set_taskbar_badge(TaskbarBadge badge) { shell().badge = std::move(badge); }
void set_taskbar_progress(TaskbarProgress progress) { shell().progress = progress; }

void set_jump_list(std::string_view app_id, std::vector<JumpTask> tasks) {
  ShellState& s = shell();
  if (tasks.empty()) {
    if (auto found = s.jump_lists.find(app_id); found != s.jump_lists.end()) s.jump_lists.erase(found);
    return;
  }
  for (JumpTask& task : tasks) orv::utf8::make_valid(task.title);
  s.jump_lists[std::string(app_id)] = std::move(tasks);
}

bool launch_url(std::string_view url) {
  ShellState& s = shell();
  // Only an absolute URL: anything else (an argument such as "--help") the
  // opener could read as an option. A NUL would end the argument early and
  // open a shorter URL than the one asked for.
  if (!has_uri_scheme(url) || url.find('\0') != std::string_view::npos) return false;
  if (s.record_launches) {
    s.launched.emplace_back(url);
    return true;
  }
  // The URL is one argument of the opener, never a command line.
  std::string program = "xdg-open", argument(url);
  char* argv[] = {program.data(), argument.data(), nullptr};
  // The opener, and the browser it starts, get the standard streams and no
  // other descriptor: libraries open some (a network library's wake-up
  // sockets) that are not closed on exec.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // Nor this process's signal state: an ignored signal stays ignored across
  // exec (the script server ignores SIGPIPE), and the calling thread may
  // hold some blocked. The browser starts as from a fresh shell.
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  pid_t pid = 0;
  const bool spawned =
      posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0 &&
      posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
      posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
      posix_spawnp(&pid, "xdg-open", &actions, &attributes, argv, environ) == 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return false;
  // The opener runs whether or not a thread is spared to reap it; without
  // one it stays a zombie until this process ends, which then reaps it.
  reap_aside(pid);
  return true;
}

namespace testing {

std::vector<TrayRecord> tray_records() { return shell().tray; }

void click_tray_icon(std::uint32_t icon_id, TrayInput input) {
  if (auto handler = shell().tray_input) handler(icon_id, input);
}

std::vector<std::vector<TrayMenuItem>> shown_tray_menus() { return shell().menus; }
void choose_in_next_tray_menu(std::uint32_t id) { shell().next_choice = id; }
std::optional<TaskbarBadge> taskbar_badge() { return shell().badge; }
TaskbarProgress taskbar_progress() { return shell().progress; }

std::optional<std::vector<JumpTask>> jump_list(std::string_view app_id) {
  auto found = shell().jump_lists.find(app_id);
  if (found == shell().jump_lists.end()) return std::nullopt;
  return found->second;
}

void record_launches(bool on) { shell().record_launches = on; }
std::vector<std::string> launched_urls() { return shell().launched; }

void reset_shell() {
  bool recording = shell().record_launches;
  shell() = ShellState{};
  shell().record_launches = recording;
}

}  // namespace testing
}  // namespace platform_os
