// What the fake's native side reports back: described state with single
// quantities withheld, and focus reported only when asked to.

#include <gtest/gtest.h>

#include "orv/core/tree/event_kinds.hpp"
#include "orv/testing/fake_backend.hpp"

namespace orv::testing {
namespace {

TEST(FakeNativeReports, WithheldQuantitiesAreMissingFromEveryAnswer) {
  FakeBackend fake;
  const NativeHandle view = fake.create_view("orv.toggle", {}, 1);
  // A reference into the backend's own map, so the assignments below set the stored answer
  // directly.
  orv_core::AccessibilityDescription& described = fake.accessibility_answers[view];
  described.described = true;
  described.checked = true;
  described.text = "on";
  fake.visual_states[view] = {0.5, std::pair{1.0, 2.0}, orv_core::layout::Rect{0, 0, 4, 4},
                              std::array{1.0, 0.0, 0.0, 1.0}};
  // Quantities are withheld by name, and one list serves both queries: "checked" applies to the
  // accessibility answer, the other two to the visual state, where "translation" empties offset.
  fake.withheld = {"checked", "translation", "background"};
  const orv_core::AccessibilityDescription read = fake.read_accessibility(view);
  EXPECT_TRUE(read.described);
  EXPECT_EQ(read.checked, std::nullopt);
  EXPECT_EQ(read.text, "on");
  const orv_core::NativeVisualState state = fake.query_view(view);
  EXPECT_EQ(state.opacity, 0.5);
  EXPECT_EQ(state.offset, std::nullopt);
  EXPECT_EQ(state.background, std::nullopt);
  // Not named in the list, so it comes through, like the opacity and the text.
  EXPECT_TRUE(state.bounds);
  EXPECT_TRUE(fake.accessibility_answers[view].checked) << "the settable answer itself is kept";
}

TEST(FakeNativeReports, FocusIsReportedBackOnlyWhenAsked) {
  FakeBackend fake;
  const NativeHandle view = fake.create_view("orv.text_field", {}, 1);
  const auto node = orv_core::tree::NodeId::from_word(5);
  // With reporting off, this change queues nothing, so the single event checked below must come
  // from the second call.
  fake.set_focused(view, node, true);
  EXPECT_FALSE(fake.events_pending()) << "a toolkit that never reports focus";
  fake.reports_focus = true;
  fake.set_focused(view, node, false);
  const std::vector<orv_core::BackendEvent> events = fake.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, orv_core::tree::event_kind::focus_changed);
  EXPECT_EQ(events[0].node_word, node.to_word());
  // The payload is the new focus state as a byte: 0 for the false passed above.
  EXPECT_EQ(*events[0].payload.get_if<std::uint8_t>(), 0);
}

}  // namespace
}  // namespace orv::testing
