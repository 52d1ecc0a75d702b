#include "calendar.hpp"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <vector>

#include "builtin_texts.hpp"
#include "date_text.hpp"
#include "flow_direction.hpp"
#include "focus_visual.hpp"
#include "layout_kinds.hpp"
#include "orv/base/civil_days.hpp"
#include "orv/base/floor_quotient.hpp"
#include "orv/ui/layout.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/ui/window.hpp"
#include "overlays.hpp"
#include "path_builder.hpp"

namespace orv_ui {
namespace {

constexpr int kColumns = 7, kWeeks = 6;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// At text scale 1: the weekday names' row, lower than a week's so the
// month keeps to the inline calendar's 300 by 300 box, and the size of
// every text the calendar writes.
constexpr double kNamesRow = 20, kFontSize = 14;
// The least room between two weekday names.
constexpr double kNamesGap = 4;

// A month's grid at the text scale: the header row, the weekday names'
// row, then six weeks of square cells.
struct Grid {
  double cell = kCalendarCell * overlay_text_scale(), names = kNamesRow * overlay_text_scale();

  double width() const { return cell * kColumns; }
  double weeks_top() const { return cell + names; }
  double height() const { return weeks_top() + cell * kWeeks; }
};

// The years the calendar counts: those the C library counts from 1900 in
// an int. Past them the keys and the header stop rather than wrap round to
// a year on the other side.
constexpr int kFirstCountedYear = std::numeric_limits<int>::min() + 1900;
constexpr int kLastCountedYear = std::numeric_limits<int>::max();

// The local day of a date; none for a time the C library cannot count, nor
// for one past the last year counted, whose year would not fit in an int.
std::optional<CivilDate> local_date(const Element& e, Prop prop) {
  Value v = e.get(prop);
  auto* seconds = std::get_if<std::int64_t>(&v);
  if (!seconds) return std::nullopt;
  const std::time_t t = std::time_t(*seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm) || tm.tm_year > kLastCountedYear - 1900) return std::nullopt;
  return CivilDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// Noon local time of the day, as dates are kept; none for a day the zone
// skipped (Samoa's 30 December 2011), whose noon the C library would move
// onto the next day, nor for one in a year the C library cannot count from
// 1900 (the days past either end, where the keyboard's years wrap round).
std::optional<std::int64_t> local_noon(CivilDate c) {
  const std::int64_t since_1900 = std::int64_t(c.year) - 1900;
  if (since_1900 < std::numeric_limits<int>::min()) return std::nullopt;
  std::tm tm{};
  tm.tm_year = int(since_1900), tm.tm_mon = c.month - 1, tm.tm_mday = c.day;
  tm.tm_hour = 12, tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (tm.tm_year != since_1900 || tm.tm_mon != c.month - 1 || tm.tm_mday != c.day) return std::nullopt;
  return std::int64_t(t);
}

std::int64_t month_index(int year, int month) { return std::int64_t(year) * 12 + (month - 1); }

// The first day of the month at `index`, down through the years before 1 too.
CivilDate first_of_month(std::int64_t index) {
  const std::int64_t year = orv::number::floor_quotient(index, 12);
  return {int(year), int(index - year * 12) + 1, 1};
}

std::int64_t shown_month(const Element& calendar) {
  // Paged to, it is set: 0 is January of the year 0, not "no month".
  if (calendar.has_local(Prop::displayed_month)) return calendar.get_int(Prop::displayed_month);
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
  const CivilDate first_day = first_of_month(shown_month(calendar));
  const int y = first_day.year, m = first_day.month;
  const int days = int(orv::civil::days_in_month(y, unsigned(m)));
  const int first = int(std::chrono::weekday{first_day.days()}.c_encoding());
  return {y, m, days, (first - week_start(calendar.get_string(Prop::language)) + 7) % 7};
}

// Columns count in reading order: right to left, the first (with the
// previous-month button above it) is on the right.
int reading_column(const Element& calendar, const Grid& grid, double x) {
  const int column = std::clamp(int(x / grid.cell), 0, kColumns - 1);
  return is_right_to_left(calendar) ? kColumns - 1 - column : column;
}

double column_left(const Element& calendar, const Grid& grid, int column) {
  return (is_right_to_left(calendar) ? kColumns - 1 - column : column) * grid.cell;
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

// Days as the keyboard counts them: whole days, whatever the time zone.
using Day = std::chrono::sys_days;

bool pickable(const Element& calendar, Day d) {
  const std::optional<std::int64_t> noon = local_noon(CivilDate::of(d));
  return noon && within_range(calendar, *noon);
}

// `d`, or when the zone skipped it the next day on in the direction `step`
// (+1 or -1), so the keyboard passes over a day no date can name.
Day existing(Day d, int step) {
  for (int tries = 0; tries < 2 && !local_noon(CivilDate::of(d)); ++tries) d += std::chrono::days{step};
  return d;
}

// The nearest day to `d` within the calendar's range (the range's first or
// last day when `d` lies outside it).
Day clamped(const Element& calendar, Day d) {
  for (auto [prop, toward] : {std::pair{Prop::min_date, 1}, std::pair{Prop::max_date, -1}}) {
    const std::optional<CivilDate> edge = local_date(calendar, prop);
    if (!edge) continue;
    Day bound = edge->days();
    // A bound later than noon leaves its own day out.
    if (!pickable(calendar, bound)) bound += std::chrono::days{toward};
    if (toward > 0 ? d < bound : d > bound) d = bound;
  }
  return d;
}

bool in_month(std::int64_t month, Day d) {
  const CivilDate c = CivilDate::of(d);
  return month_index(c.year, c.month) == month;
}

// The day the keyboard is on: where it last moved, else the date, else the
// first pickable day of the shown month (or its first when it has none).
Day focused_day(const Element& calendar) {
  const std::int64_t shown = shown_month(calendar);
  for (Prop prop : {Prop::focused_date, Prop::date})
    if (std::optional<CivilDate> c = local_date(calendar, prop); c && in_month(shown, c->days())) return c->days();
  const Day first = first_of_month(shown).days(), nearest = clamped(calendar, first);
  return in_month(shown, nearest) ? nearest : first;
}

// Where a key takes the keyboard's day from `d`, or nothing for other keys.
// Left and Right follow the reading direction; Page Up and Down keep the
// day of the month where the other month has it.
std::optional<Day> moved(const Element& calendar, Day d, std::uint32_t key) {
  using std::chrono::days;
  const CivilDate c = CivilDate::of(d);
  const int ahead = is_right_to_left(calendar) ? -1 : 1;
  auto length = [](CivilDate month) { return int(orv::civil::days_in_month(month.year, unsigned(month.month))); };
  auto in_other_month = [&](int by) {
    CivilDate other = first_of_month(month_index(c.year, c.month) + by);
    other.day = std::min(c.day, length(other));
    return other.days();
  };
  switch (key) {
    case kKeyLeft: return d - days{ahead};
    case kKeyRight: return d + days{ahead};
    case kKeyUp: return d - days{7};
    case kKeyDown: return d + days{7};
    case kKeyPageUp: return in_other_month(-1);
    case kKeyPageDown: return in_other_month(1);
    case kKeyHome: return CivilDate{c.year, c.month, 1}.days();
    case kKeyEnd: return CivilDate{c.year, c.month, length(c)}.days();
    default: return std::nullopt;
  }
}

void repaint_all(Element& e) {
  if (Window* window = e.window()) window->invalidate_render();
}

void set_open(Element& picker, bool open) {
  if (picker.get_bool(Prop::is_calendar_open) == open) return;
  Ref<Element> keep(&picker);
  // Each time the flyout opens it shows the date's month, wherever it was
  // paged before, and the keyboard starts from the date.
  if (open) {
    picker.clear(Prop::displayed_month);
    picker.clear(Prop::focused_date);
  }
  picker.set(Prop::is_calendar_open, open);
  repaint_all(picker);
  EventArgs args{open ? Event::opened : Event::closed, &picker, false, {}};
  picker.invoke_handlers(args);
}

// How much a picker's flyout is drawn smaller than its grid: a month grown
// with a large text scale past its window's size shrinks to fit, whole,
// rather than losing its last weeks and its next-month button, though never
// below its size at text scale 1; 1 where it fits.
double flyout_shrink(const Element& picker) {
  const Window* window = picker.window();
  if (!window) return 1;
  const Grid grid;
  const Rect room = window_box_in(picker, *window);
  const double shrink = std::min({1.0, room.width / grid.width(), room.height / grid.height()});
  // A month the text scale made smaller than at scale 1 is not enlarged to it.
  return std::isfinite(shrink) ? std::max(shrink, std::min(1.0, 1 / overlay_text_scale())) : 1;
}

// Where a picker's flyout draws, in the picker's coordinates (below it, from
// its leading edge, within the window), and how much smaller than its grid:
// painting and pressing both go by it.
struct FlyoutPlace {
  Rect box;
  double shrink;
};

FlyoutPlace flyout_place(const Element& picker) {
  const Size size = picker.actual_size();
  const Grid grid;
  const double shrink = flyout_shrink(picker), width = grid.width() * shrink;
  return {fitted_in_window(picker, {is_right_to_left(picker) ? size.width - width : 0, size.height, width,
                                    grid.height() * shrink}),
          shrink};
}

// A day chosen by a click or from the keyboard, when the range allows it:
// the calendar's date and its keyboard's day; a picker's flyout closes.
void pick(Element& calendar, CivilDate day) {
  const std::optional<std::int64_t> noon = local_noon(day);
  if (!noon || !within_range(calendar, *noon)) return;
  Ref<Element> keep(&calendar);
  calendar.set(Prop::focused_date, *noon);
  calendar.set(Prop::date, *noon);
  if (calendar.kind() == Kind::calendar_date_picker) set_open(calendar, false);
}

// Acts on a press at `p` in the grid's coordinates; answers whether the
// press was inside the grid.
bool press_grid(Element& calendar, Point p) {
  const Grid grid;
  if (p.x < 0 || p.y < 0 || p.x >= grid.width() || p.y >= grid.height()) return false;
  const std::int64_t shown = shown_month(calendar);
  const int column = reading_column(calendar, grid, p.x);
  if (p.y < grid.cell) {
    const bool previous = column == 0, next = column == kColumns - 1;
    if (next ? shown < month_index(kLastCountedYear, 12) : previous && shown > month_index(kFirstCountedYear, 1)) {
      calendar.set(Prop::displayed_month, shown + (next ? 1 : -1));
      repaint_all(calendar);
    }
    return true;
  }
  // The weekday names only label the columns.
  if (p.y < grid.weeks_top()) return true;
  const Month month = month_of(calendar);
  const int week = std::min(int((p.y - grid.weeks_top()) / grid.cell), kWeeks - 1);
  const int day = day_at(month, column, week);
  if (day != 0) pick(calendar, {month.year, month.month, day});
  return true;
}

std::vector<Element*> open_pickers(Window& window) {
  return shown_flyout_owners_where(window, [](const Element& e) {
    return e.kind() == Kind::calendar_date_picker && e.get_bool(Prop::is_calendar_open);
  });
}

enum class Place { centred, at_start };

TextLayout line_layout(const Element& owner, std::string_view text, double width, Color color, bool bold,
                       Place place) {
  TextStyle style;
  style.font_size = kFontSize * overlay_text_scale();
  style.bold = bold;
  style.foreground = color;
  style.direction = owner.get_enum<FlowDirection>(Prop::flow_direction);
  if (place == Place::at_start) style.trimming = TextTrimming::character_ellipsis;
  TextRun run;
  run.text = std::string(text);
  return TextLayout({std::move(run)}, style, width);
}

// How wide a line of the calendar's text is.
double line_width(const Element& owner, std::string_view text) {
  return line_layout(owner, text, kInfinity, kBlack, false, Place::centred).size().width;
}

// One line, as a paragraph in the owner's direction: centred in the cell,
// or at its reading start and trimmed to it.
void show_text(cairo_t* cr, const Element& owner, std::string_view text, Rect cell, Color color,
               bool bold = false, Place place = Place::centred) {
  TextLayout layout = line_layout(owner, text, cell.width, color, bold, place);
  const Size size = layout.size();
  double x = cell.x + (cell.width - size.width) / 2;
  if (place == Place::at_start) x = is_right_to_left(owner) ? cell.right() - size.width : cell.x;
  layout.paint(cr, {x, cell.y + (cell.height - size.height) / 2}, size.width);
}

// The weekdays' names over the columns in reading order, from the day the
// week starts with: the short ones, or all narrow where a short one would
// run into its neighbours (Arabic's).
std::array<std::string, kColumns> column_names(const Element& calendar, const Grid& grid) {
  const std::string language = calendar.get_string(Prop::language);
  const int first = week_start(language);
  std::array<std::string, kColumns> names;
  for (WeekdayForm form : {WeekdayForm::short_name, WeekdayForm::narrow}) {
    bool fit = true;
    for (int column = 0; column < kColumns; ++column) {
      std::string& name = names[std::size_t(column)];
      name = weekday_text(language, first + column, form);
      fit = fit && line_width(calendar, name) <= grid.cell - kNamesGap * overlay_text_scale();
    }
    if (fit) break;
  }
  return names;
}

void paint_month(cairo_t* cr, const Element& calendar, Point origin) {
  const bool dark = calendar.actual_theme() == Theme::dark;
  const Color ink = dark ? kWhite : kBlack, faint = dark ? Color{255, 110, 110, 110} : Color{255, 160, 160, 160};
  const Month month = month_of(calendar);
  const std::string language = calendar.get_string(Prop::language);
  const Grid grid;
  auto cell_box = [&](int column, double top, double height) {
    return Rect{origin.x + column_left(calendar, grid, column), origin.y + top, grid.cell, height};
  };
  // A day's cell, counted from the first column of the first week.
  auto day_box = [&](int cell) {
    return cell_box(cell % kColumns, grid.weeks_top() + (cell / kColumns) * grid.cell, grid.cell);
  };
  // The buttons point away from the title, to the earlier and the later month.
  const bool rtl = is_right_to_left(calendar);
  show_text(cr, calendar, rtl ? "\u203A" : "\u2039", cell_box(0, 0, grid.cell), ink);
  show_text(cr, calendar, month_title_text(language, month.year, month.month),
            {origin.x + grid.cell, origin.y, grid.width() - 2 * grid.cell, grid.cell}, ink, true);
  show_text(cr, calendar, rtl ? "\u2039" : "\u203A", cell_box(kColumns - 1, 0, grid.cell), ink);
  const std::array<std::string, kColumns> names = column_names(calendar, grid);
  for (int column = 0; column < kColumns; ++column)
    show_text(cr, calendar, names[std::size_t(column)], cell_box(column, grid.cell, grid.names), ink);
  const std::optional<CivilDate> selected = local_date(calendar, Prop::date);
  for (int day = 1; day <= month.days; ++day) {
    const Rect box = day_box(month.first_column + day - 1);
    const bool chosen = selected && selected->year == month.year && selected->month == month.month && selected->day == day;
    if (chosen) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, box.x + box.width / 2, box.y + box.height / 2, grid.cell / 2 - 4, 0, 2 * M_PI);
      cairo_set_source_rgb(cr, 0.0, 0.37, 0.72);
      cairo_fill(cr);
    }
    const bool enabled = pickable(calendar, CivilDate{month.year, month.month, day}.days());
    show_text(cr, calendar, day_number_text(language, day), box, chosen ? kWhite : enabled ? ink : faint);
  }
  // The keyboard's day, ringed around where the chosen day's disc goes.
  const Window* window = calendar.window();
  if (!window || window->focused() != &calendar || window->focus_state() != FocusState::keyboard) return;
  const CivilDate day = CivilDate::of(focused_day(calendar));
  if (month_index(day.year, day.month) != month_index(month.year, month.month)) return;
  const Rect box = day_box(month.first_column + day.day - 1);
  const double ring = grid.cell - 2;
  stroke_focus_ring(cr, calendar, {box.x + 1, box.y + 1, ring, ring}, CornerRadius::uniform(ring / 2));
}

}  // namespace

