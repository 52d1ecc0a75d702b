// Drops, keys and text, values, rows, menus, the toolbar and web views, run
// on a tree over the FakeBackend.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "installed_tree.hpp"
#include "lib/steps/input_support.hpp"
#include "lib/steps/key_text.hpp"
#include "lib/steps/menu_search.hpp"
#include "lib/steps/web_eval_table.hpp"
#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/stack_flow.hpp"
#include "orv/core/list/list_registry.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/tables/lookup_tables.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/localization/state.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/script/tree_access.hpp"
#include "orv/spec/drop_target.hpp"
#include "probe_handler.hpp"

namespace orv_script {
namespace {

using namespace testing;
using orv_core::tree::AnyValue;
using orv_core::tree::NodeOps;

// Creates a node under `parent` and returns its id. One flag, `native`, picks two things: true
// gives the native leaf layout and marks the node native, false gives a stack layout and a node
// that is not native. An empty `id` leaves the node without an element id, so a step could not
// name it.
NodeId add_node(NodeId parent, std::string kind, AnyValue props, std::string id, bool native = true) {
  return orv_core::shell::backend_call([&](NodeOps& t) {
    const NodeId node =
        t.create_node(kind, std::move(props),
                      native ? orv_core::layout::native_leaf_layout() : orv_core::layout::stack_layout({}), {},
                      native, false, orv_reactive::Scope::root());
    t.append_child(parent, node);
    if (!id.empty()) t.set_element_id(node, std::move(id));
    // Layout runs within the same backend call, so the node has its frame by the time a step looks
    // at it. The drop test reads a label's centre from that frame.
    t.layout_if_dirty();
    return node;
  });
}

// Scroll views and lists take a target, while a plain element can just be brought into view. The
// last argument of `expect_failure` says whether the failure is retryable, here and in the tests
// below.
TEST(ScrollToStep, ContainersTakeTargetsAndChildrenAreRevealed) {
  InstalledTree tree;
  const NodeId scroll = orv_core::shell::backend_call([&](NodeOps& t) {
    const NodeId node = t.create_node("orv.scroll", {}, orv_core::layout::stack_layout({}), {}, true, false,
                                      orv_reactive::Scope::root());
    t.append_child(tree.stack, node);
    t.set_element_id(node, "scroll");
    return node;
  });
  add_node(scroll, "orv.button", {}, "inside");
  add_node(tree.stack, "orv.list", {}, "list");
  // The list gets its two rows before it is scrolled, with each row's index as its key.
  orv_core::list::ListConfig rows;
  rows.row_count = [] { return std::uint64_t{2}; };
  rows.row_key = [](std::uint64_t row) { return row; };
  orv_core::shell::backend_call(
      [&](NodeOps& t) { t.list_configure(*t.find_by_element_id("list"), std::move(rows)); });
  EXPECT_TRUE(run(steps::ScrollTo{.id = "scroll", .y = 300}).ok);
  // An edge and a `y` in one step are accepted together.
  EXPECT_TRUE(run(steps::ScrollTo{.id = "scroll", .edge = "bottom", .y = 300}).ok);
  EXPECT_TRUE(run(steps::ScrollTo{.id = "inside"}).ok);
  // The button inside the scroll view was revealed one line earlier without a target. Adding an
  // edge turns that into a request the button cannot answer.
  expect_failure(run(steps::ScrollTo{.id = "inside", .edge = "top"}),
                 R"(scroll_to: "inside" does not support this scroll target)", true);
  EXPECT_TRUE(run(steps::ScrollTo{.id = "list", .edge = "top"}).ok);
  // The refusal depends on the edge as well as on the kind of element: the same list has just
  // accepted "top".
  expect_failure(run(steps::ScrollTo{.id = "list", .edge = "leading"}),
                 R"(scroll_to: "list" does not support this scroll target)", true);
}

// Drops on a label whose parent holds the drop target, then runs the phases one by one, then the
// refusals.
TEST(DropStep, FindsTheAncestorsTargetAndOffersEncodedFiles) {
  InstalledTree tree;
  // The label's size decides the expected drop point: half of 80 by 20 is (40, 10).
  tree.fake->native_sizes["orv.label"] = {80, 20};
  // The target is set on this container and not on the label inside it, so a drop on "zone-label"
  // has to climb one level to find it.
  const NodeId zone = add_node(tree.stack, "orv.container", {}, "zone", false);
  add_node(zone, "orv.label", {}, "zone-label");
  tree.add("orv.button", "bare");
  std::vector<orv_spec::DropEvent> drops;
  int enters = 0, leaves = 0;
  orv_spec::DropTarget target;
  // Files alone are accepted. The text-only drops further down are refused because they offer no
  // "text/uri-list".
  target.accepted_types = {"text/uri-list"};
  target.on_drop_handler = std::make_shared<const std::function<std::uint8_t(orv_spec::DropEvent)>>(
      [&](orv_spec::DropEvent event) {
        drops.push_back(std::move(event));
        return std::uint8_t{1};
      });
  target.enter = std::make_shared<const std::function<void(const orv_spec::DragInfo&)>>(
      [&](const orv_spec::DragInfo&) { ++enters; });
  target.leave = std::make_shared<const std::function<void()>>([&] { ++leaves; });
  orv_core::shell::backend_call([&](NodeOps& t) { t.set_drop_target(zone, target); });

  // The first path holds a space, a percent sign and a hash, which have a meaning of their own in
  // a URI and must be escaped. The text travels along as a second type, which the target need not
  // accept for the drop to go through.
  ASSERT_TRUE(run(steps::Drop{.id = "zone-label", .files = {"/tmp/a b%#.txt", "/c"}, .text = "hi"}).ok);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].x, 40) << "the label's centre, in the label's coordinates";
  EXPECT_EQ(drops[0].y, 10);
  // Files come before text in the payload, whatever the target accepts.
  EXPECT_EQ(drops[0].payload.type_names(), (Strings{"text/uri-list", "text/plain"}));
  // Both files share one representation, one URI per line, and the last line ends in CRLF as well.
  // The space becomes %20, the percent sign %25 and the hash %23.
  const auto& uris = *drops[0].payload.items[0].representations[0].data;
  EXPECT_EQ(std::string(uris.begin(), uris.end()), "file:///tmp/a%20b%25%23.txt\r\nfile:///c\r\n");

