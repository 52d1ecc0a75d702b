// The steps that act on the interface, run on a tree over the FakeBackend:
// what each delivers to the element's handlers, in order, and the exact
// texts and retryability of their failures.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>

#include "installed_tree.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "lib/steps/input_support.hpp"
#include "probe_handler.hpp"

namespace orv_script {
namespace {

using orv_core::tree::NodeOps;
using namespace testing;

TEST(PointerSteps, TapRepeatsClickAndTapAtTheCentre) {
  InstalledTree tree;
  auto go = probe(tree.add("orv.button", "go"));  // 120 by 32
  ASSERT_TRUE(run(steps::Tap{.id = "go", .repeat = 3}).ok);
  EXPECT_EQ(go->events, (Strings{"Click", "Tap(60, 16)", "Click", "Tap(60, 16)", "Click", "Tap(60, 16)"}));
  go->events.clear();
  ASSERT_TRUE(run(steps::Tap{.id = "go", .repeat = 0, .at = orv_script_protocol::Point{5, 5}}).ok);
  EXPECT_EQ(go->events, (Strings{"Click", "Tap(5, 5)"}));
}

TEST(PointerSteps, TapRefusalsDeliverNothing) {
  InstalledTree tree;
  tree.fake->native_sizes["orv.label"] = {120, 0};
  auto go = probe(tree.add("orv.button", "go"));
  tree.add("orv.label", "flat");
  expect_failure(run(steps::Tap{.id = "go", .repeat = 1001}), "tap: repeat above 1000", false);
  expect_failure(run(steps::Tap{.id = "nope"}), R"(no element "nope")", true);
  EXPECT_TRUE(run(steps::Tap{.id = "nope", .if_present = true}).ok);
  expect_failure(run(steps::Tap{.id = "flat"}), R"("flat" has no visible frame)", true);
  orv_core::shell::backend_call([&](NodeOps& t) { t.set_enabled(*t.find_by_element_id("go"), false); });
  expect_failure(run(steps::Tap{.id = "go"}), R"("go" is disabled)", true);
  tree.fake->idle = false;
  expect_failure(run(steps::Tap{.id = "nope", .if_present = true}), "ui transitions still settling", true);
  EXPECT_TRUE(go->events.empty());
}

// Typing goes where the focus is, and a tap takes the focus as a pointer
// press does: a field edited by `input` gives it up to the control tapped
// next before that control acts, and so commits what was typed first.
TEST(PointerSteps, InputFocusesItsFieldAndATapTakesTheFocusBeforeItsClick) {
  InstalledTree tree;
  tree.fake->reports_focus = true;
  auto field = probe(tree.add("orv.text_field", "f"));
  auto go = probe(tree.add("orv.button", "go"));
  ASSERT_TRUE(run(steps::Input{.id = "f", .text = "6"}).ok);
  ASSERT_TRUE(run(steps::Input{.id = "f", .text = "61"}).ok);
  EXPECT_EQ(field->events, (Strings{"FocusChanged(1)", "TextChanged(\"6\")", "TextChanged(\"61\")"}))
      << "focused once, before the first text";
  ASSERT_TRUE(run(steps::Tap{.id = "go"}).ok);
  ASSERT_TRUE(run(steps::Tap{.id = "go"}).ok);
  EXPECT_EQ(go->events, (Strings{"FocusChanged(1)", "Click", "Tap(60, 16)", "Click", "Tap(60, 16)"}));
}

// The application may rebuild the element the focus comes to (a field that
// swaps in an editor of its own): the step goes on with the element as it
// is then. One removed never got the click or the text, so the step has not
// happened: it fails as for an element not there, and may be tried again.
TEST(PointerSteps, AnElementRebuiltAsItTakesTheFocusGetsWhatTheStepDeliversNext) {
  struct RebuildOnFocus final : orv_core::tree::NodeHandler {
    std::function<void()> rebuild;
    void handle(const orv_core::tree::NativeEvent& event) override {
      if (event.kind == orv_core::tree::event_kind::focus_changed && rebuild) std::exchange(rebuild, {})();
    }
  };
  for (const bool tap : {false, true}) {
    for (const bool replaced : {true, false}) {
      SCOPED_TRACE(fmt::format("{}, {}", tap ? "tap" : "input", replaced ? "replaced" : "removed"));
      InstalledTree tree;
      tree.fake->reports_focus = true;
      tree.add("orv.text_field", "other");
      const NodeId first = tree.add(tap ? "orv.button" : "orv.text_field", "target");
      auto removed = probe(first);  // hears the focus, then nothing more
      std::shared_ptr<Probe> rebuilt;
      auto handler = std::make_shared<RebuildOnFocus>();
      handler->rebuild = [&] {
        orv_core::shell::backend_call([&](NodeOps& t) { t.remove_node(first); });
        if (replaced) rebuilt = probe(tree.add(tap ? "orv.button" : "orv.text_field", "target"));
      };
      orv_core::shell::backend_call([&](NodeOps& t) { t.add_handler(first, handler); });
      // Something else holds the focus, so that a tap moves it too.
      ASSERT_TRUE(run(steps::Input{.id = "other", .text = "x"}).ok);
      const StepOutcome outcome = tap ? run(steps::Tap{.id = "target"}) : run(steps::Input{.id = "target", .text = "6"});
      EXPECT_EQ(removed->events, Strings{"FocusChanged(1)"});
      if (replaced) {
        EXPECT_TRUE(outcome.ok) << outcome.error.value_or("");
        const Strings expected = tap ? Strings{"Click", "Tap(60, 16)"} : Strings{"TextChanged(\"6\")"};
        EXPECT_EQ(rebuilt->events, expected);
      } else {
        expect_failure(outcome, R"(no element "target")", true);
      }
    }
  }
}

// With nothing focused a tap leaves the focus alone: no element is being
// edited, and the click is all the step delivers.
TEST(PointerSteps, ATapWithNothingFocusedMovesNoFocus) {
  InstalledTree tree;
  tree.fake->reports_focus = true;
  auto go = probe(tree.add("orv.button", "go"));
  ASSERT_TRUE(run(steps::Tap{.id = "go"}).ok);
  EXPECT_EQ(go->events, (Strings{"Click", "Tap(60, 16)"}));
}

TEST(PointerSteps, ModifiersHoldDuringTheEventsAndNeverOutliveTheStep) {
  InstalledTree tree;
  auto go = probe(tree.add("orv.button", "go"));
  const orv_core::shell::StepModifiers held{true, 3};
  ASSERT_TRUE(run(steps::Tap{.id = "go", .modifiers = {"Shift", "primary"}}).ok);
  EXPECT_EQ(go->modifiers, (std::vector{held, held}));
  EXPECT_FALSE(orv_core::shell::step_modifiers().active);

  // The shell contains a handler's fault; the step goes on and still clears.
  go->throw_once = true;
  go->modifiers.clear();
  EXPECT_TRUE(run(steps::Drag{.id = "go", .from = {0, 0}, .to = {1, 1}, .steps = 1, .modifiers = {"alt"}}).ok);
  EXPECT_EQ(go->modifiers.size(), 3u);
  EXPECT_FALSE(orv_core::shell::step_modifiers().active);
  // A fault that does leave the step takes the modifiers with it.
  EXPECT_THROW(
      {
        input::StepModifierScope scope(std::vector<std::string>{"ctrl"});
        EXPECT_EQ(orv_core::shell::step_modifiers(), (orv_core::shell::StepModifiers{true, 2}));
        throw std::runtime_error("a step failed");
      },
      std::runtime_error);
  EXPECT_FALSE(orv_core::shell::step_modifiers().active);
  go->modifiers.clear();
  ASSERT_TRUE(run(steps::Tap{.id = "go"}).ok);
  ASSERT_TRUE(run(steps::Drag{.id = "go", .from = {0, 0}, .to = {1, 1}, .steps = 1}).ok);
  ASSERT_EQ(go->modifiers.size(), 5u);
  for (const auto& m : go->modifiers) EXPECT_FALSE(m.active);
}

TEST(PointerSteps, PressHoverPointerAndScroll) {
  InstalledTree tree;
  auto go = probe(tree.add("orv.button", "go"));
  ASSERT_TRUE(run(steps::Press{.id = "go"}).ok);
  ASSERT_TRUE(run(steps::Press{.id = "go", .at = orv_script_protocol::Point{1, 2}, .release = true}).ok);
  ASSERT_TRUE(run(steps::LongPress{.id = "go"}).ok);
  ASSERT_TRUE(run(steps::DoubleTap{.id = "go"}).ok);
  ASSERT_TRUE(run(steps::Hover{.id = "go", .leave = true}).ok);
  ASSERT_TRUE(run(steps::Hover{.id = "go", .at = orv_script_protocol::Point{3, 4}}).ok);
  EXPECT_EQ(go->events, (Strings{"Press(60, 16; true)", "Press(1, 2; false)", "LongPress(60, 16)",
                                 "DoubleTap(60, 16)", "Hover(60, 16; 2)", "Hover(3, 4; 0)"}));
  expect_failure(run(steps::Pointer{.kind = "pen"}), R"(unknown pointer kind "pen" (touch, mouse or stylus))",
                 false);
  expect_failure(run(steps::ScrollTo{.id = "go", .edge = "Top"}),
                 R"(scroll_to: unknown edge "Top" (top|bottom|leading|trailing))", false);
  expect_failure(run(steps::ScrollTo{.id = "go", .edge = "top"}),
                 R"(scroll_to: "go" does not support this scroll target)", true);
  expect_failure(run(steps::ScrollTo{.id = "go"}), R"(scroll_to: "go" has no enclosing scroll)", true);
}

TEST(PointerSteps, PointerKindsReachTheWindowAsTheirBytes) {
  InstalledTree tree;
  using Seen = std::vector<std::pair<std::uint64_t, std::uint8_t>>;
  Seen seen;
  orv_core::shell::set_action_observer([&](std::uint64_t node, const orv_core::tree::NativeEvent& event) {
    if (const auto* kind = event.payload_as<std::uint8_t>()) seen.emplace_back(node, *kind);
  });
  for (const char* kind : {"touch", "mouse", "stylus"}) ASSERT_TRUE(run(steps::Pointer{.kind = kind}).ok);
  orv_core::shell::set_action_observer({});
  const std::uint64_t window = orv_core::tree::kNoNodeWord;
  EXPECT_EQ(seen, (Seen{{window, 0}, {window, 1}, {window, 2}}));
  EXPECT_EQ(orv_core::shell::primary_pointer_is_mouse(), true) << "a stylus points like a mouse";
}

TEST(GestureSteps, InterpolatedSequences) {
  InstalledTree tree;
  auto go = probe(tree.add("orv.button", "go"));  // centre (60, 16)
  const struct {
    orv_script_protocol::Step step;
    Strings events;
  } cases[] = {
      {steps::Drag{.id = "go", .from = {0, 0}, .to = {100, 50}},
       {"Drag(0, 0; 0, 0; 0)", "Drag(25, 12.5; 25, 12.5; 1)", "Drag(50, 25; 50, 25; 1)",
        "Drag(75, 37.5; 75, 37.5; 1)", "Drag(100, 50; 100, 50; 1)", "Drag(100, 50; 100, 50; 2)"}},
      {steps::Drag{.id = "go", .from = {10, 10}, .to = {20, 10}, .steps = 0,
                   .velocity = orv_script_protocol::Point{300, 0}},
       // The velocity goes to the shell's gesture state, not to handlers.
       {"Drag(10, 10; 0, 0; 0)", "Drag(20, 10; 10, 0; 1)", "Drag(20, 10; 10, 0; 2)"}},
      {steps::Pinch{.id = "go", .scale = 2},
       {"Pinch(1; 60, 16; 0)", "Pinch(1.25; 60, 16; 1)", "Pinch(1.5; 60, 16; 1)", "Pinch(1.75; 60, 16; 1)",
        "Pinch(2; 60, 16; 1)", "Pinch(2; 60, 16; 2)"}},
      {steps::Rotate{.id = "go", .rotation = 90, .steps = 3},
       {"Rotate(0; 60, 16; 0)", "Rotate(30; 60, 16; 1)", "Rotate(60; 60, 16; 1)", "Rotate(90; 60, 16; 1)",
        "Rotate(90; 60, 16; 2)"}},
      {steps::Pan{.id = "go", .by = {40, -20}},
       {"Pan(0, 0; 60, 16; 0)", "Pan(10, -5; 60, 16; 1)", "Pan(10, -5; 60, 16; 1)", "Pan(10, -5; 60, 16; 1)",
        "Pan(10, -5; 60, 16; 1)", "Pan(0, 0; 60, 16; 2)"}},
      {steps::Touches{.id = "go", .points = {{1, 2}, {3, 4}}, .phase = "moved"},
       {"Touches([1, 2; 0; 1; 1] [3, 4; 1; 1; 1])"}},
  };
  for (const auto& c : cases) {
    go->events.clear();
    ASSERT_TRUE(run(c.step).ok) << orv_script_protocol::step_op_name(c.step);
    EXPECT_EQ(go->events, c.events);
  }
}

TEST(GestureSteps, BoundsAndPhasesFailFinally) {
  InstalledTree tree;
  auto go = probe(tree.add("orv.button", "go"));
  expect_failure(run(steps::Drag{.id = "go", .from = {0, 0}, .to = {1, 1}, .steps = 10001}),
                 "drag: steps above 10000", false);
  expect_failure(run(steps::Pinch{.id = "go", .scale = 2, .steps = 4000000000u}), "pinch: steps above 10000",
                 false);
  expect_failure(run(steps::Touches{.id = "go", .points = {}, .phase = "stationary"}),
                 R"(unknown touch phase "stationary" (began, moved, ended or cancelled))", false);
  EXPECT_TRUE(go->events.empty());
  EXPECT_TRUE(run(steps::Pan{.id = "go", .by = {1, 1}, .steps = 10000}).ok) << "the bound itself is allowed";
  EXPECT_EQ(go->events.size(), 10002u);
}

}  // namespace
}  // namespace orv_script
