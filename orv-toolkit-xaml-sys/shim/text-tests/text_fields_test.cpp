// Text fields, the secure rebuild and text areas, through the C entries and
// injected typing.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "elements.hpp"
#include "orv/base/utf8.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/test_control.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;
namespace tc = orv_ui::test_control;

std::vector<std::pair<uint64_t, std::string>> changes;
std::vector<std::pair<uint64_t, int32_t>> focus_reports;

// Focus and field-key reports together, in the order they came.
std::vector<std::string> key_reports;

void record_change(uint64_t ctx, const char* text) { changes.emplace_back(ctx, text); }
void record_focus(uint64_t ctx, int32_t focused) { focus_reports.emplace_back(ctx, focused); }
void report_focus(uint64_t ctx, int32_t state) {
  key_reports.push_back(std::to_string(ctx) + " focus " + std::to_string(state));
}
int32_t report_field_key(uint64_t ctx, const char* key, int32_t flags) {
  key_reports.push_back(std::to_string(ctx) + " field " + key + " " + std::to_string(flags));
  return std::string(key) == "Escape" ? 1 : 0;
}

class TextFields : public TextWindowTest {
 protected:
  void SetUp() override {
    TextWindowTest::SetUp();
    changes.clear();
    focus_reports.clear();
    key_reports.clear();
    panel = orv_xaml_container_new();
    orv_xaml_set_geometry(panel, 0, 0, 400, 300);
    orv_xaml_add_child(root, panel);
  }
  void TearDown() override {
    orv_xaml_destroy_element(panel);
    TextWindowTest::TearDown();
  }
  ElementHandle* field(const char* text, ElementHandle* parent = nullptr) {
    ElementHandle* f = keep(orv_xaml_text_field_new(text, "Name", 5, record_change));
    orv_xaml_set_geometry(f, 10, 10, 200, 32);
    if (parent) orv_xaml_add_child(parent, f);
    settle();
    return f;
  }
  void type(const std::string& text) {
    tc::inject_text(window(), text);
    settle();
  }
  std::pair<int64_t, int64_t> selection(ElementHandle* h) {
    Element& e = *element_of(h);
    return {e.get_int(Prop::selection_start), e.get_int(Prop::selection_end)};
  }
  ElementHandle* panel = nullptr;
};

// A text field submits on Enter and offers Escape and the vertical arrows
// to the framework before the text box sees them.
TEST_F(TextFields, TheySubmitOnEnterAndOfferTheFieldKeys) {
  orv_xaml_set_field_key_handler(report_field_key);
  ElementHandle* f = keep(orv_xaml_text_field_new("ab", "", 6, nullptr));
  orv_xaml_set_geometry(f, 0, 0, 200, 32);
  orv_xaml_add_child(root, f);
  orv_xaml_enable_focus(f, 6, report_focus);
  settle();
  orv_xaml_control_focus(f, 1);
  key_reports.clear();
  tc::inject_key(window(), orv_ui::kKeyEnter, true);
  tc::inject_key(window(), orv_ui::kKeyEnter, false);
  tc::inject_key(window(), 27, true);
  tc::inject_key(window(), 27, false);
  tc::inject_key(window(), 38, true);  // declined: the text box keeps it, no release follows
  tc::inject_key(window(), 38, false);
  settle();  // modifiers are read when the key is handled
  tc::hold_modifiers(loop(), orv_ui::kModShift);
  tc::inject_key(window(), 27, true);
  settle();
  orv_xaml_control_focus(f, 0);  // focus loss forgets the pending release
  orv_xaml_control_focus(f, 1);
  tc::inject_key(window(), 27, false);
  settle();
  orv_xaml_set_field_key_handler(nullptr);
  EXPECT_EQ(key_reports, (std::vector<std::string>{"6 focus 2", "6 field Escape 0", "6 field Escape 512",
                                                   "6 field ArrowUp 0", "6 field Escape 1", "6 focus 0",
                                                   "6 focus 1"}));
  EXPECT_EQ(element_of(f)->get_string(Prop::text), "ab");
}

TEST_F(TextFields, SetTextWritesOnlyADifferentTextAndThatReports) {
  ElementHandle* f = field("Rome", panel);
  orv_xaml_text_field_set_text(f, "Rome");
  EXPECT_TRUE(changes.empty());
  orv_xaml_text_field_set_text(f, "Paris");
  EXPECT_EQ(changes, (std::vector<std::pair<uint64_t, std::string>>{{5, "Paris"}}));
}

