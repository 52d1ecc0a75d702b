/*
 * Checks what a node's event handlers may rely on: the order they run in, the scope they run
 * under, when effects follow, and what a disposed scope or a thrown panic leaves behind. Each test
 * builds a node in a fresh PieceHarness on its own thread, binds handlers with bind_node_handler
 * and delivers events through PieceHarness::send. Results are read back from a log, a signal or
 * the label updates the harness recorded. Assertions directly after send rely on the handlers, and
 * the effects they queued, having finished by the time it returns.
 */
#include "orv/pieces/handlers.hpp"

#include <gtest/gtest.h>

#include "orv/base/panic.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces {
namespace {

using orv_core::tree::AnyValue;
using orv_reactive::Scope;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;
using Log = std::vector<std::string>;

// Builds the label from default props without a LabelPiece, for tests that only need a node to
// send events to.
NodeId plain_node(const PieceHarness& h) {
  return build_native_node(h.root_ctx(), "orv.label", AnyValue::of(orv_core::tree::LabelProps{}));
}

TEST(NodeHandlers, HandlersRunInRegistrationOrderUnderTheirOwnScope) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId node = plain_node(h);
    Log log;
    const Scope scope = Scope::new_child();
    orv_reactive::with_scope(scope, [&] {
      bind_node_handler(node, [&, scope](const NativeEvent& event) {
        EXPECT_EQ(Scope::current(), scope);
        log.push_back("first " + std::to_string(event.kind));
      });
    });
    // Bound outside with_scope, so disposing the child scope leaves this handler working; that is
    // why "second 12" still appears below.
    bind_node_handler(node, [&](const NativeEvent& event) {
      log.push_back("second " + std::to_string(event.kind));
    });

    PieceHarness::send(node, event_kind::link_activated, AnyValue::of(std::string("x")));
    EXPECT_EQ(log, (Log{"first 13", "second 13"}));

    scope.dispose();
    log.clear();
    PieceHarness::send(node, event_kind::tap);
    EXPECT_EQ(log, (Log{"second 12"})) << "a disposed scope's handler is inert";
  });
}

TEST(NodeHandlers, EveryHandlerOfAnEventRunsBeforeTheEffectsItsWritesQueue) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId node = plain_node(h);
    Log log;
    auto count = Signal<int>::create(0);
    auto other = Signal<int>::create(0);
    // Creating the effect runs it once, which logs "effect sees 0,0" before an event is sent and
    // subscribes it to both signals.
    orv_reactive::Effect::create([&] {
      log.push_back("effect sees " + std::to_string(count.get()) + "," + std::to_string(other.get()));
    });
    bind_node_handler(node, [&](const NativeEvent&) {
      count.set(count.get_untracked() + 1);
      log.push_back("first");
    });
    // Reads 1 from count, so the first handler's write is visible at once while the effect still
    // waits. An effect run after each write would have logged "effect sees 1,0" in between.
    bind_node_handler(node, [&](const NativeEvent&) {
      other.set(5);
      log.push_back("second sees " + std::to_string(count.get_untracked()));
    });
    PieceHarness::send(node, event_kind::click);
    EXPECT_EQ(log, (Log{"effect sees 0,0", "first", "second sees 1", "effect sees 1,5"}))
        << "two writes read by one effect run it once, after the last handler";
  });
}

TEST(NodeHandlers, AfterItsScopeIsDisposedAHandlerChangesNothing) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId node = plain_node(h);
    auto flag = Signal<bool>::create(false);
    const Scope scope = Scope::new_child();
    orv_reactive::with_scope(scope, [&] {
      bind_node_handler(node, [flag](const NativeEvent&) { flag.set(true); });
    });
    scope.dispose();
    EXPECT_NO_THROW(PieceHarness::send(node, event_kind::click));
    EXPECT_FALSE(flag.get_untracked());
  });
}

TEST(NodeHandlers, ASignalMadeInAHandlerBelongsToTheHandlersScope) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId node = plain_node(h);
    // Lives outside the handler so the signal's handle can still be queried after the scope that
    // owns the signal is gone.
    std::optional<Signal<int>> made;
    const Scope scope = Scope::new_child();
    orv_reactive::with_scope(scope, [&] {
      bind_node_handler(node, [&](const NativeEvent&) { made = Signal<int>::create(7); });
    });
    PieceHarness::send(node, event_kind::click);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->try_get(), 7);
    scope.dispose();
    EXPECT_EQ(made->try_get(), std::nullopt) << "disposed with the handler's scope";
  });
}

TEST(NodeHandlers, AfterAHandlerThrowsTheNextEventStillUpdatesTheLabel) {
  on_fresh_thread([] {
    PieceHarness h;
    auto text = Signal<std::string>::create("before");
    const NodeId label =
        h.build(leaves::LabelPiece(sources::TextSource::computed([text] { return text.get(); })));
    int events = 0;
    bind_node_handler(label, [&](const NativeEvent&) {
      // The counter goes up before the panic, so the second event finds 2 and reaches the write.
      // The first send must also return normally, since an exception escaping it would end the
      // test here.
      if (++events == 1) orv::panic("the first event faults");
      text.set("after");
    });
    PieceHarness::send(label, event_kind::click);
    EXPECT_TRUE(h.label_updates(label).empty());
    PieceHarness::send(label, event_kind::click);
    ASSERT_EQ(h.label_updates(label).size(), 1u);
    EXPECT_EQ(std::get<orv_core::tree::LabelUpdate::Text>(h.label_updates(label)[0].change).text,
              "after");
  });
}

}  // namespace
}  // namespace orv_pieces
