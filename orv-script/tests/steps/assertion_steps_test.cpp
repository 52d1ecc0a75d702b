// Presence, text, value, geometry, appearance, native-state and recorded
// event assertions over a FakeBackend tree.

#include <gtest/gtest.h>

#include "orv/core/conformance/conformance.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/spec/renderer_fallback.hpp"
#include "steps/step_fixture.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;
using orv_core::AnyValue;
using testing::run_shown;
using testing::StepFixture;

// Props reach StepFixture::add as an AnyValue, so the text is wrapped in LabelProps first; the
// string is taken by value and moved in.
AnyValue label(std::string text) { return AnyValue::of(orv_core::tree::LabelProps{.text = std::move(text)}); }

// The rows separate three questions: whether the element exists, whether its laid-out frame has
// any area, and what the native view reports. An absent element passes both AssertMissing and
// AssertHidden, while a present but flat one passes only AssertHidden.
TEST(PresenceSteps, VisibleMissingAndHidden) {
  StepFixture tree;
  // Height 0 gives "flat" a frame of 120 by 0. It is in the tree, yet has nothing visible, so
  // AssertVisible fails on it and AssertHidden passes.
  tree.fake->native_sizes["orv.label"] = {120, 0};
  // The three sliders share this non-empty size, so only the native description can tell them
  // apart. "hidden" counts as hidden despite its 120 by 40 frame, and "mute", which reports
  // nothing, counts as shown because of that frame.
  tree.fake->native_sizes["orv.slider"] = {120, 40};
  tree.add("orv.label", "flat");
  tree.add("orv.button", "shown");
  tree.described(tree.add("orv.slider", "hidden")).visible = false;
  tree.described(tree.add("orv.slider", "plain")).visible = true;
  tree.add("orv.slider", "mute");  // its view cannot be described
  const struct {
    orv_script_protocol::Step step;
    std::string outcome;
  } cases[] = {
      {steps::AssertVisible{"gone"}, R"(failed no element "gone" (retryable))"},
      {steps::AssertVisible{"flat"}, R"(failed "flat" has no visible frame (retryable))"},
      {steps::AssertVisible{"shown"}, "ok"},
      {steps::AssertMissing{"gone"}, "ok"},
      {steps::AssertMissing{"shown"}, R"(failed element "shown" is present (retryable))"},
      {steps::AssertHidden{"gone"}, "ok"},
      {steps::AssertHidden{"flat"}, "ok"},
      {steps::AssertHidden{"hidden"}, "ok"},
      {steps::AssertHidden{"plain"}, R"(failed element "plain" is shown (retryable))"},
      {steps::AssertHidden{"mute"}, R"(failed element "mute" is shown (retryable))"},
  };
  // No row changes the tree, so the rows are independent and may be reordered or extended freely.
  for (const auto& c : cases) EXPECT_EQ(run_shown(c.step), c.outcome) << orv_script_protocol::step_op_name(c.step);
}

// The isolate characters U+2068 and U+2069 are dropped from the found text before comparing, and
// the failure prints it without them. Everything else must match exactly: "Y" and "y " both fail
// against "y".
TEST(PresenceSteps, TextComparesExactlyWithoutIsolates) {
  StepFixture tree;
  tree.add("orv.label", "l", label("y"));
  tree.add("orv.label", "isolated", label("\u2068Ann\u2069 says hi"));
  // This label holds nothing but isolates, so it reads as empty and satisfies a step that gives no
  // text. The same bare step on "l" fails with expected "", which shows that a missing text means
  // the empty string, not "skip the check".
  tree.add("orv.label", "empty", label("\u2068\u2069"));
  // A key takes precedence over the text: the row with both has the matching text "y", but still
  // fails, because the unknown key resolves to its own name in angle brackets and that is what
  // gets compared.
  const struct {
    steps::AssertText step;
    std::string outcome;
  } cases[] = {
      {{.id = "l", .text = "x"}, R"(failed "l": expected "x", found "y" (retryable))"},
      {{.id = "l", .text = "Y"}, R"(failed "l": expected "Y", found "y" (retryable))"},
      {{.id = "l", .text = "y "}, R"(failed "l": expected "y ", found "y" (retryable))"},
      {{.id = "l", .text = "y"}, "ok"},
      {{.id = "isolated", .text = "Ann says hi"}, "ok"},
      {{.id = "isolated", .text = "Bob"}, R"(failed "isolated": expected "Bob", found "Ann says hi" (retryable))"},
      {{.id = "empty"}, "ok"},
      {{.id = "l"}, R"(failed "l": expected "", found "y" (retryable))"},
      {{.id = "l", .text = "y", .key = "no-such-message"},
       R"(failed "l": expected "⟨no-such-message⟩", found "y" (retryable))"},
      {{.id = "gone", .text = "y"}, R"(failed no element "gone" (retryable))"},
  };
  // The text is optional in the step, so the failure label prints "-" for the rows that leave it
  // out.
  for (const auto& c : cases) EXPECT_EQ(run_shown(c.step), c.outcome) << c.step.id << " " << c.step.text.value_or("-");
}