  // Single phases reach the enter and leave handlers without delivering a drop, so `drops` still
  // holds one entry afterwards.
  ASSERT_TRUE(run(steps::Drop{.id = "zone", .files = {"/x"}, .phase = "enter"}).ok);
  ASSERT_TRUE(run(steps::Drop{.id = "zone", .files = {"/x"}, .phase = "leave"}).ok);
  EXPECT_EQ(enters, 2);  // the full drop entered too
  EXPECT_EQ(leaves, 2);
  EXPECT_EQ(drops.size(), 1u);

  // The same mismatch of types is worded by phase: a full drop is "refused", an enter "refuses
  // this drag". Neither is retryable.
  expect_failure(run(steps::Drop{.id = "zone", .text = "only text"}), R"("zone" refused the drop)", false);
  expect_failure(run(steps::Drop{.id = "zone", .text = "t", .phase = "enter"}), R"("zone" refuses this drag)", false);
  // Phase names are matched by case, so "Drop" is unknown although "drop" is valid.
  expect_failure(run(steps::Drop{.id = "zone", .files = {"/x"}, .phase = "Drop"}),
                 R"(unknown drop phase "Drop" (enter, leave or drop))", false);
  // Neither the button nor a node above it has a target. This failure is retryable, unlike a
  // refusal by a target that exists.
  expect_failure(run(steps::Drop{.id = "bare", .files = {"/x"}, .phase = "leave"}), R"("bare" has no drop target)",
                 true);
}

