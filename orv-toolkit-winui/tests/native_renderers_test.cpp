/*
 * Checks the controls drawn by registered renderers: date and time pickers, combo box, disclosure,
 * search field and color picker. A test creates a view through the backend and reads what the shim
 * was given, then fires the control's native callback and looks at the event in `delivered`.
 * Values change form on the way, such as dates to day numbers and times to seconds, and much of
 * the checking is about those conversions and about input that must be dropped or repaired.
 * Teardown disposes the created views and requires that no native handle is left.
 */
#include <gtest/gtest.h>

#include "orv/base/panic.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/geometry/rgba.hpp"
#include "orv/toolkit_winui/native_renderers.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
namespace tree = orv_core::tree;
namespace kind = orv_core::tree::event_kind;

class NativeRenderers : public ::testing::Test, public testing::WinuiFixture {
 protected:
  // Runs while the backend and the shim still exist, so disposal can reach both. It makes each
  // test a leak check as well.
  ~NativeRenderers() override {
    for (orv_core::NativeHandle view : views) backend.dispose_view(view);
    EXPECT_TRUE(shim.live_handles().empty());
  }
  // Records the view for teardown, so a test must not dispose a view made here itself.
  orv_core::NativeHandle create(std::string_view kind, AnyValue props, std::uint64_t context = 3) {
    views.push_back(backend.create_view(kind, props, context));
    return views.back();
  }
  // Answers one size whatever width is offered, so a difference between cases comes from the
  // backend.
  void measures_as(double width, double height) {
    shim.on("orv_xaml_measure", [=](orv::testing::FakeCall& call) {
      *call.pointer<double>(3) = width;
      *call.pointer<double>(4) = height;
    });
  }
  // The real registry is needed here, since the "orv.piece" kinds are made by its renderers.
  WinuiBackend backend{orv_spec::renderer_registry_build()};
  std::vector<orv_core::NativeHandle> views;
};

TEST_F(NativeRenderers, DatePickerControlAndPickedDates) {
  tree::DatePickerProps props;
  props.style = 2;
  props.enabled = 0;
  const orv_core::NativeHandle picker = create("orv.piece.datepicker", AnyValue::of(props));
  const auto made = shim.last("orv_datetime_xaml_date_new");
  EXPECT_EQ(made.integer(0), 1);  // the inline calendar
  EXPECT_EQ(made.integer(2), 0);
  EXPECT_EQ(std::get<OrvCivilDate>(made.args[3]).month, 0);  // no bounds: zeroed records
  EXPECT_EQ(shim.count("orv_xaml_on_control_loaded"), 0u);   // the renderer takes every step
  EXPECT_EQ(shim.last("orv_xaml_set_enabled").integer(1), 0);
  props.style = 1;
  create("orv.piece.datepicker", AnyValue::of(props));
  EXPECT_EQ(shim.last("orv_datetime_xaml_date_new").integer(0), 0);  // the drop-down

  // 1 March 2000 is day 11017 counted from 1 January 1970: 10957 days to the start of 2000, then
  // 31 for January and 29 for February of that leap year.
  shim.fire<OrvXamlDateCallback>("orv_datetime_xaml_date_new", 2000, 3, 1);
  shim.fire<OrvXamlDateCallback>("orv_datetime_xaml_date_new", 2001, 2, 29);  // no such day
  // Neither this month 13 nor the 29 February above may produce an event, so one event remains
  // from three calls.
  shim.fire<OrvXamlDateCallback>("orv_datetime_xaml_date_new", 2001, 13, 1);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(payload<tree::CustomEvent>(0).name, "datepicker:value");
  EXPECT_EQ(payload<tree::CustomEvent>(0).number, 11017);

  using Update = tree::DatePickerUpdate;
  backend.update_view(picker, "orv.piece.datepicker", AnyValue::of(Update{Update::Value{{2024, 5, 6}}}), std::nullopt);
  EXPECT_EQ(std::get<OrvCivilDate>(shim.last("orv_datetime_xaml_date_set").args[1]).day, 6);
  // Both figures lie under the picker's floor, so 80 by 20 becomes 120 by 32.
  measures_as(80, 20);
  const auto size = backend.native_size(picker, "orv.piece.datepicker", {300, std::nullopt});
  EXPECT_EQ(size.width, 120);  // the proposal is not taken
  EXPECT_EQ(size.height, 32);
}

