/*
 * Drives the event pump against a fake backend and checks which handlers, wrappers, consumers and
 * observers see an event, and in what order. Events put in with InstalledTree::queue or
 * queue_backend_event wait for pump_events(); send_node_event() delivers without a further call
 * when no pump is running and queues behind the rest when one is; deliver_event() hands an event
 * straight to the handlers. Each case runs on a fresh thread, so the queue, the focus and the
 * gesture records start out empty. Handlers write to a Log as name, kind number and sometimes
 * payload, so "B 11:1" is a focus gain at B.
 */
#include "orv/core/shell/event_pump.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/core/image/thread_images.hpp"
#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/start.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/reactive/reactive.hpp"
#include "orv/testing/log_capture.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"
#include "support/ui_loop_post.hpp"

namespace orv_core::shell {
namespace {

using orv_core::testing::InstalledTree;
using orv_core::testing::on_fresh_thread;
using Log = std::vector<std::string>;
using tree::AnyValue;

constexpr std::uint8_t kFocus = event_kind::focus;

// The loss for A is queued first, yet the gain for B is delivered first, so the new node knows it
// has the focus before the old one hears it lost it.
TEST(EventPump, FocusMoveReachesTheNewNodeBeforeTheOldOne) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId a = t.add();
    const NodeId b = t.add();
    Log log;
    t.record(a, "A", log);
    t.record(b, "B", log);
    InstalledTree::queue(a, kFocus, AnyValue::of(std::uint8_t{0}));
    InstalledTree::queue(b, kFocus, AnyValue::of(std::uint8_t{1}));
    pump_events();
    EXPECT_EQ(log, (Log{"B 11:1", "A 11:0"}));
    // The loss is delivered last and must not clear the focus that B has gained by then.
    EXPECT_EQ(core_state().focused_node, b.to_word());
  });
}

TEST(EventPump, DisabledNodeLosesTapsButAPressStillEnds) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId button = t.add();
    Log log;
    t.record(button, "button", log);
    // Sets up the press recogniser in the shell's gesture state, so that the press below is
    // followed from its start to its release.
    core_state().gestures.borrow_mut()->configure_gesture(button.to_word(),
                                                          gesture::GestureKind::Press);
    InstalledTree::queue(button, event_kind::press,
                         AnyValue::of(PressEvent{.position = {1, 1}, .pressed = true}));
    pump_events();
    backend_call([&](tree::NodeOps& ops) { ops.set_enabled(button, false); });
    // Once the node is disabled, the tap is dropped and so is the new press at the end. The
    // release between them passes, because it closes a press that began while the node was
    // enabled; without it the node would stay pressed.
    InstalledTree::queue(button, event_kind::tap, AnyValue::of(Point{1, 1}));
    InstalledTree::queue(button, event_kind::press,
                         AnyValue::of(PressEvent{.position = {1, 1}, .pressed = false}));
    InstalledTree::queue(button, event_kind::press,
                         AnyValue::of(PressEvent{.position = {1, 1}, .pressed = true}));
    pump_events();
    EXPECT_EQ(log, (Log{"button 17:down", "button 17:up"}));
  });
}