// Redaction touches only the message, not the comparison: the right secret still passes through
// both AssertText and AssertValue. The probe printed by a failing AssertValue hides the text, but
// keeps the value and the flag.
TEST(PresenceSteps, ASecureFieldIsComparedButItsTextNeverShown) {
  StepFixture tree;
  const auto field = [](std::string text) {
    return AnyValue::of(orv_core::tree::TextFieldProps{.text = std::move(text)});
  };
  const auto pin = tree.add("orv.text_field", "pin", field("s3cret"));
  // Being secure is a separate property set on the existing node, not part of TextFieldProps, so
  // it takes its own backend call after the add.
  orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) {
    t.set_secure(pin, AnyValue::of(orv_core::tree::TextOptions{.secure = 1}));
  });
  // An ordinary field serves as the control: its found text "Rome" is printed in full, so the
  // redaction above comes from the secure option and not from the element kind.
  tree.add("orv.text_field", "city", field("Rome"));
  const struct {
    orv_script_protocol::Step step;
    std::string outcome;
  } cases[] = {
      {steps::AssertText{.id = "pin", .text = "s3cret"}, "ok"},
      {steps::AssertText{.id = "pin", .text = "guess"}, R"(failed "pin": expected "guess", found <redacted> (retryable))"},
      {steps::AssertValue{.id = "pin", .value = orv_json::Value("s3cret")}, "ok"},
      {steps::AssertValue{.id = "pin", .value = orv_json::Value(1)},
       R"(failed "pin": expected 1, probe text=<redacted> value=0 flag=false (retryable))"},
      {steps::AssertText{.id = "city", .text = "Oslo"}, R"(failed "city": expected "Oslo", found "Rome" (retryable))"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_shown(c.step), c.outcome) << orv_script_protocol::step_op_name(c.step);
}

// The JSON type of the expected value chooses which part of the probe is compared: a number
// against the value, a string against the text, a boolean against the flag. Null and arrays match
// nothing.
TEST(PresenceSteps, ValueByJsonType) {
  StepFixture tree;
  const auto slider = tree.add("orv.slider", "s");
  const auto toggle = tree.add("orv.toggle", "t", AnyValue::of(orv_core::tree::ToggleProps{.on = 1}));
  // Writes number and text together on the one slider. Each row overwrites both, so nothing
  // carries over from the row before.
  auto set = [&](double number, std::string text) {
    orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) { t.set_value(slider, number, text); });
  };
  // Numbers match loosely: 2.6 and 3.4 both pass for 3, but 3.5 does not. With number 7 and text
  // "3", the expected string "3" still passes, since the number plays no part. Isolates are
  // ignored on either side, as the last two rows show.
  const struct {
    double number;
    const char* text;
    orv_json::Value expected;
    bool ok;
  } cases[] = {
      {2.6, "", orv_json::Value(3), true},  {3.4, "", orv_json::Value(3), true},
      {3.5, "", orv_json::Value(3), false}, {3, "3", orv_json::Value("3"), true},
      {7, "3", orv_json::Value("3"), true}, {3, "x", orv_json::Value("3"), false},
      {3, "3", orv_json::Value(), false},   {3, "3", orv_json::Value(orv_json::Array{3}), false},
      {3, "\u2068Ann\u2069", orv_json::Value("Ann"), true}, {3, "Ann", orv_json::Value("\u2068Ann\u2069"), true},
  };
  for (const auto& c : cases) {
    set(c.number, c.text);
    // Only the start of the outcome is checked, because these rows are about match or mismatch;
    // the exact wording is pinned down after the loop.
    EXPECT_EQ(run_shown(steps::AssertValue{.id = "s", .value = c.expected}).starts_with("ok"), c.ok)
        << c.number << " " << c.text;
  }
  set(0.25, "a\"b");
  // The quote inside the text must come out escaped in the probe, otherwise the end of the text
  // could not be told from the fields after it.
  EXPECT_EQ(run_shown(steps::AssertValue{.id = "s", .value = orv_json::Value()}),
            R"(failed "s": expected null, probe text="a\"b" value=0.25 flag=false (retryable))");
  EXPECT_EQ(run_shown(steps::AssertValue{.id = "t", .value = orv_json::Value(true)}), "ok") << "the flag only";
  EXPECT_EQ(run_shown(steps::AssertValue{.id = "t", .value = orv_json::Value(false)}),
            R"(failed "t": expected false, probe text="" value=0 flag=true (retryable))");
  (void)toggle;
}