TEST_F(TextFields, TypingReportsTheWholeText) {
  ElementHandle* f = field("ab", panel);
  tc::click_at(window(), {50, 25});
  settle();
  type("c\xF0\x9F\x98\x80");
  tc::inject_key(window(), orv_ui::kKeyBack, true);
  settle();
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[1].second, "abc\xF0\x9F\x98\x80");
  EXPECT_EQ(changes[2].second, "abc");  // one back space removes the whole pair
  EXPECT_EQ(orv_xaml_field_is_secure(f), 0);
}

TEST_F(TextFields, SelectionCountsCodePoints) {
  ElementHandle* f = field("\xF0\x9F\x98\x80" "bc", panel);
  orv_xaml_text_field_select(f, 1, 2);
  EXPECT_EQ(selection(f), (std::pair<int64_t, int64_t>{2, 3}));
  orv_xaml_text_field_select(f, 0, 99);  // stops at the end
  EXPECT_EQ(selection(f), (std::pair<int64_t, int64_t>{0, 4}));
  // A password box selects everything or nothing.
  ElementHandle* secret = keep(orv_xaml_field_set_secure(f, 1, 5, record_change, record_focus));
  ASSERT_NE(secret, nullptr);
  element_of(secret)->select_text(0, 0);
  orv_xaml_text_field_select(secret, 1, 3);
  EXPECT_EQ(selection(secret), (std::pair<int64_t, int64_t>{0, 0}));
  orv_xaml_text_field_select(secret, 0, 3);
  EXPECT_EQ(selection(secret), (std::pair<int64_t, int64_t>{0, 4}));
}

TEST_F(TextFields, RebuildingKeepsPlaceLookAndFocusAndSilencesTheOldControl) {
  ElementHandle* before = keep(orv_xaml_label_new("before", 0));
  orv_xaml_add_child(panel, before);
  ElementHandle* f = field("secret", panel);
  ElementHandle* after = keep(orv_xaml_label_new("after", 0));
  orv_xaml_add_child(panel, after);
  orv_xaml_text_field_set_plain(f);
  orv_xaml_set_name(f, "password-field");
  orv_xaml_control_focus(f, 1);
  settle();
  EXPECT_EQ(orv_xaml_field_set_secure(f, 0, 5, record_change, record_focus), nullptr);  // already plain text

  ElementHandle* secret = keep(orv_xaml_field_set_secure(f, 1, 5, record_change, record_focus));
  ASSERT_NE(secret, nullptr);
  Element& s = *element_of(secret);
  Element& old = *element_of(f);
  EXPECT_EQ(s.kind(), Kind::password_box);
  EXPECT_EQ(orv_xaml_field_is_secure(secret), 1);
  ASSERT_EQ(element_of(panel)->children().size(), 3u);
  EXPECT_EQ(element_of(panel)->children()[1].get(), &s);
  EXPECT_EQ(old.parent(), nullptr);
  EXPECT_EQ(s.get_string(Prop::text), "secret");
  EXPECT_EQ(s.get_string(Prop::placeholder_text), "Name");
  EXPECT_EQ(s.get_thickness(Prop::border_thickness), orv_ui::Thickness::uniform(0));
  EXPECT_DOUBLE_EQ(s.get_double(Prop::width), 200);
  EXPECT_EQ(s.get_string(Prop::name), "password-field");
  EXPECT_EQ(window().focused(), &s);
  EXPECT_EQ(focus_reports, (std::vector<std::pair<uint64_t, int32_t>>{{5, 1}}));  // through the new control
  EXPECT_EQ(selection(secret), (std::pair<int64_t, int64_t>{0, 6}));

  changes.clear();
  old.set(Prop::text, std::string("leak"));
  EXPECT_TRUE(changes.empty());
  type("!");
  EXPECT_EQ(changes, (std::vector<std::pair<uint64_t, std::string>>{{5, "!"}}));  // all selected, replaced

  // And back, with the default border kept as the default.
  ElementHandle* plain = keep(orv_xaml_field_set_secure(secret, 0, 5, record_change, record_focus));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(element_of(plain)->kind(), Kind::text_box);
  EXPECT_EQ(selection(plain), (std::pair<int64_t, int64_t>{1, 1}));  // caret at the end
}

