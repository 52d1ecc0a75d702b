/*
 * Feeds numeric gesture codes and trace text to the callbacks and checks the tree events that come
 * out. Calls to on_gesture and on_gesture_trace add to `delivered`, in call order, and
 * payload<T>(i) reads the payload of entry i. A property test then prints random records in the
 * comma-separated form and checks that read_gesture_record gives the same values back.
 */
#include "orv/toolkit_winui/gesture_callbacks.hpp"

#include <cstdio>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "orv/core/tree/event_kinds.hpp"
#include "orv/toolkit_winui/gesture_record.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;
using namespace orv_core::tree;

class GestureCallbacks : public ::testing::Test, public testing::WinuiFixture {};

TEST_F(GestureCallbacks, EveryShimCodeToItsEvent) {
  struct Case {
    std::int32_t code;
    std::uint8_t kind;
  };
  // Several codes share one event kind and differ in phase. Codes 25 and -1 still give an event, a
  // drag, so each row yields one delivery and row i matches `delivered[i]`.
  const Case kCases[] = {{0, kind::tap},     {1, kind::drag},   {2, kind::drag},  {3, kind::drag},
                         {4, kind::long_press}, {5, kind::pinch}, {7, kind::pinch}, {8, kind::pan},
                         {9, kind::drag},    {10, kind::hover}, {12, kind::hover}, {13, kind::rotate},
                         {16, kind::double_tap}, {17, kind::press}, {18, kind::press},
                         {19, kind::gesture_velocity}, {25, kind::drag}, {-1, kind::drag}};
  for (const Case& c : kCases) on_gesture(4, c.code, 1, 2, 3, 4);
  ASSERT_EQ(delivered.size(), std::size(kCases));
  for (std::size_t i = 0; i < delivered.size(); ++i)
    EXPECT_EQ(delivered[i].event.kind, kCases[i].kind) << kCases[i].code;
  // Indexes from here on are rows of kCases, not codes: row 1 is code 1, whose translation is zero
  // although 3 and 4 were passed.
  EXPECT_EQ(payload<DragEvent>(1).translation, (Point{0, 0}));
  EXPECT_EQ(payload<DragEvent>(1).phase, 0);
  EXPECT_EQ(payload<DragEvent>(3).phase, 2);
  // The pinch takes its scale from the third number passed, 3.
  EXPECT_EQ(payload<PinchEvent>(5).scale, 3.0);
  EXPECT_EQ(payload<PinchEvent>(6).phase, 2);
  EXPECT_EQ(payload<PanEvent>(7).increment, (Point{3, 4}));
  EXPECT_EQ(payload<HoverEvent>(9).position, (Point{1, 2})) << "a hover says where the pointer is";
  EXPECT_EQ(payload<HoverEvent>(9).phase, 0);
  EXPECT_EQ(payload<HoverEvent>(10).position, (Point{1, 2}));
  EXPECT_EQ(payload<HoverEvent>(10).phase, 2);
  // Row 14 is code 18, the press that ends; row 15 is code 19 and row 16 is code 25.
  EXPECT_FALSE(payload<PressEvent>(14).pressed);
  EXPECT_EQ(payload<GestureReport>(15).gesture_kind, 5);
  EXPECT_EQ(payload<DragEvent>(16).phase, 1);
}

TEST_F(GestureCallbacks, TracesDeliverTheRecordsThatRead) {
  // 4294967298 is 2^32 + 2, so a key cut to 32 bits would read as 2. In the same record phase 9 is
  // capped to 4 and device 7 becomes 1.
  on_gesture_trace(4, "1,0,1.000,2.000,0.5000,0;bad;4294967298,9,3.000,4.000,1.0000,7;");
  on_gesture_trace(4, "bad;");
  on_gesture_trace(4, nullptr);
  // The trace with no readable record and the null trace deliver nothing, not an empty event.
  ASSERT_EQ(delivered.size(), 1u);
  const auto& touches = payload<TouchesEvent>(0);
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].position, (Point{1, 2}));
  EXPECT_EQ(touches[1].identifier, 4294967298u) << "the pointer key keeps all its bits";
  EXPECT_EQ(touches[1].phase, 4);
  EXPECT_EQ(touches[1].device, 1);
}

RC_GTEST_PROP(GestureRecord, WhatTheShimWritesReadsBack,
              (std::uint32_t id, std::uint8_t phase, std::int32_t device)) {
  // Eighths need at most three decimals (1/8 is 0.125), so %.3f prints them in full and the exact
  // comparisons below hold.
  const double x = *rc::gen::inRange(-100000, 100000) / 8.0;
  const double y = *rc::gen::inRange(-100000, 100000) / 8.0;
  const double pressure = *rc::gen::inRange(0, 10000) / 10000.0;
  char record[160];
  std::snprintf(record, sizeof record, "%u,%d,%.3f,%.3f,%.4f,%d", id, phase, x, y, pressure, device);
  const auto sample = read_gesture_record(record);
  RC_ASSERT(sample.has_value());
  RC_ASSERT(sample->id == id);
  RC_ASSERT(sample->phase == std::min<int>(phase, 4));
  RC_ASSERT(sample->x == x);
  RC_ASSERT(sample->y == y);
  RC_ASSERT(std::abs(sample->pressure - pressure) < 1e-9);
  RC_ASSERT(sample->device == (device == 0 ? 0 : device == 2 ? 2 : 1));
}

}  // namespace
}  // namespace orv_toolkit_winui