TEST_F(NativeRenderers, TimesAreSecondsSinceMidnight) {
  const orv_core::NativeHandle picker = create("orv.piece.timepicker", AnyValue::of(tree::TimeProps{true, 9, 30, 15}));
  // 9 hours are 32400 seconds, 30 minutes 1800, and 15 more make 34215.
  EXPECT_EQ(shim.last("orv_datetime_xaml_time_new").integer(0), 34215);
  backend.update_view(picker, "orv.piece.timepicker",
                      AnyValue::of(tree::TimeChange{tree::TimeChange::Value{23, 59, 59}}), std::nullopt);
  // The last second of a day, 82800 + 3540 + 59.
  EXPECT_EQ(shim.last("orv_datetime_xaml_time_set").integer(1), 86399);
  shim.fire<OrvXamlTimeCallback>("orv_datetime_xaml_time_new", std::int64_t{600});
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(payload<tree::CustomEvent>(0).name, "timepicker:value");
  EXPECT_EQ(payload<tree::CustomEvent>(0).number, 600);
}

// A date or time the backend writes comes back from the control as a change,
// inside the write: an echo, not the user's pick, which still comes through.
TEST_F(NativeRenderers, TheDateOrTimeTheBackendWritesIsNoPick) {
  const orv_core::NativeHandle date = create("orv.piece.datepicker", AnyValue::of(tree::DatePickerProps{}));
  const orv_core::NativeHandle time = create("orv.piece.timepicker", AnyValue::of(tree::TimeProps{true, 9, 30, 0}));
  // The fake setter fires the change callback before it returns, so the echo arrives while
  // update_view is still running.
  shim.on("orv_datetime_xaml_date_set", [this](orv::testing::FakeCall&) {
    shim.fire<OrvXamlDateCallback>("orv_datetime_xaml_date_new", 2024, 5, 6);
  });
  shim.on("orv_datetime_xaml_time_set",
          [this](orv::testing::FakeCall&) { shim.fire<OrvXamlTimeCallback>("orv_datetime_xaml_time_new", std::int64_t{600}); });
  backend.update_view(date, "orv.piece.datepicker",
                      AnyValue::of(tree::DatePickerUpdate{tree::DatePickerUpdate::Value{{2024, 5, 6}}}), std::nullopt);
  // Ten minutes past midnight is 600 seconds, the same value the fake echoes.
  backend.update_view(time, "orv.piece.timepicker", AnyValue::of(tree::TimeChange{tree::TimeChange::Value{0, 10, 0}}),
                      std::nullopt);
  // Both setters must have run, or the empty list below would prove nothing.
  EXPECT_EQ(shim.count("orv_datetime_xaml_date_set") + shim.count("orv_datetime_xaml_time_set"), 2u);
  EXPECT_TRUE(delivered.empty());

  // Fired outside a write, so these are picks. If ignoring lasted beyond the write, they would be
  // lost as well.
  shim.fire<OrvXamlDateCallback>("orv_datetime_xaml_date_new", 2024, 5, 7);
  shim.fire<OrvXamlTimeCallback>("orv_datetime_xaml_time_new", std::int64_t{660});
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(payload<tree::CustomEvent>(0).name, "datepicker:value");
  EXPECT_EQ(payload<tree::CustomEvent>(1).number, 660);
}

TEST_F(NativeRenderers, TextsAndItems) {
  struct Case {
    std::vector<std::string> items;
    std::string joined;
  };
  // Items are joined with newlines, so a newline inside one becomes a space; "Lis\nbon" would
  // otherwise show as two entries.
  const Case kCases[] = {{{}, ""}, {{"a", "b"}, "a\nb"}, {{"Lis\nbon", "Porto"}, "Lis bon\nPorto"}};
  for (const Case& c : kCases) {
    create("orv.piece.combobox", AnyValue::of(tree::ComboProps{c.items}));
    EXPECT_EQ(shim.last("orv_combo_xaml_new").text(0), c.joined);
  }
  // The length is passed because the literal would end at its zero byte. Such a text is sent empty
  // rather than as "Deta".
  create("orv.piece.disclosure", AnyValue::of(tree::DisclosureProps{std::string("Deta\0ils", 8)}));
  EXPECT_EQ(shim.last("orv_xaml_disclosure_new").text(0), "");  // never cut short
  // Of the four views made so far, only the disclosure uses the loaded hook; the three combo boxes
  // do not.
  EXPECT_EQ(shim.count("orv_xaml_on_control_loaded"), 1u);
  const orv_core::NativeHandle search = create("orv.piece.searchfield", AnyValue::of(tree::SearchProps{"City"}));
  // A null text from the control counts as empty.
  shim.fire<OrvXamlTextCallback>("orv_search_xaml_new", static_cast<const char*>(nullptr));
  // A byte that is not valid UTF-8 arrives as the replacement character, so the event's string
  // stays well formed.
  shim.fire<OrvXamlTextCallback>("orv_search_xaml_new", "Li\xFFs");
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].event.kind, kind::text_changed);
  EXPECT_EQ(payload<std::string>(0), "");
  EXPECT_EQ(payload<std::string>(1), "Li\uFFFDs");
  backend.update_view(search, "orv.piece.searchfield", AnyValue::of(std::string("Porto")), std::nullopt);
  EXPECT_EQ(shim.last("orv_search_xaml_set_text").text(1), "Porto");
  // An integer is not a change this control knows, and the setter's count stays at one.
  backend.update_view(search, "orv.piece.searchfield", AnyValue::of(7), std::nullopt);  // not its change
  EXPECT_EQ(shim.count("orv_search_xaml_set_text"), 1u);
}

