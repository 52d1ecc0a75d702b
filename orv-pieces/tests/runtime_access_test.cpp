#include "orv/pieces/runtime_access.hpp"

#include <gtest/gtest.h>

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"

namespace orv_pieces {
namespace {

using orv_core::tree::AnyValue;

NodeId label(testing::PieceHarness& h) {
  return build_native_node(h.root_ctx(), "orv.label", AnyValue::of(orv_core::tree::LabelProps{}));
}

TEST(RuntimeAccess, ARedirectCountsOnlyWhileItsTargetLives) {
  testing::on_fresh_thread([] {
    testing::PieceHarness h;
    const NodeId stepper = label(h), field = label(h), plain = label(h);
    orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) { t.set_redirect(stepper, field); });
    EXPECT_EQ(node_redirect(plain), plain);
    EXPECT_EQ(node_redirect(stepper), field);
    orv_core::shell::tree_remove(field);
    EXPECT_EQ(node_redirect(stepper), stepper) << "the target is gone";
    EXPECT_EQ(first_child_node(h.root), stepper);
    EXPECT_EQ(first_child_node(plain), std::nullopt);
  });
}

TEST(RuntimeAccess, AnUnsupportedStepperCountsAsLimited) {
  struct Case {
    Support backend;
    Support answer;
  };
  for (const Case& c : {Case{Support::Supported, Support::Supported}, Case{Support::Noted, Support::Noted},
                        Case{Support::Unsupported, Support::Noted}}) {
    testing::on_fresh_thread([&] {
      testing::PieceHarness h;
      h.backend->set_capability(Cap::Stepper, c.backend);
      EXPECT_EQ(stepper_support(), c.answer) << static_cast<int>(c.backend);
      EXPECT_EQ(backend_capability_by_ref(Cap::Stepper), c.backend);
    });
  }
}

TEST(RuntimeAccess, EndingAnObserverScopePopsOneEntryAndNothingWhenEmpty) {
  testing::on_fresh_thread([] {
    orv_reactive::Runtime& runtime = reactive_runtime_get();
    EXPECT_EQ(&runtime, &orv_reactive::Runtime::current());
    EXPECT_EQ(&core_tree_state_get(), &orv_core::shell::core_state());
    observer_scope_end();
    EXPECT_EQ(runtime.observer_depth(), 0u);
    runtime.push_observer(orv_reactive::kNoObserver);
    runtime.push_observer(orv_reactive::kNoObserver);
    observer_scope_end();
    EXPECT_EQ(runtime.observer_depth(), 1u);
    observer_scope_end();
  });
}

TEST(RuntimeAccess, TheSavedOwnerComesBack) {
  testing::on_fresh_thread([] {
    const orv_reactive::Scope saved = orv_reactive::Scope::current();
    const orv_reactive::Scope other = orv_reactive::Scope::new_child();
    reactive_runtime_get().current_scope_slot() = other.id();
    owner_restore(saved);
    EXPECT_EQ(orv_reactive::Scope::current(), saved);
  });
}

}  // namespace
}  // namespace orv_pieces
