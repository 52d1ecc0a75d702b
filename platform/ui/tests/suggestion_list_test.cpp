// An auto-suggest box's list through injected input: typing opens it, arrow
// keys move through it writing the suggestion in, Enter and clicks submit,
// and every text change says why it happened.

#include <gtest/gtest.h>

#include "orv/ui/suggestion_list.hpp"
#include "orv/ui/test_control.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::make;
using testing_support::UiFixture;

struct Search : UiFixture {
  Search() {
    Ref<Element> root = make(Kind::canvas);
    field = box(Kind::auto_suggest_box, 10, 10, 200, 32);
    for (const char* s : {"Paris", "Prague", "Porto"}) {
      Ref<Element> item = make(Kind::text_block);
      item->set(Prop::text, std::string(s));
      (void)field->append_child(item);
    }
    (void)root->append_child(field);
    window->set_content(root);
    settle();
    window->focus(*field);
    field->add_handler(Event::text_changed, [this](Element& e, EventArgs&) {
      log.push_back("text " + e.get_string(Prop::text) + " reason " +
                    std::to_string(e.get_int(Prop::text_change_reason)));
    });
    field->add_handler(Event::suggestion_chosen, [this](Element& e, EventArgs&) {
      log.push_back("chosen " + std::to_string(e.get_int(Prop::selected_index)));
    });
    field->add_handler(Event::query_submitted, [this](Element& e, EventArgs&) {
      log.push_back("submitted " + e.get_string(Prop::text) + " " + std::to_string(e.get_int(Prop::selected_index)));
    });
  }
  void key(std::uint32_t k) {
    test_control::inject_key(*window, k, true);
    test_control::inject_key(*window, k, false);
    settle();
  }
  bool open() const { return field->get_bool(Prop::is_suggestion_list_open); }
  Ref<Element> field;
  std::vector<std::string> log;
};

TEST(SuggestionList, TypingOpensItAndArrowsWriteSuggestionsIn) {
  Search s;
  s.field->set(Prop::text, std::string("x"));  // from code: no list, the caret stays at 0
  EXPECT_FALSE(s.open());
  test_control::inject_text(*s.window, "P");
  s.settle();
  EXPECT_TRUE(s.open());
  s.key(kKeyDown);
  s.key(kKeyDown);
  s.key(kKeyUp);
  s.key(kKeyUp);  // back to nothing highlighted
  s.key(kKeyUp);  // and round to the last
  EXPECT_EQ(s.log, (std::vector<std::string>{"text x reason 1", "text Px reason 0", "text Paris reason 2", "chosen 0",
                                             "text Prague reason 2", "chosen 1", "text Paris reason 2", "chosen 0",
                                             "text Porto reason 2", "chosen 2"}));
  s.log.clear();
  s.key(kKeyEnter);
  EXPECT_EQ(s.log, std::vector<std::string>{"submitted Porto 2"});
  EXPECT_FALSE(s.open());
}

TEST(SuggestionList, EnterWithoutAChoiceSubmitsTheTextAndEscapeCloses) {
  Search s;
  test_control::inject_text(*s.window, "Pr");
  s.settle();
  s.key(kKeyEscape);
  EXPECT_FALSE(s.open());
  s.key(kKeyDown);  // a closed list takes no arrows
  s.key(kKeyEnter);
  EXPECT_EQ(s.log.back(), "submitted Pr -1");
}

TEST(SuggestionList, AClickOnARowChoosesAndSubmitsItAndOneElsewhereCloses) {
  Search s;
  test_control::inject_text(*s.window, "P");
  s.settle();
  // Rows start below the box (y 42) and are 32 high: the second is Prague.
  test_control::click_at(*s.window, {50, 42 + kSuggestionRowHeight * 1.5});
  s.settle();
  EXPECT_EQ(s.field->get_string(Prop::text), "Prague");
  EXPECT_EQ(s.log.back(), "submitted Prague 1");
  EXPECT_FALSE(s.open());

  test_control::inject_text(*s.window, "x");
  s.settle();
  ASSERT_TRUE(s.open());
  test_control::click_at(*s.window, {390, 290});
  s.settle();
  EXPECT_FALSE(s.open());
  EXPECT_EQ(s.field->get_string(Prop::text), "Praguex");
}

TEST(SuggestionList, TheOpenListIsPaintedBelowTheBox) {
  Search s;
  const Bitmap before = s.window->snapshot();
  test_control::inject_text(*s.window, "P");
  s.settle();
  const Bitmap after = s.window->snapshot();
  // Inside the third row, far from the box: painted only while open.
  const int x = 150, y = int(42 + kSuggestionRowHeight * 2.5);
  EXPECT_NE(std::vector<std::uint8_t>(before.pixel(x, y), before.pixel(x, y) + 4),
            std::vector<std::uint8_t>(after.pixel(x, y), after.pixel(x, y) + 4));
}

}  // namespace
}  // namespace orv_ui
