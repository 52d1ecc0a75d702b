/*
 * Carries application phase events to handlers registered on the same thread and, at process end,
 * logs a closing summary. lifecycle_event takes a phase number: 8 goes to terminate, which acts
 * once per process, 7 saves window frames and stops tasks before its handlers run, and the others
 * go straight to notify_observers. Handlers and given warnings are held per thread, while the
 * run's name, version and start time are process-wide behind a mutex. begin_run has to come first
 * for the summary to know a name and a duration.
 */
#include "orv/core/lifecycle/lifecycle.hpp"

#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "orv/base/borrow_cell.hpp"
#include "orv/base/env_text.hpp"
#include "orv/base/log.hpp"
#include "orv/core/frame/frame_clock.hpp"
#include "orv/core/lifecycle/memory_profile.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/core/shell/thread_record.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_core::lifecycle {
namespace {

constexpr std::string_view kTarget = "orv_core::lifecycle";
constexpr std::string_view kBuildKind = "release";

using Handler = std::shared_ptr<const std::function<void()>>;

// Kept per thread, so a handler hears the events raised on the thread that registered it. Handlers
// for a phase stay in registration order, and warned holds the phases already reported as
// undelivered.
struct LifecycleState {
  orv::BorrowCell<std::map<std::uint8_t, std::vector<Handler>>> observers;
  orv::BorrowCell<std::set<std::uint8_t>> warned;
};

// mutex guards the other fields. An absent name means that begin_run has not filled the record,
// and started has no meaning until then.
struct RunRecord {
  std::mutex mutex;
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::chrono::steady_clock::time_point started{};
};

RunRecord& run_record() {
  static RunRecord* record = new RunRecord;  // read by the exit hook: never destroyed
  return *record;
}

std::atomic<bool> g_terminated{false};

// Phases 2 and 4 resume the frame clock and 5 pauses it. This comes before the handlers are looked
// up, so it happens even when none is registered.
void notify_observers(std::uint8_t phase) {
  if (phase == 2 || phase == 4) frame::set_frame_clock_paused(false);
  if (phase == 5) frame::set_frame_clock_paused(true);

  std::vector<Handler> handlers;
  {
    auto observers = shell::thread_record<LifecycleState>().observers.borrow();
    const auto it = observers->find(phase);
    // The list is copied so that the borrow ends before a handler runs; a handler may then call
    // on_lifecycle, which borrows the map mutably. A handler added that way for the same phase is
    // first heard at the next event.
    if (it != observers->end()) handlers = it->second;
  }
  if (handlers.empty()) return;

  orv_reactive::Runtime& runtime = orv_reactive::Runtime::current();
  runtime.begin_batch();
  bool faulted = false;
  for (const Handler& handler : handlers) {
    // Exceptions are caught per handler, so the later handlers still run and the batch opened
    // above is closed.
    try {
      (*handler)();
    } catch (...) {
      faulted = true;
      ORV_LOG(orv::log::warn, kTarget,
              "an on_lifecycle({}) handler panicked and was contained — the app continues.",
              phase_name(phase));
    }
  }
  // Effects the handlers wrote run once, after the last handler.
  runtime.end_batch();
  runtime.finish_batch();
  if (faulted) runtime.reset_turn_state();
}

SummaryFacts read_run_facts(std::optional<std::uint64_t> working_set) {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::uint64_t> seconds;
  {
    RunRecord& record = run_record();
    std::lock_guard lock(record.mutex);
    name = record.name;
    version = record.version;
    if (name) {
      const auto elapsed = std::chrono::steady_clock::now() - record.started;
      seconds = static_cast<std::uint64_t>(
          std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    }
  }
  return summary_facts(std::move(name), std::move(version), seconds, working_set);
}

void terminate() {
  if (g_terminated.exchange(true)) return;  // once per process
  // Only a thread whose shell state is alive runs the per-thread part: from
  // the process-exit hook the UI thread's state (and the reactive runtime
  // beside it) may already be torn down, and a thread that never had one
  // must not build one while the process ends.
  if (shell::core_state_slot() == shell::SlotState::alive &&
      shell::thread_record_slot<LifecycleState>() != shell::SlotState::destroyed) {
    shell::shutdown_tasks();
    notify_observers(8);
  }
  if (!orv::log::enabled(orv::log::info, kTarget)) return;
  // The run record is released before the memory query; the profile's lock
  // is taken after it, so the two are never held together.
  const std::optional<std::uint64_t> working_set = process_working_set();
  SummaryFacts facts = read_run_facts(working_set);
  std::string summary = format_termination_summary(facts);
  if (std::optional<std::string> profile = memory_profile_report(working_set))
    summary += ". " + *profile;
  // The summary is passed as an argument because a brace in the app's name would otherwise be read
  // as a format field.
  ORV_LOG(orv::log::info, kTarget, "{}", summary);
}

}  // namespace

std::string_view phase_name(std::uint8_t phase) {
  static constexpr std::array<std::string_view, 9> names = {
      "WillLaunch",          "DidLaunch",          "DidBecomeActive",
      "WillResignActive",    "WillEnterForeground", "DidEnterBackground",
      "DidReceiveMemoryWarning", "WillTerminate",  "DidExit"};
  return phase < names.size() ? names[phase] : "Unknown";
}

void lifecycle_event(std::uint8_t phase) {
  if (phase == 8) {
    terminate();
    return;
  }
  // Tasks are already stopped when the handlers of phase 7 run. Phase 8 asks for the same
  // shutdown, so it also happens when 7 was not raised.
  if (phase == 7) {
    windows::save_all_window_frames();
    shell::shutdown_tasks();
  }
  notify_observers(phase);
}

// Registering the same handler twice makes it run twice. The shared_ptr lets notify_observers copy
// the list without copying what the handlers captured.
void on_lifecycle(LifecyclePhase phase, std::function<void()> handler) {
  auto observers = shell::thread_record<LifecycleState>().observers.borrow_mut();
  (*observers)[static_cast<std::uint8_t>(phase)].push_back(
      std::make_shared<const std::function<void()>>(std::move(handler)));
}

// The profile is started before the record is locked, so their two locks are not held together. A
// second call replaces the name and version and restarts the clock.
void begin_run(std::string name, std::optional<std::string> version) {
  memory_profile_start();
  RunRecord& record = run_record();
  std::lock_guard lock(record.mutex);
  record.name = std::move(name);
  record.version = std::move(version);
  record.started = std::chrono::steady_clock::now();
}

void lifecycle_exit_hook() noexcept {
  try {
    lifecycle_event(8);
  } catch (...) {
    std::abort();  // must not unwind into the C runtime
  }
}

void warn_unsupported_phases() {
  std::vector<std::uint8_t> phases;
  {
    auto observers = shell::thread_record<LifecycleState>().observers.borrow();
    for (const auto& [phase, handlers] : *observers) phases.push_back(phase);
  }
  for (std::uint8_t phase : phases) check_phase_delivered(phase);
}

// With no tree installed, phases 0 to 3 and 7 upwards count as delivered and 4 to 6 do not. An
// undelivered phase is warned about once per thread.
void check_phase_delivered(std::uint8_t phase) {
  const bool delivered = shell::tree_installed() ? shell::backend_lifecycle_supported(phase)
                                                 : (phase < 4 || phase > 6);
  if (delivered) return;
  if (!shell::thread_record<LifecycleState>().warned.borrow_mut()->insert(phase).second) return;
  ORV_LOG(orv::log::warn, kTarget,
          "an `on_lifecycle({})` handler was registered, but this backend never delivers that "
          "phase, so it will not run. Guard it with `orv::lifecycle_supported(..)` or a "
          "`orv::require_lifecycle!(..)` compile-time check (docs/lifecycle.md).",
          phase_name(phase));
}

// 3725 seconds give 01:02:05. Hours do not wrap into days: 360000 seconds give 100:00:00.
std::string format_duration(std::uint64_t seconds) {
  return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

std::string format_termination_summary(const SummaryFacts& facts) {
  const std::string version = facts.version ? " v" + *facts.version : std::string();
  const std::string duration = facts.seconds ? format_duration(*facts.seconds) : "an unknown time";
  const std::string memory =
      facts.working_set ? format_megabytes(static_cast<double>(*facts.working_set)) + " MB"
                        : "unknown";
  return fmt::format("Clean exit for {}{} ({}) after {}. Memory usage: {}", facts.name, version,
                     kBuildKind, duration, memory);
}

// An absent name and an empty one both read as "the app", but they differ: the empty one keeps the
// given duration and version, while the absent one drops both, whatever was passed.
SummaryFacts summary_facts(std::optional<std::string> run_name,
                           std::optional<std::string> run_version,
                           std::optional<std::uint64_t> seconds,
                           std::optional<std::uint64_t> working_set) {
  SummaryFacts facts;
  facts.working_set = working_set;
  if (run_name) {
    facts.name = run_name->empty() ? "the app" : std::move(*run_name);
    facts.seconds = seconds;
  } else {
    facts.name = "the app";  // the run never began
    run_version.reset();
  }
  // The environment is asked when no version was given or the run never began; a version given as
  // empty stops here without it.
  if (run_version) {
    // An empty version given by the configuration hides the version part.
    if (!run_version->empty()) facts.version = std::move(run_version);
  } else if (std::optional<std::string> env = orv::env_text("ORV_APP_VERSION"); env && !env->empty()) {
    facts.version = std::move(env);
  }
  return facts;
}

}  // namespace orv_core::lifecycle
