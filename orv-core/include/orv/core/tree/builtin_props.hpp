#pragma once
// Properties and property updates of the built-in control kinds. The tree
// mirrors some of their fields into NodeValues, recognising the records by
// type, never by the node's kind text; the backend reads the same records.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <orv/spec/civil_date.hpp>
#include <orv/spec/color/color_ref.hpp>
#include <orv/spec/paint/paint.hpp>
#include <orv/spec/styled_text.hpp>

#include "orv/core/menu/menu_item.hpp"
#include "orv/core/tree/any_value.hpp"

namespace orv_core::tree {

// ---- properties given at creation ----

// A label's font: the text style kind (0 to 10 named styles, 11 a custom
// size, 12 a custom size in a named family) with its font settings.
struct LabelFont {
  orv_spec::FontSpec style = orv_spec::FontSpec::named(6);
  bool italic = false;
  bool second_flag = false;
  std::optional<std::uint8_t> weight;  // 0 to 8; none: the style's own weight
  bool typography_a = false;
  bool typography_b = false;
  friend bool operator==(const LabelFont&, const LabelFont&) = default;
};
struct LabelLines {
  double letter_spacing = 0;  // in ems
  double line_height = 0;     // a multiple of the font size; 0 or less: natural
  std::int32_t line_limit = 0;  // with wrapping; 0 means no limit
  std::uint8_t truncation = 0;  // 0 end, 1 start, 2 middle
  friend bool operator==(const LabelLines&, const LabelLines&) = default;
};

struct LabelProps {
  std::string text;
  std::array<double, 6> numbers{};  // style numbers, read by the backend
  LabelFont font{};
  double scale = 1.0;
  std::vector<orv_spec::StyledRun> runs{};
  std::optional<orv_spec::ColorRef> color{};
  LabelLines lines{};
  std::uint8_t secondary = 0;
  std::uint8_t wrap = 0;
  std::uint8_t selectable = 0;
  std::uint8_t alignment = 0;  // 0 leading, 1 centred, 2 trailing, 3 justified
};
// The document tab strip of a navigation element.
struct NavDocumentTabs {
  std::string first;
  std::string second;
  std::uint8_t flag = 0;
  friend bool operator==(const NavDocumentTabs&, const NavDocumentTabs&) = default;
};
// A snapshot of the navigation's page search for the element it creates.
struct NavSearchProps {
  std::string query;
  std::string prompt;
  std::vector<std::string> scopes;
  std::vector<std::string> suggestions;
  std::uint64_t scope = 0;
  std::uint8_t option_a = 0;
  std::uint8_t option_b = 0;
  std::uint8_t placement = 1;  // 1 toolbar, 2 inline
  friend bool operator==(const NavSearchProps&, const NavSearchProps&) = default;
};
// The navigation element: how it shows its pages. Outside stack mode the
// first child is the content page and the navigation menu created next is
// hosted by the element.
struct NavProps {
  std::uint8_t second_page = 0;  // a second page shows beside the content
  double sidebar_width = 300;
  std::string title;
  std::optional<NavDocumentTabs> document_tabs;
  std::optional<NavSearchProps> search;
  std::uint8_t automatic = 0;  // the mode follows the window's size classes
  std::uint8_t display_flag = 0;
  std::uint8_t gated = 1;
  std::uint8_t sidebar_visible = 1;
  std::uint8_t mode = 0;  // 0 split, 1 stack, 2 tabs, 3 rail
  friend bool operator==(const NavProps&, const NavProps&) = default;
};
struct NavPageProps {
  std::string title;
  std::uint8_t member = 0;       // the page's route is one of the destinations
  std::uint8_t second_page = 0;  // the pane beside the content
  friend bool operator==(const NavPageProps&, const NavPageProps&) = default;
};
struct InspectorProps {
  double width = 280;  // of the pane
  std::uint8_t open = 0;
  std::uint8_t pane_leading = 0;  // the pane before the content
};
struct InspectorPaneProps {
  std::uint8_t side = 0;  // 0 the content side, 1 the pane side
};
struct CoverProps {
  std::uint8_t sheet = 0;
  std::uint8_t half_height = 0;  // covers the lower half of the window
  std::uint8_t dismissable = 0;  // Escape dismisses it
  std::uint8_t sheet_dismiss = 0;
};
struct NavMenuProps {
  std::optional<std::int64_t> selected;
};
// A navigation menu's whole row set, one entry per row in every column; the
// menu is created with it and a full refresh sends it again. The backend
// reads the columns up to the tab identifiers; the rest travel for other
// backends.
struct NavMenuItems {
  std::optional<std::uint32_t> selected;
  std::vector<std::string> titles;
  std::vector<std::optional<std::string>> icons;
  std::vector<std::optional<std::string>> second_icons;
  std::vector<std::optional<orv_spec::ColorRef>> icon_tints;
  std::vector<std::optional<orv_spec::ColorRef>> second_icon_tints;
  std::vector<std::optional<std::string>> glyphs;
  std::vector<std::string> tab_ids;
  std::vector<std::string> route_keys;
  std::vector<std::optional<std::string>> section_titles;
  std::vector<std::optional<std::string>> section_ids;
  std::vector<menu::MenuItems> menus;
  std::uint8_t menu_flag = 0;
};
// A button's look: kinds 0 to 2 are tinted (the tint's own tag is the
// kind), 3 to 8 fixed styles without a colour.
struct ButtonStyle {
  std::uint8_t kind = 3;
  orv_spec::ColorRef tint{};
  friend bool operator==(const ButtonStyle&, const ButtonStyle&) = default;
};
// A built-in icon number (0 plus, 1 minus, ...) or a symbol name.
using ButtonIcon = std::variant<std::uint8_t, std::string>;
struct ButtonProps {
  std::string title;
  std::uint8_t enabled = 1;
  std::uint8_t selected = 0;
  std::optional<ButtonIcon> icon{};
  std::optional<orv_spec::ColorRef> tint{};  // of the title and icon
  ButtonStyle style{};
  std::uint8_t overlay = 0;        // 1: the invisible button over composed content
  std::uint8_t content_style = 0;  // 1: the icon alone when there is one
  std::uint8_t option_a = 0;
  std::uint8_t option_b = 0;
};
struct ToggleProps {
  std::uint8_t on = 0;
  std::uint8_t enabled = 1;
  std::uint8_t check_box = 0;  // 0 a switch, 1 a check box
};
struct SliderProps {
  std::uint64_t step_present = 0;  // 1: `step` applies; else the backend picks its own
  double step = 0;
  double value = 0;
  double minimum = 0;
  double maximum = 1;
  std::uint8_t enabled = 1;
};
struct TextFieldProps {
  std::string text;
  std::string placeholder;  // empty: none
  std::string field_label;  // a form row's label shown inside the control; empty: none
  std::optional<std::string> aux_text_a;
  std::optional<std::string> aux_text_b;
  std::uint8_t enabled = 1;
  std::uint8_t plain = 0;  // drawn without its border
  std::uint8_t style_flag = 0;
  std::uint8_t alignment = 0;  // 0 leading, 1 centred, 2 trailing
};
// A text field's entry options, handed over with set_secure; the backend
// rebuilds the control when `secure` changes. The field enforces the
// maximum length itself.
struct TextOptions {
  std::uint32_t max_length_present = 0;
  std::uint32_t max_length = 0;  // characters
  std::uint8_t secure = 0;
  std::uint8_t read_only = 0;
  std::uint8_t option_byte = 0;
  std::uint8_t keyboard_kind = 0;  // 0 to 11
  friend bool operator==(const TextOptions&, const TextOptions&) = default;
};
struct ProgressProps {
  std::optional<double> value;  // none: indeterminate
  std::uint8_t active = 0;      // the activity indicator animates
  std::uint8_t large = 0;       // the large activity indicator
};
struct DividerProps {
  std::uint8_t vertical = 0;
};
// An "orv.scroll" node's native scroll view.
struct ScrollProps {
  std::uint64_t zoom_present = 0;  // bit 0: the zoom range below applies
  double min_zoom = 1;
  double max_zoom = 1;
  std::uint64_t snap_mode = 0;  // 0 none, 1 paging, 2 interval
  double snap_interval = 0;
  std::uint8_t axis = 0;  // 0 vertical, 1 horizontal
  std::uint8_t hide_indicators = 0;
  std::uint8_t option_a = 0;
  std::uint8_t report_offsets = 0;  // send Scrolled events
  std::uint8_t report_phases = 0;   // send ScrollPhase events
  std::uint8_t option_b = 0;
  std::uint8_t dismiss_keyboard = 0;
  friend bool operator==(const ScrollProps&, const ScrollProps&) = default;
};
struct PickerProps {
  std::uint64_t selected = 0;
  std::vector<std::string> options;  // the labels shown, in order
  std::uint8_t enabled = 1;
  std::vector<std::uint64_t> aux_list;  // carried unread
  std::string field_label;  // a form row's label shown by a menu-style picker; empty: none
  std::uint8_t style = 0;   // 0 a menu, otherwise segmented
};
// An "orv.piece.datepicker" node; its bounds are fixed for the node's life.
struct DatePickerProps {
  std::uint32_t minimum_present = 0;
  orv_spec::OrvCivilDate minimum;
  std::uint32_t maximum_present = 0;
  orv_spec::OrvCivilDate maximum;
  orv_spec::OrvCivilDate value;  // already clamped
  std::uint8_t enabled = 1;
  std::uint8_t style = 0;  // handed to the renderer unchanged
  friend bool operator==(const DatePickerProps&, const DatePickerProps&) = default;
};
// A natively drawn stepper ("orv.piece.stepper").
struct StepperProps {
  double value = 0;  // already clamped
  double minimum = 0;
  double maximum = 0;
  double step = 1;
  std::uint32_t decimals = 0;
  friend bool operator==(const StepperProps&, const StepperProps&) = default;
};
// The natively rendered pieces' creation properties and changes; the
// colour picker's change is an orv_geometry::Rgba, the search field's the
// query text (std::string).
struct DisclosureProps {
  std::string title;
  bool expanded = false;
};
struct DisclosureChange {
  struct Title { std::string title; };
  struct ExpandedState { bool expanded = false; };
  std::variant<Title, ExpandedState> change;
};
struct ColorProps {
  std::string label;
  double red = 0, green = 0, blue = 0, alpha = 1;  // 0 to 1
  bool alpha_shown = false;  // the alpha channel is shown and edited too
};
struct SearchProps {
  std::string placeholder;
  std::string text;  // the initial query
};
struct ComboProps {
  std::vector<std::string> items;
  std::string selected;  // the text of the item selected first
  std::string placeholder;
};
struct ComboChange {
  struct Items { std::vector<std::string> items; };
  struct SelectedText { std::string text; };
  std::variant<Items, SelectedText> change;
};
struct TimeProps {
  bool enabled = true;
  std::uint8_t hour = 0, minute = 0, second = 0;
};
struct TimeChange {
  struct Value { std::uint8_t hour = 0, minute = 0, second = 0; };
  struct Enabled { bool enabled = true; };
  std::variant<Value, Enabled> change;
};
struct TextAreaProps {
  std::string text;
  std::string placeholder{};
  orv_spec::FontSpec font = orv_spec::FontSpec::named(6);
  std::uint32_t min_lines = 0;
  std::uint32_t max_lines = 0;  // 0: no maximum
  std::uint8_t editable = 1;
  std::uint8_t selectable = 1;
  std::uint8_t spell_check = 0;
};

// An "orv.container" node's look as the backend draws it.
struct ContainerBorder {
  orv_spec::ColorRef color;
  double width = 0;
  friend bool operator==(const ContainerBorder&, const ContainerBorder&) = default;
};
struct ContainerShadow {
  orv_spec::ColorRef color;
  double dx = 0;
  double dy = 0;
  double blur = 0;
  friend bool operator==(const ContainerShadow&, const ContainerShadow&) = default;
};
// The default draws nothing: a plain container uses it.
struct ContainerProps {
  std::optional<ContainerShadow> shadow;
  std::optional<ContainerBorder> border;
  double corner_radius = 0;
  std::optional<orv_spec::Paint> paint;
  std::uint8_t corner_mask = 15;     // one bit per corner; 15 all four
  std::uint8_t surface_kind = 255;   // 0 card, 1 page background, 2 plain, 255 unset
  std::uint8_t clip = 0;             // clip the content to the rounded shape
  friend bool operator==(const ContainerProps&, const ContainerProps&) = default;
};

// A container's look as a background decorator describes it: the corner
// radius may depend on the node's size, so it becomes ContainerProps only
// once the size is known.
struct ContainerRadius {
  enum class Kind : std::uint8_t { Fixed = 0, Relative = 1 };
  Kind kind = Kind::Fixed;
  double value = 0;  // fixed: the radius; relative: a fraction of half the smaller side
  static ContainerRadius fixed(double radius) { return {Kind::Fixed, radius}; }
  static ContainerRadius relative(double fraction) { return {Kind::Relative, fraction}; }
  friend bool operator==(const ContainerRadius&, const ContainerRadius&) = default;
};
struct ContainerStyle {
  ContainerRadius radius;
  std::optional<ContainerBorder> border;
  std::optional<ContainerShadow> shadow;
  std::optional<orv_spec::Paint> fill;
  std::uint8_t corner_mask = 15;
  // Equality decides whether a changed style is sent to the node at all.
  friend bool operator==(const ContainerStyle&, const ContainerStyle&) = default;

