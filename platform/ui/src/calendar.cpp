#include "calendar.hpp"

#include <cairo.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

#include "date_text.hpp"
#include "flow_direction.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/ui/window.hpp"
#include "overlays.hpp"

namespace orv_ui {
namespace {

constexpr int kColumns = 7, kWeeks = 6;
constexpr double kSide = kCalendarCell * kColumns;  // the grid is square: a header and six weeks

std::optional<CivilDate> local_date(const Element& e, Prop prop) {
  Value v = e.get(prop);
  auto* seconds = std::get_if<std::int64_t>(&v);
  if (!seconds) return std::nullopt;
  const std::time_t t = std::time_t(*seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::nullopt;
  return CivilDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// Noon local time of the day, as dates are kept.
std::int64_t local_noon(CivilDate c) {
  std::tm tm{};
  tm.tm_year = c.year - 1900, tm.tm_mon = c.month - 1, tm.tm_mday = c.day;
  tm.tm_hour = 12, tm.tm_isdst = -1;
  return std::int64_t(std::mktime(&tm));
}

std::int64_t month_index(int year, int month) { return std::int64_t(year) * 12 + (month - 1); }

std::int64_t shown_month(const Element& calendar) {
  if (std::int64_t shown = calendar.get_int(Prop::displayed_month); shown != 0) return shown;
  if (auto date = local_date(calendar, Prop::date)) return month_index(date->year, date->month);
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return month_index(tm.tm_year + 1900, tm.tm_mon + 1);
}

struct Month {
  int year, month, days, first_column;  // the column of the 1st
};

// The shown month, its weeks starting on the day the calendar's language
// starts them with.
Month month_of(const Element& calendar) {
  using namespace std::chrono;
  const std::int64_t index = shown_month(calendar);
  const int y = int(index / 12), m = int(index % 12) + 1;
  const year_month ym{year{y}, month{unsigned(m)}};
  const unsigned days = unsigned((ym / last).day());
  const int first = int(weekday{sys_days{ym / 1}}.c_encoding());
  return {y, m, int(days), (first - week_start(calendar.get_string(Prop::language)) + 7) % 7};
}

// Columns count in reading order: right to left, the first (with the
// previous-month button above it) is on the right.
int reading_column(const Element& calendar, double x) {
  const int column = int(x / kCalendarCell);
  return is_right_to_left(calendar) ? kColumns - 1 - column : column;
}

double column_left(const Element& calendar, int column) {
  return (is_right_to_left(calendar) ? kColumns - 1 - column : column) * kCalendarCell;
}

// The day in a column of a week row (0 the first week), or 0.
int day_at(const Month& month, int column, int week) {
  const int day = week * kColumns + column - month.first_column + 1;
  return day >= 1 && day <= month.days ? day : 0;
}

bool within_range(const Element& calendar, std::int64_t noon) {
  Value lo = calendar.get(Prop::min_date), hi = calendar.get(Prop::max_date);
  if (auto* min = std::get_if<std::int64_t>(&lo); min && noon < *min) return false;
  if (auto* max = std::get_if<std::int64_t>(&hi); max && noon > *max) return false;
  return true;
}

void repaint_all(Element& e) {
  if (Window* window = e.window()) window->invalidate_render();
}

void set_open(Element& picker, bool open) {
  if (picker.get_bool(Prop::is_calendar_open) == open) return;
  Ref<Element> keep(&picker);
  picker.set(Prop::is_calendar_open, open);
  repaint_all(picker);
  EventArgs args{open ? Event::opened : Event::closed, &picker, false, {}};
  picker.invoke_handlers(args);
}

// Where a picker's flyout grid starts, in the picker's coordinates: below
// it, from its leading edge.
Point flyout_origin(const Element& picker) {
  const Size size = picker.actual_size();
  return {is_right_to_left(picker) ? size.width - kSide : 0, size.height};
}

// Acts on a press at `p` in the grid's coordinates; answers whether the
// press was inside the grid.
bool press_grid(Element& calendar, Point p) {
  if (p.x < 0 || p.y < 0 || p.x >= kSide || p.y >= kSide) return false;
  const std::int64_t shown = shown_month(calendar);
  const int column = reading_column(calendar, p.x);
  if (p.y < kCalendarCell) {
    const bool previous = column == 0, next = column == kColumns - 1;
    if (previous || next) {
      calendar.set(Prop::displayed_month, shown + (next ? 1 : -1));
      repaint_all(calendar);
    }
    return true;
  }
  const Month month = month_of(calendar);
  const int day = day_at(month, column, int((p.y - kCalendarCell) / kCalendarCell));
  if (day == 0) return true;
  const std::int64_t noon = local_noon({month.year, month.month, day});
  if (!within_range(calendar, noon)) return true;
  Ref<Element> keep(&calendar);
  calendar.set(Prop::date, noon);
  if (calendar.kind() == Kind::calendar_date_picker) set_open(calendar, false);
  return true;
}

std::vector<Element*> open_pickers(Window& window) {
  return shown_elements_where(window, [](const Element& e) {
    return e.kind() == Kind::calendar_date_picker && e.get_bool(Prop::is_calendar_open);
  });
}

// Centred in the cell, as a paragraph in the owner's direction.
void show_text(cairo_t* cr, const Element& owner, const std::string& text, Rect cell, Color color,
               bool bold = false) {
  TextStyle style;
  style.font_size = 14;
  style.bold = bold;
  style.foreground = color;
  style.direction = owner.get_enum<FlowDirection>(Prop::flow_direction);
  TextRun run;
  run.text = text;
  TextLayout layout({std::move(run)}, style, cell.width);
  const Size size = layout.size();
  layout.paint(cr, {cell.x + (cell.width - size.width) / 2, cell.y + (cell.height - size.height) / 2}, size.width);
}

void paint_month(cairo_t* cr, const Element& calendar, Point origin) {
  const bool dark = calendar.actual_theme() == Theme::dark;
  const Color ink = dark ? kWhite : kBlack, faint = dark ? Color{255, 110, 110, 110} : Color{255, 160, 160, 160};
  const Month month = month_of(calendar);
  const std::string language = calendar.get_string(Prop::language);
  auto cell_box = [&](int column, int row) {
    return Rect{origin.x + column_left(calendar, column), origin.y + row * kCalendarCell, kCalendarCell, kCalendarCell};
  };
  // The buttons point away from the title, to the earlier and the later month.
  const bool rtl = is_right_to_left(calendar);
  show_text(cr, calendar, rtl ? "\u203A" : "\u2039", cell_box(0, 0), ink);
  show_text(cr, calendar, month_title_text(language, month.year, month.month),
            {origin.x + kCalendarCell, origin.y, kSide - 2 * kCalendarCell, kCalendarCell}, ink, true);
  show_text(cr, calendar, rtl ? "\u2039" : "\u203A", cell_box(kColumns - 1, 0), ink);
  const std::optional<CivilDate> selected = local_date(calendar, Prop::date);
  for (int day = 1; day <= month.days; ++day) {
    const int cell = month.first_column + day - 1;
    const Rect box = cell_box(cell % kColumns, 1 + cell / kColumns);
    const bool chosen = selected && selected->year == month.year && selected->month == month.month && selected->day == day;
    if (chosen) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, box.x + box.width / 2, box.y + box.height / 2, kCalendarCell / 2 - 4, 0, 2 * M_PI);
      cairo_set_source_rgb(cr, 0.0, 0.37, 0.72);
      cairo_fill(cr);
    }
    const bool enabled = within_range(calendar, local_noon({month.year, month.month, day}));
    show_text(cr, calendar, day_number_text(language, day), box, chosen ? kWhite : enabled ? ink : faint);
  }
}

}  // namespace

bool press_calendar(Window& window, Point position, Element* hit) {
  for (Element* picker : open_pickers(window)) {
    const Point local = picker->transform_to_window().inverse().apply(position);
    const Point origin = flyout_origin(*picker);
    if (press_grid(*picker, {local.x - origin.x, local.y - origin.y})) return true;
  }
  Element* picker = enclosing_of_kind(hit, Kind::calendar_date_picker);
  for (Element* open : open_pickers(window))
    if (open != picker) set_open(*open, false);
  if (picker && picker->is_enabled_in_tree()) set_open(*picker, !picker->get_bool(Prop::is_calendar_open));
  if (Element* view = enclosing_of_kind(hit, Kind::calendar_view); view && view->is_enabled_in_tree())
    press_grid(*view, view->transform_to_window().inverse().apply(position));
  return false;
}

bool calendar_key(Element& picker, std::uint32_t key) {
  if (picker.kind() != Kind::calendar_date_picker || !picker.is_enabled_in_tree()) return false;
  if (key == kKeyEscape && picker.get_bool(Prop::is_calendar_open)) {
    set_open(picker, false);
    return true;
  }
  if (key == kKeyEnter || key == kKeySpace) {
    set_open(picker, !picker.get_bool(Prop::is_calendar_open));
    return true;
  }
  return false;
}

void paint_calendar_view(cairo_t* cr, const Element& calendar) { paint_month(cr, calendar, {0, 0}); }

std::string picker_text(const Element& picker) {
  const std::optional<CivilDate> date = local_date(picker, Prop::date);
  return date ? short_date_text(picker.get_string(Prop::language), *date) : "select a date";
}

void paint_picker_date(cairo_t* cr, const Element& picker) {
  const bool dark = picker.actual_theme() == Theme::dark;
  const Size size = picker.actual_size();
  show_text(cr, picker, picker_text(picker), {0, 0, size.width, size.height}, dark ? kWhite : kBlack);
}

void paint_calendar_flyouts(Window& window, cairo_t* cr) {
  for (Element* picker : open_pickers(window)) {
    const bool dark = picker->actual_theme() == Theme::dark;
    const Matrix m = picker->transform_to_window();
    const Point origin = flyout_origin(*picker);
    cairo_save(cr);
    cairo_matrix_t cm{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    cairo_transform(cr, &cm);
    paint_overlay_panel(cr, {origin.x, origin.y, kSide, kSide}, dark);
    paint_month(cr, *picker, origin);
    cairo_restore(cr);
  }
}

}  // namespace orv_ui