bool press_calendar_flyout(Window& window, Point position) {
  for (Element* picker : open_pickers(window)) {
    const Point local = picker->transform_to_window().inverse().apply(position);
    const auto [box, shrink] = flyout_place(*picker);
    if (press_grid(*picker, {(local.x - box.x) / shrink, (local.y - box.y) / shrink})) return true;
  }
  return false;
}

bool close_calendars_outside(Window& window, Element* hit) {
  const Element* picker = enclosing_of_kind(hit, Kind::calendar_date_picker);
  // Held: a handler of the change may drop another picker.
  std::vector<Ref<Element>> closing;
  for (Element* open : open_pickers(window))
    if (open != picker) closing.emplace_back(open);
  for (const Ref<Element>& open : closing) set_open(*open, false);
  return !closing.empty();
}

void press_calendar_owner(Window& window, Point position, Element* hit) {
  if (Ref<Element> picker(enclosing_of_kind(hit, Kind::calendar_date_picker)); picker && picker->is_enabled_in_tree()) {
    // Focused, so the keyboard can go on in its flyout.
    window.focus(*picker, FocusState::pointer);
    if (picker->window() != &window) return;  // a focus handler closed the window, or took the picker out
    set_open(*picker, !picker->get_bool(Prop::is_calendar_open));
  }
  if (Ref<Element> view(enclosing_of_kind(hit, Kind::calendar_view)); view && view->is_enabled_in_tree()) {
    window.focus(*view, FocusState::pointer);
    if (view->window() != &window) return;
    press_grid(*view, view->transform_to_window().inverse().apply(position));
  }
}