// A node removed while a press is down (a row deleted under the finger) still
// gets the release the native side had already sent, or a drag or a velocity
// report: none of them may leave a gesture record behind, since nothing
// removes it later.
TEST(EventPump, GestureInputForARemovedNodeLeavesNoRecord) {
  on_fresh_thread([] {
    InstalledTree t;
    struct Case {
      const char* name;
      std::uint8_t kind;
      AnyValue (*payload)();
    };
    const Case cases[] = {
        {"release", event_kind::press, [] { return AnyValue::of(PressEvent{.pressed = false}); }},
        {"drag", event_kind::drag,
         [] { return AnyValue::of(DragEvent{.translation = {4, 0}, .phase = 0}); }},
        {"pan", event_kind::pan, [] { return AnyValue::of(PanEvent{.increment = {4, 0}, .phase = 1}); }},
        {"velocity report", event_kind::gesture_report,
         [] { return AnyValue::of(GestureReport{.gesture_kind = 9, .value = {1, 1}}); }},
    };
    for (const Case& c : cases) {
      // A new row for each case, so that a record left by one kind of event cannot hide in the
      // next round.
      const NodeId row = t.add();
      backend_call([&](tree::NodeOps& ops) { ops.enable_gesture(row, gesture::GestureKind::Press); });
      // The press creates the gesture record and the removal below deletes it. Both are asserted,
      // so a record found at the end can only have been made by the late event.
      send_node_event(row.to_word(), NativeEvent{event_kind::press, AnyValue::of(PressEvent{.pressed = true})});
      ASSERT_TRUE(core_state().gestures.borrow()->has_gesture_state(row.to_word()));
      tree_remove(row);
      ASSERT_FALSE(core_state().gestures.borrow()->has_gesture_state(row.to_word()));
      // The event still carries the removed row's id, as one does that was already on its way when
      // the row went.
      InstalledTree::queue(row, c.kind, c.payload());
      pump_events();
      EXPECT_FALSE(core_state().gestures.borrow()->has_gesture_state(row.to_word())) << c.name;
    }
  });
}

// Turns a plain function into a node handler, so a test can state a handler's behaviour as a
// lambda on the spot.
class Calls final : public tree::NodeHandler {
 public:
  explicit Calls(std::function<void(const NativeEvent&)> f) : f_(std::move(f)) {}
  void handle(const NativeEvent& event) override { f_(event); }

 private:
  std::function<void(const NativeEvent&)> f_;
};

// Adds to the handlers a node already has and does not replace them. They run in the order they
// were added, which the removal test below depends on.
void on_events(NodeId node, std::function<void(const NativeEvent&)> f) {
  backend_call([&](tree::NodeOps& ops) { ops.add_handler(node, std::make_shared<Calls>(std::move(f))); });
}

// A handler that removes its node (a row deleted by its own key) ends the
// delivery for that node and for the wrappers that went with it.
TEST(EventPump, HandlersOfANodeRemovedByAnEarlierHandlerDoNotRun) {
  on_fresh_thread([] {
    InstalledTree t;
    // Removing only the row silences its second handler, but the wrapper still gets the key.
    // Removing the wrapper takes the row with it, so nothing is logged after "remove".
    for (const bool remove_wrapper : {false, true}) {
      const NodeId wrapper = t.add("orv.container", std::nullopt, false);
      const NodeId row = t.add("orv.button", wrapper);
      Log log;
      // Registered before the two recorders, so the node is already gone when their turn comes.
      on_events(row, [&](const NativeEvent&) {
        log.push_back("remove");
        tree_remove(remove_wrapper ? wrapper : row);
      });
      t.record(row, "row", log);
      t.record(wrapper, "wrapper", log);
      // A key event is used because it also travels on to the wrappers; a tap would never reach
      // the wrapper and could not tell the two rounds apart.
      deliver_event(row.to_word(), NativeEvent{event_kind::key, {}});
      const std::string wrapper_saw = fmt::format("wrapper {}", event_kind::key);
      EXPECT_EQ(log, (remove_wrapper ? Log{"remove"} : Log{"remove", wrapper_saw}))
          << "remove wrapper: " << remove_wrapper;
      // In the first round the wrapper outlives its row and has to be taken out before the next
      // round builds its own pair.
      if (!remove_wrapper) tree_remove(wrapper);
    }
  });
}

