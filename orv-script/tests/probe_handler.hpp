#pragma once
// A handler that keeps every event its node receives, as text, with the
// step modifiers held at that moment, and the small helpers the step tests
// share.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "orv/core/shell/step_modifiers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/script/step_executor.hpp"
#include "orv/testing/describe_event.hpp"

namespace orv_script::testing {

namespace steps = orv_script_protocol::steps;
using orv_core::tree::NodeId;
using Strings = std::vector<std::string>;

// Every event the node receives, as text, with the step modifiers held at
// that moment; throws from the next event when asked.
struct Probe final : orv_core::tree::NodeHandler {
  std::vector<std::string> events;
  std::vector<orv_core::shell::StepModifiers> modifiers;
  bool throw_once = false;
  void handle(const orv_core::tree::NativeEvent& event) override {
    events.push_back(orv::testing::describe_event(event));
    modifiers.push_back(orv_core::shell::step_modifiers());
    if (std::exchange(throw_once, false)) throw std::runtime_error("handler failed");
  }
};

inline std::shared_ptr<Probe> probe(NodeId node) {
  auto handler = std::make_shared<Probe>();
  orv_core::shell::backend_call([&](orv_core::tree::NodeOps& tree) { tree.add_handler(node, handler); });
  return handler;
}

inline StepOutcome run(orv_script_protocol::Step step) { return StepExecutor::execute(std::move(step), 1); }

inline void expect_failure(const StepOutcome& outcome, std::string_view error, bool retryable) {
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, error);
  EXPECT_EQ(outcome.retryable, retryable) << error;
}

}  // namespace orv_script::testing