TEST_F(NativeRenderers, Measuring) {
  const orv_core::NativeHandle color = create("orv.piece.colorpicker", AnyValue::of(tree::ColorProps{"Tint"}));
  const orv_core::NativeHandle search = create("orv.piece.searchfield", AnyValue::of(tree::SearchProps{}));
  const orv_core::NativeHandle combo = create("orv.piece.combobox", AnyValue::of(tree::ComboProps{}));
  measures_as(40, 20);
  struct Case {
    orv_core::NativeHandle view;
    std::string_view kind;
    std::optional<double> proposed;
    double width, height;
  };
  // The search field takes the proposed width but never less than 160, so 300 stays and 100 is
  // raised. The color picker keeps 88 although 300 is offered. The natural height of 20 is raised
  // to 32 in each case.
  const Case kCases[] = {{color, "orv.piece.colorpicker", 300, 88, 32},
                         {search, "orv.piece.searchfield", 300, 300, 32},
                         {search, "orv.piece.searchfield", 100, 160, 32},
                         {search, "orv.piece.searchfield", std::nullopt, 160, 32},
                         {combo, "orv.piece.combobox", std::nullopt, 120, 32}};
  for (const Case& c : kCases) {
    const auto size = backend.native_size(c.view, c.kind, {c.proposed, std::nullopt});
    EXPECT_EQ(size.width, c.width) << c.kind;
    EXPECT_EQ(size.height, c.height) << c.kind;
  }
}

TEST_F(NativeRenderers, ColorTexts) {
  EXPECT_EQ(color_text(1, 0, 0, 1), "1 0 0 1");
  // As many digits as the value needs, with no padding: 0.5 stays short while 1/255 runs to its
  // last significant digit.
  EXPECT_EQ(color_text(0.5, 1.0 / 255, 0.25, 1), "0.5 0.00392156862745098 0.25 1");
  EXPECT_EQ(color_text(1e-7, 0, 0, 1), "0.0000001 0 0 1");  // never an exponent
  create("orv.piece.colorpicker", AnyValue::of(tree::ColorProps{"Tint", 1, 0, 0, 1, true}));
  // The callback's four numbers reach the event as one text, in the form checked above.
  shim.fire<OrvXamlColorCallback>("orv_colorpicker_xaml_new", 1.0, 0.0, 0.0, 1.0);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(payload<tree::CustomEvent>(0).name, "colorpicker:value");
  EXPECT_EQ(payload<tree::CustomEvent>(0).value, "1 0 0 1");
}

TEST_F(NativeRenderers, PropsOfAnotherTypeAreAProgrammingError) {
  struct Case {
    std::string_view kind;
    std::string_view message;
  };
  // The messages are compared letter for letter, so rewording one in a renderer has to be matched
  // here.
  const Case kCases[] = {{"orv.piece.disclosure", "orv renderer: props are not DisclosureProps"},
                         {"orv.piece.colorpicker", "orv renderer: props are not ColorProps"},
                         {"orv.piece.searchfield", "orv renderer: props are not SearchProps"},
                         {"orv.piece.combobox", "orv renderer: props are not ComboProps"},
                         {"orv.piece.datepicker", "orv renderer: props are not DateProps"},
                         {"orv.piece.timepicker", "orv renderer: props are not TimeProps"}};
  for (const Case& c : kCases) {
    try {
      // Calls the backend directly, since a create that throws has no view to record. A native
      // handle made before the throw and not given back would still fail the fixture's teardown
      // check.
      backend.create_view(c.kind, AnyValue::of(tree::LabelProps{}), 1);
      ADD_FAILURE() << c.kind;
    } catch (const orv::Panic& fault) {
      EXPECT_EQ(fault.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace orv_toolkit_winui