TEST(EventPump, NestedPumpIsANoOpAndQueuedEventsRunInTheSameCall) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId node = t.add();
    Log log;
    on_events(node, [&](const NativeEvent& event) {
      log.push_back("event " + std::to_string(event.kind));
      // Only the first event goes on to pump and send; otherwise event 3 would send itself again
      // without end.
      if (event.kind != 1) return;
      // Event 2 is the only one still waiting here, so the count is 1 before and after the nested
      // pump, and the difference logged is 0.
      const std::size_t before = queued_events();
      pump_events();
      log.push_back("nested pump took " + std::to_string(before - queued_events()));
      send_node_event(node.to_word(), NativeEvent{3, {}});  // queued behind the rest
    });
    InstalledTree::queue(node, 1);
    InstalledTree::queue(node, 2);
    // One outer call delivers all three: event 1, then the waiting event 2, then event 3, which
    // the handler of event 1 put at the end of the queue.
    pump_events();
    EXPECT_EQ(log, (Log{"event 1", "nested pump took 0", "event 2", "event 3"}));
  });
}

TEST(EventPump, EventQueuedByTheEndOfPassDrainRunsAnotherPass) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId node = t.add();
    auto trigger = orv_reactive::Signal<int>::create(0);
    Log log;
    // The first run at creation sees 0 and sends nothing; it only subscribes the effect to the
    // trigger.
    orv_reactive::Effect::create([&] {
      if (trigger.get() == 1) send_node_event(node.to_word(), NativeEvent{2, {}});
    });
    on_events(node, [&](const NativeEvent& event) { log.push_back(std::to_string(event.kind)); });
    // Consumers run outside the handlers' batch: the effect waits for the
    // drain that ends the pass.
    set_event_consumer(event_kind::lifecycle, [&](BackendEvent&) { trigger.set(1); });
    const std::uint64_t before = core_state().pump_count;
    InstalledTree::queue(node, 1);
    BackendEvent lifecycle;
    lifecycle.kind = event_kind::lifecycle;
    queue_backend_event(std::move(lifecycle));
    // The first pass delivers event 1 and lets the consumer set the trigger. The drain at its end
    // runs the effect, which queues event 2, and a second pass delivers that, so the pump count
    // grows by 2. Without the further pass event 2 would lie in the queue until something else
    // pumped.
    pump_events();
    EXPECT_EQ(log, (Log{"1", "2"}));
    EXPECT_EQ(core_state().pump_count - before, 2u);
  });
}

TEST(EventPump, AFaultingHandlerCostsOnlyItsOwnEvent) {
  on_fresh_thread([] {
    orv::testing::LogCapture capture;
    InstalledTree t;
    const NodeId node = t.add();
    Log log;
    on_events(node, [&](const NativeEvent& event) {
      // Only kind 1 throws, so the same handler shows that it is still called for the events that
      // follow.
      if (event.kind == 1) throw std::runtime_error("handler broke");
      log.push_back(std::to_string(event.kind));
    });
    int lifecycle = 0;
    set_event_consumer(event_kind::lifecycle, [&](BackendEvent&) { ++lifecycle; });
    InstalledTree::queue(node, 1);
    InstalledTree::queue(node, 2);
    BackendEvent answer;
    answer.kind = event_kind::lifecycle;
    answer.payload = AnyValue::of(std::uint8_t{2});
    queue_backend_event(std::move(answer));
    pump_events();
    EXPECT_EQ(log, Log{"2"});
    EXPECT_EQ(lifecycle, 1) << "events behind the fault are not lost";
    // A flag left set would make the next pump look like a nested one and return at once. The
    // event of kind 3 below proves that pumping still works.
    EXPECT_FALSE(core_state().pumping);
    EXPECT_EQ(orv_reactive::Runtime::current().batch_depth(), 0u) << "the handlers' batch closed";
    // The whole list is compared, so the fault must be reported exactly once and carry the text of
    // the exception.
    EXPECT_EQ(capture.messages("orv_core::tree"),
              (std::vector<std::string>{
                  "a native event handler panicked and was contained — the app continues, but "
                  "reactive/UI state may be inconsistent until the next interaction. Cause: "
                  "handler broke"}));
    InstalledTree::queue(node, 3);
    pump_events();
    EXPECT_EQ(log, (Log{"2", "3"}));
  });
}

