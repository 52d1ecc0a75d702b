// Random drags over a drop target and its copies, compared with a model of
// its two states: the answer of every call and the handlers it runs, in
// order, with accept, enter, leave and drop handlers that answer anything
// or fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/spec/drop_target.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_spec::drop_target_model {
namespace {

// Accepted and offered types are drawn from this list independently, so a drag may match on
// several types, on one or on none.
const std::string kTypes[] = {"text/plain", "text/uri-list", "image/png"};

// What the handlers will do on their next calls, chosen by the test.
struct Script {
  // The handlers read these fields when they are called, so each step can change them without
  // rebuilding the target.
  std::uint8_t accept_answer = 1, drop_answer = 1;
  bool accept_fails = false, enter_fails = false, leave_fails = false, drop_fails = false;
  // Grows over all steps of a seed and is compared whole, so an extra, missing or misplaced call
  // shows up.
  std::vector<std::string> journal;
};

// The handlers hold a reference to script, which must therefore outlive the target and its copies.
// A handler that is not asked for stays unset, and that is a case of its own: without accept the
// type list decides, and without a drop handler a drop answers 0.
DropTarget scripted_target(Script& script, std::vector<std::string> accepted, bool with_accept, bool with_enter,
                           bool with_leave, bool with_drop) {
  DropTarget target;
  target.accepted_types = std::move(accepted);
  if (with_accept)
    target.accept = std::make_shared<const std::function<std::uint8_t(const DragInfo&)>>([&script](const DragInfo&) {
      // Written before the throw, so a failing handler still counts as run, just as the model
      // expects.
      script.journal.push_back("accept");
      if (script.accept_fails) throw std::runtime_error("accept failed");
      return script.accept_answer;
    });
  if (with_enter)
    target.enter = std::make_shared<const std::function<void(const DragInfo&)>>([&script](const DragInfo& info) {
      script.journal.push_back(fmt::format("enter {}", info.x));
      // An int is not a std::exception, so containment that caught only that base class would let
      // this one escape.
      if (script.enter_fails) throw 7;
    });
  if (with_leave)
    target.leave = std::make_shared<const std::function<void()>>([&script] {
      script.journal.push_back("leave");
      if (script.leave_fails) throw std::runtime_error("leave failed");
    });
  if (with_drop)
    target.on_drop_handler = std::make_shared<const std::function<std::uint8_t(DropEvent)>>([&script](DropEvent e) {
      script.journal.push_back(fmt::format("drop op {} items {} at {},{} flags {}", e.operation, e.payload.items.size(),
                                           e.x, e.y, e.flags));
      if (script.drop_fails) throw std::runtime_error("drop failed");
      return script.drop_answer;
    });
  return target;
}

TEST(DropTargetModel, RandomDragsAnswerAndRunHandlersAsTheTwoStatesSay) {
  orv::testing::LogCapture log;  // failing handlers are logged, not shown
  orv::testing::for_each_model_seed(1, 2000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    // Uses the engine's raw output because the standard fixes its sequence, while the results of
    // library distributions may differ between implementations. A seed printed by a failure thus
    // replays the same drag.
    auto pick = [&](std::size_t n) { return static_cast<unsigned>(rng() % n); };
    Script script;
    std::vector<std::string> accepted;
    for (const std::string& type : kTypes)
      if (pick(2)) accepted.push_back(type);
    const bool with_accept = pick(3) == 0, with_enter = pick(4) != 0, with_leave = pick(4) != 0,
               with_drop = pick(5) != 0;
    const DropTarget target = scripted_target(script, accepted, with_accept, with_enter, with_leave, with_drop);
    // Calls go to either copy while the flag is checked on the original, so a copy with a flag of
    // its own would be caught.
    const std::vector<DropTarget> copies = {target, target};  // copies share the hovering state

    bool hovering = false;
    std::vector<std::string> expected;
    std::string log_of_steps;
    for (int step = 0; step < 40; ++step) {
      const DropTarget& on = copies[pick(2)];
      DragInfo info;
      for (const std::string& type : kTypes)
        if (pick(2)) info.offered_types.push_back(type);
      // Operation 0 can be listed as allowed, yet an answer of 0 still means refusal.
      for (std::uint8_t op = 0; op < 4; ++op)
        if (pick(2)) info.allowed_operations.push_back(op);
      // Position follows the step number, so a journal entry shows which step's drag reached the
      // handler.
      info.x = step, info.y = -step, info.flags = static_cast<std::uint8_t>(pick(3));
      script.accept_answer = static_cast<std::uint8_t>(pick(4));
      script.drop_answer = static_cast<std::uint8_t>(pick(3));
      script.accept_fails = pick(8) == 0, script.enter_fails = pick(6) == 0;
      script.leave_fails = pick(6) == 0, script.drop_fails = pick(6) == 0;

      // What the model decides; only hovers and drops ask.
      auto decide = [&]() -> std::uint8_t {
        // An accept handler replaces the type list entirely; without one, any shared type proposes
        // operation 1. Call this once per hover or drop, since it also records the expected accept
        // entry.
        std::uint8_t candidate = 0;
        if (with_accept) {
          expected.push_back("accept");
          candidate = script.accept_fails ? 0 : script.accept_answer;
        } else {
          for (const std::string& type : accepted)
            if (std::find(info.offered_types.begin(), info.offered_types.end(), type) != info.offered_types.end())
              candidate = 1;
        }
        const auto& allowed = info.allowed_operations;
        // The proposal must also be allowed: an answer of 2 against allowed operations 0 and 1
        // becomes 0.
        return candidate != 0 && std::find(allowed.begin(), allowed.end(), candidate) != allowed.end() ? candidate : 0;
      };
      // The state ends even if the leave handler is unset or throws, so leave_fails is not
      // consulted here.
      auto leave = [&] {
        if (hovering && with_leave) expected.push_back("leave");
        hovering = false;
      };

      std::uint8_t answer = 0, model_answer = 0;
      switch (pick(3)) {
        case 0: {
          const std::uint8_t operation = decide();
          log_of_steps += fmt::format("over op {}; ", operation);
          answer = on.on_drag_over(info);
          model_answer = operation;
          if (operation == 0) {
            leave();
          } else {
            // A throwing enter handler changes nothing in the model: the target still hovers and
            // the answer is still the operation.
            if (!hovering && with_enter) expected.push_back(fmt::format("enter {}", step));
            hovering = true;
          }
          break;
        }
        case 1:
          log_of_steps += "leave; ";
          on.on_drag_leave();
          leave();
          break;
        default: {
          const std::uint8_t operation = decide();
          log_of_steps += fmt::format("drop op {}; ", operation);
          DragPayload payload;
          for (unsigned i = 0, n = 1 + pick(2); i < n; ++i)
            payload.items.push_back({{{"text/plain", make_drag_bytes("x")}}});
          // Counted before the payload is moved into on_drop.
          const std::size_t items = payload.items.size();
          answer = on.on_drop(info, std::move(payload));
          // No earlier hover is needed for a drop, and none is made up: enter is not expected
          // here.
          if (operation != 0 && with_drop) {
            expected.push_back(fmt::format("drop op {} items {} at {},{} flags {}", operation, items, step, -step,
                                           info.flags));
            model_answer = script.drop_fails ? 0 : script.drop_answer;
          }
          // Comes after the drop entry because the drop handler runs first. A refused drop ends
          // the hover too.
          leave();
        }
      }
      // A failed assertion returns from this seed's lambda, as steps after the first mismatch
      // would tell nothing new.
      ASSERT_EQ(answer, model_answer) << "seed " << seed << ": " << log_of_steps;
      ASSERT_EQ(script.journal, expected) << "seed " << seed << ": " << log_of_steps;
      ASSERT_EQ(*target.hovering, hovering) << "seed " << seed << ": " << log_of_steps;
    }
  });
}

}  // namespace
}  // namespace orv_spec::drop_target_model
