/*
 * Pins down the text of an action's log line: which steps get one, how ids, labels and numbers are
 * written, and which prefix stands in front. Both tests walk a table of inputs and expected
 * strings and call the formatting functions directly, with no tree, recorder or thread of their
 * own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orv/script/action_log.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;
using orv_script_protocol::Step;

TEST(ActionLog, OneBodyPerRecordedKindWithTheModesPrefix) {
  // An empty `line` means the step yields no text at all: WaitIdle stays silent even with a label
  // and recording on. The route with a zero byte is built with an explicit length of 5, since the
  // literal alone would end at that byte.
  const struct {
    Step step;
    std::optional<std::string> label;
    bool recording;
    std::optional<std::string_view> line;
  } cases[] = {
      {steps::Tap{.id = "save"}, "Save trip", true, "orv record \u25B8 tap save  \"Save trip\""},
      {steps::Tap{.id = "save"}, "Save trip", false, "orvscript \u25B8 tap save  \"Save trip\""},
      {steps::Input{.id = "q", .text = "say \"hi\"\n"}, std::nullopt, true,
       "orv record \u25B8 input q = \"say \\\"hi\\\"\\n\""},
      {steps::Input{.id = "q"}, std::nullopt, true, "orv record \u25B8 input q = \"\""},
      {steps::SetValue{.id = "s", .value = 3}, std::nullopt, true, "orv record \u25B8 set_value s = 3"},
      {steps::SetValue{.id = "s", .value = 0.25}, std::nullopt, true, "orv record \u25B8 set_value s = 0.25"},
      {steps::Activate{.id = "list", .index = 7}, std::nullopt, false, "orvscript \u25B8 activate list = 7"},
      {steps::Select{.id = "p", .index = -1}, std::nullopt, false, "orvscript \u25B8 select p = -1"},
      {steps::Toggle{.id = "wifi", .value = false}, std::nullopt, false, "orvscript \u25B8 toggle wifi = false"},
      {steps::Navigate{.route = ""}, std::nullopt, true, "orv record \u25B8 navigate \u2192 /"},
      {steps::Navigate{.route = "trip"}, "Trip", true, "orv record \u25B8 navigate \u2192 trip  \"Trip\""},
      // White space collapses; double quotes stay.
      {steps::Tap{.id = "t"}, " \t Two\n\n  \"words\"\u00A0 ", true, "orv record \u25B8 tap t  \"Two \"words\"\""},
      {steps::Tap{.id = "t"}, " \n ", true, "orv record \u25B8 tap t  \"\""},
      // Control characters that are not white space are escaped, in IDs and routes line breaks too.
      {steps::Tap{.id = "t"}, "a\x1b[2Jb\x07\u009b", true, "orv record \u25B8 tap t  \"a\\u{1b}[2Jb\\u{7}\\u{9b}\""},
      {steps::Tap{.id = "t\nx"}, std::nullopt, false, "orvscript \u25B8 tap t\\nx"},
      {steps::Navigate{.route = std::string("a\0b\r\n", 5)}, std::nullopt, true,
       "orv record \u25B8 navigate \u2192 a\\u{0}b\\r\\n"},
      {steps::WaitIdle{}, "x", true, std::nullopt},
      {steps::Submit{.id = "f"}, std::nullopt, false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(action_log_text(c.step, c.label, c.recording), c.line) << orv_script_protocol::step_op_name(c.step);
  }
  // Sizes are in bytes: the triangle takes three in UTF-8, so the recording prefix is 11 + 3 + 1 =
  // 15 and the logging prefix 10 + 3 + 1 = 14.
  EXPECT_EQ(kRecordingPrefix.size(), 15u);
  EXPECT_EQ(kLoggingPrefix.size(), 14u);
}

TEST(ActionLog, NumbersAreShortestDecimalsWithoutExponent) {
  // The comparison is on text, so NaN being unequal to itself does not matter. 1e21 and 1e-7 would
  // be shorter with an exponent; here their digits are written out in full.
  const struct {
    double value;
    std::string_view text;
  } cases[] = {
      {3, "3"}, {0.5, "0.5"}, {-2.75, "-2.75"}, {0.1, "0.1"}, {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"}, {std::nan(""), "NaN"}, {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(action_log_number(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace orv_script