// Table of key names and the events they become. Text is attached for a key going down on a node
// that takes text, with no modifier other than Shift; the other rows expect "none".
TEST(KeyStep, TextOrNamedKey) {
  // The character sits in the upper 32 bits: 'a' is 97, so the code is 97 * 2^32 = 416611827712.
  const std::uint64_t a = std::uint64_t{'a'} << 32;  // the character code is 0
  const struct {
    std::string key;
    // Names become bits that are printed last: Shift is 1, Ctrl and cmd are both 2, alt is 4,
    // control is 8. Ctrl and control are therefore different modifiers, and "CONTROL" shows that
    // case does not matter.
    Strings modifiers;
    // False stands for a node that takes no text: "a" then keeps its code but carries none.
    bool text_capable;
    // 0 is down, 1 is repeat and 2 is up.
    std::uint8_t phase;
    // Printed as text, key code, phase, modifiers. F12 packs its number above the low byte: 15 |
    // 12 << 8 = 3087. A longer string such as "hello" sets bit 16 and keeps its first letter as
    // the character. "F13" is no named key, so it takes that same route with 'F'.
    std::string event;
  } cases[] = {
      {"a", {}, true, 0, fmt::format("Key(\"a\"; {}; 0; 0)", a)},
      {"a", {"Ctrl"}, true, 0, fmt::format("Key(none; {}; 0; 2)", a)},
      {"a", {"control"}, true, 0, fmt::format("Key(none; {}; 0; 8)", a)},
      {"a", {"CONTROL"}, true, 0, fmt::format("Key(none; {}; 0; 8)", a)},
      {"a", {"Shift"}, true, 0, fmt::format("Key(\"a\"; {}; 0; 1)", a)},
      {"a", {}, false, 0, fmt::format("Key(none; {}; 0; 0)", a)},
      {"a", {}, true, 2, fmt::format("Key(none; {}; 2; 0)", a)},
      {"Enter", {}, true, 0, "Key(none; 5; 0; 0)"},
      {"Space", {}, true, 0, fmt::format("Key(\" \"; {}; 0; 0)", std::uint64_t{' '} << 32)},
      {"Space", {"cmd"}, true, 0, fmt::format("Key(none; {}; 0; 2)", std::uint64_t{' '} << 32)},
      {"F12", {}, true, 1, fmt::format("Key(none; {}; 1; 0)", 15 | (12 << 8))},
      {"hello", {}, true, 0, fmt::format("Key(\"hello\"; {}; 0; 0)", (std::uint64_t{'h'} << 32) | (1 << 16))},
      {"hello", {"alt"}, true, 0, fmt::format("Key(none; {}; 0; 4)", (std::uint64_t{'h'} << 32) | (1 << 16))},
      {"F13", {}, false, 0, fmt::format("Key(none; {}; 0; 0)", (std::uint64_t{'F'} << 32) | (1 << 16))},
  };
  for (const auto& c : cases) {
    // Comparing the printed event checks text, code, phase and modifiers in one go.
    const auto event = input::key_event(c.key, c.modifiers, c.text_capable, c.phase);
    EXPECT_EQ(orv::testing::describe_event(input::native_event(35, event)), c.event) << c.key;
  }
}

