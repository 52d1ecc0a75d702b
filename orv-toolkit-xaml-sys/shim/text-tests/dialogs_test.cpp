// Dialogs, prompts and pickers answered through the present handler, with
// the user's input injected and the pickers' answers scripted.

#include <stdexcept>
#include <utility>

#include <gmock/gmock.h>

#include "dialogs.hpp"
#include "orv/ui/content_dialog.hpp"
#include "orv/ui/window.hpp"
#include "platform/os/pickers.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::DialogResult;

// Sends dialog, prompt, file and folder requests through the shim's present calls and checks what
// they answer. The fixture installs a handler that appends each answer's request word, kind, index
// and text to one shared list. Tests present a request, find its dialog through pending_dialog,
// inject clicks, keys or scripted paths, then compare the list, so a missing, repeated or
// misordered answer fails. Answers to user input come on a later turn, which is why settle()
// stands between the input and the check.
struct Answer {
  uint64_t ctx;
  int32_t kind, index;
  std::string text;
  friend bool operator==(const Answer&, const Answer&) = default;
};
// At namespace scope because the handler is a lambda without captures and cannot reach the
// fixture. SetUp empties it, so no test sees another's answers.
std::vector<Answer> answers;

class Presents : public ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    answers.clear();
    // The text is copied into the std::string member, so an entry stays valid after the handler
    // returns.
    orv_xaml_set_present_handler([](uint64_t c, int32_t k, int32_t i, const char* t) { answers.push_back({c, k, i, t}); });
  }
  // Clicks the middle of the button in window coordinates: an 80 by 32 button whose corner lies at
  // (10, 10) is hit at (50, 26). The first settle() lets the layout finish before size and
  // position are read, the second lets the answer arrive. A null button ends only this helper, not
  // the calling test.
  void click(orv_ui::Element* button) {
    ASSERT_NE(button, nullptr);
    settle();
    orv_ui::Size s = button->actual_size();
    orv_ui::test_control::click_at(window(), button->transform_to_window().apply({s.width / 2, s.height / 2}));
    settle();
  }
  void escape() {
    orv_ui::test_control::inject_key(window(), orv_ui::kKeyEscape, true);
    settle();
  }
  // The labels travel as one string with \x1f between them.
  void dialog(uint64_t ctx, const char* buttons) { orv_xaml_present_dialog(ctx, "Title", "Message", buttons, "0,1", main); }
};

TEST_F(Presents, DialogAnswersTable) {
  struct Case {
    const char* what;
    const char* buttons;
    std::optional<DialogResult> click;  // none: Escape
    Answer expected;
  };
  // Kind 1 carries the index of the chosen label, kind 0 says that none was chosen. Empty labels
  // are not counted, so in the second case B answers 1, not 2. The literals are split where a
  // label starts with a hex digit, because a hex escape takes in every hex digit after it: \x1fB
  // would be read as one escape.
  const Case cases[] = {
      {"primary", "Yes\x1fNo", DialogResult::primary, {1, 1, 0, ""}},
      {"secondary after a doubled separator", "A\x1f\x1f" "B", DialogResult::secondary, {2, 1, 1, ""}},
      {"Escape with two labels", "Yes\x1fNo", std::nullopt, {3, 0, 0, ""}},
      {"Escape with three labels is the close button", "Yes\x1fNo\x1f" "Cancel", std::nullopt, {4, 1, 2, ""}},
      {"four labels: the close button is the third", "A\x1f" "B\x1f" "C\x1f" "D", DialogResult::none, {5, 1, 2, ""}},
  };
  for (const Case& c : cases) {
    answers.clear();
    dialog(c.expected.ctx, c.buttons);
    orv_ui::ContentDialog* shown = pending_dialog(c.expected.ctx);
    ASSERT_NE(shown, nullptr) << c.what;
    // DialogResult::none is a real choice here, the close button, while an empty optional means
    // Escape.
    if (c.click) click(shown->button(*c.click));
    else escape();
    EXPECT_EQ(answers, std::vector<Answer>{c.expected}) << c.what;
    EXPECT_EQ(pending_dialog(c.expected.ctx), nullptr) << c.what;
    EXPECT_TRUE(window().open_popups().empty()) << c.what;
  }
}

TEST_F(Presents, TheAnswerComesOnALaterTurn) {
  dialog(9, "OK");
  orv_ui::ContentDialog* shown = pending_dialog(9);
  // Closing a one-label dialog from code answers kind 0, like an Escape. The check before settle()
  // holds the shim to not calling the handler from inside hide().
  shown->hide();
  EXPECT_TRUE(answers.empty());
  settle();
  EXPECT_EQ(answers, (std::vector<Answer>{{9, 0, 0, ""}}));
}

