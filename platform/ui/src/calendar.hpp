#pragma once
// Month calendars: the inline calendar view's own box, and the flyout a
// calendar date picker opens below itself on a click. A month shows as a
// header row (previous, the month's title, next) over six weeks of seven
// days, Sunday first; right to left, the columns and the buttons are
// mirrored and the flyout opens from the picker's right edge. Dates, titles
// and day numbers are written in the calendar's `language`. A click on a day
// within the picker's range sets `date` to noon local time of that day, as
// dates are kept; the flyout then closes.

#include <string>

#include "orv/ui/element.hpp"
#include "orv/ui/input.hpp"

typedef struct _cairo cairo_t;

namespace orv_ui {

class Window;

inline constexpr double kCalendarCell = 40;

// A press at `position` (window coordinates): on a calendar's header or
// days it acts and answers true; on a date picker it opens or closes the
// flyout; anywhere else it closes open flyouts.
bool press_calendar(Window& window, Point position, Element* hit);
// Escape closes a focused picker's flyout; Enter and Space open or close it.
bool calendar_key(Element& picker, std::uint32_t key);
// The inline calendar's month, in its own box (layout pixels).
void paint_calendar_view(cairo_t* cr, const Element& calendar);
// What a date picker shows: its date in its language's short form, or
// "select a date" without one.
std::string picker_text(const Element& picker);
void paint_picker_date(cairo_t* cr, const Element& picker);
// Open pickers' flyouts, over everything.
void paint_calendar_flyouts(Window& window, cairo_t* cr);

}  // namespace orv_ui
