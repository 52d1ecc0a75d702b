#include "value_pickers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "disclosures.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "island.hpp"
#include "orv/ui/brush.hpp"
#include "records.hpp"
#include "side_table.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::Color;

constexpr int64_t kTicksPerSecond = 10'000'000;

// A time's ticks; a count of seconds past what ticks hold takes the
// nearest time they do, instead of one wrapped round to the other side.
int64_t ticks_of(int64_t seconds) {
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / kTicksPerSecond;
  return std::clamp(seconds, -kLimit, kLimit) * kTicksPerSecond;
}

constexpr double kDarkTextLuminance = 0.55;

// The colour picker each swatch button opens (its flyout's content).
SideTable<Ref<Element>> button_flyouts;
// Set while the program writes a picker's colour.
bool color_echo = false;

uint8_t channel_byte(double channel) {
  double c = std::isnan(channel) ? 0 : std::clamp(channel, 0.0, 1.0);
  return static_cast<uint8_t>(std::round(c * 255));
}

Color color_of(double red, double green, double blue, double alpha) {
  return {channel_byte(alpha), channel_byte(red), channel_byte(green), channel_byte(blue)};
}

Color color_value(const Element& e) {
  orv_ui::Value v = e.get(Prop::color);
  auto* c = std::get_if<Color>(&v);
  return c ? *c : Color{};
}

// The swatch: its background is the colour, its text the hex form, black
// or white by the colour's luminance.
void paint_swatch(Element& swatch, Color color, bool alpha_shown) {
  swatch.set(Prop::background, orv_ui::solid(color));
  Element* text = swatch.child();
  if (!text) return;
  double luminance = (0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b) / 255;
  text->set(Prop::foreground, orv_ui::solid(luminance > kDarkTextLuminance ? Color::rgb(0, 0, 0)
                                                                             : Color::rgb(255, 255, 255)));
  text->set(Prop::text, color_hex(color, alpha_shown));
}