  // The props for a node of the given size. A rounded container clips its
  // content unless a shadow has to show outside the shape; `clip` forces it.
  static ContainerProps to_props(const ContainerStyle& style, double width, double height,
                                 std::uint8_t clip);
};

// ---- updates ----

struct LabelUpdate {
  struct Text { std::string text; };
  struct Markup { std::string text; };  // text with inline styling
  struct Style { std::array<double, 6> numbers{}; };
  struct Color { std::optional<orv_spec::ColorRef> color; };  // none: the default colour
  struct Font { LabelFont font; double scale = 1.0; };
  struct Styled { std::string text; std::vector<orv_spec::StyledRun> runs; };
  struct Lines { LabelLines lines; };
  std::variant<Text, Markup, Style, Color, Font, Styled, Lines> change;
};
struct ButtonUpdate {
  struct Title { std::string title; };
  struct TitleWithIcon { std::string title; std::string icon; };
  struct Enabled { bool enabled = true; };
  struct Selected { bool selected = false; };
  struct Content {
    std::string title;
    std::optional<ButtonIcon> icon;
    std::uint8_t content_style = 0;
    std::optional<orv_spec::ColorRef> tint;
  };
  struct Style { ButtonStyle style; };
  std::variant<Title, TitleWithIcon, Enabled, Selected, Content, Style> change;
};
struct ToggleUpdate {
  std::uint8_t selector = 0;  // 0 the on state, otherwise the enabled state
  std::uint8_t value = 0;
  friend bool operator==(const ToggleUpdate&, const ToggleUpdate&) = default;
};
struct SliderUpdate {
  std::uint8_t selector = 0;  // 0 the value, otherwise the enabled state
  std::uint8_t flag = 0;
  double number = 0;
};
struct PickerUpdate {
  struct SelectedIndex { std::uint64_t index = 0; };
  struct Options { std::vector<std::string> options; };
  struct Enabled { bool enabled = true; };
  std::variant<SelectedIndex, Options, Enabled> change;
};
struct DatePickerUpdate {
  struct Value { orv_spec::OrvCivilDate date; };
  struct Enabled { bool enabled = true; };
  std::variant<Value, Enabled> change;
};
struct StepperUpdate {
  double value = 0;
  friend bool operator==(const StepperUpdate&, const StepperUpdate&) = default;
};
struct TextAreaUpdate {
  struct Text { std::string text; };
  struct Editable { bool editable = true; };
  struct Selectable { bool selectable = true; };
  struct SpellCheck { bool spell_check = false; };
  std::variant<Text, Editable, Selectable, SpellCheck> change;
};
struct ProgressUpdate {
  struct Indeterminate {};
  struct Value { double value = 0; };
  struct Tint { std::uint32_t rgba = 0; };
  struct Active { std::uint8_t active = 0; };
  std::variant<Indeterminate, Value, Tint, Active> change;
};
// A scroll view's zoom factor, set by the program.
struct ScrollUpdate {
  double zoom = 1;
  std::uint8_t flag = 1;
  friend bool operator==(const ScrollUpdate&, const ScrollUpdate&) = default;
};
struct TextFieldUpdate {
  // from_edit: the text is exactly what the user's own last edit produced,
  // so the control already shows it and keeps its caret.
  struct SetText { std::string text; bool from_edit = false; };
  struct Placeholder { std::string text; };
  struct FieldLabel { std::string text; };
  struct Enabled { bool enabled = true; };
  struct Select { std::uint64_t start = 0; std::uint64_t end = 0; };  // characters, start <= end
  std::variant<SetText, Placeholder, FieldLabel, Enabled, Select> change;
};
// A row's progress mark: a fraction from 0 to 1, or none for an
// indeterminate one.
struct NavRowProgress {
  std::uint64_t row = 0;
  std::optional<double> fraction;
  friend bool operator==(const NavRowProgress&, const NavRowProgress&) = default;
};
struct NavMenuUpdate {
  struct Selection { std::optional<std::int64_t> index; };
  struct Items { NavMenuItems items; };
  struct Progress { std::vector<NavRowProgress> rows; };
  struct Marks { std::vector<std::uint64_t> rows; };  // ascending, no repeats
  std::variant<Selection, Items, Progress, Marks> change;
};
// Background and Clear replace only the paint; Style replaces the whole look.
struct ContainerUpdate {
  struct Style { ContainerProps props; };
  struct Background { orv_spec::Paint paint; };
  struct Surface { std::uint64_t code = 0; };  // a backend surface style code
  struct Clear {};
  std::variant<Style, Background, Surface, Clear> change;
};

// ---- updates of images, list items, navigation and covers ----
// Each answers relayout(): whether it can change the node's size, so that
// only such updates mark the node for measuring.

struct ImageUpdate {
  struct Tint { std::optional<orv_spec::ColorRef> color; };  // none: untinted
  struct Path { std::string path; };
  struct Bytes { std::shared_ptr<const std::vector<std::uint8_t>> bytes; };  // encoded
  struct Registered { std::uint64_t image = 0; };  // an image registered with the tree
  std::variant<Tint, Path, Bytes, Registered> change;
  bool relayout() const { return !std::holds_alternative<Tint>(change); }
};
// What an image shows, evaluated: a name the backend resolves, encoded
// bytes, or an image the backend already holds under a key.
using ImageRef = std::variant<ImageUpdate::Path, ImageUpdate::Bytes, ImageUpdate::Registered>;
struct ImageProps {
  std::optional<double> aspect_ratio;  // width / height
  ImageRef source;
  std::optional<orv_spec::ColorRef> tint;
  std::uint8_t flag_a = 0;
  std::uint8_t template_image = 0;  // handed with the tint to a named image's lookup
  std::uint8_t content_mode = 0;    // the native image's stretch mode
};

struct ListItemUpdate {
  struct Title { std::string text; };
  struct Subtitle { std::string text; };
  struct Detail { std::string text; };
  // A built-in icon number, or an icon by name.
  struct Icon { std::variant<std::uint32_t, std::string> icon; };
  struct Accent { std::optional<orv_spec::ColorRef> color; };
  struct Checked { std::uint8_t checked = 0; };
  std::variant<Title, Subtitle, Detail, Icon, Accent, Checked> change;
  bool relayout() const {
    return !std::holds_alternative<Icon>(change) && !std::holds_alternative<Accent>(change);
  }
};

// A native list item: texts, an icon (built-in number or name), an accent
// and the check mark.
struct ListItemProps {
  std::string title;
  std::string subtitle;
  std::string detail;
  std::optional<std::variant<std::uint32_t, std::string>> icon;
  std::optional<orv_spec::ColorRef> accent;
  std::uint8_t checked = 0;
};

// The updates a navigation element receives; each names the step of the
// navigation piece that sends it.
struct NavUpdate {
  struct ShowPage {  // a stack entry is shown
    std::string title;
    std::uint8_t member = 0;  // the page's route is one of the destinations
  };
  struct PopPage {};
  struct Title { std::string title; };  // of the top page
  struct SidebarVisible { std::uint8_t visible = 1; };
  struct InUse { std::uint8_t in_use = 0; };  // the hold counter is above zero
  struct Mode { std::uint8_t mode = 0; };
  struct CurrentPage { std::uint64_t index = 0; };
  struct PageOrder { std::vector<std::uint64_t> indices; };
  struct Gated { std::uint8_t gated = 0; };
  struct Hold { std::uint8_t hold = 0; };  // also the drawer close of the menu
  struct BackFlag { std::uint8_t back = 0; };
  struct Extra { std::uint8_t value = 0; };
  struct Collapse {};
  // The variant's index is the update's number plus one; ShowPage has none.
  std::variant<ShowPage, PopPage, Title, SidebarVisible, InUse, Mode, CurrentPage, PageOrder,
               Gated, Hold, BackFlag, Extra, Collapse>
      change;
  bool relayout() const { return false; }
};
struct NavTabsVisible {
  bool shown = true;
};
struct InspectorUpdate {
  bool open = false;
};

struct NavSearchUpdate {
  struct Text { std::string text; };
  struct Scope { std::uint64_t scope = 0; };  // the selected search scope
  struct Suggestions {
    std::vector<std::string> texts;
    std::uint32_t number = 0;
  };
  std::variant<Text, Scope, Suggestions> change;
  bool relayout() const { return false; }
};

// Show carries the shield state at the time it is sent; the node is laid out
// right after a show, not through the relayout flag.
struct CoverUpdate {
  struct Show {
    std::uint8_t shield = 0;
    std::optional<orv_spec::ColorRef> background;  // none: the theme's page background
  };
  struct Shield { std::uint8_t shield = 0; };
  struct Hide {};
  std::variant<Show, Shield, Hide> change;
  bool relayout() const { return false; }
};

// True when `update` turns its control on (and so must yield to a disabled
// ancestor).
bool enables_control(const AnyValue& update);

// The update that sets only the enabled state of a built-in control kind;
// empty for kinds without one.
AnyValue builtin_kind_props(std::string_view kind, bool enabled);

}  // namespace orv_core::tree