// Hidden in the same turn as the rebuild, the new control cannot take the
// focus; it takes it when it is next loaded, and only then.
TEST_F(TextFields, AFocusedFieldRebuiltWhileHiddenTakesFocusOnItsFirstLoadedOnly) {
  ElementHandle* f = field("secret", panel);
  orv_xaml_control_focus(f, 1);
  settle();
  ASSERT_EQ(window().focused(), element_of(f));
  orv_xaml_set_visible(panel, 0);
  ElementHandle* secret = keep(orv_xaml_field_set_secure(f, 1, 5, record_change, record_focus));
  ASSERT_NE(secret, nullptr);
  Element& s = *element_of(secret);
  EXPECT_NE(window().focused(), &s);
  EXPECT_TRUE(focus_reports.empty());

  // The panel leaves the window and comes back shown: the first Loaded.
  auto reload_panel = [&] {
    orv_xaml_remove_child(root, panel);
    settle();
    orv_xaml_set_visible(panel, 1);
    orv_xaml_add_child(root, panel);
    settle();
  };
  reload_panel();
  EXPECT_EQ(window().focused(), &s);
  EXPECT_EQ(focus_reports, (std::vector<std::pair<uint64_t, int32_t>>{{5, 1}}));
  EXPECT_EQ(selection(secret), (std::pair<int64_t, int64_t>{0, 6}));

  ElementHandle* other = field("other", root);
  orv_xaml_control_focus(other, 1);
  settle();
  ASSERT_EQ(window().focused(), element_of(other));
  reload_panel();
  EXPECT_EQ(window().focused(), element_of(other)) << "a later Loaded leaves the focus where it is";
}

TEST_F(TextFields, TheContextMenuMovesToTheRebuiltField) {
  ElementHandle* f = field("secret", panel);
  orv_xaml_set_context_menu(f, "A\t5\t-1\t0\t0\t1\tPaste\n");
  Element* menu = orv_ui::context_flyout(*element_of(f));
  ASSERT_NE(menu, nullptr);
  ElementHandle* secret = keep(orv_xaml_field_set_secure(f, 1, 5, record_change, record_focus));
  ASSERT_NE(secret, nullptr);
  EXPECT_EQ(orv_ui::context_flyout(*element_of(secret)), menu);
  EXPECT_EQ(orv_ui::context_flyout(*element_of(f)), nullptr);
}

TEST_F(TextFields, AnUnfocusedFieldStaysUnfocusedAndAFieldWithoutParentIsLeftUnplaced) {
  field("first", panel);  // the window's first stop: focused as the window shows
  ElementHandle* f = field("x", panel);
  ElementHandle* secret = keep(orv_xaml_field_set_secure(f, 1, 5, record_change, record_focus));
  ASSERT_NE(secret, nullptr);
  EXPECT_NE(window().focused(), element_of(secret));
  ElementHandle* loose = field("y");
  ElementHandle* rebuilt = keep(orv_xaml_field_set_secure(loose, 1, 5, record_change, record_focus));
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(element_of(rebuilt)->parent(), nullptr);
}

// A field keeps the direction it was given, and its alignment with it,
// whichever way the panel around it runs.
TEST_F(TextFields, ARebuiltFieldKeepsItsDirection) {
  using orv_ui::FlowDirection;
  const struct {
    int32_t right_to_left;
    FlowDirection panel, kept;
  } cases[] = {
      {1, FlowDirection::left_to_right, FlowDirection::right_to_left},
      {0, FlowDirection::right_to_left, FlowDirection::left_to_right},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.right_to_left);
    element_of(panel)->set(Prop::flow_direction, orv_ui::enum_value(c.panel));
    ElementHandle* f = field("secret", panel);
    orv_xaml_label_set_direction(f, c.right_to_left, 2);
    ElementHandle* secret = keep(orv_xaml_field_set_secure(f, 1, 5, record_change, record_focus));
    ASSERT_NE(secret, nullptr);
    const Element& s = *element_of(secret);
    EXPECT_EQ(s.get_enum<FlowDirection>(Prop::flow_direction), c.kept);
    EXPECT_EQ(s.get_enum<orv_ui::TextAlignment>(Prop::text_alignment), orv_ui::TextAlignment::right);
  }
}