TEST_F(Presents, PromptsAnswerTheirText) {
  // Null labels fall back to OK and Cancel. Kind 2 carries the field's text, and the untouched
  // field answers an empty string, not its placeholder.
  orv_xaml_present_prompt(1, "Name", "Call it", "placeholder", "", nullptr, nullptr, main);
  orv_ui::ContentDialog* shown = pending_dialog(1);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->options().primary_text, "OK");
  EXPECT_EQ(shown->options().close_text, "Cancel");
  click(shown->button(DialogResult::primary));
  EXPECT_EQ(answers, (std::vector<Answer>{{1, 2, 0, ""}}));

  orv_xaml_present_prompt(2, "Name", "", "", "Trip", "Save", "Back", main);
  // The prompt gets a turn to show before text is typed into the window.
  settle();
  orv_ui::test_control::inject_text(window(), " to Rome");
  click(pending_dialog(2)->button(DialogResult::primary));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].kind, 2);
  // Only the initial text at the start is checked; where the typed part lands is left open.
  EXPECT_THAT(answers[1].text, ::testing::StartsWith("Trip"));

  orv_xaml_present_prompt(3, "Name", "", "", "x", "", "", main);
  escape();
  // Cancelling drops the field's text: the x it held is not in the answer.
  EXPECT_EQ(answers.back(), (Answer{3, 0, 0, ""}));
}

// A long message wraps at the dialog's width instead of running off it.
TEST_F(Presents, MessagesWrap) {
  dialog(1, "OK");
  orv_ui::ContentDialog* shown = pending_dialog(1);
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(shown->options().content);
  EXPECT_EQ(shown->options().content->get_string(orv_ui::Prop::text), "Message");
  EXPECT_EQ(shown->options().content->get_enum<orv_ui::TextWrapping>(orv_ui::Prop::text_wrapping), orv_ui::TextWrapping::wrap);
  escape();

  orv_xaml_present_prompt(2, "Name", "Call it", "", "", nullptr, nullptr, main);
  shown = pending_dialog(2);
  ASSERT_NE(shown, nullptr);
  // A prompt's content wraps several elements with the message first, whereas a plain dialog's
  // content is the message itself.
  orv_ui::Element* message = shown->options().content->child();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->get_string(orv_ui::Prop::text), "Call it");
  EXPECT_EQ(message->get_enum<orv_ui::TextWrapping>(orv_ui::Prop::text_wrapping), orv_ui::TextWrapping::wrap);
  escape();
}

// There is no settle() here: with a null window the answer arrives inside the call, so the list
// follows the order of the calls.
TEST_F(Presents, NoWindowAnswersAtOnceForEveryPresenter) {
  orv_xaml_present_dialog(1, "", "", "OK", "", nullptr);
  orv_xaml_present_prompt(2, "", "", "", "", "", "", nullptr);
  orv_xaml_present_file_open(3, "", "", 0, nullptr);
  orv_xaml_present_file_save(4, "", "", "", nullptr);
  orv_xaml_present_folder_open(5, "", nullptr);
  EXPECT_EQ(answers, (std::vector<Answer>{{1, 0, 0, ""}, {2, 0, 0, ""}, {3, 0, 0, ""}, {4, 0, 0, ""}, {5, 0, 0, ""}}));
}

TEST_F(Presents, AFailedShowAnswersNoAnswer) {
  // Makes the creation of the prompt's text box fail, so the request ends inside the call with a
  // single kind 0 answer.
  orv_ui::test_control::arm_failure("TextBox.new");
  orv_xaml_present_prompt(7, "Name", "", "", "", "", "", main);
  EXPECT_EQ(answers, (std::vector<Answer>{{7, 0, 0, ""}}));
  EXPECT_EQ(pending_dialog(7), nullptr);
}

TEST_F(Presents, ASecondRequestOnTheSameWordEndsTheFirstUnanswered) {
  dialog(1, "First");
  // Held here: the shim lets the first dialog go once it is replaced.
  const std::shared_ptr<orv_ui::ContentDialog> first = pending_dialog(1)->shared_from_this();
  dialog(1, "One\x1fTwo");
  orv_ui::ContentDialog* second = pending_dialog(1);
  // While the first dialog is held its address cannot be reused, so different pointers do mean
  // different dialogs.
  ASSERT_NE(first.get(), second);
  EXPECT_FALSE(first->is_showing());
  settle();
  EXPECT_TRUE(answers.empty());  // the first dialog's close is dropped
  click(second->button(DialogResult::secondary));
  EXPECT_EQ(answers, (std::vector<Answer>{{1, 1, 1, ""}}));
}

