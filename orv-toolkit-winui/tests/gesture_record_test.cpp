/*
 * Checks how read_gesture_record turns one comma-separated record into a TouchSample or nullopt,
 * and how parse_record_list applies that reader to a whole trace. The text runs id, phase, x, y,
 * pressure, device, while the TouchSample initialisers run x, y, id, pressure, phase, device.
 */
#include "orv/toolkit_winui/gesture_record.hpp"

#include <gtest/gtest.h>

#include "orv/toolkit_winui/collections.hpp"

namespace orv_toolkit_winui {
namespace {

TEST(GestureRecord, ReadsTheShimsSixFields) {
  const auto sample = read_gesture_record("7,1,10.500,20.250,0.5000,0");
  ASSERT_TRUE(sample);
  EXPECT_EQ(*sample, (TouchSample{10.5, 20.25, 7, 0.5, 1, 0}));
}

TEST(GestureRecord, FieldRules) {
  struct Case {
    std::string_view record;
    std::optional<TouchSample> sample;
  };
  // Two kinds of bad value are told apart. A number that does not fit its field fails the record,
  // as phase 256 does; one that fits but has no meaning is adjusted, so phase 255 becomes 4 and
  // pressure 1.7 becomes 1. Fields after the sixth are ignored, but a missing or empty one fails.
  const Case kCases[] = {
      {"7,9,1,1,1,0", TouchSample{1, 1, 7, 1, 4, 0}},             // phase capped at 4
      {"7,255,1,1,1,0", TouchSample{1, 1, 7, 1, 4, 0}},
      {"7,256,1,1,1,0", std::nullopt},                            // a phase is a byte
      {"7,300,1,1,1,0", std::nullopt},
      {"7,4294967296,1,1,1,0", std::nullopt},
      {"7,-1,1,1,1,0", std::nullopt},                             // no phase is negative
      {"7,0,1,1,1.7,0", TouchSample{1, 1, 7, 1, 0, 0}},           // pressure clamped
      {"7,0,1,1,-0.2,2", TouchSample{1, 1, 7, 0, 0, 2}},
      {"7,0,1,1,1,-1", TouchSample{1, 1, 7, 1, 0, 1}},            // other devices are a mouse
      {"7,0,1,1,1,5", TouchSample{1, 1, 7, 1, 0, 1}},
      {"+7,+1,1,1,1,+2", TouchSample{1, 1, 7, 1, 1, 2}},
      {"7,0,1,1,1,0,extra,fields", TouchSample{1, 1, 7, 1, 0, 0}},
      {"-3,0,1,1,1,0", std::nullopt},                             // negative id
      {"7,0,1,1,1", std::nullopt},                                // five fields
      {"18446744073709551616,0,1,1,1,0", std::nullopt},           // id past 64 bits
      {"+,0,1,1,1,0", std::nullopt},
      {"7,0,x,1,1,0", std::nullopt},
      {"7,0,1,1,1,", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [record, sample] : kCases) EXPECT_EQ(read_gesture_record(record), sample) << record;
}

TEST(GestureRecord, TraceKeepsTheRecordsThatRead) {
  const std::function<std::optional<TouchSample>(std::string_view)> read = read_gesture_record;
  // "bad" is skipped without ending the list, and the empty text after the last separator adds no
  // sample, so three pieces give two.
  const auto samples =
      parse_record_list<TouchSample>("1,0,1,2,1,0;bad;2,3,3,4,0.5,7;", ";", read);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].id, 1u);
  EXPECT_EQ(samples[1].device, 1);
  EXPECT_TRUE(parse_record_list<TouchSample>("bad;", ";", read).empty());
}

}  // namespace
}  // namespace orv_toolkit_winui