// Each frame is checked twice, once as laid out by Orv and once as bounded by the native view.
// When the native bounds are not described, the layout half still decides, and "frame" is listed
// as unread.
TEST(GeometrySteps, FrameAsLaidOutAndAsNativelyBounded) {
  StepFixture tree;
  // The two widths lie either side of the default tolerance: 201.5 is refused for an expected 200,
  // while 200.8 is accepted.
  tree.fake->native_sizes["orv.wide"] = {201.5, 20};
  tree.fake->native_sizes["orv.fits"] = {200.8, 20};
  const auto wide = tree.add("orv.wide", "w");     // at y 0
  tree.add("orv.fits", "f");                       // at y 20
  const auto bounded = tree.add("orv.fits", "b");  // at y 40
  // The native width is 190 although the layout gives 200.8, so expecting 200.8 fails on the
  // native half alone. Expecting 200 with tolerance 11 passes both, being off by 0.8 and by 10.
  tree.described(bounded).bounds = orv_core::layout::Rect{0, 40, 190, 20};
  // The native view of "w" sits at y 10 while its layout is at y 0. Relative to "w", "b" is
  // therefore at 40 - 0 = 40 in the layout but at 40 - 10 = 30 natively, so neither 30 nor 40
  // satisfies both halves.
  tree.described(wide).bounds = orv_core::layout::Rect{0, 10, 201.5, 20};
  // Relative to "f", the layout y of "b" is 40 - 20 = 20. "f" has no described bounds, so no
  // native offset can be formed and the frame is unread even though "b" itself is described.
  const struct {
    steps::AssertFrame step;
    std::string outcome;
  } cases[] = {
      {{.id = "w", .width = 200}, R"(failed "w": Orv width 201.5 ≠ 200; native width 201.5 ≠ 200 (retryable))"},
      {{.id = "f", .width = 200}, R"(ok data {"unread":["frame"]})"},
      {{.id = "f"}, R"(ok data {"unread":["frame"]})"},
      {{.id = "b", .width = 200.8}, R"(failed "b": native width 190.0 ≠ 200.8 (retryable))"},
      {{.id = "b", .width = 200, .tolerance = 11}, "ok"},
      {{.id = "b", .y = 30, .relative_to = "w"}, R"(failed "b": Orv y 40.0 ≠ 30 (retryable))"},
      {{.id = "b", .y = 40, .relative_to = "w"}, R"(failed "b": native y 30.0 ≠ 40 (retryable))"},
      {{.id = "b", .y = 20, .relative_to = "f"}, R"(ok data {"unread":["frame"]})"},
      {{.id = "b", .relative_to = "gone"}, R"(failed no element "gone" (retryable))"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_shown(c.step), c.outcome) << c.step.id;
}

TEST(GeometrySteps, DisplayedStateWithToleranceAndUnreadParts) {
  StepFixture tree;
  const auto d = tree.add("orv.button", "d");
  const auto bare = tree.add("orv.button", "bare");
  // Held by reference so that the loop can change the opacity between rows. "bare" gets no such
  // entry, which is why its frame and background come back unread rather than failing.
  auto& state = tree.fake->visual_states[tree.view_of(d)];
  state.bounds = orv_core::layout::Rect{0, 0, 120, 32};
  // The green 0.502 is close to 0x80 / 255, so "#ff8000" matches in either letter case. The fourth
  // component, 0.3, does not stop that match, as the step's colour names only red, green and blue.
  state.background = std::array{1.0, 0.502, 0.0, 0.3};
  (void)bare;
  // The default tolerance is 0.05: opacity 0.54 passes for 0.5 and 0.56 does not. Every mismatch
  // is listed, so against "#0080ff" both red and blue appear while the matching green stays out. A
  // malformed colour is reported before the element is looked up, hence the "#fff" message for
  // "gone".
  const struct {
    double opacity;
    steps::AssertDisplayed step;
    std::string outcome;
  } cases[] = {
      {0.54, {.id = "d", .opacity = 0.5}, "ok"},
      {0.56, {.id = "d", .opacity = 0.5}, R"(failed "d": displayed opacity 0.560 ≠ expected 0.500 ±0.05)"},
      {0.56, {.id = "d", .opacity = 0.5, .tolerance = 0.1}, "ok"},
      {0.56, {.id = "d", .width = 120.09, .tolerance = 0.1}, "ok"},
      {0.56,
       {.id = "d", .width = 120.2, .tolerance = 0.1},
       R"(failed "d": displayed frame 120.000 ≠ expected 120.200 ±0.1)"},
      {1, {.id = "d", .background = "#ff8000"}, "ok"},
      {1, {.id = "d", .background = "#FF8000"}, "ok"},
      {1,
       {.id = "d", .opacity = 0.2, .background = "#0080ff"},
       R"(failed "d": displayed opacity 1.000 ≠ expected 0.200 ±0.05; displayed background 1.000 ≠ expected 0.000 ±0.05; displayed background 0.000 ≠ expected 1.000 ±0.05)"},
      {1, {.id = "d", .tx = 0, .ty = 0}, R"(ok data {"unread":["translation"]})"},
      {1, {.id = "bare", .width = 3, .background = "#000000"}, R"(ok data {"unread":["frame","background"]})"},
      {1, {.id = "gone", .background = "#fff"}, R"(failed assert_displayed: "#fff" is not #rrggbb)"},
      {1, {.id = "gone", .opacity = 1}, R"(failed no element "gone" (retryable))"},
  };
  for (const auto& c : cases) {
    // Must be set before the step runs, since the row's expected outcome depends on this opacity.
    state.opacity = c.opacity;
    EXPECT_EQ(run_shown(c.step), c.outcome) << c.step.id << " " << c.opacity;
  }
}

// The application rebuilds the element in an effect still pending when the
// step begins: what is compared is what the element shown after the step's
// catch-up displays, not an empty reading of the node that went.
TEST(GeometrySteps, DisplayedStateOfAnElementRebuiltAsTheStepBegins) {
  StepFixture tree;
  orv_core::tree::NodeId shown = tree.add("orv.button", "d");
  // The effect lives in its own scope so that the test can end it explicitly.
  const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
  const auto rebuild = orv_reactive::Signal<int>::create(0);
  orv_reactive::with_scope(scope, [&] {
    orv_reactive::Effect::create([&] {
      // Reading the signal subscribes the effect, and returning on 0 keeps the original element in
      // place until the signal is set.
      if (rebuild.get() == 0) return;
      orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) { t.remove_node(shown); });
      // The replacement takes the same id, so the step's lookup by "d" finds it. Assigning to the
      // captured variable keeps it pointing at the live node.
      shown = tree.add("orv.button", "d");
      tree.fake->visual_states[tree.view_of(shown)].opacity = 0.2;
    });
  });
  rebuild.set(1);
  // Only the new node has a displayed opacity, 0.2. Had the step read the removed one, the outcome
  // would list the opacity as unread instead of failing on the value.
  EXPECT_EQ(run_shown(steps::AssertDisplayed{.id = "d", .opacity = 0.5}),
            R"(failed "d": displayed opacity 0.200 ≠ expected 0.500 ±0.05)");
  // The effect captures the fixture and the node id by reference, so it is disposed before those
  // locals go out of scope.
  scope.dispose();
}