// A backend call made by an effect or a build pumps what the native side
// reported meanwhile; a handler faulting there must not cut the outer run
// short.
TEST(EventPump, AFaultContainedInsideAnEffectOrABuildLeavesTheirRunIntact) {
  on_fresh_thread([] {
    orv::testing::LogCapture capture;
    InstalledTree t;
    const NodeId node = t.add();
    on_events(node, [](const NativeEvent&) { throw std::runtime_error("handler broke"); });
    // Sends an event whose handler throws. The fault is contained inside the send, so the caller
    // is expected to go on with its next statement.
    auto fault = [&] { send_node_event(node.to_word(), NativeEvent{1, {}}); };

    auto a = orv_reactive::Signal<int>::create(0);
    auto b = orv_reactive::Signal<int>::create(0);
    int runs = 0;
    // The fault lies between the two reads on purpose. With a at 1, the second run faults first
    // and reads b afterwards, so b counts as a dependency only if tracking survives the fault. The
    // change of b must then give run 3.
    orv_reactive::Effect::create([&] {
      ++runs;
      if (a.get() == 1) fault();
      b.get();
    });
    orv_reactive::batch([&] { a.set(1); });
    ASSERT_EQ(runs, 2);
    orv_reactive::batch([&] { b.set(1); });
    EXPECT_EQ(runs, 3) << "what the effect read after the fault is still tracked";

    // The first run of an effect owned by the root scope happens outside
    // any turn.
    int first_runs = 0;
    // Only the first run faults. If it lost its tracking, the read of b would go unnoticed and the
    // change below would leave the count at 1.
    orv_reactive::Effect::create([&] {
      if (++first_runs == 1) fault();
      b.get();
    });
    orv_reactive::batch([&] { b.set(3); });
    EXPECT_EQ(first_runs, 2) << "a first run outside any turn still tracks what it read after the fault";

    const orv_reactive::Scope owner = orv_reactive::Scope::new_child();
    int built_runs = 0;
    // The effect is created after the fault but still within the scope, so it must belong to
    // owner.
    orv_reactive::with_scope(owner, [&] {
      fault();
      orv_reactive::Effect::create([&] { ++built_runs, b.get(); });
    });
    // Disposing the scope must end the effect created in it. The count then stays at the 1 from
    // its creation; an effect that had lost its owner would run again when b changes.
    owner.dispose();
    orv_reactive::batch([&] { b.set(2); });
    EXPECT_EQ(built_runs, 1) << "built after the fault, still owned by the build's scope";
    EXPECT_EQ(orv_reactive::Runtime::current().batch_depth(), 0u);
  });
}

TEST(EventPump, ObserverSeesTheEventOnceAndItIsStillDelivered) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId node = t.add();
    Log log;
    t.record(node, "node", log);
    int observed = 0;
    set_action_observer([&](std::uint64_t word, const NativeEvent& event) {
      // Adds 1 only when both the node and the kind match, so an event seen twice would give 2 and
      // a wrong one 0.
      observed += word == node.to_word() && event.kind == 4;
    });
    send_node_event(node.to_word(), NativeEvent{4, {}});
    EXPECT_EQ(observed, 1);
    EXPECT_EQ(log, Log{"node 4"});
  });
}

TEST(EventPump, EventWithoutTargetGoesToTheMainRoot) {
  on_fresh_thread([] {
    InstalledTree t;
    Log log;
    t.record(t.root, "root", log);
    // The word that stands for no node makes the event fall to the root, where the recorder is
    // waiting.
    send_node_event(tree::kNoNodeWord, NativeEvent{4, {}});
    EXPECT_EQ(log, Log{"root 4"});
  });
}