// A key goes to the element named by `id`, or without one to the node that has focus. The probe
// stands in as the field's handler and records what arrives.
TEST(KeyStep, DeliversToTheNamedOrFocusedNode) {
  InstalledTree tree;
  auto field = probe(tree.add("orv.text_field", "f"));
  // With neither an id nor a focused node the step may be tried again, since focus can still
  // arrive. An unknown phase, tested next, stays wrong and is not retryable.
  expect_failure(run(steps::Key{.key = "a"}), "nothing has focus \u2014 name an `id`, or `focus:` a piece first", true);
  expect_failure(run(steps::Key{.key = "a", .id = "f", .phase = "press"}),
                 R"(unknown key phase "press" (down, repeat or up))", false);
  // Ctrl holds the text back, so the field hears the code of 'a' with modifier 2 and no text.
  ASSERT_TRUE(run(steps::Key{.key = "a", .id = "f", .modifiers = {"ctrl"}}).ok);
  EXPECT_EQ(field->events, (Strings{fmt::format("Key(none; {}; 0; 2)", std::uint64_t{'a'} << 32)}));
  // Emptied so that the next comparison sees the Escape event alone.
  field->events.clear();
  // Focus is written straight into the core state, as the node's packed word, and is taken out
  // again by hand after the step.
  orv_core::shell::core_state().focused_node = tree_access::find_by_element_id("f")->to_word();
  ASSERT_TRUE(run(steps::Key{.key = "Escape", .phase = "up"}).ok) << "to the focused node";
  orv_core::shell::core_state().focused_node.reset();
  // Escape has the code 7, and "up" is phase 2.
  EXPECT_EQ(field->events, (Strings{"Key(none; 7; 2; 0)"}));
  expect_failure(run(steps::Submit{.id = "nope"}), R"(no element "nope")", true);
  ASSERT_TRUE(run(steps::Submit{.id = "f"}).ok);
  EXPECT_EQ(field->events.back(), "Submit");
}

// Covers the three sources of the new text: a message key, the literal, and nothing at all.
TEST(InputStep, ReplacesTheTextWithTheLiteralOrTheLocalisedMessage) {
  static constexpr orv_localization::Catalog kCatalogs[] = {
      {"en", "trip-count = { $name } has { $count } trips, { $flag }\n"}};
  // Must come before the step, which looks "trip-count" up in these catalogs.
  orv_localization::install_app_catalogs("en", kCatalogs);
  InstalledTree tree;
  auto field = probe(tree.add("orv.text_field", "f"));
  // The key wins over the literal text, so "ignored" does not show up in the event. A string, a
  // number and a boolean are all valid arguments. Each lands in the message between the isolation
  // marks U+2068 and U+2069, which the expected string has to contain.
  ASSERT_TRUE(run(steps::Input{.id = "f", .text = "ignored", .key = "trip-count",
                               .args = orv_json::Object{{"name", "Ann"}, {"count", 3}, {"flag", true}}})
                  .ok);
  // With neither text nor key the step still succeeds and empties the field.
  ASSERT_TRUE(run(steps::Input{.id = "f"}).ok);
  EXPECT_EQ(field->events, (Strings{"TextChanged(\"\u2068Ann\u2069 has \u20683\u2069 trips, \u2068true\u2069\")",
                                    "TextChanged(\"\")"}));
  expect_failure(run(steps::Input{.id = "nope", .text = "x"}), R"(no element "nope")", true);
}