// Fields the step leaves out are not compared, so a bare id succeeds. Fields that are given but
// not reported natively are listed as unread, in a success that differs from a plain "ok".
TEST(NativeStep, ComparesReportedStatesAndListsUnreadOnes) {
  StepFixture tree;
  auto& native = tree.described(tree.add("orv.slider", "n"));
  // The isolates are ignored when comparing with "Paris", but a mismatch prints the native text as
  // reported, with them escaped.
  native.text = "\u2068Paris\u2069";
  native.number = 1000.9;
  native.checked = true;
  // The native view says disabled while the Orv node is still enabled. Expecting true fails on the
  // native side, and expecting false fails on Orv's own state, so the two must agree.
  native.enabled = false;
  tree.add("orv.slider", "mute");
  const auto disabled = tree.add("orv.toggle", "off");
  // Here Orv's state is false and the native one is undescribed, so expecting false passes the Orv
  // check and leaves "enabled" unread.
  orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) { t.set_enabled(disabled, false); });
  const struct {
    steps::AssertNative step;
    std::string outcome;
  } cases[] = {
      {{.id = "n"}, "ok"},
      {{.id = "n", .text = "Paris", .number = 1000, .checked = true}, "ok"},
      {{.id = "n", .text = "Rome", .checked = false},
       R"(failed "n": native text "\u{2068}Paris\u{2069}" ≠ expected "Rome"; native checked true ≠ expected false )"
       "(retryable)"},
      {{.id = "n", .enabled = true}, R"(failed "n": native enabled false ≠ expected true (retryable))"},
      {{.id = "n", .visible = true}, R"(ok data {"unread":["visible"]})"},
      {{.id = "n", .enabled = false}, R"(failed "n": Orv has enabled=true, expected false (retryable))"},
      {{.id = "off", .enabled = false}, R"(ok data {"unread":["enabled"]})"},
      {{.id = "mute", .text = "a", .number = 1, .checked = true, .visible = true},
       R"(ok data {"unread":["text","number","checked","visible"]})"},
      {{.id = "gone"}, R"(failed no element "gone" (retryable))"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_shown(c.step), c.outcome) << c.step.id;

  // The slack grows with the number: at 1000, a native 1000.9 passed above and 1001.5 fails. At
  // 0.2, being off by 0.0009 passes and by 0.0011 fails.
  native.number = 1001.5;
  EXPECT_EQ(run_shown(steps::AssertNative{.id = "n", .number = 1000}),
            R"(failed "n": native number 1001.5 ≠ expected 1000 (retryable))");
  native.number = 0.2009;
  EXPECT_EQ(run_shown(steps::AssertNative{.id = "n", .number = 0.2}), "ok");
  native.number = 0.2011;
  EXPECT_EQ(run_shown(steps::AssertNative{.id = "n", .number = 0.2}),
            R"(failed "n": native number 0.2011 ≠ expected 0.2 (retryable))");
  // The description still holds checked = true, but a withheld state counts as unread, not as a
  // mismatch or a match.
  tree.fake->withheld = {"checked"};
  EXPECT_EQ(run_shown(steps::AssertNative{.id = "n", .checked = true}), R"(ok data {"unread":["checked"]})");
}

