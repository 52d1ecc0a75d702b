/*
 * Drives sliders, toggles, text fields, text areas, pickers and cursors through the backend and
 * compares the calls that reach the fake shim. Events go the other way: shim.fire runs the
 * callback a control registered when it was made, and what the backend accepts lands in
 * `delivered`. Many tests turn on telling a user's edit from the control's echo of the backend's
 * own write. The layout direction is a global setting read when a control is made, so it has to be
 * set before create(). The secure field tests first choose the shim's answers, then call secure(),
 * which may replace the control.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orv/core/backend/cursor.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/toolkit_winui/cursors.hpp"
#include "orv/toolkit_winui/input_controls.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
namespace tree = orv_core::tree;
namespace kind = orv_core::tree::event_kind;

class InputControls : public ::testing::Test, public testing::WinuiFixture {
 protected:
  // Tests here switch the global layout direction. Putting it back in the destructor also covers a
  // test that a failed ASSERT ends early.
  ~InputControls() override { orv_core::settings::set_layout_rtl(0); }
  // `context` is the value that later comes back with the control's events; tests that don't check
  // it keep the default.
  orv_core::NativeHandle create(std::string_view kind, AnyValue props, std::uint64_t context = 7) {
    return backend.create_view(kind, props, context);
  }
  WinuiBackend backend{orv_spec::renderer_registry_build()};
};

TEST_F(InputControls, SliderSteps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    tree::SliderProps props;
    double step;
  };
  // The first field says whether a step is given. If not, the step is the range divided by 1000:
  // from 0 to 1 that is 0.001. An empty range, a zero step or a range that is not a number would
  // leave no usable step, so 1e-9 takes its place.
  const Case kCases[] = {
      {{0, 0, 0, 0, 1}, 0.001},        // a thousandth of the range
      {{0, 0, 5, 5, 5}, 1e-9},         // an empty range
      {{1, 0.25, 0, 0, 1}, 0.25},      // the given step
      {{1, 0, 0, 0, 1}, 1e-9},         // a zero step
      {{0, 0, 0, 0, nan}, 1e-9},       // not a number
  };
  for (const Case& c : kCases) EXPECT_DOUBLE_EQ(slider_step(c.props), c.step) << c.props.step;
  // The sixth field is the enabled flag. With 0 the slider is still created with its step and then
  // disabled by a call of its own.
  backend.dispose_view(create("orv.slider", AnyValue::of(tree::SliderProps{0, 0, 0.5, 0, 1, 0})));
  const auto made = shim.last("orv_xaml_slider_new");
  EXPECT_DOUBLE_EQ(made.real(3), 0.001);
  EXPECT_EQ(shim.last("orv_xaml_set_enabled").integer(1), 0);
}

TEST_F(InputControls, TogglesAndSlidersTakeOnlyTheirOwnUpdates) {
  const orv_core::NativeHandle check = create("orv.toggle", AnyValue::of(tree::ToggleProps{1, 1, 1}));
  EXPECT_EQ(shim.count("orv_xaml_checkbox_new"), 1u);
  // Runs the integer callback that was registered when the checkbox was made, as if the user had
  // cleared it.
  shim.fire<OrvXamlIntCallback>("orv_xaml_checkbox_new", 0);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].event.kind, kind::toggled);
  const orv_core::NativeHandle slider = create("orv.slider", AnyValue::of(tree::SliderProps{}));
  shim.clear_log();
  // The update's first field picks what it changes: 1 the enabled flag, 0 the value. {1, 0}
  // therefore disables the toggle and {0, 1} turns it on.
  backend.update_view(check, "orv.toggle", AnyValue::of(tree::ToggleUpdate{1, 0}), std::nullopt);
  backend.update_view(check, "orv.toggle", AnyValue::of(tree::ToggleUpdate{0, 1}), std::nullopt);
  // A toggle's update sent to a slider. It is ignored, though its numbers could be read as an
  // enabled flag or a value.
  backend.update_view(slider, "orv.slider", AnyValue::of(tree::ToggleUpdate{0, 1}), std::nullopt);
  backend.update_view(slider, "orv.slider", AnyValue::of(tree::SliderUpdate{0, 0, 0.75}), std::nullopt);
  backend.update_view(slider, "orv.slider", AnyValue::of(tree::SliderUpdate{1, 1, 0}), std::nullopt);
  // Five updates leave four calls. Elements are numbered in the order they were made: e1 is the
  // checkbox, e2 the slider.
  EXPECT_EQ(shim.log(), (std::vector<std::string>{"orv_xaml_set_enabled(e1, 0)", "orv_xaml_toggle_set_on(e1, 1)",
                                                  "orv_xaml_slider_set_value(e2, 0.75)",
                                                  "orv_xaml_set_enabled(e2, 1)"}));
  backend.dispose_view(check);
  backend.dispose_view(slider);
}

TEST_F(InputControls, TextFieldAlignmentFollowsTheLayoutDirection) {
  struct Case {
    bool rtl;
    std::uint8_t alignment;
    std::optional<std::int64_t> shim;  // none: the native left alignment stays
  };
  // These codes name a physical side, so start and end swap with the direction. Alignment 0 needs
  // no call left to right and becomes 2 right to left; alignment 2 does the reverse. Centre is 1
  // both ways, and right to left 3 is treated like 0.
  const Case kCases[] = {{false, 0, std::nullopt}, {true, 0, 2},  {false, 1, 1}, {true, 1, 1},
                         {false, 2, 2},            {true, 2, std::nullopt},      {true, 3, 2}};
  for (const Case& c : kCases) {
    orv_core::settings::set_layout_rtl(c.rtl ? 1 : 0);
    tree::TextFieldProps props;
    props.alignment = c.alignment;
    shim.clear_log();
    backend.dispose_view(create("orv.text_field", AnyValue::of(props)));
    const std::size_t calls = shim.count("orv_xaml_label_set_alignment");
    EXPECT_EQ(calls, c.shim ? 1u : 0u) << c.rtl << int(c.alignment);
    // Reads the call only if there was exactly one, since the expectation above does not stop the
    // test.
    if (c.shim && calls == 1) {
      EXPECT_EQ(shim.last("orv_xaml_label_set_alignment").integer(1), *c.shim);
    }
  }
}

TEST_F(InputControls, ControlsMadeWhileLayoutRunsRightToLeftAreMirroredFromTheStart) {
  struct Case {
    std::string_view kind;
    AnyValue props;
  };
  const Case kCases[] = {{"orv.slider", AnyValue::of(tree::SliderProps{0, 0, 0, 10, 5})},
                         {"orv.toggle", AnyValue::of(tree::ToggleProps{})},
                         {"orv.picker", AnyValue::of(tree::PickerProps{})},
                         {"orv.piece.combobox", AnyValue::of(tree::ComboProps{})},
                         {"orv.button", AnyValue::of(tree::ButtonProps{.title = "Add", .icon = tree::ButtonIcon{"plus"}})},
                         {"orv.piece.datepicker", AnyValue::of(tree::DatePickerProps{})}};
  for (bool rtl : {false, true}) {
    // Set before the views are created, because it is the creation that must send the flow
    // direction.
    orv_core::settings::set_layout_rtl(rtl ? 1 : 0);
    for (const Case& c : kCases) {
      SCOPED_TRACE(::testing::Message() << c.kind << (rtl ? " right to left" : " left to right"));
      shim.clear_log();
      backend.dispose_view(backend.create_view(c.kind, c.props, 7));
      // Left to right is the native state, so no call is expected then; right to left takes
      // exactly one.
      ASSERT_EQ(shim.count("orv_xaml_set_flow_direction"), rtl ? 1u : 0u);
      if (rtl) {
        EXPECT_EQ(shim.last("orv_xaml_set_flow_direction").integer(1), 1);
      }
    }
  }
}

TEST_F(InputControls, ATextFieldMadeRightToLeftIsARightToLeftParagraphAlignedFromItsReadingStart) {
  struct Case {
    std::uint8_t alignment;
    std::int64_t direction_alignment;  // left, centre or right, read from the reading start
  };
  // Unlike the alignment call, this one counts from the reading start, so nothing is swapped: 0
  // stays 0 and 2 stays 2, while 3 falls back to 0.
  const Case kCases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}};
  for (bool rtl : {false, true}) {
    orv_core::settings::set_layout_rtl(rtl ? 1 : 0);
    for (const Case& c : kCases) {
      SCOPED_TRACE(::testing::Message() << "rtl " << rtl << ", alignment " << int(c.alignment));
      tree::TextFieldProps props;
      props.alignment = c.alignment;
      shim.clear_log();
      backend.dispose_view(create("orv.text_field", AnyValue::of(props)));
      ASSERT_EQ(shim.count("orv_xaml_label_set_direction"), rtl ? 1u : 0u);
      // Left to right there was no direction call, so there are no arguments to read.
      if (!rtl) continue;
      const auto direction = shim.last("orv_xaml_label_set_direction");
      EXPECT_EQ(direction.integer(1), 1);
      EXPECT_EQ(direction.integer(2), c.direction_alignment);
    }
  }
}

TEST_F(InputControls, ATextAreaMadeRightToLeftIsARightToLeftParagraphFromItsReadingStart) {
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    orv_core::settings::set_layout_rtl(rtl ? 1 : 0);
    shim.clear_log();
    // The props name no alignment, so the 0 expected below is what a text area uses by itself.
    backend.dispose_view(create("orv.text_area", AnyValue::of(tree::TextAreaProps{"Notes"})));
    ASSERT_EQ(shim.count("orv_xaml_label_set_direction"), rtl ? 1u : 0u);
    if (!rtl) continue;
    const auto direction = shim.last("orv_xaml_label_set_direction");
    EXPECT_EQ(direction.integer(1), 1);
    EXPECT_EQ(direction.integer(2), 0) << "aligned from the reading start";
  }
}

TEST_F(InputControls, TextFieldUpdates) {
  const orv_core::NativeHandle field = create("orv.text_field", AnyValue::of(tree::TextFieldProps{"Lis"}));
  EXPECT_EQ(shim.count("orv_xaml_set_field_key_handler"), 1u);
  // `start` is fixed here, at the log's length after creation. Each later call returns everything
  // logged since then, not since the previous call.
  const auto since = [&, start = shim.log().size()] {
    const std::vector<std::string> all = shim.log();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(start), all.end());
  };
  using Update = tree::TextFieldUpdate;
  // The flag marks text that came from the field itself. Writing it back would be a needless write
  // into a field the user is typing in.
  backend.update_view(field, "orv.text_field", AnyValue::of(Update{Update::SetText{"Lisbon", true}}), std::nullopt);
  EXPECT_TRUE(since().empty());  // typed by the user: the field shows it already
  backend.update_view(field, "orv.text_field", AnyValue::of(Update{Update::SetText{"Porto"}}), std::nullopt);
  // The end, 2^40, does not fit the shim's 32-bit argument and is held at 2147483647 instead of
  // wrapping.
  backend.update_view(field, "orv.text_field", AnyValue::of(Update{Update::Select{5, 1ull << 40}}), std::nullopt);
  // The label update makes no shim call, so the list below has two entries for three updates.
  backend.update_view(field, "orv.text_field", AnyValue::of(Update{Update::FieldLabel{"City"}}), std::nullopt);
  EXPECT_EQ(since(), (std::vector<std::string>{"orv_xaml_text_field_set_text(e1, \"Porto\")",
                                                  "orv_xaml_text_field_select(e1, 5, 2147483647)"}));
  // The field's echo of the backend's own write is not an edit.
  shim.fire<OrvXamlTextCallback>("orv_xaml_text_field_new", "Porto");
  EXPECT_TRUE(delivered.empty());
  // Text that differs from the backend's last write, "Porto", counts as the user's edit and is
  // delivered.
  shim.fire<OrvXamlTextCallback>("orv_xaml_text_field_new", "Portimão");
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(payload<std::string>(0), "Portimão");
  backend.dispose_view(field);
}

TEST_F(InputControls, PickerOptionsOnePerLine) {
  struct Case {
    std::vector<std::string> options;
    std::string text;
  };
  // The options travel as one text with a line each. A line break inside an option would split it
  // in two and shift the index of every option after it, so it becomes a space, and so does a
  // carriage return.
  const Case kCases[] = {{{"Economy", "Business", "First"}, "Economy\nBusiness\nFirst"},
                         {{}, ""},
                         {{"Window\nseat", "Aisle\r"}, "Window seat\nAisle "}};
  for (const Case& c : kCases) {
    backend.dispose_view(create("orv.picker", AnyValue::of(tree::PickerProps{1, c.options})));
    EXPECT_EQ(shim.last("orv_picker_xaml_new").text(1), c.text);
  }
  shim.clear_log();
  const orv_core::NativeHandle picker = create("orv.picker", AnyValue::of(tree::PickerProps{0, {"a"}, 0}));
  // rfind from position 0 can match only at the start, so this tests the call's name without its
  // arguments.
  EXPECT_EQ(shim.log()[0].rfind("orv_picker_xaml_new(", 0), 0u);
  // Clearing the log does not restart the element numbers: three pickers came before, so this one
  // is e4.
  EXPECT_EQ(shim.log()[1], "orv_picker_xaml_set_enabled(e4, 0)");  // created first, then disabled
  backend.update_view(picker, "orv.picker", AnyValue::of(tree::PickerUpdate{tree::PickerUpdate::Options{{"x", "y"}}}),
                      std::nullopt);
  EXPECT_EQ(shim.last("orv_picker_xaml_set_options").text(1), "x\ny");
  shim.fire<OrvXamlIntCallback>("orv_picker_xaml_new", 1);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(payload<std::int64_t>(0), 1);
  backend.dispose_view(picker);
}

// The control reports the selection a refill or a new index gives it, as a
// user's choice is reported, and inside the backend's call: that report is
// the backend's own echo. A choice after the call is the user's.
TEST_F(InputControls, APickersAnswerToTheBackendsWriteIsNoChoice) {
  using Update = tree::PickerUpdate;
  const orv_core::NativeHandle picker = create("orv.picker", AnyValue::of(tree::PickerProps{1, {"a", "b"}}));
  const Update kWrites[] = {Update{Update::Options{{"x", "y", "z"}}}, Update{Update::SelectedIndex{2}}};
  // Makes the fake answer each write from inside the call, reporting index 0 through the callback
  // the picker registered when it was made.
  for (const char* entry : {"orv_picker_xaml_set_options", "orv_picker_xaml_set_selected"})
    shim.on(entry, [this](orv::testing::FakeCall&) { shim.fire<OrvXamlIntCallback>("orv_picker_xaml_new", 0); });
  for (const Update& write : kWrites) backend.update_view(picker, "orv.picker", AnyValue::of(write), std::nullopt);
  // Shows that both writes reached the control; otherwise the empty `delivered` below would prove
  // nothing.
  EXPECT_EQ(shim.count("orv_picker_xaml_set_options") + shim.count("orv_picker_xaml_set_selected"), 2u);
  EXPECT_TRUE(delivered.empty());
  // The same callback, now with no write in progress, is taken as the user's choice.
  shim.fire<OrvXamlIntCallback>("orv_picker_xaml_new", 1);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(payload<std::int64_t>(0), 1);
  backend.dispose_view(picker);
}

// A secure field has two shim answers behind it: orv_xaml_field_set_secure gives the replacement
// control or null, and orv_xaml_field_is_secure says whether the field hides its text. Null with 0
// is the failed case most of these tests start from.
class SecureFields : public InputControls {
 protected:
  // When the result says rebuilt, the caller must go on with its `view` and no longer with
  // `field`.
  orv_core::Rebuild secure(orv_core::NativeHandle field, std::uint8_t on, std::uint8_t keyboard) {
    tree::TextOptions options;
    options.secure = on;
    options.keyboard_kind = keyboard;
    return backend.set_secure(field, AnyValue::of(options));
  }
};

TEST_F(SecureFields, KeyboardKindsGiveInputScopeAndOptions) {
  const orv_core::NativeHandle field = create("orv.text_field", AnyValue::of(tree::TextFieldProps{}));
  // Null means no replacement control, so the same field can be used for every row.
  shim.answer("orv_xaml_field_set_secure", static_cast<const void*>(nullptr));
  struct Case {
    std::uint8_t keyboard;
    std::int64_t scope, options;
  };
  // The rows give the input scope and an option value per keyboard kind. Kinds 6 and 10 share
  // scope 5 and differ only in the option; 11 and 200 get the plain 0, 0.
  const Case kCases[] = {{0, 0, 0}, {1, 1, 1}, {6, 5, 0}, {10, 5, 1}, {11, 0, 0}, {200, 0, 0}};
  for (const Case& c : kCases) {
    // Turning secure off on a plain field rebuilds nothing but still types it.
    EXPECT_FALSE(secure(field, 0, c.keyboard).rebuilt);
    const auto type = shim.last("orv_xaml_field_set_type");
    EXPECT_EQ(type.integer(2), c.scope) << int(c.keyboard);
    EXPECT_EQ(type.integer(3), c.options) << int(c.keyboard);
  }
  backend.dispose_view(field);
}

TEST_F(SecureFields, ARebuiltFieldKeepsWhatWasAttached) {
  // The context matches the node id word used for the gesture below, so the event at the end can
  // be traced to this field.
  const orv_core::NativeHandle field = create("orv.text_field", AnyValue::of(tree::TextFieldProps{}), 42);
  const orv_core::NativeHandle box = create("orv.container", AnyValue());
  // The parent and the gesture are attached before the rebuild, so that it has something to carry
  // over.
  backend.attach_native(box, field, 0);
  backend.enable_gesture(field, tree::NodeId::from_word(42), 0);
  shim.answer("orv_xaml_field_is_secure", 1);
  const orv_core::Rebuild rebuild = secure(field, 1, 0);
  ASSERT_TRUE(rebuild.rebuilt);
  ElementHandle* rebuilt = element_of(rebuild.view);
  EXPECT_TRUE(shim.destroyed(element_of(field)));
  // The gesture and the loaded handler sat on the old control, which is destroyed, so both have to
  // be registered again on the new one.
  EXPECT_EQ(shim.last("orv_xaml_enable_gesture").element, rebuilt);
  EXPECT_EQ(shim.last("orv_xaml_on_control_loaded").element, rebuilt);
  shim.fire_on<OrvXamlGestureCallback>(rebuilt, "orv_xaml_enable_gesture", 0, 1.0, 2.0, 0.0, 0.0);
  // An assertion, because back() on an empty list is undefined.
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ(delivered.back().context, 42u);
  // The new control takes the old one's place among its siblings.
  backend.detach_native(box, rebuild.view);
  EXPECT_EQ(shim.last("orv_xaml_remove_child").args.size(), 2u);
  backend.dispose_view(rebuild.view);
  backend.dispose_view(box);
  // With both views disposed of, no element and no registry entry is left, neither of the old
  // control nor of the new one.
  EXPECT_TRUE(shim.live_handles().empty());
  EXPECT_EQ(testing::filled_registries(), std::vector<std::string>{});
}

TEST_F(SecureFields, AFailedRebuildNeverShowsTheCharacters) {
  orv::testing::LogCapture log;
  const orv_core::NativeHandle field = create("orv.text_field", AnyValue::of(tree::TextFieldProps{"s3cret"}), 5);
  // Together with the 0 answer below this is a failed attempt: no replacement, and the field still
  // shows its text.
  shim.answer("orv_xaml_field_set_secure", static_cast<const void*>(nullptr));
  shim.answer("orv_xaml_field_is_secure", 0);
  EXPECT_FALSE(secure(field, 1, 0).rebuilt);
  EXPECT_TRUE(log.contains("orv-toolkit-winui: a secure text field could not be rebuilt as a PasswordBox; its "
                           "characters are showing"));
  // With no secure control to show, the backend empties the field and disables it, so "s3cret"
  // does not stay on screen.
  EXPECT_EQ(shim.last("orv_xaml_text_field_set_text").text(1), "");
  EXPECT_EQ(shim.last("orv_xaml_set_enabled").integer(1), 0);
  // Emptying it is not the user's edit: the bound text is kept.
  shim.fire<OrvXamlTextCallback>("orv_xaml_text_field_new", "");
  // The echo of the emptying is dropped. Delivered as an edit, it would replace the program's text
  // with an empty one.
  EXPECT_TRUE(delivered.empty());
  backend.dispose_view(field);
}

// The program's later writes into a field left plain while meant secure
// (a saved password filled in, say) would show their characters: none
// reaches the field until secure is off again.
TEST_F(SecureFields, AFieldThatCouldNotBeMadeSecureShowsNoTextWrittenLater) {
  using Update = tree::TextFieldUpdate;
  const orv_core::NativeHandle field = create("orv.text_field", AnyValue::of(tree::TextFieldProps{}), 5);
  shim.answer("orv_xaml_field_set_secure", static_cast<const void*>(nullptr));
  shim.answer("orv_xaml_field_is_secure", 0);
  (void)secure(field, 1, 0);
  // Failing to secure the field can write to it as well, so the log is cleared to count only the
  // update that follows.
  shim.clear_log();
  backend.update_view(field, "orv.text_field", AnyValue::of(Update{Update::SetText{"s3cret", false}}), std::nullopt);
  EXPECT_EQ(shim.count("orv_xaml_text_field_set_text"), 0u);
  (void)secure(field, 0, 0);
  backend.update_view(field, "orv.text_field", AnyValue::of(Update{Update::SetText{"plain", false}}), std::nullopt);
  EXPECT_EQ(shim.last("orv_xaml_text_field_set_text").text(1), "plain") << "no longer meant secure";
  backend.dispose_view(field);
  EXPECT_EQ(testing::filled_registries(), std::vector<std::string>{});
}

// What the program writes while the field is held is kept, not dropped:
// once the field is secure (the same control, or one rebuilt), or no longer
// meant to be, it shows the latest text, and its echo is no edit of the
// user's.
TEST_F(SecureFields, TheTextWrittenWhileHeldShowsOnceTheFieldIsSecureOrPlain) {
  using Update = tree::TextFieldUpdate;
  // The three ways a held field is released: the same control turns secure, a replacement takes
  // over, or secure is switched off.
  enum Release { SecureInPlace, SecureRebuilt, Plain };
  for (const Release release : {SecureInPlace, SecureRebuilt, Plain}) {
    SCOPED_TRACE(int(release));
    // One fixture serves all three passes, so events from the pass before must not count here.
    delivered.clear();
    const orv_core::NativeHandle field = create("orv.text_field", AnyValue::of(tree::TextFieldProps{}), 5);
    shim.answer("orv_xaml_field_set_secure", static_cast<const void*>(nullptr));
    shim.answer("orv_xaml_field_is_secure", 0);
    (void)secure(field, 1, 0);
    // Two writes while held; only the later one may appear after the release.
    for (const char* text : {"first", "s3cret"})
      backend.update_view(field, "orv.text_field", AnyValue::of(Update{Update::SetText{text, false}}), std::nullopt);
    // Taken after the held writes, so the expected writes + 1 is the single write made by the
    // release.
    const std::size_t writes = shim.count("orv_xaml_text_field_set_text");
    // A null replacement with a secure answer of 1 stands for the control that became secure in
    // place.
    ElementHandle* replacement = release == SecureRebuilt ? orv_xaml_container_new() : nullptr;
    shim.answer("orv_xaml_field_set_secure", static_cast<const void*>(replacement));
    shim.answer("orv_xaml_field_is_secure", release == Plain ? 0 : 1);
    const orv_core::Rebuild rebuild = secure(field, release == Plain ? 0 : 1, 0);
    EXPECT_EQ(rebuild.rebuilt, release == SecureRebuilt);
    EXPECT_EQ(shim.count("orv_xaml_text_field_set_text"), writes + 1);
    const auto write = shim.last("orv_xaml_text_field_set_text");
    EXPECT_EQ(write.text(1), "s3cret");
    // The text must go to the control now in use; after a rebuild that is the replacement, not the
    // old element.
    EXPECT_EQ(write.element, rebuild.rebuilt ? replacement : element_of(field));
    // The text callback belongs to the call that made the control: the replacement registered its
    // own in orv_xaml_field_set_secure.
    if (rebuild.rebuilt) shim.fire<OrvXamlTextCallback>("orv_xaml_field_set_secure", "s3cret");
    else shim.fire<OrvXamlTextCallback>("orv_xaml_text_field_new", "s3cret");
    EXPECT_TRUE(delivered.empty());
    // After a rebuild the new view is the one to dispose of, and the registries must then be empty
    // on each of the three paths.
    backend.dispose_view(rebuild.rebuilt ? rebuild.view : field);
    EXPECT_EQ(testing::filled_registries(), std::vector<std::string>{});
  }
}

// A field left plain while meant secure stays disabled whatever enabled
// flag comes, and takes the last one asked once secure is off again.
TEST_F(SecureFields, AFieldThatCouldNotBeMadeSecureStaysDisabledUntilSecureIsOff) {
  using Update = tree::TextFieldUpdate;
  struct Case {
    std::uint8_t created_enabled;
    std::vector<bool> asked_while_held;  // alternately the field's own flag and the tree's
    std::int64_t after_release;
  };
  // The last flag asked wins, whichever way it came. With {1, {true, false}, 0} the field's own
  // update asks for true, the tree then asks for false, and the release gives 0. With nothing
  // asked, the flag from creation counts.
  const Case kCases[] = {{1, {true, true}, 1}, {1, {}, 1}, {0, {}, 0}, {1, {true, false}, 0}, {0, {false, true}, 1}};
  for (const Case& c : kCases) {
    tree::TextFieldProps props{"s3cret"};
    props.enabled = c.created_enabled;
    const orv_core::NativeHandle field = create("orv.text_field", AnyValue::of(props), 5);
    shim.answer("orv_xaml_field_set_secure", static_cast<const void*>(nullptr));
    shim.answer("orv_xaml_field_is_secure", 0);
    (void)secure(field, 1, 0);
    for (std::size_t i = 0; i < c.asked_while_held.size(); ++i) {
      const bool asked = c.asked_while_held[i];
      // Even positions go through the field's update and odd ones through set_enabled. Both paths
      // must hold the flag back, or one of them would enable a field that shows its characters.
      if (i % 2 == 0) backend.update_view(field, "orv.text_field", AnyValue::of(Update{Update::Enabled{asked}}), std::nullopt);
      else backend.set_enabled(field, tree::NodeId::from_word(5), asked);
      EXPECT_EQ(shim.last("orv_xaml_set_enabled").integer(1), 0) << "still meant secure";
    }
    (void)secure(field, 1, 0);
    // A second failed attempt must not overwrite the remembered flag with the 0 the hold has put
    // on the control; the release below still expects the flag asked.
    EXPECT_EQ(shim.last("orv_xaml_set_enabled").integer(1), 0) << "failing again";
    (void)secure(field, 0, 0);
    EXPECT_EQ(shim.last("orv_xaml_set_enabled").integer(1), c.after_release);
    backend.update_view(field, "orv.text_field", AnyValue::of(Update{Update::Enabled{true}}), std::nullopt);
    // After the release an enabled update reaches the control directly again.
    EXPECT_EQ(shim.last("orv_xaml_set_enabled").integer(1), 1) << "no longer held";
    backend.dispose_view(field);
  }
  EXPECT_EQ(testing::filled_registries(), std::vector<std::string>{});
}

// Made secure after all, the field is released to the enabled flag asked.
TEST_F(SecureFields, AFieldMadeSecureOnALaterTryIsReleased) {
  const orv_core::NativeHandle field = create("orv.text_field", AnyValue::of(tree::TextFieldProps{}), 5);
  shim.answer("orv_xaml_field_set_secure", static_cast<const void*>(nullptr));
  shim.answer("orv_xaml_field_is_secure", 0);
  (void)secure(field, 1, 0);
  // Only this answer changes. The replacement is still null, so the existing control is the one
  // that counts as secure.
  shim.answer("orv_xaml_field_is_secure", 1);
  const orv_core::Rebuild rebuild = secure(field, 1, 0);
  // The field was created with the default props and asked nothing since, so its release enables
  // it.
  EXPECT_EQ(shim.last("orv_xaml_set_enabled").integer(1), 1);
  backend.dispose_view(rebuild.rebuilt ? rebuild.view : field);
  EXPECT_EQ(testing::filled_registries(), std::vector<std::string>{});
}

TEST(Cursors, ShimCodes) {
  using orv_core::Cursor;
  struct Case {
    Cursor cursor;
    std::int32_t code;
  };
  // Built-in numbers and shim codes are separate numberings: 1 maps to 12 and 24 to 9. A number or
  // name without a code gives 0, as 25 does, and names are matched by case, so "pin" is 15 but
  // "Pin" is 0.
  const Case kCases[] = {{Cursor::builtin(0), 0},   {Cursor::builtin(1), 12},      {Cursor::builtin(18), 17},
                         {Cursor::builtin(24), 9},  {Cursor::builtin(25), 0},      {Cursor::named("pin"), 15},
                         {Cursor::named("person"), 16}, {Cursor::named("appstarting"), 13},
                         {Cursor::named("Pin"), 0}};
  for (const Case& c : kCases) EXPECT_EQ(cursor_code(c.cursor), c.code);
}

}  // namespace
}  // namespace orv_toolkit_winui
