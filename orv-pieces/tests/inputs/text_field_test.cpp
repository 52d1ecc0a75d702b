/*
 * Sends text, submit and focus events to text and number fields, writes the signals bound to them,
 * and compares the updates recorded for each node with exact lists. Text typed into a plain field
 * reaches its signal at once, while text typed into a number field stays pending until a submit, a
 * focus loss or the end of its scope. The flag beside each sent text tells an echo of the user's
 * edit from a text that replaces what the field shows. Most tests run on a thread of their own
 * through on_fresh_thread and read signals untracked, so that checking a value subscribes nothing
 * to it.
 */
#include "orv/pieces/inputs/text_field.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "orv/core/shell/posters.hpp"
#include "orv/pieces/contexts.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces::inputs {
namespace {

namespace tree = orv_core::tree;
namespace shell = orv_core::shell;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;
using tree::TextFieldUpdate;

// Stands for a user's edit: the text arrives only as an event, so the bound signal changes only if
// the piece's own handler writes it.
void type(NodeId node, std::string text) {
  PieceHarness::send(node, event_kind::text_changed, tree::AnyValue::of(std::move(text)));
}
void submit(NodeId node) { PieceHarness::send(node, event_kind::submit); }
// The flag is sent as a std::uint8_t, not a bool: 1 for focus gained and 0 for focus lost.
void focus(NodeId node, bool gained) {
  PieceHarness::send(node, event_kind::focus_changed, tree::AnyValue::of(std::uint8_t(gained)));
}

// The SetText updates as (text, from_edit) pairs.
std::vector<std::pair<std::string, bool>> set_texts(const PieceHarness& h, NodeId node) {
  std::vector<std::pair<std::string, bool>> out;
  // Other kinds of change, such as FieldLabel and Select, are passed over, so positions in the
  // result need not match those in updates_of.
  for (const TextFieldUpdate& u : h.updates_of<TextFieldUpdate>(node))
    if (const auto* set = std::get_if<TextFieldUpdate::SetText>(&u.change)) out.emplace_back(set->text, set->from_edit);
  return out;
}

// The range is 1 to 9 with no custom format and no decimals: 5 reads as "5", and committing 42
// leaves 9.
NumberValueSpec one_to_nine_number(double value) {
  return {Signal<double>::create(value), 1, 9, std::nullopt, 0};
}

TEST(TextField, CutsCharactersNotBytes) {
  // An empty optional means nothing had to be cut, which differs from a cut that leaves an empty
  // string: "x" with limit 0 gives "", while "" with limit 0 gives nullopt. The third text is
  // three characters in four bytes, so keeping two characters keeps three bytes.
  const std::tuple<std::string_view, std::uint32_t, std::optional<std::string>> cases[] = {
      {"abcd", 3, "abc"},
      {"abc", 3, std::nullopt},
      {"a\xC3\xA9z", 2, "a\xC3\xA9"},  // the two-byte character stays whole
      {"x", 0, ""},
      {"", 0, std::nullopt},
  };
  for (const auto& [text, max, cut] : cases) EXPECT_EQ(cut_to_characters(text, max), cut) << text;
}

TEST(TextField, TypingEchoesAndALongTextIsCutOnce) {
  on_fresh_thread([] {
    PieceHarness h;
    auto text = Signal<std::string>::create("");
    TextFieldPiece piece(text);
    piece.max_length = 3;
    const NodeId node = h.build(std::move(piece));
    // A limit of 3 shows as 1 and 3 in the first two members; fields built without a limit have 0
    // and 0 there.
    EXPECT_EQ(h.updates_of<tree::TextOptions>(node),
              (std::vector<tree::TextOptions>{{1, 3, 0, 0, 0, 0}}));

    type(node, "ab");
    EXPECT_EQ(set_texts(h, node), (std::vector<std::pair<std::string, bool>>{{"ab", true}}));
    // The field still shows "abcd" after this edit, so it is first sent "abc" as a replacement and
    // only then the echo of "abc". In the other order the echo would name a text the field does
    // not show yet.
    type(node, "abcd");
    EXPECT_EQ(text.get_untracked(), "abc");
    EXPECT_EQ(set_texts(h, node), (std::vector<std::pair<std::string, bool>>{
                                      {"ab", true}, {"abc", false}, {"abc", true}}));

    // The limit holds for typing only: the application's seven characters reach the field whole,
    // and as a replacement, not an echo.
    PieceHarness::write(text, std::string("program"));
    EXPECT_EQ(set_texts(h, node).back(), (std::pair<std::string, bool>{"program", false}));
  });
}

TEST(TextField, AnEditTheApplicationUndoesInTheSameTurnIsReplaced) {
  on_fresh_thread([] {
    PieceHarness h;
    auto text = Signal<std::string>::create("ab");
    // The effect shortens the text within the turn of the edit. Its own write leaves two
    // characters, so a further run finds nothing to cut and the chain ends.
    orv_reactive::Effect::create([text] {
      if (text.get().size() > 2) text.set(text.get_untracked().substr(0, 2));  // the application's own limit
    });
    const NodeId node = h.build(TextFieldPiece(text));
    type(node, "abc");
    EXPECT_EQ(text.get_untracked(), "ab");
    // The signal ends where it began, at "ab", but the field shows "abc". It must therefore be
    // sent "ab" once as a replacement, and no echo of "abc" may go out.
    EXPECT_EQ(set_texts(h, node), (std::vector<std::pair<std::string, bool>>{{"ab", false}}));
    type(node, "b");
    EXPECT_EQ(set_texts(h, node).back(), (std::pair<std::string, bool>{"b", true})) << "an edit it keeps is left alone";
  });
}

TEST(TextField, ANumberFieldCommitsOnSubmitAndFocusLossAndShowsTheClampedValue) {
  on_fresh_thread([] {
    PieceHarness h;
    const NumberValueSpec number = one_to_nine_number(5);
    int submits = 0;
    TextFieldPiece piece(number);
    piece.on_submit = [&] { ++submits; };
    const NodeId node = h.build(std::move(piece));
    EXPECT_EQ(h.props_of<tree::TextFieldProps>(node).text, "5");
    EXPECT_TRUE(h.updates_of<tree::TextOptions>(node).empty()) << "no options asked for";

    // "42" stays pending until the submit below, which clamps it to the maximum of 9 and sends "9"
    // back over the typed text.
    type(node, "42");
    EXPECT_EQ(number.value.get_untracked(), 5) << "typing a number writes nothing";
    submit(node);
    EXPECT_EQ(number.value.get_untracked(), 9);
    EXPECT_EQ(set_texts(h, node).back(), (std::pair<std::string, bool>{"9", false}));
    submit(node);
    EXPECT_EQ(submits, 2) << "a submit with nothing pending still calls back";

    // 1e400 lies beyond the largest double, about 1.8e308, "nan" gives no number to clamp, and
    // "abc" does not parse. Losing focus with any of them pending leaves the held 9.
    for (const char* rejected : {"1e400", "nan", "abc"}) {
      type(node, rejected);
      focus(node, false);
      EXPECT_EQ(number.value.get_untracked(), 9) << rejected;
    }
    type(node, "\u30007\u3000");
    focus(node, true);
    EXPECT_EQ(number.value.get_untracked(), 9) << "gaining focus commits nothing";
    focus(node, false);
    EXPECT_EQ(number.value.get_untracked(), 7);
  });
}

TEST(TextField, ANumberFieldShowsTheCommittedValueOnceWhereItReadsOtherwise) {
  using Texts = std::vector<std::pair<std::string, bool>>;
  const NumberValueSpec::Format km{[](double v) { return fmt::format("{} km", v); },
                                   [](std::string_view text) -> std::optional<double> {
                                     // Without this test std::stod would throw on "km", which
                                     // starts with no number. Since stod stops at the first
                                     // character it cannot use, "2" and "2 km" both read as 2.
                                     if (text.empty() || text.front() < '0' || text.front() > '9')
                                       return std::nullopt;
                                     return std::stod(std::string(text));
                                   }};
  struct Case {
    double value;
    std::optional<NumberValueSpec::Format> format;
    std::uint32_t decimals;
    const char* typed;
    bool submitted;  // else focus lost
    double committed;
    Texts sent;  // the SetText updates the commit causes
  };
  // In the first row the number never changes, because 42 clamps to the 9 already held, yet the
  // field shows "42" and must be sent "9". What decides is thus whether the typed text differs
  // from the formatted value, not whether the number changed.
  const Case cases[] = {
      {9, std::nullopt, 0, "42", true, 9, {{"9", false}}},     // clamped to the value it held
      {5, std::nullopt, 0, "42", true, 9, {{"9", false}}},     // clamped to a new value
      {5, std::nullopt, 0, "5.0", false, 5, {{"5", false}}},   // another spelling
      {5, std::nullopt, 0, " 5 ", true, 5, {{"5", false}}},
      {3, std::nullopt, 2, "3", true, 3, {{"3.00", false}}},   // decimals
      {2, km, 0, "2", false, 2, {{"2 km", false}}},            // a custom format
      {5, std::nullopt, 0, "5", true, 5, {}},                  // reads the same
      {5, std::nullopt, 0, "abc", true, 5, {}},                // unreadable: stays
      {5, km, 0, "km", false, 5, {}},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      const NumberValueSpec number{Signal<double>::create(c.value), 1, 9, c.format, c.decimals};
      const NodeId node = h.build(TextFieldPiece(number));
      type(node, c.typed);
      // Counted after typing, so that the comparison below covers only what the submit or focus
      // loss sends.
      const std::size_t before = set_texts(h, node).size();
      if (c.submitted)
        submit(node);
      else
        focus(node, false);
      EXPECT_EQ(number.value.get_untracked(), c.committed) << c.typed;
      const Texts sent = set_texts(h, node);
      EXPECT_EQ(Texts(sent.begin() + before, sent.end()), c.sent) << c.typed;
    });
  }
}