TEST(RecordedSteps, OpenedUrlsAnnouncementsAndPlaceholders) {
  StepFixture tree;
  EXPECT_EQ(run_shown(steps::AssertOpenedUrl{"https://a.example/"}),
            R"(failed "https://a.example/" was not opened (opened: []) (retryable))")
      << "nothing is recorded while recording is off";
  // Recording is switched through a free function and not through the fixture, so the test turns
  // it off again once the recorded lists have been checked.
  orv_core::conformance::set_conformance_mode(true);
  orv_core::conformance::record_opened_url("https://a.example/");
  // Repeats are kept: the failure below lists the address twice. The comparison is exact, so
  // leaving out the final slash is enough to miss.
  orv_core::conformance::record_opened_url("https://a.example/");
  orv_core::conformance::record_announcement("Saved \u2068Trip\u2069");
  EXPECT_EQ(run_shown(steps::AssertOpenedUrl{"https://a.example/"}), "ok");
  EXPECT_EQ(
      run_shown(steps::AssertOpenedUrl{"https://a.example"}),
      R"(failed "https://a.example" was not opened (opened: ["https://a.example/", "https://a.example/"]) (retryable))");
  // An announcement must match as a whole once isolates are ignored, so "Saved" alone fails
  // against "Saved Trip".
  EXPECT_EQ(run_shown(steps::AssertAnnounced{"Saved Trip"}), "ok");
  EXPECT_EQ(run_shown(steps::AssertAnnounced{"Saved"}),
            R"(failed "Saved" was not announced (announced: ["Saved \u{2068}Trip\u{2069}"]) (retryable))");
  orv_core::conformance::set_conformance_mode(false);

  // The kinds are noted second before first, yet the message names zz-first first, so the listing
  // does not follow the order of recording.
  orv_spec::note_missing_renderer("orv.zz-second", "fake");
  orv_spec::note_missing_renderer("orv.zz-first", "fake");
  // Kinds noted by other tests would otherwise appear in the message and break the exact
  // comparison, so all but this test's own two start out allowed.
  std::vector<std::string> allow;
  for (std::string_view kind : orv_spec::missing_renderer_kinds())
    if (!kind.starts_with("orv.zz-")) allow.emplace_back(kind);  // recorded elsewhere in this process
  EXPECT_EQ(run_shown(steps::AssertNoPlaceholders{allow}),
            "failed rendered a placeholder for orv.zz-first, orv.zz-second — no renderer on this backend. Enable "
            "the piece's feature for this toolkit, or add the kind to `allow:` if the gap is intended. (retryable)");
  allow.push_back("orv.zz-first");
  allow.push_back("orv.ZZ-second");
  EXPECT_TRUE(
      run_shown(steps::AssertNoPlaceholders{allow}).starts_with("failed rendered a placeholder for orv.zz-second —"))
      << "allowed in another letter case is not allowed";
  allow.push_back("orv.zz-second");
  EXPECT_EQ(run_shown(steps::AssertNoPlaceholders{allow}), "ok");
}

}  // namespace
}  // namespace orv_script
