// What an input box shows of its caret and selection: the caret at the
// insertion point in the focused box of the active window, the selection
// behind the selected glyphs (or dots), the text scrolled to keep the caret
// in view.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "orv/base/utf8.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/ui/utf16_offsets.hpp"
#include "text_input_view.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::darkness;
using testing_support::UiFixture;
namespace tc = test_control;

constexpr double kWidth = 300, kHeight = 32;

struct TextCaret : ::testing::Test {
  UiFixture ui{{400, 260}};
  Ref<Element> root = Element::make(Kind::canvas);
  void SetUp() override { ui.window->set_content(root); }
  Ref<Element> add(Kind kind, double y, std::string text, double width = kWidth) {
    Ref<Element> e = box(kind, 20, y, width, kHeight);
    e->set(Prop::text, std::move(text));
    EXPECT_TRUE(root->append_child(e));
    ui.settle();
    return e;
  }
  // The window column where the caret before UTF-16 offset `at` stands, as
  // the text's layout places it: inside the padding.
  static int caret_column(const Element& e, std::size_t at) {
    const Thickness p = e.get_thickness(Prop::padding);
    const double width = e.actual_size().width - p.horizontal();
    const TextLayout& layout = e.text_layout(width);
    return int(std::min(std::floor(layout.aligned_x(width) + layout.caret(at).x), width - 1)) + int(20 + p.left);
  }
  // Rows of the column from the middle of a box's line that are dark.
  static int dark_rows(const Bitmap& b, int x, const Element& e) {
    const int top = int(e.get_double(Prop::canvas_top) + e.get_thickness(Prop::padding).top) + 3;
    int dark = 0;
    for (int y = top; y < top + 10; ++y) dark += darkness(b, x, y) > 120;
    return dark;
  }
  // How much bluer than red a pixel is: the selection's tint.
  static int tint(const Bitmap& b, int x, int y) { return int(b.pixel(x, y)[0]) - int(b.pixel(x, y)[2]); }
};

// Between the two spaces of "ab  cd" no glyph draws, so a dark column there
// is the caret: in the focused box, and only while its window is active and
// nothing is selected.
TEST_F(TextCaret, ShowsAtTheInsertionPointOfTheFocusedBoxInTheActiveWindow) {
  Ref<Element> field = add(Kind::text_box, 20, "ab  cd");
  Ref<Element> other = add(Kind::text_box, 80, "ab  cd");
  ASSERT_TRUE(ui.window->focus(*field));
  field->select_text(3, 3);
  other->select_text(3, 3);
  const int x = caret_column(*field, 3);
  Bitmap b = ui.window->snapshot();
  EXPECT_EQ(dark_rows(b, x, *field), 10) << "the focused box's caret";
  EXPECT_EQ(dark_rows(b, x, *other), 0) << "an unfocused box shows none";
  EXPECT_EQ(dark_rows(b, x - 2, *field), 0) << "one pixel wide";

  ui.window->handle_message({WindowMessage::Type::deactivated, {}});
  EXPECT_EQ(dark_rows(ui.window->snapshot(), x, *field), 0) << "an inactive window shows none";
  ui.window->handle_message({WindowMessage::Type::activated, {}});
  EXPECT_EQ(dark_rows(ui.window->snapshot(), x, *field), 10) << "active again";

  field->select_text(2, 3);
  EXPECT_EQ(dark_rows(ui.window->snapshot(), x, *field), 0) << "a selection shows no caret";
  ASSERT_TRUE(ui.window->focus(*other));
  EXPECT_EQ(dark_rows(ui.window->snapshot(), x, *other), 10) << "the caret moves with the focus";
}

