/*
 * Checks the values a node carries and the input helpers around them: merging property patches,
 * clamping fractions and ranges, reading key names, the key sets and the validation of text runs.
 * A patch is a NodeProps with only some fields set; merge() takes over those and keeps the rest.
 * The key set functions take no set object, so what they record outlasts the call: each of those
 * tests uses a node of its own and forgets it at the end.
 */
#include "orv/spec/key_input.hpp"
#include "orv/spec/node_props.hpp"
#include "orv/spec/text_range.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace orv_spec {
namespace {

// The two tri-states hold different values, so a merge that mixed them up would show. hidden_b
// keeps its default for a later test to switch on.
NodeProps full_props() {
  NodeProps props;
  props.label = "Save";
  props.hint = "Saves the trip";
  props.value = "3";
  props.element_id = "save";
  props.role = AccessRole::Button;
  props.role_detail = 0;
  props.hidden_a = 1;
  props.tri_state_a = 1;
  props.tri_state_b = 0;
  return props;
}

TEST(NodeProps, ElementIdPatchChangesOnlyTheId) {
  NodeProps props = full_props();
  props.merge(NodeProps::element_id_patch("other"));
  NodeProps expected = full_props();
  expected.element_id = "other";
  EXPECT_EQ(props, expected);
}

TEST(NodeProps, EachFieldOfAPatchReplacesItsOwnAndNoOther) {
  struct Case {
    const char* field;
    void (*set)(NodeProps&);
  };
  // One setter fills both the empty patch and the expected value, so comparing whole objects also
  // proves that no other field moved. Each value must differ from the one in full_props(), or its
  // row would pass without any merge. The lambdas must capture nothing to convert to a function
  // pointer.
  const Case kCases[] = {
      {"label", [](NodeProps& p) { p.label = "Store"; }},
      {"hint", [](NodeProps& p) { p.hint = "Stores the trip"; }},
      {"value", [](NodeProps& p) { p.value = "4"; }},
      {"element id", [](NodeProps& p) { p.element_id = "store"; }},
      {"first tri-state", [](NodeProps& p) { p.tri_state_a = 0; }},
      {"second tri-state", [](NodeProps& p) { p.tri_state_b = 1; }},
  };
  for (const Case& c : kCases) {
    NodeProps patch;
    c.set(patch);
    NodeProps props = full_props();
    props.merge(patch);
    NodeProps expected = full_props();
    c.set(expected);
    EXPECT_EQ(props, expected) << c.field;
  }
}

TEST(NodeProps, RoleAndDetailTravelTogether) {
  NodeProps props = full_props();
  NodeProps heading;
  heading.role = AccessRole::Heading;
  heading.role_detail = 2;
  props.merge(heading);
  EXPECT_EQ(props.role, AccessRole::Heading);
  EXPECT_EQ(props.heading_level(), 2);

  // A detail belongs to the role it came with. Without a role the 3 is ignored, and the heading
  // keeps its level 2.
  NodeProps no_role;
  no_role.role_detail = 3;
  props.merge(no_role);
  EXPECT_EQ(props.role, AccessRole::Heading);
  EXPECT_EQ(props.role_detail, 2);
}

TEST(NodeProps, HiddenFlagsStayOnAndUnsetTriStatesKeepTheirValue) {
  NodeProps props = full_props();
  NodeProps patch;  // hidden flags clear, tri-states unset
  props.merge(patch);
  EXPECT_EQ(props.hidden_a, 1);
  EXPECT_EQ(props.tri_state_a, 1);
  EXPECT_EQ(props.tri_state_b, 0);
  // For a tri-state, 0 is a set value and replaces the 1. A hidden flag of 0 says nothing, which
  // is why the empty patch above left hidden_a on.
  patch.tri_state_a = 0;
  patch.hidden_b = 1;
  patch.label = "Store";
  props.merge(patch);
  EXPECT_EQ(props.tri_state_a, 0);
  EXPECT_TRUE(props.hidden());
  EXPECT_EQ(props.label->view(), "Store");
}

TEST(NodeProps, HeadingLevelReadsBackClamped) {
  NodeProps props;
  // Levels run from 1 to 9, so 0 reads as 1 and 12 as 9. role_detail itself may hold a number
  // outside that range.
  props.role_detail = 0;
  EXPECT_EQ(props.heading_level(), 1);
  props.role_detail = 12;
  EXPECT_EQ(props.heading_level(), 9);
}

TEST(TextValue, SharedFormKeepsTheSameBytes) {
  // The text must be too long for the buffer inside std::string. Moving a long string hands over
  // its heap block, so the address survives; a short one would be copied to a new place.
  std::string text(100, 'x');
  const char* bytes = text.data();
  const TextValue value = TextValue::from_string(std::move(text));
  EXPECT_TRUE(value.is_shared());
  EXPECT_EQ(value.view().data(), bytes);
  const TextValue copy = value;
  EXPECT_EQ(copy.view().data(), bytes);
}

TEST(SetFraction, ClampsTheFourthNumberAndPassesNaN) {
  const std::array<double, 5> record{1, 2, 3, 4, 5};
  EXPECT_EQ(set_fraction(record, 1.5), (std::array<double, 5>{1, 2, 3, 1, 5}));
  EXPECT_EQ(set_fraction(record, -2), (std::array<double, 5>{1, 2, 3, 0, 5}));
  EXPECT_EQ(set_fraction(record, 0.25)[3], 0.25);
  // NaN is unequal to itself, so it needs isnan and cannot go into an array comparison like the
  // ones above.
  EXPECT_TRUE(std::isnan(set_fraction(record, NAN)[3]));
}

TEST(ParseKeyName, NamesFunctionKeysAndCharacters) {
  struct Case {
    std::string_view name;
    Key key;
  };
  // F alone is a character; with a number from 1 to 12 it is a function key, and a plus or a
  // leading zero is allowed. F0 and F13 fall outside and give the empty key. Case matters for
  // names, and a single character is counted as a character and not as bytes, so é qualifies.
  const Case cases[] = {
      {"Enter", Key::named(KeyCode::Enter)},         {"ArrowRight", Key::named(KeyCode::ArrowRight)},
      {"PageDown", Key::named(KeyCode::PageDown)},   {"Backspace", Key::named(KeyCode::Backspace)},
      {"Space", Key::of_character(U' ')},             {"a", Key::of_character(U'a')},
      {"é", Key::of_character(U'é')},                 {"F", Key::of_character(U'F')},
      {"F12", Key::function(12)},                     {"F+7", Key::function(7)},
      {"F05", Key::function(5)},                      {"F1", Key::function(1)},
      {"F0", Key{}},                                  {"F13", Key{}},
      {"F+", Key{}},                                  {"F-1", Key{}},
      {"ab", Key{}},                                  {"", Key{}},
      {"enter", Key{}},                               {"ARROWUP", Key{}},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(parse_key_name(name), key) << '"' << name << '"';
}

TEST(KeyInput, ReleaseDropsTheText) {
  KeyInput input{"a", Key::of_character(U'a'), KeyPhase::Press};
  EXPECT_EQ(KeyInput::with_kind(input, KeyPhase::Repeat).text, "a");
  const KeyInput released = KeyInput::with_kind(input, KeyPhase::Release);
  EXPECT_EQ(released.kind, KeyPhase::Release);
  EXPECT_FALSE(released.text);
}

TEST(KeySets, AnAddedNodeIsInTheFirstSetUntilForgotten) {
  const KeyNodeId node{3, 1};
  EXPECT_FALSE(key_set_contains(node));
  key_set_add(node);
  EXPECT_TRUE(key_set_contains(node));
  EXPECT_FALSE(key_set_contains(KeyNodeId{3, 2})) << "a later node in the same slot";
  // Being in the first set is not enough for both: that takes an entry in the second set, which
  // key_set_add() does not make.
  EXPECT_FALSE(key_sets_contain_both(node)) << "nothing narrows the first set";
  key_sets_forget(node);
  EXPECT_FALSE(key_set_contains(node));
}

TEST(KeySets, ANodeAddedForTheArrowsLeavesEscapeAlone) {
  const KeyNodeId node{4, 1};
  key_set_add_arrows(node);
  EXPECT_TRUE(key_set_contains(node));
  EXPECT_FALSE(key_set_takes_escape(node));
  key_set_add(node);
  EXPECT_TRUE(key_set_takes_escape(node)) << "added for all the plain keys after all";
  // Sets the narrowing once more just before the node is forgotten. If it outlived that, the plain
  // add below would still refuse Escape.
  key_set_add_arrows(node);
  key_sets_forget(node);
  key_set_add(node);
  EXPECT_TRUE(key_set_takes_escape(node)) << "forgetting it forgot the narrowing too";
  key_sets_forget(node);
  EXPECT_FALSE(key_set_takes_escape(node));
}

using Range = std::pair<std::uint64_t, std::uint64_t>;

TEST(ClampCharRange, ClampsToCharactersThenOrders) {
  const std::string text = "aéb";  // three characters, four bytes
  // Positions count characters, so the limit is 3 and not the 4 bytes: 5 becomes 3, and the pair
  // (3, 2) is then swapped to (2, 3).
  EXPECT_EQ(clamp_char_range(5, 2, text), (Range(2, 3)));
  EXPECT_EQ(clamp_char_range(10, 20, text), (Range(3, 3)));
  EXPECT_EQ(clamp_char_range(1, 0, text), (Range(0, 1)));
}

// The style stays at its default because the expected errors concern offsets only.
StyledRun run(std::uint64_t start, std::uint64_t end) { return {RunStyle{}, start, end}; }

TEST(CheckTextRuns, ReportsTheFirstBadRun) {
  struct Case {
    std::string text;
    std::vector<StyledRun> runs;
    std::optional<std::string> error;
  };
  // Offsets are bytes here, unlike in clamp_char_range(). In "aéb" the é fills bytes 1 and 2, so
  // 0..2 ends inside it, while 0..1, 1..3 and 3..4 meet at character borders. Runs may touch but
  // not overlap, and the message gives the index of the bad run.
  const Case cases[] = {
      {"abcde", {}, std::nullopt},
      {"abcde", {run(0, 3), run(3, 5)}, std::nullopt},
      {"abcde", {run(0, 3), run(2, 5)},
       "run 1 starts at 2 but the previous run ends at 3 — runs must be ascending and non-overlapping"},
      {"abcde", {run(4, 9)}, "run 0 ends at 9 but the text is 5 bytes"},
      {"abcde", {run(3, 1)}, "run 0 has an inverted range 3..1"},
      {"aéb", {run(0, 2)}, "run 0 range 0..2 splits a multi-byte character"},
      {"aéb", {run(0, 1), run(1, 3), run(3, 4)}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(check_text_runs(c.text, c.runs), c.error) << c.text;
  // A run may end where the text ends, whatever lies past it.
  const std::string_view cut = std::string_view("a\xC3\xA9").substr(0, 2);
  // The view holds a and the first byte of é. Byte 2, the rest of the é, lies outside it, so the
  // check must accept the end without looking there.
  EXPECT_EQ(check_text_runs(cut, std::vector{run(0, 2)}), std::nullopt);
}

}  // namespace
}  // namespace orv_spec
