// Focus, the accessibility audit, size classes and presentations over a
// FakeBackend tree.

#include <gtest/gtest.h>

#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/present/presentation.hpp"
#include "orv/spec/asset_roots.hpp"
#include "steps/step_fixture.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;
namespace ambient = orv_core::ambient;
using testing::run_shown;
using testing::StepFixture;

// Passing an explicit step sequence number to run_shown lets the fixture tell a repeated check of
// one step from a new step. Clearing the focus goes through the same step, with focused set to
// false.
TEST(FocusSteps, FocusWaitsForTheToolkitsReport) {
  StepFixture tree;
  tree.add("orv.text_field", "f");
  // With this on, the fake backend reports focus changes back, so the Focus step can succeed on
  // its first check.
  tree.fake->reports_focus = true;
  EXPECT_EQ(run_shown(steps::AssertFocused{.id = "f"}),
            R"(failed "f": expected focused=true, found focused=false (retryable))");
  EXPECT_EQ(run_shown(steps::Focus{.id = "f"}, 1), "ok") << "reported within the step's own pump";
  EXPECT_EQ(run_shown(steps::AssertFocused{.id = "f"}), "ok");
  EXPECT_EQ(run_shown(steps::Focus{.id = "f", .focused = false}, 2), "ok");
  EXPECT_EQ(run_shown(steps::AssertFocused{.id = "f", .focused = false}), "ok");
  EXPECT_EQ(run_shown(steps::Focus{.id = "gone"}, 3), R"(failed no element "gone" (retryable))");
}

// The fake is not told to report focus here, so the step can only wait. Ten checks under one
// sequence number fail as retryable, and the eleventh gives up with "focused" listed as unread.
TEST(FocusSteps, FocusThatNeverArrivesEndsUnreadAfterTenChecksOfTheSameStep) {
  StepFixture tree;
  tree.add("orv.text_field", "f");
  const std::string waiting = R"(failed "f": waiting for the toolkit to report focused=true (retryable))";
  for (int attempt = 0; attempt < 10; ++attempt) EXPECT_EQ(run_shown(steps::Focus{.id = "f"}, 7), waiting) << attempt;
  EXPECT_EQ(run_shown(steps::Focus{.id = "f"}, 7), R"(ok data {"unread":["focused"]})") << "not a plain success";
  EXPECT_EQ(run_shown(steps::Focus{.id = "f"}, 7), waiting) << "the count starts again";
  // Five misses under sequence 8 come before ten under 9. If they were counted together, the sixth
  // check of step 9 would already end as unread instead of still waiting.
  for (int attempt = 0; attempt < 5; ++attempt) run_shown(steps::Focus{.id = "f"}, 8);
  for (int attempt = 0; attempt < 10; ++attempt)
    EXPECT_EQ(run_shown(steps::Focus{.id = "f"}, 9), waiting) << "another step's misses do not count: " << attempt;
}

// A layout node with no native control below it can never be focused: the
// step says so at once instead of ending as if focus might have arrived.
TEST(FocusSteps, FocusOnAnElementWithoutANativeControlFails) {
  StepFixture tree;
  orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) {
    // The node is created directly instead of through the fixture's add, so it must be attached to
    // the stack and given its element id by hand; without the id the step could not find it.
    const auto layout = t.create_node("orv.layout", {}, orv_core::layout::native_leaf_layout(), {}, false, false,
                                      orv_reactive::Scope::root());
    t.append_child(tree.stack, layout);
    t.set_element_id(layout, "plain");
  });
  // Two different sequence numbers give the same immediate failure, and it is not marked
  // retryable, because waiting cannot produce a native control.
  for (std::uint32_t sequence : {1u, 2u})
    EXPECT_EQ(run_shown(steps::Focus{.id = "plain"}, sequence), R"(failed "plain": no native control to take focus)");
  EXPECT_EQ(run_shown(steps::Focus{.id = "plain", .focused = false}, 3), "ok") << "nothing there holds focus";
}

