/*
 * Checks that the offset lookup picks a node's stored pan or drag velocity by gesture kind, and
 * that repeated axis settings share one record. Both tests count records, so each needs gesture
 * state that starts empty.
 */
#include "orv/core/gesture/gesture_offset.hpp"

#include <gtest/gtest.h>

#include "orv/core/shell/core_state.hpp"
#include "support/fresh_thread.hpp"

namespace orv_core::gesture {
namespace {

using orv_core::testing::on_fresh_thread;

TEST(GestureOffset, PanReadsThePanVelocityEveryOtherKindTheDrag) {
  on_fresh_thread([] {
    const tree::NodeId node{1, 4}, other{1, 5};
    {
      // The mutable borrow ends with this block, before the same state is read again below.
      auto gestures = shell::core_state().gestures.borrow_mut();
      GestureRecord& record = gestures->entry(node.to_word());
      record.pan_velocity = {3, 4};
      record.drag_velocity = {5, 6};
    }
    EXPECT_EQ(gesture_offset(node, GestureKind::Pan), (Point{3, 4}));
    EXPECT_EQ(gesture_offset(node, GestureKind::Drag), (Point{5, 6}));
    EXPECT_EQ(gesture_offset(node, GestureKind::Tap), (Point{5, 6}));
    // A node without a record reads as zero.
    EXPECT_EQ(gesture_offset(other, GestureKind::Pan), (Point{0, 0}));
    EXPECT_EQ(shell::core_state().gestures.borrow()->size(), 1u) << "asking makes no record";
  });
}

TEST(GestureOffset, SettingADragAxisMakesExactlyOneRecord) {
  on_fresh_thread([] {
    auto gestures = shell::core_state().gestures.borrow_mut();
    gestures->set_gesture_drag_axis(7, DragAxis::Vertical);
    gestures->set_gesture_drag_axis(7, DragAxis::Horizontal);
    EXPECT_EQ(gestures->size(), 1u);
    EXPECT_EQ(gestures->entry(7).axis, DragAxis::Horizontal);
    // entry() adds a missing record, so the size is checked before key 8 is asked for.
    EXPECT_EQ(gestures->entry(8).axis, DragAxis::Free) << "the default axis";
  });
}

}  // namespace
}  // namespace orv_core::gesture
