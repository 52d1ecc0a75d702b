/*
 * Pins the small conversions that step messages and arguments rest on: quoting text for a message,
 * the flags of ready-made outcomes, and the parsing of modifiers, colours and size classes. Each
 * test compares exact results, so a change of wording, bit value or accepted spelling shows here.
 */
#include "orv/script/outcome.hpp"

#include <gtest/gtest.h>

#include "orv/base/utf8.hpp"

namespace orv_script {
namespace {

using orv_script_protocol::HeightClass;
using orv_script_protocol::WidthClass;

TEST(QuotedForm, EscapesWhatAStringLiteralMust) {
  const struct {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {"plain", R"("plain")"},
      {"a\"b", R"("a\"b")"},
      {"back\\slash", R"("back\\slash")"},
      {"t\tr\rn\n", R"("t\tr\rn\n")"},
      {std::string_view("nul\0x", 5), R"("nul\0x")"},
      {"\x1b", R"("\u{1b}")"},
      {"soft\xC2\xAD" "hyphen", R"("soft\u{ad}hyphen")"},     // a format character
      {"line\xE2\x80\xA8" "sep", R"("line\u{2028}sep")"},      // a line separator
      {"caf\xC3\xA9 \xE2\x96\xB8 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x96\xB8 \xF0\x9F\x98\x80\""},
  };
  for (const auto& c : cases) EXPECT_EQ(string_literal(c.text), c.expected) << c.text;
}

// Texts read from the application need not be UTF-8: each stray byte shows
// as a replacement character, the message stays UTF-8 and a quote after
// such a byte is still escaped.
TEST(QuotedForm, BytesThatAreNotUtf8ShowAsReplacementCharacters) {
  // The number of replacement characters is part of the rule: a sequence cut short gives one, but
  // the three bytes of a surrogate give three, because none of them can begin or continue a valid
  // character there. The literal "\x80" is split from "a" since a hex escape would take the a as
  // another digit.
  const struct {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {"bad\xFF", "\"bad\uFFFD\""},
      {"cut \xC3", "\"cut \uFFFD\""},
      {"\xE0\"x", "\"\uFFFD\\\"x\""},                 // a lead byte before a quote
      {"\x80" "a", "\"\uFFFD" "a\""},                    // a lone continuation byte
      {"\xC0\xAF", "\"\uFFFD\uFFFD\""},                  // an overlong slash
      {"\xED\xA0\x80", "\"\uFFFD\uFFFD\uFFFD\""},        // a surrogate
      {"\xF4\x90\x80\x80", "\"\uFFFD\uFFFD\uFFFD\uFFFD\""},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(string_literal(c.text), c.expected) << c.expected;
    EXPECT_TRUE(orv::utf8::is_valid(string_literal(c.text))) << c.expected;
  }
}

TEST(QuotedForm, ListsAndOptionals) {
  const std::vector<std::string> texts{"a", "b\"c"};
  EXPECT_EQ(quoted_list(texts), R"(["a", "b\"c"])");
  EXPECT_EQ(quoted_list({}), "[]");
  EXPECT_EQ(debug_optional(std::nullopt), "None");
  EXPECT_EQ(debug_optional("x/y"), R"(Some("x/y"))");
}

TEST(OutcomeShapes, FailuresCarryOnlyTheirMessageAndRetryability) {
  const StepOutcome failed = failure_outcome("no element \"x\"", true);
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(failed.retryable);
  EXPECT_FALSE(failed.retry_soon);
  EXPECT_FALSE(failed.data);
  const StepOutcome frame = frame_wait_outcome("waiting");
  EXPECT_TRUE(frame.retryable && frame.retry_soon) << "a quick retry is always a retry";
  EXPECT_TRUE(success_outcome().ok);
  EXPECT_FALSE(success_outcome().fast_animations);
}

TEST(Modifiers, NamesIgnoreCaseAndUnknownOnes) {
  // Shift is 1, cmd 2 and option or alt 4, joined as bits: Shift with CMD gives 3, and alt with
  // shift gives 5. Several names for one bit do not add up, so the ctrl, meta and primary row
  // stays at 2.
  const struct {
    std::vector<std::string> names;
    std::uint8_t expected;
  } cases[] = {
      {{}, 0},
      {{"Shift", "CMD", "hyper"}, 3},
      {{"option"}, 4},
      {{"ctrl", "meta", "primary"}, 2},
      {{"alt", "shift", "Control"}, 5},  // "control" belongs to the key step alone
  };
  for (const auto& c : cases) EXPECT_EQ(parse_modifiers(c.names), c.expected);
}

TEST(HexColour, OnlySevenBytesWithAHash) {
  using Rgb = std::array<std::uint8_t, 3>;
  // Each pair of digits is read as a number that may carry a plus sign, so "+f" is 15, while a
  // minus sign is refused. Length is checked too: six or eight bytes give no colour.
  const struct {
    std::string_view text;
    std::optional<Rgb> expected;
  } cases[] = {
      {"#ff8000", Rgb{255, 128, 0}},
      {"#FFFFFF", Rgb{255, 255, 255}},
      {"#+f+f+f", Rgb{15, 15, 15}},
      {"ff8000", std::nullopt},
      {"#ff800", std::nullopt},
      {"#ff80000", std::nullopt},
      {"#gg0000", std::nullopt},
      {"#-10000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_hex_rgb(c.text), c.expected) << c.text;
}

// Width and height have separate name sets: "large" is no height class. Neither "auto" nor a
// capital letter is accepted.
TEST(SizeClassNames, ExactLowerCaseNames) {
  EXPECT_EQ(parse_width_class("extra-large"), WidthClass::ExtraLarge);
  EXPECT_EQ(parse_width_class("medium"), WidthClass::Medium);
  EXPECT_EQ(parse_width_class("Medium"), std::nullopt);
  EXPECT_EQ(parse_width_class("auto"), std::nullopt);
  EXPECT_EQ(parse_height_class("expanded"), HeightClass::Expanded);
  EXPECT_EQ(parse_height_class("large"), std::nullopt);
}

}  // namespace
}  // namespace orv_script