// 12:00 local time of a calendar date, as the platform keeps dates. The
// platform counts years from 1900 in an int: a date in the first 1900 years
// a date can hold is kept in the earliest year it counts. A month or day
// past its end carries into the next year; none for a date carried past the
// last year a date holds, whose year could never be reported back.
std::optional<int64_t> noon_of(OrvCivilDate date) {
  std::tm tm{};
  tm.tm_year = static_cast<int>(
      std::max<int64_t>(int64_t{date.year} - 1900, std::numeric_limits<int>::min()));
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  const std::time_t noon = std::mktime(&tm);
  if (int64_t{tm.tm_year} + 1900 > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int64_t>(noon);
}

OrvCivilDate civil_of(int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::optional<int64_t> date_of(const Element& e) {
  orv_ui::Value v = e.get(Prop::date);
  auto* seconds = std::get_if<int64_t>(&v);
  return seconds ? std::optional(*seconds) : std::nullopt;
}

bool same_day(OrvCivilDate a, OrvCivilDate b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

bool is_date_picker(const Element* e) {
  return e && (e->kind() == Kind::calendar_date_picker || e->kind() == Kind::calendar_view);
}

}  // namespace

std::string color_hex(Color c, bool alpha_shown) {
  if (alpha_shown && c.a != 255) return fmt::format("#{:02x}{:02x}{:02x}{:02x}", c.r, c.g, c.b, c.a);
  return fmt::format("#{:02x}{:02x}{:02x}", c.r, c.g, c.b);
}

ElementHandle* colorpicker_new(double red, double green, double blue, double alpha, int32_t alpha_shown,
                               const char* label, uint64_t ctx, OrvXamlColorCallback on_change) {
  Color color = color_of(red, green, blue, alpha);
  bool shows_alpha = alpha_shown != 0;
  Ref<Element> text = create_element(Kind::text_block);
  text->set(Prop::font_family, std::string("Consolas"));
  Ref<Element> swatch = create_element(Kind::border);
  swatch->set(Prop::corner_radius, orv_ui::CornerRadius::uniform(4));
  swatch->set(Prop::padding, orv_ui::Thickness{10, 4, 10, 4});
  if (auto set = swatch->set_child(text); !set) fail(set.error());
  paint_swatch(*swatch, color, shows_alpha);

  Ref<Element> picker = create_element(Kind::color_picker);
  picker->set(Prop::is_alpha_enabled, shows_alpha);
  picker->set(Prop::color, color);
  // A picker still held once its swatch is gone reports nothing.
  picker->add_handler(Event::color_changed, [ctx, on_change, weak_swatch = orv_ui::Weak<Element>(swatch),
                                             shows_alpha](Element& self, EventArgs&) {
    Ref<Element> swatch = weak_swatch.lock();
    if (!swatch) return;
    Color now = color_value(self);
    paint_swatch(*swatch, now, shows_alpha);
    if (!color_echo && on_change) on_change(ctx, now.r / 255.0, now.g / 255.0, now.b / 255.0, now.a / 255.0);
  });

  Ref<Element> button = create_element(Kind::button);
  button->set(Prop::padding, orv_ui::Thickness::uniform(0));
  if (auto set = button->set_child(swatch); !set) fail(set.error());
  button_flyouts[button.get()] = picker;
  // A click opens the picker below the swatch; a press elsewhere closes it,
  // and so does the swatch leaving the window, as the platform's own
  // drop-downs do: left open, the picker would take edits that reach no one.
  button->add_handler(Event::click, [picker](Element& self, EventArgs&) {
    if (picker->parent()) return;
    Ref<Element> popup = open_flyout(self, picker);
    if (!popup) return;
    const orv_ui::HandlerToken unloaded =
        self.add_handler(Event::unloaded, [open = orv_ui::Weak<Element>(popup)](Element&, EventArgs&) {
          if (Ref<Element> p = open.lock()) p->set(Prop::is_open, false);
        });
    popup->add_handler(Event::closed, [owner = orv_ui::Weak<Element>(&self), unloaded](Element& closing, EventArgs&) {
      if (Ref<Element> button = owner.lock()) button->remove_handler(unloaded);
      Ref<Element> keep(&closing);
      (void)closing.set_child(nullptr);
      if (Element* parent = closing.parent()) parent->remove_child(closing);
    });
  });
  ElementHandle* handle = new_handle(std::move(button));
  if (label && *label) set_tooltip(handle, label);
  return handle;
}

void colorpicker_set_color(ElementHandle* handle, double red, double green, double blue, double alpha) {
  Element* button = element_of_kind(handle, Kind::button);
  if (!button) return;
  Color color = color_of(red, green, blue, alpha);
  if (Ref<Element>* picker = button_flyouts.find(button); picker && *picker) {
    if (color_value(**picker) == color) return;
    bool saved = color_echo;
    color_echo = true;
    struct Restore {
      bool saved;
      ~Restore() { color_echo = saved; }
    } restore{saved};
    (*picker)->set(Prop::color, color);
  }
  if (Element* swatch = button->child()) paint_swatch(*swatch, color, color.a != 255);
}

ElementHandle* search_new(const char* placeholder, const char* text, uint64_t ctx, OrvXamlTextCallback on_change) {
  Ref<Element> box = create_element(Kind::auto_suggest_box);
  box->set(Prop::placeholder_text, text_or_empty(placeholder));
  if (text && *text) box->set(Prop::text, std::string(text));
  box->add_handler(Event::text_changed, [ctx, on_change](Element& self, EventArgs&) {
    if (on_change) on_change(ctx, self.get_string(Prop::text).c_str());
  });
  return new_handle(std::move(box));
}

void search_set_text(ElementHandle* handle, const char* text) {
  Element* box = element_of_kind(handle, Kind::auto_suggest_box);
  if (box && box->get_string(Prop::text) != text_or_empty(text))
    box->set(Prop::text, text_or_empty(text));
}

void search_set_suggestions(ElementHandle* handle, const char* suggestions) {
  Element* box = element_of_kind(handle, Kind::auto_suggest_box);
  if (!box) return;
  while (!box->children().empty()) (void)box->remove_child_at(box->children().size() - 1);
  for (std::string& suggestion : split_nonempty(suggestions, '\x1f')) {
    Ref<Element> item = create_element(Kind::text_block);
    item->set(Prop::text, std::move(suggestion));
    if (auto added = box->append_child(item); !added) fail(added.error());
  }
}

ElementHandle* date_new(int32_t inline_calendar, OrvCivilDate value, int32_t has_minimum, OrvCivilDate minimum,
                        int32_t has_maximum, OrvCivilDate maximum, uint64_t ctx, OrvXamlDateCallback on_change) {
  Ref<Element> picker = create_element(inline_calendar ? Kind::calendar_view : Kind::calendar_date_picker);
  // The bounds come first and only now; the value is not clamped into them.
  if (auto noon = has_minimum ? noon_of(minimum) : std::nullopt) picker->set(Prop::min_date, *noon);
  if (auto noon = has_maximum ? noon_of(maximum) : std::nullopt) picker->set(Prop::max_date, *noon);
  if (auto noon = noon_of(value)) picker->set(Prop::date, *noon);
  picker->add_handler(Event::date_changed, [ctx, on_change](Element& self, EventArgs&) {
    std::optional<int64_t> date = date_of(self);
    if (!date || !on_change) return;  // cleared, or nobody to tell
    OrvCivilDate civil = civil_of(*date);
    on_change(ctx, civil.year, civil.month, civil.day);
  });
  return new_handle(std::move(picker));
}

void date_set(ElementHandle* handle, OrvCivilDate value) {
  Element* picker = element_of(handle);
  if (!is_date_picker(picker)) return;
  std::optional<int64_t> shown = date_of(*picker);
  if (shown && same_day(civil_of(*shown), value)) return;
  const std::optional<int64_t> noon = noon_of(value);
  if (!noon) return;
  // An inline calendar turns to the new date's month, wherever it was paged.
  if (picker->kind() == Kind::calendar_view) picker->clear(Prop::displayed_month);
  picker->set(Prop::date, *noon);
}

ElementHandle* time_new(int64_t seconds, uint64_t ctx, OrvXamlTimeCallback on_change) {
  Ref<Element> picker = create_element(Kind::time_picker);
  picker->set(Prop::time, ticks_of(seconds));
  picker->add_handler(Event::time_changed, [ctx, on_change](Element& self, EventArgs&) {
    if (on_change) on_change(ctx, self.get_int(Prop::time) / kTicksPerSecond);
  });
  return new_handle(std::move(picker));
}

void time_set(ElementHandle* handle, int64_t seconds) {
  Element* picker = element_of_kind(handle, Kind::time_picker);
  if (!picker) return;
  const int64_t ticks = ticks_of(seconds);
  if (picker->get_int(Prop::time) / (60 * kTicksPerSecond) != ticks / (60 * kTicksPerSecond))
    picker->set(Prop::time, ticks);
}

}  // namespace orv_toolkit_xaml_sys::shim
