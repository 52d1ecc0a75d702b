#pragma once
// The loop's time source: the steady clock in windows, a virtual clock that
// only tests move in the headless driver.

#include <atomic>
#include <cstdint>

namespace orv_ui {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now_ns() const = 0;
  virtual bool is_virtual() const = 0;
};

class SteadyClock final : public Clock {
 public:
  std::int64_t now_ns() const override;
  bool is_virtual() const override { return false; }
};

class VirtualClock final : public Clock {
 public:
  std::int64_t now_ns() const override { return now_.load(); }
  bool is_virtual() const override { return true; }
  // Time never runs backwards.
  void set(std::int64_t ns) {
    if (ns > now_.load()) now_.store(ns);
  }

 private:
  std::atomic<std::int64_t> now_{0};
};

}  // namespace orv_ui
