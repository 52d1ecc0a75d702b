// Pickers in their three styles and the editable combo box.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orv/ui/drop_down_list.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;
namespace tc = orv_ui::test_control;

std::vector<std::pair<uint64_t, int32_t>> selections;
std::vector<std::string> texts;

void record_select(uint64_t ctx, int32_t index) { selections.emplace_back(ctx, index); }
void record_text(uint64_t, const char* text) { texts.emplace_back(text); }

class Pickers : public TextWindowTest {
 protected:
  void SetUp() override {
    TextWindowTest::SetUp();
    selections.clear();
    texts.clear();
  }
  ElementHandle* picker(uint32_t style, const char* options, int32_t selected, uint64_t ctx = 4) {
    return keep(orv_picker_xaml_new(style, options, selected, ctx, record_select));
  }
  ElementHandle* placed(ElementHandle* h, double x, double y) {
    orv_xaml_set_geometry(h, x, y, 300, 40);
    orv_xaml_add_child(root, h);
    settle();
    return h;
  }
  // The centre of child `i` of a placed picker, in window coordinates.
  orv_ui::Point centre_of(ElementHandle* h, std::size_t i) {
    Element& child = *element_of(h)->children()[i];
    orv_ui::Size s = child.actual_size();
    return child.transform_to_window().apply({s.width / 2, s.height / 2});
  }
  void click(ElementHandle* h, std::size_t i) {
    tc::click_at(window(), centre_of(h, i));
    settle();
  }
  // An editable combo box of two cities showing "Oslo", placed in the window.
  ElementHandle* city_combo() {
    return placed(keep(orv_combo_xaml_new("Rome\nParis", "Oslo", "City", 3, record_text)), 10, 10);
  }
  // A key pressed and let go on the focused control.
  void press(std::uint32_t key, std::uint32_t modifiers = 0) {
    tc::inject_key(window(), key, true, modifiers);
    tc::inject_key(window(), key, false, modifiers);
    settle();
  }
  // A click on row `row` of a placed combo box's list, opening it first.
  void pick_row(ElementHandle* combo, int row) {
    Element& c = *element_of(combo);
    const orv_ui::Size size = c.actual_size();
    const orv_ui::Point box = c.transform_to_window().apply({size.width / 2, size.height / 2});
    const orv_ui::Point at =
        c.transform_to_window().apply({size.width / 2, size.height + (row + 0.5) * orv_ui::kDropDownRowHeight});
    tc::click_at(window(), box);
    settle();
    ASSERT_TRUE(c.get_bool(Prop::is_drop_down_open));
    tc::click_at(window(), at);
    settle();
  }
  std::vector<bool> checked(ElementHandle* h) {
    std::vector<bool> out;
    for (const auto& c : element_of(h)->children()) out.push_back(c->get_bool(Prop::is_checked));
    return out;
  }
};

TEST_F(Pickers, OptionsDropEmptyLines) {
  const std::pair<const char*, std::size_t> cases[] = {{"Car\n\nTrain\n", 2}, {"", 0}, {nullptr, 0}, {"\n\n", 0}};
  for (auto [text, count] : cases)
    for (uint32_t style : {0u, 1u, 2u})
      EXPECT_EQ(element_of(picker(style, text, 0))->children().size(), count) << (text ? text : "null") << style;
}