// Selecting, toggling, setting a value and activating, each checked by the events that the
// element's handler records.
TEST(ValueSteps, DeliverTheControlsChangeEvents) {
  InstalledTree tree;
  auto picker = probe(add_node(tree.stack, "orv.picker",
                               AnyValue::of(orv_core::tree::PickerProps{.options = {"a", "b", "c"}}), "p"));
  auto toggle = probe(add_node(tree.stack, "orv.toggle", AnyValue::of(orv_core::tree::ToggleProps{.on = 1}), "t"));
  // A plain button plays the slider: the steps deliver their events without asking for a matching
  // kind of element.
  auto slider = probe(tree.add("orv.button", "s"));

  // Three options allow 0 to 2, so 3 is the first index too high and -1 the first too low.
  expect_failure(run(steps::Select{.id = "p", .index = 3}), R"(select "p": index 3 is out of range for 3 options)",
                 false);
  expect_failure(run(steps::Select{.id = "p", .index = -1}),
                 R"(select "p": index -1 is out of range for 3 options)", false);
  ASSERT_TRUE(run(steps::Select{.id = "p", .index = 2}).ok);
  ASSERT_TRUE(run(steps::Select{.id = "s", .index = -1}).ok) << "no range check off a picker";
  // A missing element counts as success when `if_present` is set.
  EXPECT_TRUE(run(steps::Select{.id = "gone", .index = 0, .if_present = true}).ok);
  // One event for three attempts: the two indices out of range did not reach the picker.
  EXPECT_EQ(picker->events, (Strings{"Selected(2)"}));

  // Without a value the step inverts the current state, so a toggle that is on reports 0. With a
  // value it reports that value.
  ASSERT_TRUE(run(steps::Toggle{.id = "t"}).ok);
  ASSERT_TRUE(run(steps::Toggle{.id = "t", .value = true}).ok);
  EXPECT_EQ(toggle->events, (Strings{"Toggled(0)", "Toggled(1)"}));

  // Setting a value sends two events, the change and then the commit, as the list below shows.
  ASSERT_TRUE(run(steps::SetValue{.id = "s", .value = 0.75}).ok);
  ASSERT_TRUE(run(steps::Activate{.id = "s", .index = 9}).ok);
  // Begins with the -1 selected above, because the slider's events were not cleared in between.
  EXPECT_EQ(slider->events, (Strings{"Selected(-1)", "ValueChanged(0.75)", "ValueCommitted(0.75)", "Activated(9)"}));
  expect_failure(run(steps::Activate{.id = "nope", .index = 0}), R"(no element "nope")", true);
}

// The application rebuilds its picker in an effect still pending when the
// step begins: the step's catch-up runs it, and the range is checked on the
// picker that is there then, which would ignore an index out of its range.
TEST(ValueSteps, SelectChecksTheRangeOfAPickerRebuiltAsTheStepBegins) {
  InstalledTree tree;
  const auto picker = [&] {
    return add_node(tree.stack, "orv.picker",
                    AnyValue::of(orv_core::tree::PickerProps{.options = {"a", "b", "c"}}), "p");
  };
  NodeId shown = picker();
  // Owns the effect, so the test can end it explicitly.
  const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
  const auto rebuild = orv_reactive::Signal<int>::create(0);
  orv_reactive::with_scope(scope, [&] {
    // The first run reads the signal, which subscribes the effect, and returns at 0 without
    // touching the picker.
    orv_reactive::Effect::create([&] {
      if (rebuild.get() == 0) return;
      // The old picker goes before the new one is added, so "p" names one node at a time.
      orv_core::shell::backend_call([&](NodeOps& t) { t.remove_node(shown); });
      shown = picker();
    });
  });
  // Leaves the effect pending, with the old picker still in the tree.
  rebuild.set(1);
  // The error counts the three options of the new picker. Index 5 must fail here instead of
  // passing silently.
  expect_failure(run(steps::Select{.id = "p", .index = 5}), R"(select "p": index 5 is out of range for 3 options)",
                 false);
  EXPECT_NE(tree_access::find_by_element_id("p"), std::nullopt);
  // The effect refers to locals of this test, so it is ended before they go away.
  scope.dispose();
}