TEST(AuditStep, DeclaredAgainstNativeAccessibility) {
  StepFixture tree;
  // Sets what the application declares on a node, leaving out label or value when they are not
  // given. An undeclared part is not audited: the button declares no value, and none is reported
  // for it.
  auto declare = [&](orv_core::tree::NodeId node, std::optional<std::string> label, std::optional<std::string> value,
                     orv_spec::AccessRole role, std::uint8_t level = 0) {
    orv_spec::NodeProps props;
    if (label) props.label = *label;
    if (value) props.value = *value;
    props.role = role;
    props.role_detail = level;
    orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) { t.merge_node_props(node, std::move(props)); });
  };
  const auto button = tree.add("orv.button", "b");
  declare(button, "Save", std::nullopt, orv_spec::AccessRole::Button);
  auto& native_button = tree.described(button);
  native_button.name = "Save";
  // The button also has no native identifier yet, so its audit finds two differences: the
  // identifier and the role. Its name already matches.
  native_button.role = 2;  // a toggle

  // The native heading differs in level, 3 against the declared 2, as well as in label and value.
  // Only the last two are reported.
  const auto heading = tree.add("orv.label", "h");
  declare(heading, "Trips", "3", orv_spec::AccessRole::Heading, 2);
  auto& native_heading = tree.described(heading);
  native_heading.identifier = "h";
  native_heading.role = 5;
  native_heading.level = 3;
  native_heading.value = "4";

  const auto hidden = tree.add("orv.button", "x");
  declare(hidden, "Gone", std::nullopt, orv_spec::AccessRole::None);
  // The native view has neither the declared label nor an identifier, yet "x" passes, because a
  // view reported as not visible is left out of the comparison.
  tree.described(hidden).visible = false;
  tree.add("orv.button", "mute");    // no native description
  tree.add("orv.container", "box");  // no native view: not in the audit at all

  // Without an id the whole tree is audited and the differences are joined in tree order; with
  // one, only that element's are listed. An unknown id is an error that may be retried, while
  // "mute" passes for lack of anything to compare.
  const struct {
    std::optional<std::string> id;
    std::string outcome;
  } cases[] = {
      {std::nullopt,
       "failed a11y_audit: b: native identifier None ≠ \"b\"; b: role Toggle ≠ expected Button; h: label None ≠ "
       "expected \"Trips\"; h: value Some(\"4\") ≠ expected \"3\""},
      {"h", "failed a11y_audit: h: label None ≠ expected \"Trips\"; h: value Some(\"4\") ≠ expected \"3\""},
      {"x", "ok"},
      {"mute", "ok"},
      {"nobody", R"(failed a11y_audit: no element "nobody" (retryable))"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_shown(steps::A11yAudit{c.id}), c.outcome) << c.id.value_or("all");

  // Corrects each reported difference on the native side. The heading level stays at 3 against 2,
  // so the clean result proves that the level does not count.
  native_button.identifier = "b";
  native_button.role = 1;
  native_heading.name = "Trips";
  native_heading.value = "3";
  EXPECT_EQ(run_shown(steps::A11yAudit{}), "ok") << "a heading matches any heading level";
}

// The native side reports its name and value as plain texts, so an empty
// one is what a control declared with an empty label (a decorative image)
// exposes: it matches that label, and still reads as None against any
// other.
TEST(AuditStep, AnEmptyNativeTextMatchesAnEmptyDeclaration) {
  StepFixture tree;
  const auto image = tree.add("orv.image", "art");
  orv_spec::NodeProps props;
  props.label = std::string();
  props.value = std::string();
  orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) { t.merge_node_props(image, std::move(props)); });
  auto& native = tree.described(image);
  // The name and value stay at their empty defaults, so the identifier is the one part that has to
  // be filled in for the first audit to pass.
  native.identifier = "art";
  EXPECT_EQ(run_shown(steps::A11yAudit{}), "ok");

  orv_spec::NodeProps named;
  named.label = std::string("Map");
  named.value = std::string("2 pins");
  // Merging replaces the declared empty texts while the native side stays as it was, so the same
  // empty readings now show up as None in both differences.
  orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) { t.merge_node_props(image, std::move(named)); });
  EXPECT_EQ(run_shown(steps::A11yAudit{}),
            "failed a11y_audit: art: label None ≠ expected \"Map\"; art: value None ≠ expected \"2 pins\"");
}

// Gives the forced class while one is in force and otherwise the one measured for the window.
std::optional<ambient::SizeClass> window_class() { return ambient::current_size_class(); }