// The focus gain a focus loss waits for: the first equal event of another
// node is taken, and the others stay in their order.
TEST(EventPump, TakingAMatchingEventTakesTheFirstEqualOneOfAnotherNode) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint64_t, std::uint8_t>> queued;  // target, focus byte
    std::optional<std::uint64_t> taken;
    std::vector<std::uint64_t> left;
  };
  const Case cases[] = {
      {"empty queue", {}, std::nullopt, {}},
      {"two equal: the first", {{5, 1}, {6, 1}}, 5, {6}},
      {"the given node's own is skipped", {{7, 1}, {5, 1}}, 5, {7}},
      {"another byte is no match", {{5, 0}, {7, 1}}, std::nullopt, {5, 7}},
      {"taken from the middle", {{8, 0}, {5, 1}, {9, 1}}, 5, {8, 9}},
  };
  for (const Case& c : cases) {
    // A fresh thread for each row starts it with an empty queue, which the exact counts below rely
    // on.
    on_fresh_thread([&] {
      for (auto [target, byte] : c.queued)
        queue_backend_event({.kind = kFocus, .node_word = target, .payload = AnyValue::of(byte)});
      // A decoy with the node and byte that several rows look for but another kind, so matching
      // that ignored the kind would take it or drain it.
      queue_backend_event({.kind = 4, .node_word = 5, .payload = AnyValue::of(std::uint8_t{1})});
      // Asks on behalf of node 7, so an event of node 7 itself is passed over. In the last row
      // node 8 has byte 0 and does not match, node 5 is the first equal one and is taken, and node
      // 9 stays.
      const std::optional<BackendEvent> taken = take_matching_event(7, kFocus, 1);
      EXPECT_EQ(taken ? std::optional(taken->node_word) : std::nullopt, c.taken) << c.name;
      std::vector<std::uint64_t> left;  // what stays: zeros first, then ones
      // No queued event belongs to the no-node word, so nothing is skipped and the two loops empty
      // the queue of focus events. The order is therefore checked within each byte, not between
      // zeros and ones.
      while (std::optional<BackendEvent> rest = take_matching_event(tree::kNoNodeWord, kFocus, 0))
        left.push_back(rest->node_word);
      while (std::optional<BackendEvent> rest = take_matching_event(tree::kNoNodeWord, kFocus, 1))
        left.push_back(rest->node_word);
      EXPECT_EQ(left, c.left) << c.name;
      // Only the decoy remains, which also shows that taking an event really removes it from the
      // queue.
      EXPECT_EQ(queued_events(), 1u) << c.name << ": the other kind stays";
    });
  }
}

TEST(TapCallback, RunsForTapsWhileItsScopeLives) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId node = t.add();
    int taps = 0;
    const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
    // The callback is tied to the scope that is current when it is added, not to the lifetime of
    // the node.
    orv_reactive::with_scope(scope, [&] { add_tap_callback(node, [&] { ++taps; }); });
    send_node_event(node.to_word(), NativeEvent{event_kind::tap, AnyValue::of(Point{})});
    // A press is not a tap and must leave the count at 1.
    send_node_event(node.to_word(),
                    NativeEvent{event_kind::press, AnyValue::of(PressEvent{.pressed = true})});
    EXPECT_EQ(taps, 1);
    // The node is still there after this, but the callback's scope is gone, so the next tap must
    // not be counted.
    scope.dispose();
    send_node_event(node.to_word(), NativeEvent{event_kind::tap, AnyValue::of(Point{})});
    EXPECT_EQ(taps, 1);
  });
}

