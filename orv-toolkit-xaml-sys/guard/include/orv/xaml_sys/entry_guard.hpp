#pragma once
// The guard every shim entry runs its body in. No failure may travel from the
// native side into the caller's C frames: a failed platform call (raised as
// PlatformError) or any other exception ends the body where it happened, is
// swallowed, and the entry returns the failure value it preset.

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace orv_toolkit_xaml_sys::entry_guard {

// The failure values of the entry list in orv_xaml.h, by the names it uses.
enum class FailureKind { none, zero, null, minus_one, one, nine, empty_text, zero_outs,
                         answer_none };

// A platform call that failed: its 32-bit result code and the platform's own
// text for it (empty when it has none).
class PlatformError : public std::runtime_error {
 public:
  PlatformError(uint32_t code, std::string message)
      : std::runtime_error(std::move(message)), code_(code) {}
  uint32_t code() const { return code_; }

 private:
  uint32_t code_;
};

// What a catch handler knows of a contained failure.
struct Failure {
  std::optional<uint32_t> code;  // set for platform errors only
  std::string message;           // what() of a std::exception, else empty
};

Failure describe(std::exception_ptr error);

// Runs body and contains whatever it throws; on a failure, on_failure(Failure)
// runs (itself contained). Steps the body completed stay done.
template <class Body, class OnFailure>
void run_guarded(Body&& body, OnFailure&& on_failure) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    try {
      std::forward<OnFailure>(on_failure)(describe(std::current_exception()));
    } catch (...) {
    }
  }
}

template <class Body>
void run_guarded(Body&& body) noexcept {
  run_guarded(std::forward<Body>(body), [](const Failure&) {});
}

// Writes one report line to standard error with a single write, so lines of
// different threads never interleave; `flush` follows the write with a flush.
void report(std::string_view line, bool flush);

// The report lines of the entries that print on failure. Each returns the
// exact line, ending in "\n".
std::string window_init_failed(const Failure& failure);  // orv_xaml_window_new
std::string secondary_window_init_failed();              // orv_xaml_window_new2
std::string bitmap_render_failed(const Failure& failure);  // orv_xaml_canvas_bitmap
std::string canvas_update_failed(const Failure& failure);  // orv_xaml_canvas_update
std::string capture_threw(const Failure& failure);         // orv_xaml_snapshot_window

}  // namespace orv_toolkit_xaml_sys::entry_guard