TEST_F(Pickers, ASegmentedPickerAlwaysKeepsOneSegment) {
  ElementHandle* p = placed(picker(1, "Day\nWeek\nMonth", -1), 10, 10);
  EXPECT_EQ(checked(p), (std::vector<bool>{false, false, false}));
  click(p, 0);
  click(p, 0);  // the checked segment: stays, reports nothing
  click(p, 2);
  EXPECT_EQ(checked(p), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(selections, (std::vector<std::pair<uint64_t, int32_t>>{{4, 0}, {4, 2}}));
}

TEST_F(Pickers, InlinePickersKeepTheirOwnRadioGroups) {
  ElementHandle* a = placed(picker(2, "One\nTwo", 0, 1), 10, 10);
  ElementHandle* b = placed(picker(2, "One\nTwo", 0, 2), 10, 120);
  click(a, 1);
  EXPECT_EQ(checked(a), (std::vector<bool>{false, true}));
  EXPECT_EQ(checked(b), (std::vector<bool>{true, false}));
  EXPECT_EQ(selections, (std::vector<std::pair<uint64_t, int32_t>>{{1, 1}}));
}

TEST_F(Pickers, SetOptionsClampsTheSelection) {
  struct Case {
    uint32_t style;
    int32_t selected;
    const char* options;
    int64_t expected;
  };
  const Case cases[] = {
      {0, 4, "a\nb\nc", 2}, {0, -1, "a\nb\nc", 0}, {0, 1, "", -1},
      {1, 4, "a\nb\nc", 2}, {2, 4, "a\nb\nc", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.style << " " << c.selected << " " << c.options);
    ElementHandle* p = picker(c.style, "1\n2\n3\n4\n5", c.selected);
    orv_picker_xaml_set_options(p, c.options);
    Element& e = *element_of(p);
    if (c.style == 0) {
      EXPECT_EQ(e.get_int(Prop::selected_index), c.expected);
    } else {
      ASSERT_EQ(e.children().size(), 3u);
      EXPECT_TRUE(e.children()[std::size_t(c.expected)]->get_bool(Prop::is_checked));
    }
  }
}

TEST_F(Pickers, ADisabledSegmentedPickerStaysDisabledAcrossNewOptions) {
  ElementHandle* p = picker(1, "a\nb", 0);
  orv_picker_xaml_set_enabled(p, 0);
  orv_picker_xaml_set_options(p, "x\ny\nz");
  for (const auto& child : element_of(p)->children()) EXPECT_FALSE(child->get_bool(Prop::is_enabled));
}

// New options (the same ones in another language) take the place of the
// old: a segment or radio button the keyboard was on hands the focus to the
// one in its place, the last when fewer came, and a picker without the focus
// takes none.
TEST_F(Pickers, NewOptionsKeepTheFocusOnTheOptionItWasOn) {
  struct Case {
    uint32_t style;
    std::optional<std::size_t> focused;
    const char* options;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {1, 1, "x\ny\nz", 1}, {2, 2, "x\ny\nz", 2}, {1, 2, "x\ny", 1}, {1, std::nullopt, "x\ny\nz", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style << ", focus on " << c.focused.value_or(9));
    ElementHandle* other = place_in_root(orv_xaml_button_new("Other", 1, nullptr), 10, 200, 80, 30);
    ElementHandle* p = placed(picker(c.style, "a\nb\nc", 0), 10, 10);
    Element& focus_from = c.focused ? *element_of(p)->children()[*c.focused] : *element_of(other);
    ASSERT_TRUE(window().focus(focus_from, orv_ui::FocusState::keyboard));
    orv_picker_xaml_set_options(p, c.options);
    settle();
    const Element* expected = c.expected ? element_of(p)->children()[*c.expected].get() : element_of(other);
    EXPECT_EQ(window().focused(), expected);
    EXPECT_EQ(window().focus_state(), orv_ui::FocusState::keyboard);
  }
}

TEST_F(Pickers, SetSelectedReportsNewIndexesAndIgnoresOthers) {
  ElementHandle* drop = picker(0, "a\nb\nc", 0);
  orv_picker_xaml_set_selected(drop, 0);
  orv_picker_xaml_set_selected(drop, 3);
  orv_picker_xaml_set_selected(drop, -1);
  EXPECT_TRUE(selections.empty());
  orv_picker_xaml_set_selected(drop, 2);
  ElementHandle* seg = picker(1, "a\nb\nc", 0, 6);
  orv_picker_xaml_set_selected(seg, 1);
  EXPECT_EQ(checked(seg), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(selections, (std::vector<std::pair<uint64_t, int32_t>>{{4, 2}, {6, 1}}));
}

TEST_F(Pickers, TheComboBoxReportsPickedAndSubmittedTextAndKeepsTypedText) {
  ElementHandle* combo = city_combo();
  Element& c = *element_of(combo);
  EXPECT_EQ(c.get_string(Prop::text), "Oslo");
  orv_combo_xaml_set_items(combo, "Lima\nQuito");
  EXPECT_EQ(c.get_string(Prop::text), "Oslo");
  orv_combo_xaml_set_text(combo, "Oslo");
  EXPECT_TRUE(texts.empty());
  c.set(Prop::selected_index, int64_t{1});
  EXPECT_EQ(texts, (std::vector<std::string>{"Quito"}));
  c.set(Prop::selected_index, int64_t{-1});  // not a text item
  orv_xaml_control_focus(combo, 1);
  tc::inject_key(window(), orv_ui::kKeyEnter, true);
  settle();
  EXPECT_EQ(texts, (std::vector<std::string>{"Quito", "Quito"}));
  // Typing replaces the selected text; Enter submits it and opens nothing.
  tc::inject_key(window(), 'A', true, orv_ui::kModControl);
  tc::inject_text(window(), "Bern");
  tc::inject_key(window(), orv_ui::kKeyEnter, true);
  settle();
  EXPECT_EQ(texts, (std::vector<std::string>{"Quito", "Quito", "Bern"}));
  EXPECT_FALSE(c.get_bool(Prop::is_drop_down_open));
}

// Typing on after a row was chosen keeps what is typed: the caret moving in
// the text is no new choice of row.
TEST_F(Pickers, TheComboBoxKeepsWhatIsTypedAfterARowWasChosen) {
  ElementHandle* combo = city_combo();
  Element& c = *element_of(combo);
  orv_xaml_control_focus(combo, 1);
  press(orv_ui::kKeyDown);
  EXPECT_EQ(c.get_string(Prop::text), "Rome");
  press(orv_ui::kKeyEnd);
  tc::inject_text(window(), " Nord");
  settle();
  EXPECT_EQ(c.get_string(Prop::text), "Rome Nord");
  press(orv_ui::kKeyEnter);
  EXPECT_EQ(texts, (std::vector<std::string>{"Rome", "Rome Nord"}));
}

// New items are a new list: a row picked from it is a new choice, reported
// even where it stands where the row picked from the old items stood.
TEST_F(Pickers, TheComboBoxReportsARowPickedFromNewItems) {
  ElementHandle* combo = city_combo();
  pick_row(combo, 1);
  orv_combo_xaml_set_items(combo, "Lima\nQuito");
  EXPECT_EQ(element_of(combo)->get_string(Prop::text), "Paris");
  pick_row(combo, 1);
  EXPECT_EQ(element_of(combo)->get_string(Prop::text), "Quito");
  EXPECT_EQ(texts, (std::vector<std::string>{"Paris", "Quito"}));
}

// The keys of the open list choose the marked row and report its text, the
// caret after it; choosing the selected row again brings its text back over
// what was typed since.
TEST_F(Pickers, TheComboBoxsOpenListChoosesTheMarkedRowByKeys) {
  ElementHandle* combo = city_combo();
  Element& c = *element_of(combo);
  orv_xaml_control_focus(combo, 1);
  press(orv_ui::kKeyDown, orv_ui::kModAlt);
  press(orv_ui::kKeyDown);
  press(orv_ui::kKeyDown);
  press(orv_ui::kKeyEnter);
  EXPECT_EQ(c.get_string(Prop::text), "Paris");
  tc::inject_text(window(), " Nord");
  settle();
  press(orv_ui::kKeyF4);
  press(orv_ui::kKeyDown);
  press(orv_ui::kKeyDown);
  press(orv_ui::kKeyF4);
  EXPECT_EQ(c.get_string(Prop::text), "Paris");
  EXPECT_FALSE(c.get_bool(Prop::is_drop_down_open));
  EXPECT_EQ(texts, (std::vector<std::string>{"Paris", "Paris", "Paris"}));
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
