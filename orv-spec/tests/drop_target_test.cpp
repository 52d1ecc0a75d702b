/*
 * Takes a drop target through short, fixed drags and checks each answer together with the handlers
 * that ran, in order. An accepted hover starts the hovering state and runs enter; a refused hover,
 * a leave or a drop ends it and runs leave if it was on. Journal builds targets whose handlers
 * append to its calls, so it must stay alive and in place while they are used. The last test swaps
 * in handlers that fail, to show that nothing thrown gets out of the target.
 */
#include "orv/spec/drop_target.hpp"

#include <gtest/gtest.h>

#include "orv/base/panic.hpp"
#include "orv/testing/log_capture.hpp"

namespace orv_spec {
namespace {

// A target whose handlers write what they see into a shared journal.
struct Journal {
  std::vector<std::string> calls;
  DropTarget target(std::vector<std::string> accepted) {
    DropTarget target;
    target.accepted_types = std::move(accepted);
    target.on_drop_handler = std::make_shared<const std::function<std::uint8_t(DropEvent)>>([this](DropEvent e) {
      // The casts keep the entry at "4,5"; std::to_string on a floating-point value would add
      // decimals.
      calls.push_back("drop op " + std::to_string(e.operation) + " items " + std::to_string(e.payload.items.size()) +
                      " at " + std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y)));
      return std::uint8_t{1};
    });
    target.enter = std::make_shared<const std::function<void(const DragInfo&)>>(
        [this](const DragInfo&) { calls.push_back("enter"); });
    target.leave = std::make_shared<const std::function<void()>>([this] { calls.push_back("leave"); });
    return target;
  }
};

// By default only operation 1 is allowed, the one a matching type proposes. The position 4, 5 is
// what the drop entries show.
DragInfo offer(std::vector<std::string> types, std::vector<std::uint8_t> allowed = {1}) {
  return {std::move(types), std::move(allowed), 4, 5, 0};
}

DragPayload one_item() { return {{{{{"text/plain", make_drag_bytes("x")}}}}}; }

TEST(DropTarget, EnterRunsOnceOverRepeatedHovers) {
  Journal journal;
  const DropTarget target = journal.target({"text/plain"});
  // The accepted type is offered second, so matching has to look past the first offer.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(target.on_drag_over(offer({"text/uri-list", "text/plain"})), 1);
  EXPECT_EQ(journal.calls, std::vector<std::string>{"enter"});
  EXPECT_TRUE(*target.hovering);
}

TEST(DropTarget, DragTurningUnacceptableLeaves) {
  Journal journal;
  const DropTarget target = journal.target({"text/plain"});
  target.on_drag_over(offer({"text/plain"}));
  EXPECT_EQ(target.on_drag_over(offer({"image/png"})), 0);
  // The second refusal finds the hover already over, so the journal holds a single leave.
  EXPECT_EQ(target.on_drag_over(offer({"image/png"})), 0);
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"enter", "leave"}));
}

TEST(DropTarget, AcceptHandlerMustAnswerAnAllowedOperation) {
  Journal journal;
  DropTarget target = journal.target({});
  target.accept = std::make_shared<const std::function<std::uint8_t(const DragInfo&)>>(
      [](const DragInfo&) { return std::uint8_t{2}; });
  // The handler's 2 is not among the allowed operations, so the hover is refused and enter does
  // not run.
  EXPECT_EQ(target.on_drag_over(offer({"text/plain"}, {1})), 0);
  EXPECT_EQ(target.on_drag_over(offer({"text/plain"}, {1, 2, 3})), 2);
  // The answer is the drop handler's own 1, while the operation 2 chosen by accept reaches it
  // inside the event.
  EXPECT_EQ(target.on_drop(offer({"text/plain"}, {1, 2, 3}), one_item()), 1);
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"enter", "drop op 2 items 1 at 4,5", "leave"}));
}

TEST(DropTarget, EmptyAcceptListAcceptsNothing) {
  Journal journal;
  const DropTarget target = journal.target({});
  EXPECT_EQ(target.on_drag_over(offer({"text/plain"})), 0);
  EXPECT_EQ(target.on_drop(offer({"text/plain"}), one_item()), 0);
  EXPECT_TRUE(journal.calls.empty());
}

TEST(DropTarget, DropWithoutHoverRunsNoLeaveAndLaterLeaveIsQuiet) {
  Journal journal;
  const DropTarget target = journal.target({"text/plain"});
  // A drop decides acceptance for itself, so it works without a hover, and with no hover to end
  // there is no leave.
  EXPECT_EQ(target.on_drop(offer({"text/plain"}), one_item()), 1);
  EXPECT_EQ(journal.calls, std::vector<std::string>{"drop op 1 items 1 at 4,5"});
  journal.calls.clear();
  target.on_drag_over(offer({"text/plain"}));
  target.on_drop(offer({"text/plain"}), one_item());
  target.on_drag_leave();  // the shim sends one after every drop
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"enter", "drop op 1 items 1 at 4,5", "leave"}));
}

TEST(DropTarget, CopiesShareTheHoveringState) {
  Journal journal;
  const DropTarget target = journal.target({"text/plain"});
  // The state sits behind a pointer that the copy shares, which is also why const targets can
  // change it. Entering through one and leaving through the other gives one enter and one leave.
  const DropTarget copy = target;
  target.on_drag_over(offer({"text/plain"}));
  copy.on_drag_over(offer({"text/plain"}));
  copy.on_drag_leave();
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"enter", "leave"}));
}

TEST(DropTarget, FailingHandlersAreContainedAndCountAsZero) {
  orv::testing::LogCapture log;
  DropTarget target;
  target.accepted_types = {"text/plain"};
  target.on_drop_handler = std::make_shared<const std::function<std::uint8_t(DropEvent)>>(
      [](DropEvent) -> std::uint8_t { orv::panic("drop exploded"); });
  target.enter = std::make_shared<const std::function<void(const DragInfo&)>>([](const DragInfo&) { throw 42; });
  // The enter handler throws, but the hover is still accepted and the target counts as hovering.
  EXPECT_EQ(target.on_drag_over(offer({"text/plain"})), 1);
  // A failed drop answers 0 and must still clear the hovering state.
  EXPECT_EQ(target.on_drop(offer({"text/plain"}), one_item()), 0);
  EXPECT_FALSE(*target.hovering);
  EXPECT_EQ(log.messages("orv_process::ffi_guard"),
            (std::vector<std::string>{"panic contained at an FFI boundary: <non-string panic>",
                                      "panic contained at an FFI boundary: drop exploded"}));

  // Tried after the log comparison, so anything it logs stays out of the expected messages.
  DropTarget refusing;
  refusing.accept = std::make_shared<const std::function<std::uint8_t(const DragInfo&)>>(
      [](const DragInfo&) -> std::uint8_t { throw std::runtime_error("no"); });
  EXPECT_EQ(refusing.on_drag_over(offer({"text/plain"})), 0);
}

}  // namespace
}  // namespace orv_spec