bool calendar_key(Element& calendar, const KeyData& data) {
  const std::uint32_t key = data.key;
  const bool picker = calendar.kind() == Kind::calendar_date_picker;
  if ((!picker && calendar.kind() != Kind::calendar_view) || !calendar.is_enabled_in_tree()) return false;
  const bool choose = key == kKeyEnter || key == kKeySpace;
  // A held key opens a picker's flyout or picks in it once: its repeats
  // would close the flyout it opened, and open it again.
  if (picker && choose && data.repeat) return true;
  if (picker && !calendar.get_bool(Prop::is_calendar_open)) {
    if (choose) set_open(calendar, true);
    return choose;
  }
  if (picker && key == kKeyEscape) {
    close_calendar_flyout(calendar);
    return true;
  }
  const Day from = focused_day(calendar);
  if (choose) {
    pick(calendar, CivilDate::of(from));
    return true;
  }
  const std::optional<Day> to = moved(calendar, from, key);
  if (!to) return false;
  // Past the first or the last day the calendar counts it stays.
  if (*to < CivilDate{kFirstCountedYear, 1, 1}.days() || *to > CivilDate{kLastCountedYear, 12, 31}.days())
    return true;
  // Past a skipped day: on into the month from Home and End, else on the
  // way the key moved.
  const int step = key == kKeyHome ? 1 : key == kKeyEnd || *to < from ? -1 : 1;
  const CivilDate day = CivilDate::of(clamped(calendar, existing(clamped(calendar, *to), step)));
  const std::optional<std::int64_t> noon = local_noon(day);
  if (!noon) return true;  // hemmed in by the range and a skipped day: it stays
  Ref<Element> keep(&calendar);
  calendar.set(Prop::focused_date, *noon);
  calendar.set(Prop::displayed_month, month_index(day.year, day.month));
  // Moving among the days is keyboard navigation: the ring shows.
  if (Window* window = calendar.window()) window->focus(calendar, FocusState::keyboard);
  repaint_all(calendar);
  return true;
}