// In "xxxx xxxx" the top of the line is free of ink: the tint there shows
// the highlight behind the second word only, and only while the box has
// focus. A password box highlights the dots of the selected characters.
TEST_F(TextCaret, TheSelectionHighlightsTheSelectedGlyphsOnly) {
  Ref<Element> field = add(Kind::text_box, 20, "xxxx xxxx");
  ASSERT_TRUE(ui.window->focus(*field));
  field->select_text(9, 5);
  const int y = int(20 + field->get_thickness(Prop::padding).top) + 1;
  auto middle = [&](std::size_t from, std::size_t to) { return (caret_column(*field, from) + caret_column(*field, to)) / 2; };
  Bitmap b = ui.window->snapshot();
  EXPECT_GT(tint(b, middle(5, 9), y), 25) << "the selected word";
  EXPECT_LT(tint(b, middle(0, 4), y), 10) << "the word before it";
  EXPECT_LT(tint(b, middle(4, 5), y), 10) << "the space before it";
  EXPECT_LT(tint(b, caret_column(*field, 9) + 6, y), 10) << "after the text";
  Ref<Element> other = add(Kind::text_box, 200, "");
  ASSERT_TRUE(ui.window->focus(*other));
  EXPECT_LT(tint(ui.window->snapshot(), middle(5, 9), y), 10) << "unfocused, the selection shows none";

  // Dots 10 pixels apart from the padding, one per code point: the face is
  // one dot, so units 1 to 4 are the second and third dots.
  Ref<Element> secret = add(Kind::password_box, 80, "a\xF0\x9F\x98\x80" "cd");
  ASSERT_TRUE(ui.window->focus(*secret));
  secret->select_text(1, 4);
  const Thickness p = secret->get_thickness(Prop::padding);
  const int top = int(80 + p.top) + 1, centre = int(80 + p.top + (kHeight - p.vertical()) / 2);
  auto dot = [&](int i) { return int(20 + p.left) + i * 10 + 3; };
  b = ui.window->snapshot();
  EXPECT_GT(tint(b, dot(1), top), 25);
  EXPECT_GT(tint(b, dot(2), top), 25);
  EXPECT_LT(tint(b, dot(0), top), 10);
  EXPECT_LT(tint(b, dot(3), top), 10);
  for (int i = 0; i < 4; ++i) EXPECT_GT(darkness(b, dot(i), centre), 120) << "dot " << i << " still shows";
}

// Right to left a password's dots run from the right edge, and so does a
// selection of them: the second and third dots from the right.
TEST_F(TextCaret, RightToLeftASelectionOfDotsLiesOverThem) {
  root->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
  Ref<Element> secret = add(Kind::password_box, 80, "abcd");
  ASSERT_TRUE(ui.window->focus(*secret));
  secret->select_text(1, 3);
  const Thickness p = secret->get_thickness(Prop::padding);
  const int top = int(80 + p.top) + 1;
  auto dot = [&](int i) { return int(20 + kWidth - p.right) - i * 10 - 4; };
  const Bitmap b = ui.window->snapshot();
  EXPECT_GT(tint(b, dot(1), top), 25);
  EXPECT_GT(tint(b, dot(2), top), 25);
  EXPECT_LT(tint(b, dot(0), top), 10);
  EXPECT_LT(tint(b, dot(3), top), 10);
}

// At every scale a screen has, and wherever the box lands, the caret covers
// whole device pixels: a column of them as dark as the caret at scale 1,
// never a faint smear over two.
TEST_F(TextCaret, CoversWholeDevicePixelsAtEveryScaleAndPosition) {
  for (double left : {20.0, 20.5, 20.3}) {
    for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0}) {
      SCOPED_TRACE(::testing::Message() << "a box at x " << left << " at a scale of " << scale);
      tc::move_to_scale(*ui.window, scale);
      Ref<Element> field = add(Kind::text_box, 20, "ab  cd");
      field->set(Prop::canvas_left, left);
      ASSERT_TRUE(ui.window->focus(*field));
      field->select_text(3, 3);
      ui.settle();
      const Bitmap b = ui.window->snapshot();
      const double caret_x = left + double(caret_column(*field, 3) - 20);
      const int row = int((20 + field->get_thickness(Prop::padding).top + 8) * scale);
      int solid = 0, faint = 0;
      for (int x = int(std::floor((caret_x - 1) * scale)); x <= int(std::ceil((caret_x + 2) * scale)); ++x) {
        const int dark = darkness(b, x, row);
        solid += dark > 200;
        faint += dark > 20 && dark <= 200;
      }
      EXPECT_EQ(solid, std::max(1, int(std::round(scale)))) << "whole columns, as wide as a pixel at this scale";
      EXPECT_EQ(faint, 0) << "no partly covered column beside them";
      (void)root->remove_child(*field);
    }
  }
}