// The rows build on each other and must stay in order: a rejected step leaves the class forced by
// the row before it, which is why both bad rows still expect ExtraLarge.
TEST(SizeClassSteps, ForcedClassesAutoAndResize) {
  StepFixture tree;
  const ambient::SizeClass measured{ambient::WidthClass::Medium, ambient::HeightClass::Medium};
  // Medium by Medium is what the window falls back to when no class is forced, so it is expected
  // after "auto" and after a resize.
  ambient::set_window_size_class(tree.root, measured);
  const struct {
    // A height left out is forced to Expanded. With "auto" the height is not looked at, so the
    // unknown "xl" that fails beside "large" passes there.
    steps::SizeClass step;
    std::string outcome;
    ambient::SizeClass after;
  } cases[] = {
      {{.width = "compact"}, "ok", {ambient::WidthClass::Compact, ambient::HeightClass::Expanded}},
      {{.width = "medium", .height = "compact"}, "ok", {ambient::WidthClass::Medium, ambient::HeightClass::Compact}},
      {{.width = "extra-large"}, "ok", {ambient::WidthClass::ExtraLarge, ambient::HeightClass::Expanded}},
      {{.width = "Compact"},
       R"(failed size_class: unknown width "Compact" (auto|compact|medium|expanded|large|extra-large))",
       {ambient::WidthClass::ExtraLarge, ambient::HeightClass::Expanded}},
      {{.width = "large", .height = "xl"},
       R"(failed size_class: unknown height "xl" (compact|medium|expanded))",
       {ambient::WidthClass::ExtraLarge, ambient::HeightClass::Expanded}},
      {{.width = "auto", .height = "xl"}, "ok", measured},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_shown(c.step), c.outcome) << c.step.width;
    EXPECT_EQ(window_class(), c.after) << c.step.width;
  }

  // The fake window keeps its measured Medium class whatever size is asked for. A width of 1024
  // wants Expanded, so the step fails and names both classes.
  EXPECT_EQ(run_shown(steps::Resize{.width = 1024, .height = 768}),
            "failed resize to 1024x768 wants width Expanded, window reports Some(SizeClass { width: Medium, height: "
            "Medium }) (a width within a few points of a breakpoint can fall the other side of it once safe-area "
            "insets come out — aim for mid-bucket) (retryable)");
  // 600 already counts as Medium and agrees with the measured class, while 599.5 wants Compact and
  // does not, which fixes the breakpoint at 600.
  EXPECT_EQ(run_shown(steps::Resize{.width = 600, .height = 400}), "ok");
  EXPECT_TRUE(run_shown(steps::Resize{.width = 599.5, .height = 400}).find("wants width Compact") != std::string::npos);
  run_shown(steps::SizeClass{.width = "compact"});
  EXPECT_EQ(run_shown(steps::Resize{.width = 700}), "ok") << "without a height: only the forced class ends";
  EXPECT_EQ(window_class(), measured);
  // The width 700 matches the measured Medium class, so the unsettled transitions are the only
  // reason left for this step to fail.
  tree.fake->idle = false;
  EXPECT_EQ(run_shown(steps::Resize{.width = 700, .height = 500}), "failed ui transitions still settling (retryable)");
}

// A request that carries nothing but a title, since the title is what the presentation steps
// compare and print.
orv_spec::PresentRequest prompt(std::string title) {
  orv_spec::PromptRequest request;
  request.title = std::move(title);
  return {request};
}

// The answer a pending request got, once it has one.
std::string answer_of(orv_core::present::PresentFuture& future) {
  // Polls once with an empty waker: the test only looks at the present state and does not wait to
  // be woken.
  auto answer = future.poll(orv_async::Waker());
  if (answer.is_pending()) return "pending";
  // Each kind of answer becomes a short string that can be compared directly. A paths answer shows
  // its first path, and any kind not listed reads as "dismissed".
  return std::visit(
      [](const auto& a) -> std::string {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, orv_spec::DialogAnswerButton>)
          return "button " + std::to_string(a.index);
        else if constexpr (std::is_same_v<A, orv_spec::DialogAnswerText>)
          return "text " + a.text;
        else if constexpr (std::is_same_v<A, orv_spec::DialogAnswerPaths>)
          return "paths " + a.paths.at(0);
        else
          return "dismissed";
      },
      answer.value());
}

