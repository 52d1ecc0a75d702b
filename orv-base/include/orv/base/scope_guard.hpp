#pragma once
// RAII guards so that unwinding after a fault leaves every depth, borrowed,
// running or pumping flag as it was: state is restored in destructors, never
// by a line after the call.

#include <utility>

namespace orv {

// Runs `f` when the scope ends, however it ends.
template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() {
    if (active_) f_();
  }
  void dismiss() { active_ = false; }

 private:
  F f_;
  bool active_ = true;
};

// Sets `target` to `value` for the scope and restores the previous value after.
template <class T>
class Restore {
 public:
  Restore(T& target, T value) : target_(target), saved_(std::exchange(target, std::move(value))) {}
  explicit Restore(T& target) : target_(target), saved_(target) {}
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;
  ~Restore() { target_ = std::move(saved_); }
  const T& saved() const { return saved_; }

 private:
  T& target_;
  T saved_;
};

// Increments a depth counter for the scope.
template <class T>
class DepthGuard {
 public:
  explicit DepthGuard(T& depth) : depth_(depth) { ++depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  ~DepthGuard() { --depth_; }

 private:
  T& depth_;
};

// Holds one level of a bounded nesting for the scope: below `limit` it
// counts the level; at the limit it enters none, and the caller leaves what
// lies deeper alone.
template <class T>
class LimitedDepth {
 public:
  LimitedDepth(T& depth, T limit) : depth_(depth), entered_(depth < limit) {
    if (entered_) ++depth_;
  }
  LimitedDepth(const LimitedDepth&) = delete;
  LimitedDepth& operator=(const LimitedDepth&) = delete;
  ~LimitedDepth() {
    if (entered_) --depth_;
  }
  bool entered() const { return entered_; }

 private:
  T& depth_;
  bool entered_;
};

}  // namespace orv