// The transform the program gave the field is the rebuilt control's too:
// read back, and the start of the next animated change.
TEST_F(TextFields, ARebuiltFieldKeepsItsTransform) {
  ElementHandle* f = field("secret", panel);
  orv_xaml_set_transform(f, 20, 5, 2, 2, 0, nullptr);
  settle();
  const orv_ui::Value shown = element_of(f)->get(Prop::render_transform);
  ElementHandle* secret = keep(orv_xaml_field_set_secure(f, 1, 5, record_change, record_focus));
  ASSERT_NE(secret, nullptr);
  EXPECT_EQ(element_of(secret)->get(Prop::render_transform), shown);
  OrvXamlElementState state{};
  EXPECT_EQ(orv_xaml_query_element(secret, &state) & 2, 2);
  EXPECT_DOUBLE_EQ(state.translate_x, 20);
  EXPECT_DOUBLE_EQ(state.translate_y, 5);

  const double linear[] = {0, 1};
  const OrvAnim slide{0, 1000, 0, 0, 2, 0, linear};
  orv_xaml_set_transform(secret, 120, 5, 2, 2, 0, &slide);
  settle(501);  // the frame past half the slide
  orv_xaml_query_element(secret, &state);
  EXPECT_NEAR(state.translate_x, 70, 1);  // from where it showed, not from 0
}

// A transform change under way when the field is rebuilt goes on, on the
// rebuilt control: it ends where the program asked, and a later change on
// the rebuilt field owns the transform.
TEST_F(TextFields, ATransformChangeUnderWayGoesOnOnTheRebuiltField) {
  const double linear[] = {0, 1};
  const OrvAnim slide{0, 1000, 0, 0, 2, 0, linear};
  const OrvAnim jump_later{600, 0, 0, 0, 0, 0, nullptr};
  struct Case {
    const char* name;
    const OrvAnim* anim;
    bool set_after_rebuild;  // a direct change on the rebuilt field at once
    double ends_at;
  };
  const Case cases[] = {
      {"sliding", &slide, false, 100},
      {"jumping after a delay", &jump_later, false, 100},
      {"replaced by a direct change", &slide, true, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementHandle* f = field("secret", panel);
    orv_xaml_set_transform(f, 100, 0, 1, 1, 0, c.anim);
    settle(300);
    ElementHandle* secret = keep(orv_xaml_field_set_secure(f, 1, 5, record_change, record_focus));
    ASSERT_NE(secret, nullptr);
    if (c.set_after_rebuild) orv_xaml_set_transform(secret, 7, 0, 1, 1, 0, nullptr);
    settle(800);
    settle(100);
    OrvXamlElementState state{};
    orv_xaml_query_element(secret, &state);
    EXPECT_DOUBLE_EQ(state.translate_x, c.ends_at);
  }
}

TEST_F(TextFields, AFailedSecureRebuildLeavesNoCharactersShowing) {
  ElementHandle* f = field("hunter2", panel);
  tc::arm_failure("PasswordBox.new");
  EXPECT_EQ(orv_xaml_field_set_secure(f, 1, 5, record_change, record_focus), nullptr);
  EXPECT_EQ(element_of(f)->get_string(Prop::text), "");
  EXPECT_TRUE(changes.empty());  // the model keeps its text
  // The field still reports what is typed afterwards.
  orv_xaml_text_field_set_text(f, "again");
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(TextFields, AReadOnlyPasswordBoxLosesFocusAndTakesNoPointerOrTab) {
  ElementHandle* secret = keep(orv_xaml_field_set_secure(field("pin", panel), 1, 5, record_change, record_focus));
  orv_xaml_control_focus(secret, 1);
  ASSERT_EQ(window().focused(), element_of(secret));
  orv_xaml_field_set_type(secret, 1, 5, 0);
  Element& s = *element_of(secret);
  EXPECT_NE(window().focused(), &s);
  EXPECT_FALSE(s.get_bool(Prop::is_hit_test_visible));
  EXPECT_FALSE(s.get_bool(Prop::is_tab_stop));
  EXPECT_EQ(s.get_string(Prop::input_scope), "NumericPin");
}

TEST_F(TextFields, KeyboardKindsSelectInputScopes) {
  ElementHandle* f = field("", panel);
  const std::pair<int32_t, const char*> cases[] = {
      {1, "PersonalFullName"}, {2, "EmailSmtpAddress"}, {3, "Url"}, {4, "TelephoneNumber"},
      {5, "Number"},           {0, "Default"},          {42, "Default"}};
  for (auto [kind, scope] : cases) {
    orv_xaml_field_set_type(f, 0, kind, 1);
    EXPECT_EQ(element_of(f)->get_string(Prop::input_scope), scope) << kind;
  }
  EXPECT_FALSE(element_of(f)->get_bool(Prop::is_spell_check_enabled));
  orv_xaml_field_set_type(f, 1, 0, 0);
  type("z");
  EXPECT_TRUE(changes.empty());  // read-only takes no typing
}

TEST_F(TextFields, ATextAreaKeepsReturnsAndReportsLineFeeds) {
  ElementHandle* area = keep(orv_textarea_xaml_new("Notes", "", 8, record_change));
  orv_xaml_set_geometry(area, 10, 100, 300, 120);
  orv_xaml_add_child(panel, area);
  settle();
  orv_xaml_control_focus(area, 1);
  type("a");
  tc::inject_key(window(), orv_ui::kKeyEnter, true);
  type("b");
  EXPECT_EQ(element_of(area)->get_string(Prop::text), "a\rb");
  EXPECT_EQ(changes.back(), (std::pair<uint64_t, std::string>{8, "a\nb"}));
  changes.clear();
  orv_textarea_xaml_set_text(area, "a\nb");  // the same text once normalised
  EXPECT_EQ(element_of(area)->get_string(Prop::text), "a\rb");
  EXPECT_TRUE(changes.empty());
  // A carriage return and line feed pair is one line break, kept as one
  // return, so it reads back as one line feed, not two; a line feed alone
  // is a return too.
  orv_textarea_xaml_set_text(area, "x\r\ny\r\n\nz");
  EXPECT_EQ(element_of(area)->get_string(Prop::text), "x\ry\r\rz");
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), (std::pair<uint64_t, std::string>{8, "x\ny\n\nz"}));
  // Enter at the end of a line the program wrote adds a line.
  orv_textarea_xaml_set_text(area, "ab\ncd");
  element_of(area)->select_text(2, 2);
  tc::inject_key(window(), orv_ui::kKeyEnter, true);
  settle();
  EXPECT_EQ(changes.back(), (std::pair<uint64_t, std::string>{8, "ab\n\ncd"}));
}

