// The code slot of a node: small closures live in it, larger ones behind a
// pointer, and either kind is called, moved and destroyed exactly once.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "orv/reactive/node_code.hpp"

namespace orv_reactive {
namespace {

// Answers `changed` and counts its calls in `calls`; `padding` sets its size.
template <std::size_t kPadding>
struct Counting {
  std::shared_ptr<int> calls;
  std::array<char, kPadding> padding{};
  StepResult operator()(MemoStep, NodeValue&) {
    ++*calls;
    return StepResult::changed;
  }
};

template <class Closure>
void expect_called_moved_and_destroyed_once() {
  auto calls = std::make_shared<int>(0);
  NodeValue cell;
  NodeCode code(Closure{calls});
  EXPECT_EQ(code(MemoStep::compute, cell), StepResult::changed);
  NodeCode moved(std::move(code));
  EXPECT_FALSE(code);
  EXPECT_EQ(code(MemoStep::compute, cell), StepResult::unchanged) << "empty code is callable and does nothing";
  ASSERT_TRUE(moved);
  moved(MemoStep::compute, cell);
  NodeCode assigned;
  assigned = std::move(moved);
  assigned(MemoStep::store, cell);
  EXPECT_EQ(*calls, 3);
  EXPECT_EQ(calls.use_count(), 2) << "one closure alive, however often it moved";
  assigned = NodeCode();
  EXPECT_EQ(calls.use_count(), 1) << "assigning over the code destroys it";
}

TEST(NodeCode, InlineAndHeapClosuresAreCalledMovedAndDestroyedOnce) {
  static_assert(sizeof(NodeCode) == 32);
  expect_called_moved_and_destroyed_once<Counting<8>>();   // fits the slot
  expect_called_moved_and_destroyed_once<Counting<64>>();  // too large for it
}

// What `run` passes to the code it calls.
struct Seen {
  int bare_calls = 0;
  std::vector<MemoStep> steps;
  std::vector<bool> values_of_its_own;
};

struct MemoLike {
  Seen* seen;
  StepResult operator()(MemoStep step, NodeValue& value) {
    seen->steps.push_back(step);
    seen->values_of_its_own.push_back(!value.has_value());
    return StepResult::changed;
  }
};

struct BodyLike : MemoLike {
  using MemoLike::operator();
  void operator()() { ++seen->bare_calls; }
};

// Run as an effect's body, code that takes no arguments is called so; other
// code computes into a value of its own, empty at first.
TEST(NodeCode, RunCallsBodiesBareAndOtherCodeWithAValueOfItsOwn) {
  Seen seen;
  NodeCode body(BodyLike{{&seen}});
  body.run();
  EXPECT_EQ(seen.bare_calls, 1);
  EXPECT_TRUE(seen.steps.empty());
  NodeCode memo(MemoLike{&seen});
  memo.run();
  EXPECT_EQ(seen.steps, std::vector{MemoStep::compute});
  EXPECT_EQ(seen.values_of_its_own, std::vector{true});
  NodeCode().run();  // empty code runs as a body too
}

}  // namespace
}  // namespace orv_reactive