// An effect of the application's, made before the field so that it runs
// first in the turn, keeps the number at 5: whatever was typed and
// committed, the field then shows 5 again, though that is the text it
// was last sent.
TEST(TextField, ANumberTheApplicationWritesBackInTheSameTurnIsShown) {
  // "42" is clamped to 9 before the effect puts 5 back. "5.0" commits the 5 already held, so the
  // effect has nothing to undo and the field is corrected for its spelling alone.
  const std::pair<const char*, bool> cases[] = {{"7", true}, {"42", false}, {"5.0", true}, {"3", false}};
  for (const auto& [typed, submitted] : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      const NumberValueSpec number = one_to_nine_number(5);
      // The comparison ends the chain: a run that finds 5 writes nothing.
      orv_reactive::Effect::create([value = number.value] {
        if (value.get() != 5) value.set(5);
      });
      const NodeId node = h.build(TextFieldPiece(number));
      type(node, typed);
      const std::size_t before = set_texts(h, node).size();
      if (submitted)
        submit(node);
      else
        focus(node, false);
      EXPECT_EQ(number.value.get_untracked(), 5) << typed;
      const auto sent = set_texts(h, node);
      EXPECT_EQ(std::vector(sent.begin() + before, sent.end()),
                (std::vector<std::pair<std::string, bool>>{{"5", false}}))
          << typed;
    });
  }
}