void close_calendar_flyout(Element& picker) {
  if (picker.kind() == Kind::calendar_date_picker) set_open(picker, false);
}

void paint_calendar_view(cairo_t* cr, const Element& calendar) { paint_month(cr, calendar, {0, 0}); }

std::string picker_text(const Element& picker) {
  const std::optional<CivilDate> date = local_date(picker, Prop::date);
  return date ? short_date_text(picker.get_string(Prop::language), *date)
              : std::string(builtin_text(BuiltinText::select_a_date, picker));
}

// The date's line starts after the padding at the reading start and keeps
// clear of the glyph at the trailing end. It has room for any day of the
// shown year, not only the shown one (28 December: the most digits), so
// picking another day never needs a wider box.
Size picker_size(const Element& picker) {
  const Size shown = line_layout(picker, picker_text(picker), kInfinity, kBlack, false, Place::centred).size();
  double text = shown.width;
  if (const std::optional<CivilDate> date = local_date(picker, Prop::date))
    text = std::max(text, line_width(picker, short_date_text(picker.get_string(Prop::language), {date->year, 12, 28})));
  // Taller than the platform's box only for a line a large text scale grows.
  const double line = std::ceil(shown.height) + metrics::kButtonPadding.vertical();
  return {std::max(kPickerMinWidth, metrics::kButtonPadding.left + std::ceil(text) + kComboChevron),
          std::max(kPickerHeight, line)};
}