TEST(EventPump, LongPressFiresFromItsTimerAndSwallowsTheClosingTap) {
  on_fresh_thread([] {
    InstalledTree t;
    // Sends the timer's posts through the fake, so time moves only with advance_ms() and the test
    // does not wait for a real clock.
    const auto posting = orv_core::testing::post_to(*t.fake);
    const NodeId node = t.add();
    Log log;
    t.record(node, "node", log);
    // Enabling the gesture on the tree reaches the shell's gesture state.
    backend_call([&](tree::NodeOps& ops) { ops.enable_gesture(node, tree::GestureKind::LongPress); });
    send_node_event(node.to_word(),
                    NativeEvent{event_kind::press, AnyValue::of(PressEvent{.pressed = true})});
    // One millisecond short of the limit: 499 gives nothing and the next 1 completes the 500 ms
    // hold.
    t.fake->advance_ms(499);
    EXPECT_EQ(log, Log{"node 17:down"});
    t.fake->advance_ms(1);
    EXPECT_EQ(log, (Log{"node 17:down", "node 15"}));
    send_node_event(node.to_word(),
                    NativeEvent{event_kind::press, AnyValue::of(PressEvent{.pressed = false})});
    // The hold has already given its long press, so this tap must not appear: a "node 12" after
    // "node 17:up" would make one gesture count as two.
    send_node_event(node.to_word(), NativeEvent{event_kind::tap, AnyValue::of(Point{})});
    EXPECT_EQ(log, (Log{"node 17:down", "node 15", "node 17:up"}));
  });
}

// The shell recognises long presses from the press reports; the native side
// may report its own long press of the same hold, which must not make a
// second one. A native long press of a hold the shell does not follow (no
// press seen, or one that moved past the slop) still arrives.
TEST(EventPump, AHoldGivesOneLongPressWhateverReportsItFirst) {
  struct Case {
    const char* name;
    bool pressed;
    std::uint32_t native_at_ms;  // when the native long press arrives
    Log expected;
  };
  // The shell's own timer is due at 500 ms. A native report at 300 comes before it and must stop
  // it; one at 600 comes after it and must be dropped. Without a press no timer runs, so the
  // native report is the only source.
  const Case cases[] = {
      {"native first", true, 300, {"node 17:down", "node 15"}},
      {"native after the shell's", true, 600, {"node 17:down", "node 15"}},
      {"no press seen", false, 300, {"node 15"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    on_fresh_thread([&] {
      InstalledTree t;
      const auto posting = orv_core::testing::post_to(*t.fake);
      const NodeId node = t.add();
      Log log;
      t.record(node, "node", log);
      backend_call([&](tree::NodeOps& ops) { ops.enable_gesture(node, tree::GestureKind::LongPress); });
      if (c.pressed)
        send_node_event(node.to_word(),
                        NativeEvent{event_kind::press, AnyValue::of(PressEvent{.pressed = true})});
      t.fake->advance_ms(c.native_at_ms);
      send_node_event(node.to_word(), NativeEvent{event_kind::long_press, AnyValue::of(Point{})});
      // Runs well past the 500 ms mark, so that a shell timer still pending after an early native
      // report would fire here and add a second "node 15".
      t.fake->advance_ms(1000);
      EXPECT_EQ(log, c.expected);
    });
  }
}

TEST(EventPump, FocusAndKeysAlsoReachTheWrappersButTapsDoNot) {
  on_fresh_thread([] {
    InstalledTree t;
    // A node without a view of its own around a single child wraps it.
    const NodeId outer = t.add("orv.layout", std::nullopt, false);
    const NodeId inner = t.add("orv.button", outer);
    Log log;
    t.record(inner, "inner", log);
    t.record(outer, "outer", log);
    // Focus (11) and key (35) are logged first by the inner node and then by its wrapper. The tap
    // (12) stops at the inner node; passed on, one tap could set off two actions.
    send_node_event(inner.to_word(), NativeEvent{kFocus, AnyValue::of(std::uint8_t{1})});
    send_node_event(inner.to_word(), NativeEvent{event_kind::key, {}});
    send_node_event(inner.to_word(), NativeEvent{event_kind::tap, AnyValue::of(Point{})});
    EXPECT_EQ(log, (Log{"inner 11:1", "outer 11:1", "inner 35", "outer 35", "inner 12"}));
  });
}


TEST(EventPump, APassStartsByFreeingImagesReleasedDuringATreeOperation) {
  on_fresh_thread([] {
    InstalledTree t;
    std::shared_ptr<image::ImageState> images = image::thread_images();
    with_tree([&](tree::NodeOps&) {
      // The tree is in use during this operation, so the release is only noted and reaches the
      // backend later.
      images->release_image(7);
      EXPECT_TRUE(t.fake->calls_of("release_image").empty()) << "not inside the operation";
    });
    // Starts the pass that hands the noted release over. The list compared below holds a single
    // entry, so the image must be freed once and not again.
    after_backend_call();
    EXPECT_EQ(t.fake->calls_of("release_image"), std::vector<std::string>{"release_image(7)"});
  });
}

TEST(EventPump, ARouteChangeMadeByAHandlerReachesTheRouteObserverOnce) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId node = t.add();
    std::string route;
    // The path is read through a reference to the local route, so the router reports a new path as
    // soon as the handler assigns one.
    nav::register_router({.path = [&] { return std::vector<std::string>{route}; },
                          .enabled = [] { return true; }});
    Log seen;
    nav::set_route_observer([&](std::string_view path, auto) { seen.emplace_back(path); });
    on_events(node, [&](const NativeEvent&) { route = "trip-4"; });
    send_node_event(node.to_word(), NativeEvent{4, {}});
    // The send above has already delivered the event and reported the route. This further pump,
    // with the route unchanged, must not report it a second time.
    pump_events();
    EXPECT_EQ(seen, Log{"trip-4"});
  });
}