TEST(TextField, AScopeEndCommitsAPendingNumberAndDropsPendingText) {
  on_fresh_thread([] {
    PieceHarness h;
    const NumberValueSpec number = one_to_nine_number(1);
    auto text = Signal<std::string>::create("a");
    auto scope = orv_reactive::Scope::new_child();
    NodeId number_node, text_node;
    // Both fields belong to the child scope, so disposing it ends them, while the signals, made
    // outside it, can still be read afterwards.
    orv_reactive::with_scope(scope, [&] {
      number_node = h.build(TextFieldPiece(number));
      text_node = h.build(TextFieldPiece(text));
    });
    // The "5" is still pending when the scope ends, and disposal has to commit it. The "ab" typed
    // next is already in its signal, so nothing is left to write for it.
    type(number_node, "5");
    type(text_node, "ab");
    auto writes = 0;
    // Made after the typing and outside the scope, this effect counts its first run as 1; a run
    // caused by the disposal would make it 2.
    orv_reactive::Effect::create([&] { text.get(); ++writes; });
    scope.dispose();
    EXPECT_EQ(number.value.get_untracked(), 5);
    EXPECT_EQ(text.get_untracked(), "ab");
    EXPECT_EQ(writes, 1) << "the text is not written again";
  });
}

TEST(TextField, OnlyTheFirstFieldInARowClaimsItsLabel) {
  on_fresh_thread([] {
    PieceHarness h;
    auto label = Signal<std::string>::create("Name");
    // The label has to be provided before the fields are built, and the order of the two builds
    // decides which one claims it.
    provide_field_label(sources::TextSource::computed([label] { return label.get(); }));
    const NodeId first = h.build(TextFieldPiece(Signal<std::string>::create("")));
    const NodeId second = h.build(TextFieldPiece(Signal<std::string>::create("")));
    EXPECT_EQ(h.props_of<tree::TextFieldProps>(first).field_label, "Name");
    EXPECT_EQ(h.props_of<tree::TextFieldProps>(second).field_label, "");
    // The claimed label stays live: a write to its signal sends one FieldLabel update to the first
    // field and nothing to the second.
    PieceHarness::write(label, std::string("Full name"));
    ASSERT_EQ(h.updates_of<TextFieldUpdate>(first).size(), 1u);
    EXPECT_EQ(std::get<TextFieldUpdate::FieldLabel>(h.updates_of<TextFieldUpdate>(first)[0].change).text, "Full name");
    EXPECT_TRUE(h.updates_of<TextFieldUpdate>(second).empty());
  });
}

