/*
 * Pins the text that describe_update gives for type-erased update records. One table pairs each
 * record with its expected line, and one loop compares them, so covering another record means
 * adding a row.
 */
#include "orv/testing/describe_update.hpp"

#include <gtest/gtest.h>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/windows/window_change.hpp"

namespace orv::testing {
namespace {

namespace tree = orv_core::tree;
namespace windows = orv_core::windows;
using orv_core::tree::AnyValue;
using orv_geometry::Point;
using orv_geometry::Size;
using orv_spec::ColorRef;
using orv_spec::Rgba;

TEST(DescribeUpdate, PrintsEveryFieldOfTheRecordInOrder) {
  // The view stays valid because the lines are string literals.
  struct Case {
    AnyValue update;
    std::string_view line;
  };
  // The rows fix the format piece by piece. A record with alternatives prints as
  // Type.Alternative(fields), while ToggleUpdate, which has none, prints its fields in braces.
  // Missing optionals print as none, texts are quoted, whole reals lose their fraction (3, not
  // 3.0), a size reads 800x600 and a point (-40,10). Empty alternatives keep their parentheses, as
  // in CoverUpdate.Hide(). The last row holds a plain int, which is no update record, and gets the
  // bare word update.
  Case cases[] = {
      {AnyValue::of(tree::LabelUpdate{tree::LabelUpdate::Text{"Paris"}}), "LabelUpdate.Text(\"Paris\")"},
      {AnyValue::of(tree::LabelUpdate{tree::LabelUpdate::Lines{{0.5, 1.2, 3, 1}}}),
       "LabelUpdate.Lines({0.5,1.2,3,1})"},
      {AnyValue::of(tree::ButtonUpdate{tree::ButtonUpdate::Enabled{true}}), "ButtonUpdate.Enabled(true)"},
      {AnyValue::of(tree::ToggleUpdate{0, 1}), "ToggleUpdate{0,1}"},
      {AnyValue::of(tree::ImageUpdate{tree::ImageUpdate::Tint{ColorRef(Rgba{1, 0, 0, 1})}}),
       "ImageUpdate.Tint(rgba(1,0,0,1))"},
      {AnyValue::of(tree::ImageUpdate{tree::ImageUpdate::Path{"a.png"}}), "ImageUpdate.Path(\"a.png\")"},
      {AnyValue::of(tree::ListItemUpdate{tree::ListItemUpdate::Icon{std::uint32_t{7}}}),
       "ListItemUpdate.Icon(7)"},
      {AnyValue::of(tree::ListItemUpdate{tree::ListItemUpdate::Accent{}}), "ListItemUpdate.Accent(none)"},
      {AnyValue::of(tree::NavSearchUpdate{tree::NavSearchUpdate::Suggestions{{"Paris", "Porto"}, 2}}),
       "NavSearchUpdate.Suggestions([\"Paris\",\"Porto\"], 2)"},
      {AnyValue::of(tree::CoverUpdate{tree::CoverUpdate::Show{
           1, ColorRef::role(orv_spec::ThemeRole::Background, 0.5)}}),
       "CoverUpdate.Show(1, role(3,0.5))"},
      {AnyValue::of(tree::CoverUpdate{tree::CoverUpdate::Hide{}}), "CoverUpdate.Hide()"},
      {AnyValue::of(tree::ContainerUpdate{tree::ContainerUpdate::Style{tree::ContainerProps{}}}),
       "ContainerUpdate.Style({none,none,0,none,15,255,0})"},
      {AnyValue::of(windows::WindowChange(windows::StateChange{windows::WindowState::FullScreen})),
       "WindowChange.State(FullScreen)"},
      {AnyValue::of(windows::WindowChange(windows::ContentSizeChange{Size{800, 600}, std::nullopt})),
       "WindowChange.ContentSize(800x600, none)"},
      {AnyValue::of(windows::WindowChange(windows::LimitsChange{std::nullopt, Size{1200, 900.5}})),
       "WindowChange.Limits(none, 1200x900.5)"},
      {AnyValue::of(windows::WindowChange(windows::ContentSizeChange{std::nullopt, Point{-40, 10}})),
       "WindowChange.ContentSize(none, (-40,10))"},
      {AnyValue::of(windows::WindowChange(
           windows::CaptionButtonChange{windows::CaptionButton::MaximiseButton, false})),
       "WindowChange.CaptionButton(MaximiseButton, false)"},
      {AnyValue::of(windows::WindowChange(windows::ReservedChange{})), "WindowChange.Reserved()"},
      {AnyValue::of(windows::WindowChange(windows::AppearanceChange{})), "WindowChange.Appearance(none)"},
      {AnyValue::of(42), "update"},
  };
  // EXPECT rather than ASSERT, so one wrong line does not hide the rows after it.
  for (const Case& c : cases) EXPECT_EQ(describe_update(c.update), c.line);
}

}  // namespace
}  // namespace orv::testing