TEST_F(Presents, PickersAnswerScriptedPaths) {
  platform_os::testing::push_picker_answer({"/a/one.png", "", "/b/two.jpg", "/c/three.txt"});
  orv_xaml_present_file_open(1, "Open", "Images|png,jpg\x1fText|txt", 1, main);
  EXPECT_TRUE(answers.empty());
  settle();
  // Kind 3 joins the picked paths with \x1f and leaves out empty ones: four scripted entries
  // become three paths.
  EXPECT_EQ(answers, (std::vector<Answer>{{1, 3, 0, "/a/one.png\x1f/b/two.jpg\x1f/c/three.txt"}}));
  orv_xaml_present_file_save(2, "Save", "trip.txt", "Images|png,jpg\x1fText|txt", main);
  orv_xaml_present_file_open(3, "Open", "All", 0, main);
  orv_xaml_present_file_save(4, "Save", "", "All", main);
  auto requests = platform_os::testing::picker_requests();
  ASSERT_EQ(requests.size(), 4u);
  // An open request flattens its filters into one list of dotted extensions, while a save request
  // keeps them grouped under their names.
  EXPECT_EQ(requests[0].file_types, (std::vector<std::string>{".png", ".jpg", ".txt"}));
  EXPECT_EQ(requests[0].kind, platform_os::PickRequest::Kind::open_files);
  using Choices = std::vector<std::pair<std::string, std::vector<std::string>>>;
  EXPECT_EQ(requests[1].choices, (Choices{{"Images", {".png", ".jpg"}}, {"Text", {".txt"}}}));
  EXPECT_EQ(requests[1].suggested_name, "trip.txt");
  // A filter without extensions accepts everything: it turns into * when opening, and into a
  // choice named Any with a lone dot when saving.
  EXPECT_EQ(requests[2].file_types, std::vector<std::string>{"*"});
  EXPECT_EQ(requests[3].choices, (Choices{{"Any", {"."}}}));
}

TEST_F(Presents, DialogsShowInTheActiveSecondaryWindow) {
  OrvWindow2* second = orv_xaml_window_new2("Trip", 500, 400, 3, 0, nullptr);
  orv_ui::Window& other = *window_of(second);
  // dialog() still passes the main window; it is this activation that moves the dialog to the
  // other one, and the deactivation below that brings the next one back.
  other.handle_message({orv_ui::WindowMessage::Type::activated, {}});
  dialog(1, "OK");
  EXPECT_EQ(other.open_popups().size(), 1u);
  EXPECT_TRUE(window().open_popups().empty());
  orv_xaml_dismiss_dialog(1);
  settle();
  other.handle_message({orv_ui::WindowMessage::Type::deactivated, {}});
  dialog(2, "OK");
  EXPECT_EQ(window().open_popups().size(), 1u);
  orv_xaml_dismiss_dialog(2);
  settle();
  orv_xaml_window_destroy(second);
  EXPECT_EQ(answers, (std::vector<Answer>{{1, 0, 0, ""}, {2, 0, 0, ""}}));
}

// A request made from a focus callback while an earlier one on its word
// ends (its dialog closing gives the field the focus back) is the later
// one: it stands, and the request whose call was under way ends unanswered.
OrvHostWindow* owner = nullptr;
void (*on_focus_back)() = nullptr;
TEST_F(Presents, ARequestFromAFocusCallbackStandsOverTheOneUnderWay) {
  struct Case {
    const char* what;
    void (*request)();
    const char* shown;  // the primary label of what shows then, if anything
    std::vector<Answer> expected;
  };
  // Each request runs while Second is being presented on the same word, so the expected lists hold
  // only the callback's own answer, with nothing from First or Second.
  const Case cases[] = {
      {"answered at once", [] { orv_xaml_present_folder_open(1, "", nullptr); }, nullptr, {{1, 0, 0, ""}}},
      {"a pick", [] { orv_xaml_present_folder_open(1, "", owner); }, nullptr, {{1, 3, 0, "/trip"}}},
      {"a dialog", [] { orv_xaml_present_dialog(1, "Title", "", "Again", "", owner); }, "Again", {{1, 1, 0, ""}}},
  };
  owner = main;
  ElementHandle* field = place_in_root(orv_xaml_text_field_new("", "", 9, nullptr), 0, 0, 200, 32);
  orv_xaml_enable_focus(field, 9, [](uint64_t, int32_t focused) {
    // Cleared before it is called, so a focus change caused by the request cannot run it again.
    // The null check after Second also proves that it ran.
    if (focused == 1 && on_focus_back) std::exchange(on_focus_back, nullptr)();
  });
  for (const Case& c : cases) {
    answers.clear();
    // The order matters: the field has the focus first, First takes it and settles, and only then
    // is the callback armed, so that closing First hands the focus back.
    orv_xaml_control_focus(field, 1);
    settle();
    dialog(1, "First");
    settle();
    on_focus_back = c.request;
    dialog(1, "Second");
    EXPECT_EQ(on_focus_back, nullptr) << c.what << ": the focus did not come back";
    settle();
    orv_ui::ContentDialog* shown = pending_dialog(1);
    EXPECT_EQ(window().open_popups().size(), c.shown ? 1u : 0u) << c.what;
    if (c.shown) {
      ASSERT_NE(shown, nullptr) << c.what;
      EXPECT_EQ(shown->options().primary_text, c.shown) << c.what;
      click(shown->button(DialogResult::primary));
    } else {
      EXPECT_EQ(shown, nullptr) << c.what;
      // The path is scripted after the pick was requested, so the pick stays open through the
      // earlier settle() and answers only now.
      platform_os::testing::push_picker_answer({"/trip"});
      settle();
    }
    EXPECT_EQ(answers, c.expected) << c.what;
    clear_presents();
  }
  // The window belongs to this test, so the pointer must not outlive it.
  owner = nullptr;
}

