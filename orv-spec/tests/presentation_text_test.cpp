/*
 * Checks the strings that dialog and file-picker requests are turned into, the decoding of an
 * answer back into a typed value, and the exact digits of stepper values. Button labels and
 * filters are joined with U+001F and roles with commas; split_units cuts at that separator again,
 * so a label list can be checked by rendering it and splitting the result. The tests keep no
 * shared state.
 */
#include "orv/spec/presentation_text.hpp"
#include "orv/spec/split_units.hpp"
#include "orv/spec/stepper_text.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "orv/base/panic.hpp"

namespace orv_spec {
namespace {

using controls::stepper::format_stepper_value;

// Rounding works on the exact binary value. 0.125 is a true tie and goes to the even digit, 0.12,
// while 1.005 is stored slightly below its written form and so gives 1.00 without being a tie. A
// negative value that rounds to zero keeps its sign: -0.004 becomes -0.00.
TEST(FormatStepperValue, ExactFixedPointWithTiesToEven) {
  struct Case {
    double value;
    std::uint32_t decimals;
    std::string_view text;
  };
  const Case cases[] = {
      {3, 0, "3"},          {3, 2, "3.00"},      {-0.004, 2, "-0.00"}, {0.125, 2, "0.12"},
      {2.5, 0, "2"},        {3.5, 0, "4"},       {0.25, 1, "0.2"},     {1.005, 2, "1.00"},
      {-0.0, 1, "-0.0"},    {-2.5, 0, "-2"},     {1e21, 0, "1000000000000000000000"},
      {NAN, 3, "NaN"},      {INFINITY, 1, "inf"}, {-INFINITY, 0, "-inf"},
  };
  for (const auto& [value, decimals, text] : cases)
    EXPECT_EQ(format_stepper_value(value, decimals), text) << value << " with " << decimals;
  // One digit, the point and 65535 decimals make 65537 characters, so long results must not be
  // cut. The largest double, about 1.8e308, needs 309 digits before the point.
  EXPECT_EQ(format_stepper_value(1, 65535).size(), 65537u);
  EXPECT_EQ(format_stepper_value(std::numeric_limits<double>::max(), 0).size(), 309u);
}

TEST(FormatStepperValue, TooManyDecimalsIsAFault) {
  try {
    // 65535 decimals still format in the test above, so 65536 is the first count that is refused.
    format_stepper_value(1, 65536);
    FAIL() << "no fault";
  } catch (const orv::Panic& fault) {
    EXPECT_STREQ(fault.what(), "Formatting argument out of range");
  }
}

TEST(SplitUnits, DropsEmptyPieces) {
  // The literal is broken after the escape because a hex escape takes every hex digit that
  // follows: "\x1fb" would be read as one character. The same holds for labels that begin with A,
  // C or D further down.
  EXPECT_EQ(split_units("a\x1f\x1f" "b\x1f"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split_units(static_cast<const char*>(nullptr)), std::vector<std::string>{});
  EXPECT_EQ(split_units(""), std::vector<std::string>{});
  EXPECT_EQ(split_units("\x1f"), std::vector<std::string>{});
  EXPECT_EQ(split_units("one"), std::vector<std::string>{"one"});
}

PresentRequest dialog(std::vector<DialogButton> buttons) { return {DialogRequest{"Delete?", {}, std::move(buttons)}}; }

TEST(PresentationText, DialogAndPromptTexts) {
  const PresentRequest ok_cancel = dialog({{"OK", 0}, {"Cancel", 1}});
  EXPECT_EQ(ok_cancel.button_labels(), "OK\x1f" "Cancel");
  EXPECT_EQ(dialog_button_roles(ok_cancel), "0,1");
  const PresentRequest none = dialog({});
  EXPECT_EQ(none.button_labels(), "");
  EXPECT_EQ(dialog_button_roles(none), "");
  // A prompt has no button list; its two labels stand in for one, the confirming label first with
  // role 0, then the cancelling one with role 1.
  const PresentRequest prompt{PromptRequest{"Name", {}, "City", "", "Add", "Cancel"}};
  EXPECT_EQ(prompt.button_labels(), "Add\x1f" "Cancel");
  EXPECT_EQ(dialog_button_roles(prompt), "0,1");
  EXPECT_EQ(dialog_button_roles(dialog({{"Keep", 0}, {"Delete", 2}, {"Cancel", 1}})), "0,2,1");
}

TEST(PresentationText, ButtonsNeverShiftAgainstTheirRoles) {
  // The native side splits at U+001F and drops empty pieces; a label that is
  // empty or holds a separator must still give exactly one piece per button,
  // or the answered index would name another button.
  const std::vector<std::vector<DialogButton>> lists = {
      {{"", 0}, {"Delete", 2}, {"Cancel", 1}},
      {{"Keep\x1f" "Delete", 0}, {"Cancel", 1}},
      {{"Save", 0}, {"\x1e", 2}, {"", 1}},
  };
  for (const auto& buttons : lists) {
    const auto pieces = split_units(dialog(buttons).button_labels());
    ASSERT_EQ(pieces.size(), buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      // Only labels without separators must come back unchanged. For the others the count above is
      // what matters, since the replacement text is free to differ.
      if (!buttons[i].label.empty() && buttons[i].label.find_first_of("\x1f\x1e") == std::string::npos) {
        EXPECT_EQ(pieces[i], buttons[i].label);
      }
    }
  }
}

TEST(PresentationText, FilterTexts) {
  // Each filter becomes its name, a bar and its extensions joined by commas. A filter without
  // extensions keeps the bar, giving "All|".
  const std::vector<FileFilter> filters = {{"Images", {"png", "jpg"}}, {"All", {}}};
  EXPECT_EQ((PresentRequest{FileOpenRequest{"Open", filters, true}}).filters_text(),
            "Images|png,jpg\x1f" "All|");
  EXPECT_EQ((PresentRequest{FileSaveRequest{"Save", "trip.json", {{"Trips", {"json"}}}}}).filters_text(),
            "Trips|json");
  const PresentRequest folder{FolderOpenRequest{"Pick"}};
  EXPECT_EQ(folder.button_labels(), "");
  EXPECT_EQ(dialog_button_roles(folder), "");
  EXPECT_EQ(folder.filters_text(), "");
}

// A bar, comma or separator inside a name or extension would add a field or an entry, so each
// becomes one space: "x,y" turns into "x y" and stays a single extension.
TEST(PresentationText, FilterEntriesKeepTheirShape) {
  const PresentRequest request{FileOpenRequest{"Open", {{"A|B", {"x,y", "z\x1f"}}, {"C\x1e", {"c"}}}, false}};
  EXPECT_EQ(request.filters_text(), "A B|x y,z \x1f" "C |c");
}

// The first argument picks which of the other two counts: 1 reads the index, 2 the text and 3 the
// text split into paths, dropping empty pieces. An unknown kind such as 9 is treated as a
// dismissal, whatever the other arguments hold.
TEST(DialogAnswer, DecodesByKind) {
  EXPECT_EQ(decode_dialog_answer(1, 2, "ignored"), DialogAnswer(DialogAnswerButton{2}));
  EXPECT_EQ(decode_dialog_answer(2, 0, "Lyon"), DialogAnswer(DialogAnswerText{"Lyon"}));
  EXPECT_EQ(decode_dialog_answer(3, 0, ""), DialogAnswer(DialogAnswerPaths{}));
  EXPECT_EQ(decode_dialog_answer(3, 0, "/a\x1f\x1f/b"), DialogAnswer(DialogAnswerPaths{{"/a", "/b"}}));
  EXPECT_EQ(decode_dialog_answer(0, 0, ""), DialogAnswer(DialogDismissed{}));
  EXPECT_EQ(decode_dialog_answer(9, 1, "x"), DialogAnswer(DialogDismissed{}));
}

}  // namespace
}  // namespace orv_spec
