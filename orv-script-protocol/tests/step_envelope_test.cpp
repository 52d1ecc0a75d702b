/*
 * Pins down how the envelope of a step is read: the object form with an `op` member, the array
 * form led by the op, and the wording of each error. The table test and the case test go through
 * outcome(), which gives one string, either the step written back as JSON or the error message.
 * The remaining tests call the readers directly to see the position in an error, the offset where
 * reading stopped, or a read from a value in memory.
 */
#include <gtest/gtest.h>

#include "orv/json/parse.hpp"
#include "outcome.hpp"

namespace orv_script_protocol {
namespace {

using testing::outcome;
using testing::OutcomeCase;
using testing::written;

// Object and array spellings of this step must all end in the same text, with members in name
// order and the integer 2 written as 2.0.
constexpr std::string_view kWaitFor = R"({"id":"list","op":"wait_for","timeout_secs":2.0})";

// In the array form the op isn't counted: `["wait_for"]` has length 0 and
// `["wait_for","list",2,3]` has length 3. Member names match by exact case and unknown ones are
// skipped, so `ID` leaves `id` missing. A repeated `id` is judged in text order: `"a"` then 5
// reports the duplicate, while 5 then `"a"` reports the wrong type.
constexpr OutcomeCase kEnvelope[] = {
    {R"({"op":"wait_for","id":"list","timeout_secs":2})", kWaitFor},
    {R"({"timeout_secs":2,"id":"list","op":"wait_for"})", kWaitFor},
    {R"(["wait_for","list",2])", kWaitFor},
    {R"(["wait_for"])", "invalid length 0, expected struct variant Step::WaitFor with 2 elements"},
    {R"(["wait_for","list",2,3])", "invalid length 3, expected 2 elements in sequence"},
    {R"({"op":"wait_idle","note":"x"})", R"({"op":"wait_idle"})"},
    {R"(["wait_idle"])", R"({"op":"wait_idle"})"},
    {R"(["wait_idle",1])", "invalid length 1, expected 0 elements in sequence"},
    {R"({"id":"list"})", "missing field `op`"},
    {R"([])", "missing field `op`"},
    {R"({"op":"wait_for","op":"wait_for","id":"list"})", "duplicate field `op`"},
    {R"({"op":5})", "invalid type: integer `5`, expected variant identifier"},
    {R"("wait_idle")", R"(invalid type: string "wait_idle", expected internally tagged enum Step)"},
    {"null", "invalid type: null, expected internally tagged enum Step"},
    {"", "EOF while parsing a value"},
    {R"({"op":"wait_for","id":"list","id":"grid"})", "duplicate field `id`"},
    {R"({"op":"wait_for","ID":"list"})", "missing field `id`"},
    {R"({"op":"wait_for","id":"list","timeout_secs":null})",
     R"({"id":"list","op":"wait_for","timeout_secs":null})"},
    {R"({"op":"wait_for","id":null})", "invalid type: null, expected a string"},
    // The op is judged when it is read, before any bad field; a syntax error
    // before it comes first.
    {R"({"id":5,"op":"nope"})", "unknown variant `nope`, expected one of `id_catalog`, "
                                "`id_mounted`, `wait_for`, `wait_idle`, `memory_usage`, "
                                "`memory_watch`, `scroll_to`, `tap`, `key`, `press`, "
                                "`long_press`, `double_tap`, `touches`, `pointer`, `drop`, "
                                "`drag`, `hover`, `pan`, `pinch`, `rotate`, `submit`, `input`, "
                                "`set_value`, `toggle`, `activate`, `select`, `reorder`, "
                                "`undo`, `redo`, `expand`, `tree_move`, `delete_row`, "
                                "`swipe_row`, `web_eval`, `context_menu`, `menu`, `toolbar`, "
                                "`assert_visible`, `assert_missing`, `assert_hidden`, "
                                "`assert_text`, `assert_value`, `assert_frame`, "
                                "`assert_displayed`, `sample_pixel`, `assert_opened_url`, "
                                "`assert_announced`, `assert_native`, "
                                "`assert_no_placeholders`, `close_window`, `screenshot`, "
                                "`pause`, `deep_link`, `open_url`, `navigate`, `nav_back`, "
                                "`assert_route`, `dialog_mode`, `assert_not_presented`, "
                                "`assert_presented`, `respond`, `a11y_audit`, `tests`, "
                                "`run_tests`, `focus`, `assert_focused`, `expect_exit`, "
                                "`size_class`, `resize`"},
    {R"({"id":[1,,"op":"nope"})", "expected value"},
    {R"({"op":"tap","id":"a","id":5})", "duplicate field `id`"},
    {R"({"op":"tap","id":5,"id":"a"})", "invalid type: integer `5`, expected a string"},
    {R"({"op":"tap","Id":5,"extra":{"deep":[1]}, "id":"a"})",
     R"({"at":null,"id":"a","if_present":false,"modifiers":[],"op":"tap","repeat":null})"},
};

TEST(StepEnvelope, ReadsBothFormsAndReportsTheFirstFault) {
  for (const auto& [input, expected] : kEnvelope) EXPECT_EQ(outcome(input), expected) << input;
}

// Ops match by exact case, and the message repeats the op as it was given. Only the two ends of
// the long list are compared; the end also shows that no position follows it.
TEST(StepEnvelope, UnknownOpDiffersFromAKnownOneOnlyInCase) {
  EXPECT_TRUE(outcome(R"({"op":"Wait_For"})").starts_with("unknown variant `Wait_For`, expected one of `id_catalog`, "));
  EXPECT_TRUE(outcome(R"({"op":"Wait_For"})").ends_with("`size_class`, `resize`"));
}

// The column is 1-based and marks where reading had got to, not where the faulty text stands. In
// `{"op":"tap","id":5}` the 5 is at column 18, but the error says 19, the closing brace; for op
// `x` it says 9, the closing quote.
TEST(StepEnvelope, TextErrorsCarryThePositionWhereTheyWereFound) {
  // Each text passed in must fail to read, since error() is taken without a check.
  auto message = [](std::string_view text) {
    orv_json::Reader reader(text);
    return read_step(reader).error().message;
  };
  // Field faults are found once the whole step is buffered: after its bracket.
  EXPECT_EQ(message(R"({"op":"tap","id":5} )"),
            "invalid type: integer `5`, expected a string at line 1 column 19");
  // An unknown op right after its value.
  EXPECT_EQ(message(R"({"op":"x","id":5})"),
            "unknown variant `x`, expected one of `id_catalog`, `id_mounted`, `wait_for`, "
            "`wait_idle`, `memory_usage`, `memory_watch`, `scroll_to`, `tap`, `key`, `press`, "
            "`long_press`, `double_tap`, `touches`, `pointer`, `drop`, `drag`, `hover`, `pan`, "
            "`pinch`, `rotate`, `submit`, `input`, `set_value`, `toggle`, `activate`, `select`, "
            "`reorder`, `undo`, `redo`, `expand`, `tree_move`, `delete_row`, `swipe_row`, "
            "`web_eval`, `context_menu`, `menu`, `toolbar`, `assert_visible`, "
            "`assert_missing`, `assert_hidden`, `assert_text`, `assert_value`, "
            "`assert_frame`, `assert_displayed`, `sample_pixel`, `assert_opened_url`, "
            "`assert_announced`, `assert_native`, `assert_no_placeholders`, `close_window`, "
            "`screenshot`, `pause`, `deep_link`, `open_url`, `navigate`, `nav_back`, "
            "`assert_route`, `dialog_mode`, `assert_not_presented`, `assert_presented`, "
            "`respond`, `a11y_audit`, `tests`, `run_tests`, `focus`, `assert_focused`, "
            "`expect_exit`, `size_class`, `resize` at line 1 column 9");
  // A missing `op` is certain only at the closing brace, here alone on the third line; the column
  // starts again after a newline.
  EXPECT_EQ(message("{\n\"id\":\"a\"\n}"), "missing field `op` at line 3 column 1");
}

TEST(StepEnvelope, ReaderStopsRightAfterTheStep) {
  orv_json::Reader reader(R"(["wait_idle"] , 7)");
  ASSERT_TRUE(read_step(reader));
  // `["wait_idle"]` fills offsets 0 to 12, so 13 is the space after the bracket: the blank and the
  // `, 7` stay unread for the caller.
  EXPECT_EQ(reader.offset(), 13u);
}

TEST(StepEnvelope, ValueReaderVisitsMembersInNameOrderWithoutPositions) {
  // The text must be valid JSON because the parse result is dereferenced unchecked; the faults
  // tried here lie in the step, not in the syntax.
  auto from_value = [](std::string_view text) -> std::string {
    auto step = read_step_from_value(*orv_json::parse(text));
    return step ? written(*step) : step.error().message;
  };
  EXPECT_EQ(from_value(R"({"op":"wait_for","id":"list","timeout_secs":2})"), kWaitFor);
  EXPECT_EQ(from_value(R"(["wait_for","list",2])"), kWaitFor);
  EXPECT_EQ(from_value(R"({"x":1})"), "missing field `op`");
  EXPECT_EQ(from_value(R"({"op":true})"), "invalid type: boolean `true`, expected variant identifier");
  EXPECT_EQ(from_value("7"), "invalid type: integer `7`, expected internally tagged enum Step");
  // "at" sorts before "id": its fault is the one reported.
  EXPECT_EQ(from_value(R"({"op":"tap","id":1,"at":{}})"),
            "invalid type: map, expected an array of length 2");
}

TEST(StepEnvelope, KindReadersTakeTheBufferedMembers) {
  // The op isn't among the members, as calling a kind's own reader has already chosen it. The
  // vectors are named locals because a span only views its elements.
  const std::vector<BufferedMember> members{{"id", "save_trip"}, {"repeat", 2}};
  auto tap = read_step_tap(std::span<const BufferedMember>(members));
  ASSERT_TRUE(tap);
  EXPECT_EQ(tap->id, "save_trip");
  EXPECT_EQ(tap->repeat, 2u);
  const std::vector<orv_json::Value> elements{"t", 2};
  // Elements are matched by position, id then scale. The trailing steps is left out, and the
  // integer 2 is read as 2.0.
  EXPECT_EQ(read_step_pinch(std::span<const orv_json::Value>(elements))->scale, 2.0);
}

}  // namespace
}  // namespace orv_script_protocol
