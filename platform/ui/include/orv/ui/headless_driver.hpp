#pragma once
// The in-memory driver: windows are surfaces, time moves only when told,
// input arrives through the test control API.

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "orv/ui/driver.hpp"

namespace orv_ui {

class HeadlessDriver final : public Driver {
 public:
  explicit HeadlessDriver(HeadlessOptions options);

  std::string_view name() const override { return "headless"; }
  Clock& clock() override { return *clock_; }
  std::expected<void, UiError> open_window(Window& window) override;
  void close_window(Window&) override {}
  void present(Window&) override { ++frames_presented_; }
  void wait(Loop& loop, std::chrono::nanoseconds timeout) override;
  void wake() override;
  std::vector<Monitor> monitors() const override;
  std::uint32_t held_modifiers() const override { return held_modifiers_; }
  // A clipboard of its own, which tests read and fill.
  std::string clipboard_text() const override { return clipboard_; }
  void set_clipboard_text(std::string text) override { clipboard_ = std::move(text); }

  // Test control: the modifier keys the keyboard reports as held.
  void set_held_modifiers(std::uint32_t modifiers) { held_modifiers_ = modifiers; }

  void set_monitors(std::vector<Monitor> monitors);
  std::uint64_t frames_presented() const { return frames_presented_; }
  // Virtual clock only: moves time forward (used by the loop's advance).
  VirtualClock* virtual_clock() { return virtual_clock_; }

 private:
  std::unique_ptr<Clock> clock_;
  VirtualClock* virtual_clock_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable woken_;
  bool wake_pending_ = false;
  std::vector<Monitor> monitors_;
  std::uint64_t frames_presented_ = 0;
  std::atomic<std::uint32_t> held_modifiers_{0};
  std::string clipboard_;
};

}  // namespace orv_ui
