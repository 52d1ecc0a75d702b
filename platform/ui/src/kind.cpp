/*
 * Turns a Kind into a set of capability bits and into a display name, through one switch per
 * function and no shared state. Several kinds may share a bit set, while the listed names all
 * differ. A value that matches no case leaves the switch and gets the fallback after it, so a
 * newly added kind needs an entry in both functions, or it ends up without capabilities and under
 * the general name.
 */
#include "orv/ui/kind.hpp"

namespace orv_ui {

// The bits are independent and combined with OR, so test them with a mask, not by equality: a
// toggle button carries four bits, among them the kControl and kToggle that make up a check box's
// whole set.
std::uint32_t capabilities_of(Kind kind) {
  switch (kind) {
    case Kind::canvas:
    case Kind::grid:
    case Kind::stack_panel: return kPanel;
    case Kind::border:
    case Kind::viewbox:
    case Kind::popup:
    case Kind::scroll_viewer: return kDecorator;
    case Kind::content_control: return kDecorator | kControl | kContentControl;
    case Kind::rectangle:
    case Kind::path: return kShape;
    case Kind::text_block: return kText;
    case Kind::button: return kDecorator | kControl | kContentControl;
    case Kind::toggle_button: return kDecorator | kControl | kContentControl | kToggle;
    case Kind::slider:
    case Kind::progress_bar: return kControl | kRange;
    // Zero is a valid answer here and equals the fallback below, so it can't be used to detect an
    // unknown kind.
    case Kind::image: return 0;
    case Kind::list_view: return kPanel | kControl | kSelector;
    case Kind::list_view_item: return kDecorator | kControl | kContentControl;
    case Kind::text_box:
    case Kind::password_box: return kControl | kEditable;
    case Kind::check_box:
    case Kind::toggle_switch: return kControl | kToggle;
    case Kind::progress_ring: return kControl;
    case Kind::radio_button: return kDecorator | kControl | kContentControl | kToggle;
    case Kind::combo_box: return kPanel | kControl | kSelector;
    case Kind::combo_box_item: return kDecorator | kControl | kContentControl;
    case Kind::auto_suggest_box: return kPanel | kControl | kEditable;  // its children are the suggestions
    case Kind::color_picker:
    case Kind::calendar_date_picker:
    case Kind::calendar_view:
    case Kind::time_picker: return kControl;
    case Kind::expander: return kDecorator | kControl | kContentControl;  // its child is the content
    case Kind::split_view: return kPanel;  // children: the content, then the pane
    case Kind::font_icon:
    case Kind::path_icon:
    case Kind::bitmap_icon: return kIcon;
  }
  // Outside the switch instead of under a default label, which lets compilers that check enum
  // switches warn about an enumerator without a case.
  return 0;
}

// The views point at string literals, so they stay valid for the whole run and need no copy.
std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::canvas: return "Canvas";
    case Kind::grid: return "Grid";
    case Kind::stack_panel: return "StackPanel";
    case Kind::border: return "Border";
    case Kind::content_control: return "ContentControl";
    case Kind::viewbox: return "Viewbox";
    case Kind::popup: return "Popup";
    case Kind::scroll_viewer: return "ScrollViewer";
    case Kind::rectangle: return "Rectangle";
    case Kind::path: return "Path";
    case Kind::text_block: return "TextBlock";
    case Kind::button: return "Button";
    case Kind::toggle_button: return "ToggleButton";
    case Kind::slider: return "Slider";
    case Kind::progress_bar: return "ProgressBar";
    case Kind::image: return "Image";
    case Kind::list_view: return "ListView";
    case Kind::list_view_item: return "ListViewItem";
    case Kind::text_box: return "TextBox";
    case Kind::password_box: return "PasswordBox";
    case Kind::check_box: return "CheckBox";
    case Kind::toggle_switch: return "ToggleSwitch";
    case Kind::progress_ring: return "ProgressRing";
    case Kind::radio_button: return "RadioButton";
    case Kind::combo_box: return "ComboBox";
    case Kind::combo_box_item: return "ComboBoxItem";
    case Kind::auto_suggest_box: return "AutoSuggestBox";
    case Kind::color_picker: return "ColorPicker";
    case Kind::calendar_date_picker: return "CalendarDatePicker";
    case Kind::calendar_view: return "CalendarView";
    case Kind::time_picker: return "TimePicker";
    case Kind::expander: return "Expander";
    case Kind::split_view: return "SplitView";
    case Kind::font_icon: return "FontIcon";
    case Kind::path_icon: return "PathIcon";
    case Kind::bitmap_icon: return "BitmapIcon";
  }
  return "Element";
}

}  // namespace orv_ui