// Right to left the text starts at the right: the caret before the first
// letter stands right of the one after the last, and an empty box's caret
// at the right of its padding.
TEST_F(TextCaret, RightToLeftTheCaretStartsOnTheRight) {
  root->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
  Ref<Element> field = add(Kind::text_box, 20, "\u0633\u0644\u0627\u0645");
  ASSERT_TRUE(ui.window->focus(*field));
  const int start = caret_column(*field, 0), end = caret_column(*field, 4);
  ASSERT_GT(start, end + 10);
  EXPECT_GT(start, 20 + kWidth / 2) << "the text stands at the right";
  for (std::size_t at : {0u, 4u}) {
    SCOPED_TRACE(at);
    field->select_text(at, at);
    const int x = at == 0 ? start : end;
    const int shown = dark_rows(ui.window->snapshot(), x, *field);
    EXPECT_EQ(shown, 10);
    field->select_text(0, 4);
    EXPECT_LT(dark_rows(ui.window->snapshot(), x, *field), shown - 2) << "the caret made the column";
  }
  Ref<Element> empty = add(Kind::text_box, 80, "");
  ASSERT_TRUE(ui.window->focus(*empty));
  const int right = int(20 + kWidth - empty->get_thickness(Prop::padding).right) - 1;
  EXPECT_EQ(dark_rows(ui.window->snapshot(), right, *empty), 10);
}

// Text typed in the other direction than the box's (Latin in a
// right-to-left box, Arabic in a left-to-right one) keeps the caret beside
// its last character; a Latin text longer than a right-to-left box scrolls
// to show its end there, as it does in a left-to-right box.
TEST_F(TextCaret, AfterTextOfTheOtherDirectionTheCaretStandsBesideIt) {
  const std::string latin = "abcdefghijklmnopqrstuvwxyz and on to the end", arabic = "\u0633\u0644\u0627\u0645";
  Ref<Element> long_latin = add(Kind::text_box, 20, latin, 100), short_latin = add(Kind::text_box, 80, "abc", 200);
  for (Element* e : {long_latin.get(), short_latin.get()})
    e->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
  Ref<Element> ltr_arabic = add(Kind::text_box, 140, arabic, 200);

  ASSERT_TRUE(ui.window->focus(*long_latin));
  testing_support::press(ui, kKeyEnd);
  const Rect view = text_viewport(*long_latin);
  const double end = text_origin(*long_latin).x + long_latin->text_layout(view.width).size().width;
  EXPECT_NEAR(end, view.right(), 1.5) << "the text scrolled to its end";
  EXPECT_NEAR(caret_box(*long_latin).right(), view.right(), 1.5) << "the caret beside its last character";

  // Where a text that fits stands, its last character's far side: the right
  // of a Latin word, the left of an Arabic one.
  const auto text_edges = [](const Element& e) {
    const double width = e.actual_size().width - e.get_thickness(Prop::padding).horizontal();
    const TextLayout& layout = e.text_layout(width);
    const double left = layout.aligned_x(width) + 20 + e.get_thickness(Prop::padding).left;
    return std::pair(left, left + layout.size().width);
  };
  ASSERT_TRUE(ui.window->focus(*short_latin));
  testing_support::press(ui, kKeyEnd);
  EXPECT_NEAR(20 + caret_box(*short_latin).x, text_edges(*short_latin).second, 1.5);
  ASSERT_TRUE(ui.window->focus(*ltr_arabic));
  testing_support::press(ui, kKeyEnd);
  EXPECT_NEAR(20 + caret_box(*ltr_arabic).x, text_edges(*ltr_arabic).first, 1.5);

  // A text reads in the direction of its first letter: Arabic typed after
  // a Latin word in a right-to-left box (or Latin after Arabic in a
  // left-to-right one) is the other direction than the text's, and the
  // caret stands beside the last letter typed, at the far side of its word.
  struct Mixed {
    const char* what;
    std::string text;
    FlowDirection box;
  };
  double y = 140;
  for (const Mixed& m : {Mixed{"Arabic after Latin, right to left", "abc " + arabic, FlowDirection::right_to_left},
                         Mixed{"Latin after Arabic, left to right", arabic + " abc", FlowDirection::left_to_right}}) {
    SCOPED_TRACE(m.what);
    Ref<Element> box = add(Kind::text_box, y += 40, m.text, 200);
    box->set(Prop::flow_direction, enum_value(m.box));
    ASSERT_TRUE(ui.window->focus(*box));
    testing_support::press(ui, kKeyEnd);
    const Thickness padding = box->get_thickness(Prop::padding);
    const double width = box->actual_size().width - padding.horizontal();
    const TextLayout& layout = box->text_layout(width);
    const std::size_t units = byte_to_utf16_offset(m.text, m.text.size());
    const std::vector<Rect> last = layout.range_boxes(units - 1, 1);
    ASSERT_EQ(last.size(), 1u);
    const bool arabic_last = m.box == FlowDirection::right_to_left;
    const double beside = padding.left + layout.aligned_x(width) + (arabic_last ? last.front().x : last.front().right());
    EXPECT_NEAR(caret_box(*box).x, beside, 1.5);
  }
}

