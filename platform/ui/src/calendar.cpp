#include "calendar.hpp"

#include <cairo.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "orv/ui/text_layout.hpp"
#include "orv/ui/window.hpp"
#include "overlays.hpp"

namespace orv_ui {
namespace {

constexpr int kColumns = 7, kWeeks = 6;
constexpr double kSide = kCalendarCell * kColumns;  // the grid is square: a header and six weeks
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

struct Civil {
  int year, month, day;  // month 1..12
};

std::optional<Civil> local_date(const Element& e, Prop prop) {
  Value v = e.get(prop);
  auto* seconds = std::get_if<std::int64_t>(&v);
  if (!seconds) return std::nullopt;
  const std::time_t t = std::time_t(*seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::nullopt;
  return Civil{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// Noon local time of the day, as dates are kept.
std::int64_t local_noon(Civil c) {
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
  int year, month, days, first_column;  // the column (Sunday 0) of the 1st
};

Month month_of(std::int64_t index) {
  using namespace std::chrono;
  const int y = int(index / 12), m = int(index % 12) + 1;
  const year_month ym{year{y}, month{unsigned(m)}};
  const unsigned days = unsigned((ym / last).day());
  const weekday first{sys_days{ym / 1}};
  return {y, m, int(days), int(first.c_encoding())};
}

// The day under a point of the grid (its own coordinates), or 0.
int day_at(const Month& month, Point p) {
  if (p.x < 0 || p.x >= kSide || p.y < kCalendarCell || p.y >= kSide) return 0;
  const int column = int(p.x / kCalendarCell), row = int((p.y - kCalendarCell) / kCalendarCell);
  const int day = row * kColumns + column - month.first_column + 1;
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

// Where a picker's flyout grid starts, in the picker's coordinates.
Point flyout_origin(const Element& picker) { return {0, picker.actual_size().height}; }

// Acts on a press at `p` in the grid's coordinates; answers whether the
// press was inside the grid.
bool press_grid(Element& calendar, Point p) {
  if (p.x < 0 || p.y < 0 || p.x >= kSide || p.y >= kSide) return false;
  const std::int64_t shown = shown_month(calendar);
  if (p.y < kCalendarCell) {
    const bool previous = p.x < kCalendarCell, next = p.x >= kSide - kCalendarCell;
    if (previous || next) {
      calendar.set(Prop::displayed_month, shown + (next ? 1 : -1));
      repaint_all(calendar);
    }
    return true;
  }
  const Month month = month_of(shown);
  const int day = day_at(month, p);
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

void show_text(cairo_t* cr, const std::string& text, Rect cell, Color color, bool bold = false) {
  TextStyle style;
  style.font_size = 14;
  style.bold = bold;
  style.foreground = color;
  TextRun run;
  run.text = text;
  TextLayout layout({std::move(run)}, style, cell.width);
  const Size size = layout.size();
  layout.paint(cr, {cell.x + (cell.width - size.width) / 2, cell.y + (cell.height - size.height) / 2}, size.width);
}

void paint_month(cairo_t* cr, const Element& calendar, Point origin) {
  const bool dark = calendar.actual_theme() == Theme::dark;
  const Color ink = dark ? kWhite : kBlack, faint = dark ? Color{255, 110, 110, 110} : Color{255, 160, 160, 160};
  const Month month = month_of(shown_month(calendar));
  show_text(cr, "\u2039", {origin.x, origin.y, kCalendarCell, kCalendarCell}, ink);
  show_text(cr, fmt::format("{} {}", kMonthNames[month.month - 1], month.year),
            {origin.x + kCalendarCell, origin.y, kSide - 2 * kCalendarCell, kCalendarCell}, ink, true);
  show_text(cr, "\u203A", {origin.x + kSide - kCalendarCell, origin.y, kCalendarCell, kCalendarCell}, ink);
  const std::optional<Civil> selected = local_date(calendar, Prop::date);
  for (int day = 1; day <= month.days; ++day) {
    const int cell = month.first_column + day - 1;
    const Rect box{origin.x + (cell % kColumns) * kCalendarCell, origin.y + (1 + cell / kColumns) * kCalendarCell,
                   kCalendarCell, kCalendarCell};
    const bool chosen = selected && selected->year == month.year && selected->month == month.month && selected->day == day;
    if (chosen) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, box.x + box.width / 2, box.y + box.height / 2, kCalendarCell / 2 - 4, 0, 2 * M_PI);
      cairo_set_source_rgb(cr, 0.0, 0.37, 0.72);
      cairo_fill(cr);
    }
    const bool enabled = within_range(calendar, local_noon({month.year, month.month, day}));
    show_text(cr, std::to_string(day), box, chosen ? kWhite : enabled ? ink : faint);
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

void paint_picker_date(cairo_t* cr, const Element& picker) {
  const bool dark = picker.actual_theme() == Theme::dark;
  const std::optional<Civil> date = local_date(picker, Prop::date);
  const Size size = picker.actual_size();
  const std::string text = date ? fmt::format("{}/{}/{}", date->month, date->day, date->year) : "select a date";
  show_text(cr, text, {0, 0, size.width, size.height}, dark ? kWhite : kBlack);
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