// A field holds its text as the platform converts it: bytes that are not
// UTF-8 become replacement characters, so typing next to them cannot join
// them into a character, and every report is UTF-8.
TEST_F(TextFields, TextThatIsNotUtf8IsHeldWithReplacementCharacters) {
  const std::string given = "Tour \xE2" "x\x82\xAC", held = "Tour \uFFFD" "x\uFFFD\uFFFD";
  ElementHandle* f = field(given.c_str(), panel);
  EXPECT_EQ(element_of(f)->get_string(Prop::text), held);
  orv_xaml_text_field_set_text(f, given.c_str());  // the same text once converted
  EXPECT_TRUE(changes.empty());
  orv_xaml_control_focus(f, 1);
  element_of(f)->select_text(6, 7);
  tc::inject_key(window(), orv_ui::kKeyBack, true);
  settle();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].second, "Tour \uFFFD\uFFFD\uFFFD");
  changes.clear();
  orv_xaml_text_field_set_text(f, "\xC0\xAF");  // an overlong slash
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].second, "\uFFFD\uFFFD");

  ElementHandle* area = keep(orv_textarea_xaml_new("", given.c_str(), 8, record_change));
  EXPECT_EQ(element_of(area)->get_string(Prop::text), held);
  changes.clear();
  orv_textarea_xaml_set_text(area, "\xED\xA0\x80");  // a surrogate
  EXPECT_EQ(element_of(area)->get_string(Prop::text), "\uFFFD\uFFFD\uFFFD");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(orv::utf8::is_valid(changes[0].second));
}

TEST_F(TextFields, AnUnselectableTextAreaDropsItsSelectionAndContextMenu) {
  ElementHandle* area = keep(orv_textarea_xaml_new("", "some notes", 8, record_change));
  Element& a = *element_of(area);
  a.select_text(0, 4);
  orv_textarea_xaml_set_selectable(area, 0);
  EXPECT_EQ(a.get_int(Prop::selection_start), a.get_int(Prop::selection_end));
  a.select_text(0, 4);
  EXPECT_EQ(a.get_int(Prop::selection_start), a.get_int(Prop::selection_end));
  orv_ui::EventArgs menu{orv_ui::Event::context_menu_opening, &a, false, {}};
  a.invoke_handlers(menu);
  EXPECT_TRUE(menu.handled);
  orv_textarea_xaml_set_font(area, 18, 0, 1);
  EXPECT_EQ(a.get_int(Prop::font_weight), 400);
  EXPECT_TRUE(a.get_bool(Prop::font_italic));
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