void paint_picker_date(cairo_t* cr, const Element& picker) {
  const bool dark = picker.actual_theme() == Theme::dark;
  const Size size = picker.actual_size();
  const double start = metrics::kButtonPadding.left, width = std::max(0.0, size.width - start - kComboChevron);
  const Rect text{is_right_to_left(picker) ? kComboChevron : start, 0, width, size.height};
  show_text(cr, picker, picker_text(picker), text, dark ? kWhite : kBlack, false, Place::at_start);
}

Rect open_flyout_box(const Element& picker) {
  if (picker.kind() != Kind::calendar_date_picker || !picker.get_bool(Prop::is_calendar_open)) return {};
  return flyout_place(picker).box;
}

Size calendar_view_size() {
  const Grid grid;
  return {std::max(kCalendarViewMin, grid.width()), std::max(kCalendarViewMin, grid.height())};
}

void paint_calendar_flyouts(Window& window, cairo_t* cr) {
  for (Element* picker : open_pickers(window)) {
    const bool dark = picker->actual_theme() == Theme::dark;
    const auto [box, shrink] = flyout_place(*picker);
    cairo_save(cr);
    // A picker scaled to nothing shows no flyout.
    if (!apply_transform(cr, picker->transform_to_window())) {
      cairo_restore(cr);
      continue;
    }
    cairo_translate(cr, box.x, box.y);
    cairo_scale(cr, shrink, shrink);
    const Grid grid;
    paint_overlay_panel(cr, {0, 0, grid.width(), grid.height()}, dark);
    paint_month(cr, *picker, {0, 0});
    cairo_restore(cr);
  }
}

}  // namespace orv_ui
