#pragma once
// Month calendars: the inline calendar view's own box, and the flyout a
// calendar date picker opens below itself on a click (above, or moved
// sideways, where the window has no room for it). A month shows as a
// header row (previous, the month's title, next) over the weekdays' short
// names (narrow ones where a short one is too wide for its column) and six
// weeks of seven days, each from the day the calendar's `language` starts
// weeks with; right to left, the columns and the buttons are mirrored and
// the flyout opens from the picker's right edge. Dates, titles, weekday
// names and day numbers are written in that language too; they, the cells
// and the picker grow with the system text scale, and a flyout grown past
// its window's size is drawn smaller to show whole (not below its size at
// text scale 1). A click on a day within
// the picker's range sets `date` to noon local time of that day, as dates
// are kept; the flyout then closes. The keyboard moves a focused day
// (`focused_date`), ringed while the focus came from the keyboard, and
// picks it as a click does.

#include <string>

#include "orv/ui/element.hpp"
#include "orv/ui/input.hpp"

typedef struct _cairo cairo_t;

namespace orv_ui {

class Window;

// A day's square cell at text scale 1.
inline constexpr double kCalendarCell = 40;

// A press at `position` (window coordinates) goes first to the open
// flyouts: on a header or days it acts; answers whether one took it.
bool press_calendar_flyout(Window& window, Point position);
// A press elsewhere on what `hit` names closes the flyouts of other
// pickers; answers whether one closed. The flyout is light-dismissed: its
// layer then takes the press.
bool close_calendars_outside(Window& window, Element* hit);
// A press that went through on a date picker opens or closes its flyout;
// one on an inline calendar acts on its header or days.
void press_calendar_owner(Window& window, Point position, Element* hit);
// A key on a focused calendar view, or a focused picker: Enter and Space
// open a closed picker's flyout. In an open flyout or a view, Left and Right
// move the focused day a day (mirrored right to left), Up and Down a week,
// Page Up and Page Down a month, Home and End to the month's first and last
// day, never past `min_date` or `max_date`, showing its month; Enter and
// Space pick it; Escape closes the flyout unchanged. A picker takes Enter
// and Space as they go down, not as they repeat. Answers whether the key
// was used.
bool calendar_key(Element& calendar, const KeyData& key);
// Closes a date picker's open flyout unchanged, as Escape does; nothing
// for anything else.
void close_calendar_flyout(Element& picker);
// The inline calendar's month, in its own box (layout pixels).
void paint_calendar_view(cairo_t* cr, const Element& calendar);
// An inline calendar's natural size: the platform's, or its month's grid
// where a large text scale makes that larger.
inline constexpr double kCalendarViewMin = 300;
Size calendar_view_size();
// What a date picker shows: its date in its language's short form, or
// "select a date" (in its language) without one.
std::string picker_text(const Element& picker);
// A closed date picker's natural size: wide enough for any day of the year
// it shows and tall enough for its line, never below the platform's size.
inline constexpr double kPickerMinWidth = 120, kPickerHeight = 32;
Size picker_size(const Element& picker);
void paint_picker_date(cairo_t* cr, const Element& picker);
// Open pickers' flyouts, over everything.
void paint_calendar_flyouts(Window& window, cairo_t* cr);
// Where `picker`'s open flyout draws, in its coordinates; empty while closed.
Rect open_flyout_box(const Element& picker);

}  // namespace orv_ui
