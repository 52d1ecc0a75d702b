// Strings the platform takes are held as it converts them: bytes that are
// not UTF-8 read back as replacement characters, one each, wherever the
// text is shown or reported.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orv/ui/automation.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::make;
using testing_support::text_block;
using testing_support::UiFixture;

// One row of the table: what names it in failure traces, given holds the raw bytes handed in, and
// held the UTF-8 that must be read back.
struct Case {
  const char* what;
  std::string given, held;
};

// Each byte that belongs to no valid sequence becomes its own U+FFFD, so the truncated E2 82 reads
// back as two, not one. Decoding resumes at the very next byte: in F0 9F 97 F0 9F 97 BA the first
// three bytes give three replacements and the whole map after them survives.
const std::vector<Case>& cases() {
  // Literals are split before a letter such as a or b because a hex escape takes in every hex
  // digit that follows it.
  static const std::vector<Case> table = {
      {"lone continuation byte", "Ky\x80oto", "Ky\uFFFDoto"},
      {"truncated sequence", "Nice \xE2\x82", "Nice \uFFFD\uFFFD"},
      {"truncated before a letter", "\xE6\x9D" "a", "\uFFFD\uFFFD" "a"},
      {"overlong slash", "a\xC0\xAF" "b", "a\uFFFD\uFFFD" "b"},
      {"overlong three bytes", "\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "x\xED\xA0\x80", "x\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"byte above F4", "\xF5\x80" "z", "\uFFFD\uFFFD" "z"},
      {"FF", "Lyon\xFF", "Lyon\uFFFD"},
      {"map beside a stray byte", "\xF0\x9F\x97\xBA\xFF", "\U0001F5FA\uFFFD"},
      {"cut map before a whole one", "\xF0\x9F\x97\xF0\x9F\x97\xBA", "\uFFFD\uFFFD\uFFFD\U0001F5FA"},
      {"valid text", "T\xC5\x8Dky\xC5\x8D \xE6\x9D\xB1\xE4\xBA\xAC \U0001F5FA",
       "T\xC5\x8Dky\xC5\x8D \xE6\x9D\xB1\xE4\xBA\xAC \U0001F5FA"},
  };
  return table;
}

TEST(PlatformStrings, TextThatIsNotUtf8ReadsBackAsReplacementCharacters) {
  UiFixture f;
  for (const Case& c : cases()) {
    // The messages below name only the place checked; the trace adds which row failed.
    SCOPED_TRACE(c.what);
    Ref<Element> label = text_block(c.given);
    EXPECT_EQ(label->get_string(Prop::text), c.held) << "a label";
    EXPECT_EQ(name_from_content(*label), c.held) << "a label's name";

    Ref<Element> runs = make(Kind::text_block);
    // Runs arrive both as a set and one by one, and the name joins them with no separator.
    runs->set_runs({TextRun{.text = "Go to "}, TextRun{.text = c.given}});
    runs->append_run(TextRun{.text = c.given});
    EXPECT_EQ(name_from_content(*runs), "Go to " + c.held + c.held) << "a label of runs";

    f.window->set_title(c.given);
    EXPECT_EQ(f.window->title(), c.held) << "a window title";

    Ref<Element> button = make(Kind::button);
    button->set(Prop::automation_name, c.given);
    button->set(Prop::name, c.given);
    button->set(Prop::automation_help_text, c.given);
    button->set(Prop::automation_item_status, c.given);
    const AutomationPeer peer = automation_peer(*button);
    EXPECT_EQ(peer.name, c.held) << "an accessible name";
    EXPECT_EQ(peer.automation_id, c.held);
    EXPECT_EQ(peer.help_text, c.held);
    EXPECT_EQ(peer.item_status, c.held);

    // The row is given no name of its own, so its name has to come from the text beside the icon,
    // two levels down.
    Ref<Element> row = make(Kind::list_view_item), cells = make(Kind::grid);
    ASSERT_TRUE(cells->append_child(make(Kind::font_icon)));
    ASSERT_TRUE(cells->append_child(text_block(c.given)));
    ASSERT_TRUE(row->set_child(cells));
    EXPECT_EQ(automation_peer(*row).name, c.held) << "a list row named by its text";

    Ref<Element> field = make(Kind::text_box);
    field->set(Prop::placeholder_text, c.given);
    EXPECT_EQ(field->get_string(Prop::placeholder_text), c.held) << "a placeholder";
  }
  // Here the title comes in with the opening arguments instead of through set_title.
  EXPECT_EQ(Window::open(*f.loop, {"Lyon\xFF", {100, 100}, 1.0}).value()->title(), "Lyon\uFFFD")
      << "a title given when the window opens";
}

// Valid text is only scanned: runs keep the very strings they were given.
TEST(PlatformStrings, ValidRunsAreKeptWithoutACopy) {
  Ref<Element> label = make(Kind::text_block);
  // At 203 bytes the text is too long for the string's internal buffer, so a move hands over the
  // same heap block, while a copy would have a new address.
  std::vector<TextRun> runs{TextRun{.text = std::string(200, 'a') + "\xE6\x9D\xB1"}};
  // Taken before the move, and afterwards only compared.
  const char* held = runs[0].text.data();
  label->set_runs(std::move(runs));
  ASSERT_EQ(label->runs().size(), 1u);
  EXPECT_EQ(label->runs()[0].text.data(), held);
}

}  // namespace
}  // namespace orv_ui
