/*
 * Holds one table with a name, default value, effect flags and optional change event for the
 * properties of an element. The table is a plain array indexed by the numeric value of Prop, so a
 * lookup costs one index and no search. It is filled once, on the first lookup, and later calls
 * hand out references into that same array. Nothing here stores an element's own values or acts on
 * the flags; the table only declares them for the code that does.
 */
#include "orv/ui/property.hpp"

#include <array>
#include <limits>

#include "orv/ui/event.hpp"

namespace orv_ui {
namespace {

// NaN compares unequal to everything, itself included, so a test for an automatic size needs
// std::isnan; `== kAuto` is false even for an untouched width.
constexpr double kAuto = std::numeric_limits<double>::quiet_NaN();
// As an upper bound this needs no special case: the smaller of 250 and infinity is 250.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Carries the render bit too, so an entry marked M need not add R.
constexpr std::uint8_t M = kAffectsMeasure | kAffectsRender;
constexpr std::uint8_t R = kAffectsRender;
constexpr std::uint8_t I = kInherits;

// Each entry lands at the index of its enumerator, so the order of the calls below is free. A new
// Prop needs its own def line, since nothing checks that every slot was filled, and a second def
// for the same Prop would silently replace the first.
std::array<PropertyMeta, kPropCount> build_table() {
  std::array<PropertyMeta, kPropCount> t;
  // The name is taken as a view and not copied here. The string literals below live as long as the
  // program; a temporary string would leave the table with a dangling name.
  auto def = [&](Prop p, std::string_view name, Value v, std::uint8_t affects,
                 std::optional<Event> event = std::nullopt) {
    t[static_cast<std::size_t>(p)] = PropertyMeta{name, std::move(v), affects, event};
  };
  def(Prop::width, "Width", kAuto, M);
  def(Prop::height, "Height", kAuto, M);
  def(Prop::min_width, "MinWidth", 0.0, M);
  def(Prop::min_height, "MinHeight", 0.0, M);
  def(Prop::max_width, "MaxWidth", kInfinity, M);
  def(Prop::max_height, "MaxHeight", kInfinity, M);
  def(Prop::margin, "Margin", Thickness{}, M);
  def(Prop::padding, "Padding", Thickness{}, M);
  def(Prop::horizontal_alignment, "HorizontalAlignment", enum_value(HorizontalAlignment::stretch), M);
  def(Prop::vertical_alignment, "VerticalAlignment", enum_value(VerticalAlignment::stretch), M);
  def(Prop::visibility, "Visibility", enum_value(Visibility::visible), M);
  def(Prop::opacity, "Opacity", 1.0, R);
  def(Prop::is_hit_test_visible, "IsHitTestVisible", true, 0);
  def(Prop::is_enabled, "IsEnabled", true, R);
  def(Prop::is_tab_stop, "IsTabStop", false, 0);
  def(Prop::background, "Background", BrushRef{}, R);
  def(Prop::border_brush, "BorderBrush", BrushRef{}, R);
  def(Prop::border_thickness, "BorderThickness", Thickness{}, M);
  def(Prop::corner_radius, "CornerRadius", CornerRadius{}, R);
  // The default is a theme key and not a fixed brush, unlike the empty BrushRef of Background.
  def(Prop::foreground, "Foreground", ThemeKey{"TextFillColorPrimaryBrush"}, R | I);
  def(Prop::shadow, "Shadow", std::monostate{}, R);
  // Flagged for render only, unlike Margin: a transform changes how the element is drawn and asks
  // for no new measure.
  def(Prop::render_transform, "RenderTransform", Matrix{}, R);
  def(Prop::clip_to_bounds, "ClipToBounds", false, R);
  // A theme's resources may size the subtree too.
  def(Prop::requested_theme, "RequestedTheme", enum_value(Theme::inherit), M);
  def(Prop::flow_direction, "FlowDirection", enum_value(FlowDirection::left_to_right), M | I);
  def(Prop::name, "Name", std::string{}, 0);
  def(Prop::language, "Language", std::string{}, M | I);
  def(Prop::canvas_left, "Canvas.Left", 0.0, M);
  def(Prop::canvas_top, "Canvas.Top", 0.0, M);
  def(Prop::z_index, "Canvas.ZIndex", std::int64_t{0}, M);
  def(Prop::grid_row, "Grid.Row", std::int64_t{0}, M);
  def(Prop::grid_column, "Grid.Column", std::int64_t{0}, M);
  // Spans start at 1 where row and column start at 0: an element that sets none of them takes the
  // single cell at row 0, column 0.
  def(Prop::grid_row_span, "Grid.RowSpan", std::int64_t{1}, M);
  def(Prop::grid_column_span, "Grid.ColumnSpan", std::int64_t{1}, M);
  def(Prop::orientation, "Orientation", enum_value(Orientation::vertical), M);
  def(Prop::spacing, "Spacing", 0.0, M);
  def(Prop::stretch, "Stretch", enum_value(Stretch::uniform), M);
  def(Prop::text, "Text", std::string{}, M);
  def(Prop::font_family, "FontFamily", std::string{"Segoe UI"}, M | I);
  def(Prop::font_size, "FontSize", 14.0, M | I);
  def(Prop::font_weight, "FontWeight", std::int64_t{400}, M | I);
  def(Prop::font_italic, "FontItalic", false, M | I);
  def(Prop::text_wrapping, "TextWrapping", enum_value(TextWrapping::no_wrap), M);
  def(Prop::text_trimming, "TextTrimming", enum_value(TextTrimming::none), M);
  def(Prop::text_alignment, "TextAlignment", enum_value(TextAlignment::left), M);
  def(Prop::max_lines, "MaxLines", std::int64_t{0}, M);
  def(Prop::character_spacing, "CharacterSpacing", 0.0, M);
  def(Prop::line_height, "LineHeight", 0.0, M);
  def(Prop::fill, "Fill", BrushRef{}, R);
  def(Prop::stroke, "Stroke", BrushRef{}, R);
  // Thickness is flagged for measure while Stroke itself is render only: a new brush keeps the
  // size, a wider line may not.
  def(Prop::stroke_thickness, "StrokeThickness", 1.0, M);
  def(Prop::stroke_line_cap, "StrokeLineCap", enum_value(PenLineCap::flat), R);
  def(Prop::stroke_line_join, "StrokeLineJoin", enum_value(PenLineJoin::miter), R);
  def(Prop::radius_x, "RadiusX", 0.0, R);
  def(Prop::radius_y, "RadiusY", 0.0, R);
  def(Prop::data, "Data", GeometryRef{}, M);
  def(Prop::source, "Source", BitmapRef{}, M);
  def(Prop::glyph, "Glyph", std::string{}, M);
  def(Prop::uri_source, "UriSource", std::string{}, M);
  def(Prop::show_as_monochrome, "ShowAsMonochrome", false, R);
  def(Prop::typography, "Typography", std::int64_t{0}, M | I);
  def(Prop::is_text_selection_enabled, "IsTextSelectionEnabled", false, 0);
  def(Prop::selection_start, "SelectionStart", std::int64_t{0}, R);
  def(Prop::selection_end, "SelectionEnd", std::int64_t{0}, R);
  def(Prop::clip_geometry, "Clip", GeometryRef{}, R);
  def(Prop::is_open, "IsOpen", false, M, std::nullopt);
  def(Prop::horizontal_offset, "HorizontalOffset", 0.0, M);
  def(Prop::vertical_offset, "VerticalOffset", 0.0, M);
  def(Prop::horizontal_scroll_mode, "HorizontalScrollMode", enum_value(ScrollMode::disabled), M);
  def(Prop::vertical_scroll_mode, "VerticalScrollMode", enum_value(ScrollMode::enabled), M);
  def(Prop::minimum, "Minimum", 0.0, R);
  def(Prop::maximum, "Maximum", 100.0, R);
  // The bounds above are separate entries, and nothing in the table ties this value to them.
  def(Prop::range_value, "Value", 0.0, R, Event::value_changed);
  def(Prop::is_checked, "IsChecked", false, R);
  // -1 lies outside the zero-based indexes, so 0 remains free for the first item.
  def(Prop::selected_index, "SelectedIndex", std::int64_t{-1}, R, Event::selection_changed);
  def(Prop::step_frequency, "StepFrequency", 1.0, 0);
  def(Prop::is_indeterminate, "IsIndeterminate", false, R);
  def(Prop::is_active, "IsActive", false, R);
  def(Prop::placeholder_text, "PlaceholderText", std::string{}, M);
  def(Prop::accepts_return, "AcceptsReturn", false, 0);
  def(Prop::is_read_only, "IsReadOnly", false, 0);
  def(Prop::is_spell_check_enabled, "IsSpellCheckEnabled", true, 0);
  def(Prop::is_text_prediction_enabled, "IsTextPredictionEnabled", true, 0);
  def(Prop::input_scope, "InputScope", std::string{"Default"}, 0);
  def(Prop::group_name, "GroupName", std::string{}, 0);
  def(Prop::is_editable, "IsEditable", false, R);
  def(Prop::is_suggestion_list_open, "IsSuggestionListOpen", false, R);
  def(Prop::text_change_reason, "TextChangeReason", std::int64_t{1}, 0);
  def(Prop::is_drop_down_open, "IsDropDownOpen", false, R);
  def(Prop::highlighted_index, "HighlightedIndex", std::int64_t{-1}, R);
  def(Prop::first_shown_row, "FirstShownRow", std::int64_t{0}, R);
  def(Prop::is_calendar_open, "IsCalendarOpen", false, R);
  def(Prop::displayed_month, "DisplayedMonth", std::int64_t{0}, R);
  def(Prop::focused_date, "FocusedDate", Value{}, R);
  def(Prop::automation_name, "AutomationProperties.Name", std::string{}, 0);
  def(Prop::automation_help_text, "AutomationProperties.HelpText", std::string{}, 0);
  def(Prop::automation_item_status, "AutomationProperties.ItemStatus", std::string{}, 0);
  def(Prop::automation_control_type, "AutomationProperties.LocalizedControlType", std::string{}, 0);
  def(Prop::automation_heading_level, "AutomationProperties.HeadingLevel", std::int64_t{0}, 0);
  def(Prop::automation_raw_view, "AutomationProperties.AccessibilityView.Raw", false, 0);
  def(Prop::builtin_name, "BuiltinName", std::int64_t{0}, 0);
  def(Prop::color, "Color", Color{255, 255, 255, 255}, R, Event::color_changed);
  def(Prop::is_alpha_enabled, "IsAlphaEnabled", false, R);
  def(Prop::date, "Date", Value{}, M, Event::date_changed);  // a picker fits its text
  def(Prop::min_date, "MinDate", Value{}, 0);
  def(Prop::max_date, "MaxDate", Value{}, 0);
  def(Prop::time, "Time", std::int64_t{0}, R, Event::time_changed);
  def(Prop::is_expanded, "IsExpanded", false, M);
  def(Prop::is_light_dismiss_enabled, "IsLightDismissEnabled", false, 0);
  def(Prop::is_pane_open, "IsPaneOpen", false, M);
  def(Prop::open_pane_length, "OpenPaneLength", 320.0, M);
  def(Prop::pane_on_left, "PanePlacementLeft", true, M);
  def(Prop::is_modal, "IsModal", false, 0);
  // The gesture code asks this of the element and all its ancestors. With false anywhere on that
  // path, a quick second tap is raised as another tapped.
  def(Prop::is_double_tap_enabled, "IsDoubleTapEnabled", true, 0);
  // Not flagged as inherited, yet one false on an ancestor stops holding for everything below it,
  // because a press walks up the parents and needs true from each.
  def(Prop::is_holding_enabled, "IsHoldingEnabled", true, 0);
  // An element left at exactly this value starts no manipulation of its own: the search in
  // start_manipulation passes over it as it does over 0, and a touch or pen can then pan a
  // surrounding scroll viewer.
  def(Prop::manipulation_mode, "ManipulationMode", kManipulationSystem, 0);
  // Found by walking up from the pressed element, so setting it on a container lets a press on its
  // content drag the container.
  def(Prop::can_drag, "CanDrag", false, 0);
  def(Prop::allow_drop, "AllowDrop", false, 0);
  def(Prop::horizontal_scroll_bar_visibility, "HorizontalScrollBarVisibility", enum_value(ScrollBarVisibility::disabled), M);
  def(Prop::vertical_scroll_bar_visibility, "VerticalScrollBarVisibility", enum_value(ScrollBarVisibility::automatic), M);
  // Read as a bool when a pinch changes scale; while false, the viewer still pans but is not
  // zoomed.
  def(Prop::zoom_mode, "ZoomMode", false, 0);
  def(Prop::min_zoom_factor, "MinZoomFactor", 0.1, 0);
  def(Prop::max_zoom_factor, "MaxZoomFactor", 10.0, 0);
  def(Prop::vertical_content_alignment, "VerticalContentAlignment", enum_value(VerticalAlignment::stretch), M);
  return t;
}

}  // namespace

// The function-local static is built on first use, which makes calls from other static
// initialisers work, and C++ guarantees that concurrent first calls build it once. The index is
// unchecked, so prop must be a real property below kPropCount.
const PropertyMeta& meta(Prop prop) {
  static const std::array<PropertyMeta, kPropCount> table = build_table();
  return table[static_cast<std::size_t>(prop)];
}

}  // namespace orv_ui
