/*
 * Checks, in fresh threads joined one after the other, that the recorder's two signals exist once
 * per thread and outlive the scope they were first used in.
 */
#include "orv/script_protocol/recorder_signals.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "orv/reactive/scope.hpp"

namespace {

using orv_script_protocol::recorder_active_signal;
using orv_script_protocol::recorder_revision_signal;

TEST(RecorderSignals, OnePairPerThreadOwnedByTheRootScope) {
  std::thread([] {
    // First use inside a child scope: disposing that scope must not take the signals along.
    auto child = orv_reactive::Scope::new_child();
    orv_reactive::with_scope(child, [] {
      EXPECT_FALSE(recorder_active_signal().get_untracked());
      EXPECT_EQ(recorder_revision_signal().get_untracked(), 0u);
      // Differs from the initial 0, so signals made anew after the child's disposal would be
      // noticed below.
      recorder_revision_signal().set(3);
    });
    child.dispose();
    EXPECT_EQ(recorder_revision_signal().get_untracked(), 3u);
    EXPECT_EQ(recorder_active_signal(), recorder_active_signal()) << "created once per thread";
  }).join();
  std::thread([] {
    EXPECT_EQ(recorder_revision_signal().get_untracked(), 0u) << "another thread has its own";
  }).join();
}

}  // namespace