// A disabled node loses the hover that enters or moves but still learns that
// the pointer left; each hover that passes keeps its position.
TEST(EventPump, HoverReachesItsListenerWithItsPosition) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId card = t.add();
    Log log;
    on_events(card, [&log](const NativeEvent& event) {
      // The payload pointer is null when the event carries something other than a hover, and such
      // an event is skipped.
      const HoverEvent* hover = event.payload_as<HoverEvent>();
      if (hover) log.push_back(fmt::format("{} at {},{}", hover->phase, hover->position.x, hover->position.y));
    });
    InstalledTree::queue(card, event_kind::hover, AnyValue::of(HoverEvent{{5, 6}, 0}));
    pump_events();
    backend_call([&](tree::NodeOps& ops) { ops.set_enabled(card, false); });
    // Phase 1 is a move and is dropped by the disabled node. Phase 2 says the pointer left and
    // must pass, or the node would keep looking hovered.
    InstalledTree::queue(card, event_kind::hover, AnyValue::of(HoverEvent{{6, 6}, 1}));
    InstalledTree::queue(card, event_kind::hover, AnyValue::of(HoverEvent{{7, 8}, 2}));
    pump_events();
    EXPECT_EQ(log, (Log{"0 at 5,6", "2 at 7,8"}));
  });
}

// The pointer kind event carries the device; the signal tells touch from
// the pointers that point precisely.
TEST(EventPump, PointerKindSetsThePrimaryPointerFlag) {
  on_fresh_thread([] {
    InstalledTree t;
    EXPECT_EQ(primary_pointer_is_mouse(), std::nullopt) << "no signal before the first report";
    // Kind 0 is touch and gives false, while 1 and 2 give true. The second 0 shows that the flag
    // also goes back after a precise pointer was used.
    const std::pair<std::uint8_t, bool> kCases[] = {{0, false}, {2, true}, {0, false}, {1, true}};
    for (const auto& [pointer_kind, precise] : kCases) {
      BackendEvent event;
      event.kind = event_kind::primary_pointer;
      event.payload = AnyValue::of(pointer_kind);
      queue_backend_event(std::move(event));
      pump_events();
      EXPECT_EQ(primary_pointer_is_mouse(), precise) << int{pointer_kind};
    }
  });
}

