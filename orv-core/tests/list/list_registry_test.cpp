/*
 * Checks that the registry finds a list's layout only while someone still holds it.
 */
#include "orv/core/list/list_registry.hpp"

#include <gtest/gtest.h>

#include "support/fresh_thread.hpp"

namespace orv_core::list {
namespace {

TEST(ListRegistry, ALayoutNobodyHoldsIsNoLongerFoundThoughItsEntryRemains) {
  orv_core::testing::on_fresh_thread([] {
    const NodeId list{1, 3};
    SharedListLayout held = list_layout_register(list, std::make_shared<const tree::ListState>());
    EXPECT_EQ(list_layout_for(list), held);
    // This is the last holder, as the pointer returned by the lookup above is already gone.
    held.reset();
    EXPECT_EQ(list_layout_for(list), nullptr);
    EXPECT_EQ(list_layout_for(NodeId{1, 4}), nullptr) << "never registered";
  });
}

}  // namespace
}  // namespace orv_core::list