// A fault while the dialog takes the focus (here from the focus callback
// of the field that loses it) ends the request with one answer, not two.
TEST_F(Presents, AShowThatFaultsAnswersOnce) {
  ElementHandle* field = place_in_root(orv_xaml_text_field_new("", "", 9, nullptr), 0, 0, 200, 32);
  orv_xaml_enable_focus(field, 9, [](uint64_t, int32_t focused) {
    // Losing the focus is reported as 0, so focusing the field below passes and the throw comes
    // only when the dialog takes the focus.
    if (!focused) throw std::runtime_error("focus callback failed");
  });
  orv_xaml_control_focus(field, 1);
  settle();
  dialog(1, "OK");
  settle();
  EXPECT_EQ(answers, (std::vector<Answer>{{1, 0, 0, ""}}));
  EXPECT_EQ(pending_dialog(1), nullptr);
  EXPECT_TRUE(window().open_popups().empty());  // no dialog left that answers nothing
}

// A dialog ends with the window that shows it: the request does not stay
// pending for ever.
TEST_F(Presents, ADialogEndsWithItsWindow) {
  for (const char* buttons : {"OK", "Yes\x1fNo\x1f" "Cancel"}) {
    OrvWindow2* second = orv_xaml_window_new2("Trip", 500, 400, 3, 0, nullptr);
    window_of(second)->handle_message({orv_ui::WindowMessage::Type::activated, {}});
    dialog(1, buttons);
    ASSERT_NE(pending_dialog(1), nullptr);
    orv_xaml_window_destroy(second);
    settle();
    EXPECT_EQ(pending_dialog(1), nullptr);
  }
  // The list is not cleared between the rounds. Each dialog answers as Escape would: one label
  // gives kind 0, three labels give the close button at index 2.
  EXPECT_EQ(answers, (std::vector<Answer>{{1, 0, 0, ""}, {1, 1, 2, ""}}));
}

// The main window going (the application keeps running in the tray, say)
// ends its dialogs the same way.
TEST_F(Presents, ADialogEndsWithTheMainWindow) {
  orv_xaml_set_keep_running(1);
  // Two dialogs on different words are pending at once, and both must end, answering in the order
  // they were requested.
  dialog(1, "Yes\x1fNo\x1f" "Cancel");
  dialog(2, "OK");
  ASSERT_NE(pending_dialog(1), nullptr);
  orv_xaml_destroy_main_window();
  settle();
  EXPECT_EQ(pending_dialog(1), nullptr);
  EXPECT_EQ(pending_dialog(2), nullptr);
  EXPECT_EQ(answers, (std::vector<Answer>{{1, 1, 2, ""}, {2, 0, 0, ""}}));
}

TEST_F(Presents, DismissAnswersOnce) {
  orv_xaml_present_folder_open(1, "Folder", main);
  orv_xaml_dismiss_dialog(1);
  // The first dismissal already ended the request, so this one finds nothing and adds no answer.
  orv_xaml_dismiss_dialog(1);
  settle();
  platform_os::testing::push_picker_answer({"/late"});  // the user answers after all
  settle();
  dialog(2, "Yes\x1fNo\x1f" "Cancel");
  orv_xaml_dismiss_dialog(2);
  orv_xaml_dismiss_dialog(2);
  settle();
  // The late path is missing because its request was over. A dismissed picker answers kind 0, a
  // dismissed three-label dialog answers as its close button.
  EXPECT_EQ(answers, (std::vector<Answer>{{1, 0, 0, ""}, {2, 1, 2, ""}}));
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