TEST(TextField, EachFixedOptionReachesItsOwnField) {
  struct Case {
    std::uint8_t secure, read_only, option_byte, keyboard_kind;
    tree::TextOptions sent;
  };
  // Each row sets a single option and expects a single nonzero member, so two options swapped on
  // the way would fail.
  const Case cases[] = {
      {1, 0, 0, 0, {0, 0, 1, 0, 0, 0}},  // a password field is masked, still editable
      {0, 1, 0, 0, {0, 0, 0, 1, 0, 0}},
      {0, 0, 2, 0, {0, 0, 0, 0, 2, 0}},
      {0, 0, 0, 5, {0, 0, 0, 0, 0, 5}},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      TextFieldPiece piece(Signal<std::string>::create(""));
      piece.secure = sources::FlagSource{c.secure};
      piece.read_only = sources::FlagSource{c.read_only};
      piece.option_byte = c.option_byte;
      piece.keyboard_kind = c.keyboard_kind;
      const NodeId node = h.build(std::move(piece));
      EXPECT_EQ(h.updates_of<tree::TextOptions>(node), (std::vector<tree::TextOptions>{c.sent}))
          << int(c.secure) << int(c.read_only) << int(c.option_byte) << int(c.keyboard_kind);
    });
  }
}

TEST(TextField, ComputedSecureResendsOptionsOnlyWhenTheyChange) {
  on_fresh_thread([] {
    PieceHarness h;
    auto secure = Signal<bool>::create(false);
    TextFieldPiece piece(Signal<std::string>::create(""));
    piece.secure = sources::FlagSource::computed([secure] { return std::uint8_t(secure.get()); });
    const NodeId node = h.build(std::move(piece));
    // With secure false the options are all zero, like those of a field that asks for none, so
    // nothing is sent at build.
    EXPECT_TRUE(h.updates_of<tree::TextOptions>(node).empty());
    PieceHarness::write(secure, true);
    // The flag goes to false and back to true inside one batch and ends equal to what was last
    // sent, so the list below still holds one entry.
    orv_reactive::batch([&] {
      secure.set(false);
      secure.set(true);
    });
    EXPECT_EQ(h.updates_of<tree::TextOptions>(node),
              (std::vector<tree::TextOptions>{{0, 0, 1, 0, 0, 0}}));
  });
}

TEST(TextField, ASelectionRequestIsClampedAndAppliedAfterTheDrain) {
  on_fresh_thread([] {
    PieceHarness h;
    // Calls posted to the main thread go to the backend's queue, so the test itself decides when
    // they run, by calling run_posted.
    shell::set_ui_loop_post({.post_main = [f = h.backend](orv_reactive::OneShot call) {
      f->post_main(std::move(call));
    }});
    shell::install_main_poster();
    auto text = Signal<std::string>::create("hello");
    auto trigger = orv_reactive::Trigger::create();
    // The range is both reversed and past the end: "hello" has five characters, so 9 becomes 5,
    // and the ends are put in order to give 2 to 5.
    std::pair<std::uint64_t, std::uint64_t> range{9, 2};
    TextFieldPiece piece(text);
    piece.select_request = TextFieldPiece::SelectRequest{
        trigger, std::make_shared<std::function<std::pair<std::uint64_t, std::uint64_t>()>>(
                     [&] { return range; })};
    const NodeId node = h.build(std::move(piece));
    orv_reactive::batch([&] { trigger.notify(); });
    EXPECT_TRUE(h.updates_of<TextFieldUpdate>(node).empty()) << "the selection waits for the loop";
    h.backend->run_posted();
    ASSERT_EQ(h.updates_of<TextFieldUpdate>(node).size(), 1u);
    const auto select = std::get<TextFieldUpdate::Select>(h.updates_of<TextFieldUpdate>(node)[0].change);
    EXPECT_EQ((std::pair{select.start, select.end}), (std::pair<std::uint64_t, std::uint64_t>{2, 5}));
    // The post was set through a free function and holds its own copy of the backend handle, so
    // the test takes it down itself.
    shell::clear_ui_loop_post();
  });
}

}  // namespace
}  // namespace orv_pieces::inputs
