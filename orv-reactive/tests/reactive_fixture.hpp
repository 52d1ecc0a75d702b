#pragma once
// Every test builds under its own scope, disposed afterwards, and leaves the
// thread's runtime at rest, so tests sharing one process do not see each
// other's nodes or queued effects.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "orv/base/panic.hpp"
#include "orv/reactive/reactive.hpp"

namespace orv_reactive::testing {

class ReactiveTest : public ::testing::Test {
 protected:
  ReactiveTest() : scope_(Scope::new_child_of(Scope::root())), restore_(rt().current_scope_slot(), scope_.id()) {}
  ~ReactiveTest() override {
    rt().reset_turn_state();
    scope_.dispose();
  }

  static Runtime& rt() { return Runtime::current(); }
  Scope scope() const { return scope_; }

 private:
  Scope scope_;
  orv::Restore<ReactiveId> restore_;
};

// The message of the orv::Panic that `f` raises, or "" when it raises none.
template <class F>
std::string fault_of(F&& f) {
  try {
    f();
  } catch (const orv::Panic& fault) {
    return fault.what();
  }
  return "";
}

// Runs `f` on a new thread, which starts with a runtime of its own.
template <class F>
void on_new_thread(F&& f) {
  std::thread thread(std::forward<F>(f));
  thread.join();
}

}  // namespace orv_reactive::testing