// A text longer than its box scrolls so the caret stays in view, is cut at
// the padding, and a press finds the character shown where it lands.
TEST_F(TextCaret, TheTextScrollsToKeepTheCaretInView) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  const auto length = std::int64_t(text.size());
  Ref<Element> field = add(Kind::text_box, 20, text, 100);
  ASSERT_TRUE(ui.window->focus(*field));
  const Thickness p = field->get_thickness(Prop::padding);
  const int inside_right = int(20 + 100 - p.right) - 1, centre_y = int(20 + kHeight / 2);
  testing_support::press(ui, kKeyEnd);
  Bitmap b = ui.window->snapshot();
  EXPECT_EQ(dark_rows(b, inside_right, *field), 10) << "the caret at the end shows at the right";
  for (int x = inside_right + 1; x < 20 + 100 - 2; ++x)
    for (int y = 22; y < 20 + kHeight - 3; ++y) ASSERT_LT(darkness(b, x, y), 60) << "text in the padding at " << x;
  tc::click_at(*ui.window, {double(inside_right - 2), double(centre_y)});
  ui.settle();
  EXPECT_GE(field->get_int(Prop::selection_end), length - 1) << "a press finds the scrolled text";

  testing_support::press(ui, kKeyHome);
  tc::advance_clock(*ui.loop, std::chrono::milliseconds(1000));  // no double click
  b = ui.window->snapshot();
  EXPECT_EQ(dark_rows(b, int(20 + p.left), *field), 10) << "back at the start";
  tc::click_at(*ui.window, {double(inside_right - 2), double(centre_y)});
  ui.settle();
  EXPECT_LT(field->get_int(Prop::selection_end), length / 2);

  // Lines scroll up alike: the last one shows at the bottom.
  Ref<Element> notes = add(Kind::text_box, 140, "", 200);
  notes->set(Prop::accepts_return, true);
  notes->set(Prop::height, 48.0);
  notes->set(Prop::text, std::string("one\rtwo\rthree\rfour\rfive"));
  ui.settle();
  ASSERT_TRUE(ui.window->focus(*notes));
  (void)ui.window->snapshot();
  tc::click_at(*ui.window, {20 + notes->get_thickness(Prop::padding).left + 1, 140 + 48 - 10});
  ui.settle();
  EXPECT_GE(notes->get_int(Prop::selection_end), 19) << "a press at the bottom finds the last line";

  // A password's dots scroll alike.
  Ref<Element> secret = add(Kind::password_box, 80, std::string(30, 's'), 100);
  ASSERT_TRUE(ui.window->focus(*secret));
  testing_support::press(ui, kKeyEnd);
  b = ui.window->snapshot();
  EXPECT_GE(dark_rows(b, inside_right, *secret), 8) << "the caret after the last dot";
  tc::click_at(*ui.window, {double(inside_right - 2), 80 + kHeight / 2});
  ui.settle();
  EXPECT_GE(secret->get_int(Prop::selection_end), 29);
}

}  // namespace
}  // namespace orv_ui