// Three rows with moves, deletes and swipes, and a tree of two rows.
struct RowSteps : ::testing::Test {
  // Sets up a list and a tree whose callbacks write into the fixture's vectors. The tests read
  // these to see which edits got through.
  RowSteps() {
    list = add_node(tree.stack, "orv.list", {}, "l");
    orv_core::list::ListConfig config;
    // Reads the member at the time of the call, so a test can change `rows` after the set-up.
    config.row_count = [this] { return rows; };
    config.row_key = [](std::uint64_t row) { return row; };
    // The first function answers with the requested row unchanged and the second records the move.
    // The first would let row 5 through, so the refusal of 0->5 comes from the list's own bounds
    // check.
    config.move = orv_core::list::MovePair{[](std::uint64_t, std::uint64_t to) { return std::int64_t(to); },
                                           [this](std::uint64_t from, std::uint64_t to) {
                                             moves.emplace_back(from, to);
                                           }};
    config.swipe = orv_core::list::SwipePair{
        [](std::uint64_t, orv_core::list::SwipeSide side) {
          // One action per side: "Delete" on the trailing side, "Pin" on the leading one.
          return std::vector<orv_core::list::SwipeAction>{
              {side == orv_core::list::SwipeSide::Trailing ? "Delete" : "Pin", {}, 0, {}}};
        },
        [this](std::uint64_t row, orv_core::list::SwipeSide, std::uint64_t) { swiped.push_back(row); }};
    orv_core::shell::backend_call([&](NodeOps& t) { t.list_configure(list, std::move(config)); });

    const NodeId tree_node = add_node(tree.stack, "orv.tree", {}, "tr");
    orv_core::list::TreeConfig tree_config;
    // Tree steps name rows by string and the tree works with numbers: "a" is 10, "b" is 11,
    // anything else is no row.
    tree_config.key_lookup = [](std::string_view key) -> std::optional<std::uint64_t> {
      if (key == "a") return 10;
      if (key == "b") return 11;
      return std::nullopt;
    };
    // The first function answers false for any move, and the moves in the tests go through with
    // that answer.
    tree_config.move = orv_core::list::TreeMovePair{[](const auto&) { return false; },
                                                    [this](const orv_core::list::TreeMove& m) {
                                                      tree_moves.push_back(m);
                                                    }};
    orv_core::shell::backend_call([&](NodeOps& t) { t.tree_configure(tree_node, std::move(tree_config)); });
    tree_probe = probe(tree_node);
  }
  InstalledTree tree;
  NodeId list;
  std::uint64_t rows = 3;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> moves;
  std::vector<std::uint64_t> swiped;
  std::vector<orv_core::list::TreeMove> tree_moves;
  std::shared_ptr<Probe> tree_probe;
};

// The step puts its own name and arguments in front of the list's reason. Three rows make 0 to 2
// the valid range, so 5 is out of bounds.
TEST_F(RowSteps, ListEditsReportTheListsRefusal) {
  expect_failure(run(steps::Reorder{.id = "l", .from = 0, .to = 5}), R"(reorder "l" 0->5: row index out of bounds)",
                 false);
  ASSERT_TRUE(run(steps::Reorder{.id = "l", .from = 0, .to = 2}).ok);
  EXPECT_EQ(moves, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 2}}));
  // The list was set up without a delete rule. The swipe action titled "Delete" does not make it
  // deletable.
  expect_failure(run(steps::DeleteRow{.id = "l", .row = 1}), R"(delete_row "l" 1: list is not deletable)", false);
  expect_failure(run(steps::SwipeRow{.id = "l", .row = 0, .edge = "left"}),
                 R"(swipe_row "l": edge "left" (leading|trailing))", false);
  // A label names the action expected in the offer; on a mismatch nothing is pressed. The offer
  // holds "Delete", which shows that the trailing side is used when no edge is given.
  expect_failure(run(steps::SwipeRow{.id = "l", .row = 0, .label = "Archive"}),
                 "swipe_row \"l\" 0: the offer holds Delete, expected Archive \u2014 not pressed", false);
  ASSERT_TRUE(run(steps::SwipeRow{.id = "l", .row = 1}).ok);
  // The leading side offers "Pin", which the label matches, so the key has no effect.
  ASSERT_TRUE(run(steps::SwipeRow{.id = "l", .row = 2, .edge = "leading", .label = "Pin", .key = "unused"}).ok);
  // Row 0 is absent because both of its attempts failed before an action ran.
  EXPECT_EQ(swiped, (std::vector<std::uint64_t>{1, 2}));
  expect_failure(run(steps::Reorder{.id = "tr", .from = 0, .to = 1}), R"(reorder "tr" 0->1: no list at this node)",
                 false);
}