// Scripted mode keeps requests pending until a Respond step answers them. AssertPresented and
// Respond both work on the oldest one, so the second prompt is reached only after the first is
// answered.
TEST(PresentationSteps, ScriptedPromptsAreAssertedAndAnsweredOldestFirst) {
  StepFixture tree;
  ASSERT_EQ(run_shown(steps::DialogMode{orv_script_protocol::DialogMode::Scripted}), "ok");
  EXPECT_EQ(run_shown(steps::AssertNotPresented{}), "ok");
  EXPECT_EQ(run_shown(steps::AssertPresented{}), "failed no modal presented (retryable)");
  EXPECT_EQ(run_shown(steps::Respond{.text = "x"}), "failed no modal to respond to (retryable)");

  auto first = orv_core::present::present(prompt("\u2068Rename\u2069 trip"));
  auto second = orv_core::present::present(prompt("Second"));
  // The failure prints the title as given, isolates escaped, whereas AssertPresented ignores them
  // and matches plain "Rename trip".
  EXPECT_EQ(run_shown(steps::AssertNotPresented{}),
            R"(failed unanswered presentation: "\u{2068}Rename\u{2069} trip" (retryable))");
  EXPECT_EQ(run_shown(steps::AssertPresented{}), "ok");
  EXPECT_EQ(run_shown(steps::AssertPresented{"Rename trip"}), "ok");
  // "Second" is pending too, but it is not the oldest, so asking for it fails.
  EXPECT_EQ(run_shown(steps::AssertPresented{"Second"}),
            R"(failed modal title "Rename trip" != expected "Second" (retryable))");
  // Changing the mode is refused while prompts are open, and without a retryable mark, because
  // only answering them can clear the way.
  EXPECT_EQ(run_shown(steps::DialogMode{orv_script_protocol::DialogMode::Native}),
            "failed answer pending dialogs with respond before changing dialog_mode");
  EXPECT_EQ(run_shown(steps::DialogMode{orv_script_protocol::DialogMode::Scripted}), "ok") << "the mode in force";

  EXPECT_EQ(run_shown(steps::Respond{.button = 1, .text = "Lisbon"}), "ok");
  EXPECT_EQ(answer_of(first), "text Lisbon") << "text wins over the button";
  EXPECT_EQ(answer_of(second), "pending");
  // Dismissing wins over a text in the same step, just as a text won over the button above.
  EXPECT_EQ(run_shown(steps::Respond{.text = "y", .dismiss = true}), "ok");
  EXPECT_EQ(answer_of(second), "dismissed");
  EXPECT_EQ(run_shown(steps::AssertNotPresented{}), "ok");
  // The same change that was refused with two prompts open succeeds now that both are answered.
  ASSERT_EQ(run_shown(steps::DialogMode{orv_script_protocol::DialogMode::Native}), "ok");
}

TEST(PresentationSteps, AnswersFromFieldsAndPaths) {
  StepFixture tree;
  ASSERT_EQ(run_shown(steps::DialogMode{orv_script_protocol::DialogMode::Scripted}), "ok");
  // A relative path in a Respond step is joined to this directory, so "a/b.txt" becomes
  // "/base/dir/a/b.txt"; an absolute path is passed on unchanged.
  orv_spec::set_relative_path_base_dir("/base/dir");
  // A step with no field set dismisses the prompt. A negative button is refused without answering,
  // so that request stays pending.
  const struct {
    steps::Respond step;
    std::string outcome;
    std::string answer;
  } cases[] = {
      {{}, "ok", "dismissed"},
      {{.button = 2}, "ok", "button 2"},
      {{.path = "a/b.txt"}, "ok", "paths /base/dir/a/b.txt"},
      {{.path = "/abs/c.txt"}, "ok", "paths /abs/c.txt"},
      {{.button = -1}, "failed respond: button must not be negative", "pending"},
  };
  for (const auto& c : cases) {
    auto future = orv_core::present::present(prompt("p"));
    EXPECT_EQ(run_shown(c.step), c.outcome) << c.answer;
    EXPECT_EQ(answer_of(future), c.answer);
    // The refused answer left its request open. Without this dismissal it would remain the oldest,
    // and the later steps would act on it instead of on their own prompt.
    if (c.answer == "pending") run_shown(steps::Respond{.dismiss = true});
  }
  // The byte 0xFF never occurs in valid UTF-8, so the joined path cannot be passed on as text and
  // the step fails instead of answering.
  orv_spec::set_relative_path_base_dir(std::string("/base/\xFF"));
  auto future = orv_core::present::present(prompt("p"));
  EXPECT_EQ(run_shown(steps::Respond{.path = "a.txt"}), "failed respond: path is not valid UTF-8")
      << "never a different file";
  // The failed step did not answer the prompt, and an open prompt would make the change back to
  // Native fail.
  run_shown(steps::Respond{.dismiss = true});
  orv_spec::set_relative_path_base_dir(std::nullopt);
  ASSERT_EQ(run_shown(steps::DialogMode{orv_script_protocol::DialogMode::Native}), "ok");
}

}  // namespace
}  // namespace orv_script
