#pragma once
// The nine lifecycle phases: the shell's own reactions to each (the frame
// clock, saving window frames, shutting tasks down), the application's
// handlers, and the one termination summary line of the process.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orv_core::lifecycle {

enum class LifecyclePhase : std::uint8_t {
  WillLaunch = 0,
  DidLaunch = 1,
  DidBecomeActive = 2,
  WillResignActive = 3,
  WillEnterForeground = 4,
  DidEnterBackground = 5,
  DidReceiveMemoryWarning = 6,
  WillTerminate = 7,
  DidExit = 8,
};

// "WillLaunch" … "DidExit"; "Unknown" for a code above 8.
std::string_view phase_name(std::uint8_t phase);

// Raises a phase on the UI thread (phase 8 also from the exit hook, on the
// thread that ends the process). Raising while the reactive runtime is
// borrowed faults.
void lifecycle_event(std::uint8_t phase);

// Appends a handler for `phase` to this thread's observers. Handlers run in
// registration order inside one reactive batch; a fault in one is logged and
// contained.
void on_lifecycle(LifecyclePhase phase, std::function<void()> handler);

// Records the run's name, optional version and start instant for the
// termination summary, after starting the memory profile when asked.
void begin_run(std::string name, std::optional<std::string> version);

// Raises phase 8 from the C runtime's exit callbacks; touches no per-thread
// state that is already gone, and aborts rather than let a fault escape.
void lifecycle_exit_hook() noexcept;

// For every phase with observers, warns once per thread when the backend
// never delivers it.
void warn_unsupported_phases();
void check_phase_delivered(std::uint8_t phase);

// What the termination summary shows.
struct SummaryFacts {
  std::string name;                        // "the app" when unknown
  std::optional<std::string> version;      // none: no version part
  std::optional<std::uint64_t> seconds;    // none: "an unknown time"
  std::optional<std::uint64_t> working_set;  // bytes; none: "unknown"
};
// "Clean exit for N v0.2.0 (release) after 00:12:07. Memory usage: 143.88 MB"
std::string format_termination_summary(const SummaryFacts& facts);
// Hours are not wrapped at a day: 360000 seconds read "100:00:00".
std::string format_duration(std::uint64_t seconds);
// The name and version the summary shows for what the run recorded, with
// ORV_APP_VERSION counting only when the run gave no version.
SummaryFacts summary_facts(std::optional<std::string> run_name,
                           std::optional<std::string> run_version,
                           std::optional<std::uint64_t> seconds,
                           std::optional<std::uint64_t> working_set);

}  // namespace orv_core::lifecycle
