#include "orv/pieces/handlers.hpp"

#include <gtest/gtest.h>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces {
namespace {

using orv_core::tree::AnyValue;

TEST(NodeHandlers, HandlersRunInRegistrationOrderUnderTheirOwnScope) {
  testing::on_fresh_thread([] {
    testing::PieceHarness h;
    const NodeId node =
        build_native_node(h.root_ctx(), "orv.label", AnyValue::of(orv_core::tree::LabelProps{}));
    EXPECT_EQ(h.kind(node), "orv.label");
    std::vector<std::string> log;
    const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
    orv_reactive::with_scope(scope, [&] {
      bind_node_handler(node, [&, scope](const NativeEvent& event) {
        EXPECT_EQ(orv_reactive::Scope::current(), scope);
        log.push_back("first " + std::to_string(event.kind));
      });
    });
    bind_node_handler(node, [&](const NativeEvent& event) {
      log.push_back("second " + std::to_string(event.kind));
    });

    testing::PieceHarness::send(node, event_kind::link_activated, AnyValue::of(std::string("x")));
    EXPECT_EQ(log, (std::vector<std::string>{"first 13", "second 13"}));

    scope.dispose();
    log.clear();
    testing::PieceHarness::send(node, event_kind::tap);
    EXPECT_EQ(log, (std::vector<std::string>{"second 12"}))
        << "a disposed scope's handler is inert";
  });
}

}  // namespace
}  // namespace orv_pieces