// A piece's own reorder rule (a navigation menu's) answers automation
// reorders in place of the list: its refusal is the step's, and the list's
// own move is never called.
TEST_F(RowSteps, ARegisteredReorderRuleAnswersInPlaceOfTheList) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> asked;
  orv_core::list::register_reorder_handler(
      list, std::make_shared<const orv_core::list::ReorderHandler::element_type>(
                [&](std::uint64_t from, std::uint64_t to) -> std::expected<std::uint64_t, std::string> {
                  // Recorded before the decision, so refused requests appear in `asked` too.
                  asked.emplace_back(from, to);
                  if (to == 0) return std::unexpected(std::string("the first row is fixed"));
                  return to;
                }));
  expect_failure(run(steps::Reorder{.id = "l", .from = 2, .to = 0}), R"(reorder "l" 2->0: the first row is fixed)",
                 false);
  EXPECT_TRUE(run(steps::Reorder{.id = "l", .from = 0, .to = 1}).ok);
  // Registering null takes the rule away again; it refers to `asked`, which lives in this test.
  orv_core::list::register_reorder_handler(list, nullptr);
  EXPECT_EQ(asked, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{2, 0}, {0, 1}}));
  EXPECT_TRUE(moves.empty());
}

// Expanding and moving tree rows. An unknown row is retryable, while a node that is no tree is
// not.
TEST_F(RowSteps, TreeRowsByKey) {
  // "b" is looked up as 11, and expanding is reported as 1.
  ASSERT_TRUE(run(steps::Expand{.id = "tr", .row = "b", .expanded = true}).ok);
  EXPECT_EQ(tree_probe->events, (Strings{"RowExpanded(11; 1)"}));
  expect_failure(run(steps::Expand{.id = "tr", .row = "z"}), R"(expand "tr": no row "z")", true);
  expect_failure(run(steps::Expand{.id = "l", .row = "a"}), R"(expand "l": no tree at this node)", false);
  ASSERT_TRUE(run(steps::TreeMove{.id = "tr", .row = "a", .parent = "b", .index = 0}).ok);
  // Leaving out the parent and the index gives a move with no parent and an empty index, not index
  // 0.
  ASSERT_TRUE(run(steps::TreeMove{.id = "tr", .row = "b"}).ok);
  ASSERT_EQ(tree_moves.size(), 2u);
  EXPECT_TRUE(tree_moves[0].key == 10 && tree_moves[0].has_parent && tree_moves[0].parent == 11 &&
              tree_moves[0].index == 0u);
  EXPECT_TRUE(tree_moves[1].key == 11 && !tree_moves[1].has_parent && !tree_moves[1].index);
  // The row "a" exists, so the message names the missing parent instead.
  expect_failure(run(steps::TreeMove{.id = "tr", .row = "a", .parent = "q"}), R"(tree_move "tr": no parent row "q")",
                 true);
  expect_failure(run(steps::TreeMove{.id = "l", .row = "a"}), R"(tree_move "l": no tree at this node)", false);
}

TEST(UndoSteps, NeedAnUndoStack) {
  InstalledTree tree;
  expect_failure(run(steps::Undo{}), "no undo stack installed", false);
  std::vector<std::uint8_t> codes;
  // One hook serves both steps and tells them apart by the code: 0 for undo, 1 for redo.
  orv_core::shell::set_undo_hook([&](std::uint8_t code) { codes.push_back(code); });
  EXPECT_TRUE(run(steps::Undo{}).ok);
  EXPECT_TRUE(run(steps::Redo{}).ok);
  // An empty hook uninstalls this one, which refers to the local `codes`.
  orv_core::shell::set_undo_hook({});
  EXPECT_EQ(codes, (std::vector<std::uint8_t>{0, 1}));
}

}  // namespace
}  // namespace orv_script