TEST(EventPump, TapOnANodeThatDoesNotListenGoesToTheListeningAncestorShifted) {
  on_fresh_thread([] {
    InstalledTree t;
    // The padding places the badge 10 to the right and 20 down within the card, which makes the
    // expected shift differ between x and y.
    const NodeId card = backend_call([&](tree::NodeOps& ops) {
      const NodeId id = ops.create_node("orv.container", {}, layout::padding_layout({20, 10, 0, 0}),
                                        {}, true, false, orv_reactive::Scope::root());
      ops.append_child(t.root, id);
      return id;
    });
    const NodeId badge = t.add("orv.button", card);
    // The shift comes from the computed layout, so this has to run before the tap is delivered.
    tree_layout_now();
    backend_call([&](tree::NodeOps& ops) { ops.enable_gesture(card, gesture::GestureKind::Tap); });
    // The badge has a gesture record, but for hovering only.
    core_state().gestures.borrow_mut()->configure_gesture(badge.to_word(), gesture::GestureKind::Hover);
    Log log;
    // Both nodes have a handler that would log the tap, so the empty record for the badge shows
    // that the enabled gesture, not the presence of a handler, chooses the receiver.
    for (auto [node, name] : {std::pair{card, "card"}, std::pair{badge, "badge"}}) {
      on_events(node, [&log, name](const NativeEvent& event) {
        // A missing position would show up as -1,-1 in the log instead of passing for a real
        // point.
        const Point at = event.payload_as<Point>() ? *event.payload_as<Point>() : Point{-1, -1};
        log.push_back(fmt::format("{} {} at {},{}", name, event.kind, at.x, at.y));
      });
    }
    InstalledTree::queue(badge, event_kind::tap, AnyValue::of(Point{5, 5}));
    pump_events();
    // The tap at 5,5 on the badge becomes 5 + 10 = 15 and 5 + 20 = 25 in the card's own
    // coordinates.
    EXPECT_EQ(log, Log{"card 12 at 15,25"});
  });
}

// Every gesture tag, not only those the recogniser steps handle, reaches the
// node listening for its kind; other events stay with their target.
TEST(EventPump, EveryGestureReachesTheNodeListeningForItsKind) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId outer = t.add("orv.container");
    const NodeId inner = t.add("orv.button", outer);
    struct Case {
      std::uint8_t tag;
      gesture::GestureKind kind;
    };
    for (const Case c : {Case{event_kind::long_press, gesture::GestureKind::LongPress},
                         {event_kind::double_tap, gesture::GestureKind::DoubleTap},
                         {event_kind::touches, gesture::GestureKind::Touches},
                         {event_kind::hover, gesture::GestureKind::Hover},
                         {event_kind::pinch, gesture::GestureKind::Pinch},
                         {event_kind::rotate, gesture::GestureKind::Rotate}}) {
      // Only the outer node listens for the gesture, and the link makes it the decorator of the
      // inner one, so a gesture aimed at the inner node has a listener to go to.
      backend_call([&](tree::NodeOps& ops) {
        ops.link_decorated(inner, outer);
        ops.enable_gesture(outer, c.kind);
      });
    }
    Log log;
    t.record(outer, "outer", log);
    t.record(inner, "inner", log);
    orv::testing::LogCapture quiet;
    // Focus comes last as the counterexample: it is not a gesture, so it stays with the inner node
    // it was sent to. The outer node is not created as a viewless wrapper here, so it gets no copy
    // either.
    for (const std::uint8_t tag : {event_kind::long_press, event_kind::double_tap, event_kind::touches,
                                   event_kind::hover, event_kind::pinch, event_kind::rotate, event_kind::focus})
      deliver_event(inner.to_word(), NativeEvent{tag, {}});
    EXPECT_EQ(log, (Log{"outer 15", "outer 16", "outer 18", "outer 26", "outer 23", "outer 24", "inner 11"}));
  });
}

}  // namespace
}  // namespace orv_core::shell

