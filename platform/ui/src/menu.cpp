#include "orv/ui/menu.hpp"

#include <algorithm>
#include <map>

#include "builtin_texts.hpp"
#include "flow_direction.hpp"
#include "orv/base/ascii.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/content_dialog.hpp"
#include "orv/ui/flyout_placement.hpp"
#include "orv/ui/window.hpp"
#include "overlays.hpp"

namespace orv_ui {
namespace {

// Records of live menus, keyed by their element; a record whose element has
// gone (its address may be reused) counts as absent and is dropped.
struct FlyoutRecord {
  Weak<Element> popup;
  Weak<Element> parent;  // the flyout a submenu was opened from
  Weak<Element> opener;  // the element the menu was opened for, if any
  std::vector<MenuEntry> entries;
  std::vector<Weak<Element>> rows;      // per entry; empty for separators
  std::vector<Weak<Element>> submenus;  // per entry; empty unless a submenu
  // Per entry: the text showing a label made from its accelerator, written
  // again in the flyout's language when it opens.
  std::vector<Weak<Element>> shortcuts;
};
struct BarRecord {
  Weak<Element> bar;
  std::vector<std::string> keys;
  std::vector<Weak<Element>> buttons, menus;
};
struct ContextRecord {
  Weak<Element> target;
  Ref<Element> flyout;
  std::vector<HandlerToken> tokens;
};

// Popups other than menus opened for an element, such as a flyout shown
// at an anchor.
struct OpenerRecord {
  Weak<Element> popup;
  Weak<Element> opener;
};

std::map<const Element*, FlyoutRecord> flyout_records;
std::map<const Element*, OpenerRecord> popup_openers;
std::map<const Element*, BarRecord> bar_records;
std::map<const Element*, ContextRecord> context_records;

template <class Map, class Member>
auto* live(Map& map, const Element* key, Member member) {
  auto found = map.find(key);
  if (found == map.end()) return static_cast<typename Map::mapped_type*>(nullptr);
  if ((found->second.*member).lock().get() != key) {
    map.erase(found);
    return static_cast<typename Map::mapped_type*>(nullptr);
  }
  return &found->second;
}

template <class Map, class Member>
void purge(Map& map, Member member) {
  std::erase_if(map, [&](const auto& kv) { return (kv.second.*member).expired(); });
}

FlyoutRecord* flyout_record(const Element& flyout) { return live(flyout_records, &flyout, &FlyoutRecord::popup); }

Ref<Element> menu_text_block(std::string text, double opacity = 1.0) {
  Ref<Element> t = Element::make(Kind::text_block);
  t->set(Prop::text, std::move(text));
  t->set(Prop::vertical_alignment, enum_value(VerticalAlignment::center));
  t->set(Prop::opacity, opacity);
  return t;
}

Element* root_of(Element& e) {
  Element* top = &e;
  while (top->parent()) top = top->parent();
  return top;
}

// Closes `flyout` and the menus it was opened from, up to the first that
// holds `kept`.
void close_chain(Element& flyout, const Element* kept = nullptr) {
  Ref<Element> current(&flyout);
  while (current && !within_menu(kept, *current)) {
    FlyoutRecord* record = flyout_record(*current);
    Ref<Element> parent = record ? record->parent.lock() : Ref<Element>{};
    close_menu_flyout(*current);
    current = parent;
  }
}

void invoke(Element& flyout, std::size_t index) {
  FlyoutRecord* record = flyout_record(flyout);
  if (!record || index >= record->entries.size()) return;
  Ref<Element> row = record->rows[index].lock();
  if (!row) return;
  // Copied: the action may rebuild the menu this record describes.
  std::function<void(Element&)> action = record->entries[index].on_invoke;
  close_chain(flyout);
  if (action) action(*row);
}

// The arrow towards the reading end opens the focused row's submenu, as a
// click does, which focuses its first row; the other one closes a submenu,
// whose row takes the focus back.
bool submenu_arrow(Element& popup, Window& window, std::uint32_t key) {
  if (key != kKeyLeft && key != kKeyRight) return false;
  if ((key == kKeyRight) == is_right_to_left(popup)) {
    FlyoutRecord* record = flyout_record(popup);
    if (!record || !record->parent.lock()) return false;
    close_menu_flyout(popup);
    return true;
  }
  for (const MenuRow& row : menu_rows(popup)) {
    if (!row.submenu || row.element != window.focused() || !row.element->is_enabled_in_tree()) continue;
    Ref<Element> held(row.element);
    EventArgs click{Event::click, held.get(), false, {}};
    held->invoke_handlers(click);
    return true;
  }
  return false;
}

// Whether a row of `flyout` can take the focus.
bool has_enabled_row(const Element& flyout) {
  return std::ranges::any_of(menu_rows(flyout),
                             [](const MenuRow& row) { return row.element && row.element->is_enabled_in_tree(); });
}

// In a menu of a menu bar, an arrow that opens or closes no submenu goes on
// to the bar's menu on that side, wrapping around at the ends, and opens it
// as its button does. A menu with nothing to choose is passed over: opened,
// it would leave the focus behind on the bar, where the arrows and Escape no
// longer reach any menu.
bool bar_arrow(Element& popup, std::uint32_t key) {
  if (key != kKeyLeft && key != kKeyRight) return false;
  for (auto& [bar, r] : bar_records) {
    const auto at = std::ranges::find_if(r.menus, [&](const Weak<Element>& m) { return m.lock().get() == &popup; });
    if (at == r.menus.end() || !r.bar.lock()) continue;
    const std::size_t n = r.menus.size(), i = std::size_t(at - r.menus.begin());
    const bool onward = (key == kKeyRight) != is_right_to_left(popup);
    for (std::size_t next = i, step = 1; step < n; ++step) {
      next = onward ? (next + 1) % n : (next + n - 1) % n;
      Ref<Element> button = r.buttons[next].lock(), flyout = r.menus[next].lock();
      if (!button || !flyout || !has_enabled_row(*flyout)) continue;
      close_menu_flyout(popup);
      show_menu_flyout_below(*flyout, *button);
      break;
    }
    return true;
  }
  return false;
}

// Up and Down move between the enabled rows; Escape closes this menu.
void handle_menu_key(Element& popup, EventArgs& args) {
  const KeyData& key = args.key();
  Window* window = popup.window();
  if (key.key == kKeyEscape) {
    close_menu_flyout(popup);
    args.handled = true;
    return;
  }
  if (window && (submenu_arrow(popup, *window, key.key) || bar_arrow(popup, key.key))) {
    args.handled = true;
    return;
  }
  if ((key.key != kKeyUp && key.key != kKeyDown) || !window) return;
  std::vector<Element*> enabled;
  for (const MenuRow& row : menu_rows(popup))
    if (row.element && row.element->is_enabled_in_tree()) enabled.push_back(row.element);
  if (enabled.empty()) return;
  auto at = std::find(enabled.begin(), enabled.end(), window->focused());
  std::size_t n = enabled.size();
  std::size_t i = at == enabled.end() ? (key.key == kKeyDown ? n - 1 : 0) : std::size_t(at - enabled.begin());
  window->focus(*enabled[key.key == kKeyDown ? (i + 1) % n : (i + n - 1) % n], FocusState::keyboard);
  args.handled = true;
}

// Puts `flyout` in `host` (a panel in a window) with its top left at `at`,
// open and laid out, its shortcuts written in its language.
bool open_in(Element& flyout, Element& host, Point at) {
  if (!flyout_record(flyout) || !host.has(kPanel) || !host.window()) return false;
  if (flyout.parent() != &host) {
    Ref<Element> keep(&flyout);
    if (Element* parent = flyout.parent()) parent->remove_child(flyout);
    if (!host.append_child(keep)) return false;
  }
  const FlyoutRecord& record = *flyout_record(flyout);
  const std::string language = flyout.get_string(Prop::language);
  for (std::size_t i = 0; i < record.shortcuts.size(); ++i)
    if (Ref<Element> shortcut = record.shortcuts[i].lock())
      shortcut->set(Prop::text, accelerator_label(record.entries[i].accelerators.front(), language));
  flyout.set(Prop::horizontal_offset, at.x);
  flyout.set(Prop::vertical_offset, at.y);
  flyout.set(Prop::is_open, true);
  host.window()->update_layout();
  return true;
}

// Moves an open flyout into its window, ending at `top` (host coordinates,
// above what it opened from) when there is no room below, then focuses its
// first row. The layouts and focus moves on the way run handlers, which may
// close the window, its tree with it: the window is asked of the held flyout
// each time.
void settle_in_window(Element& flyout, double top) {
  const Ref<Element> held(&flyout);
  fit_flyout_in_window(flyout, top, is_right_to_left(flyout));
  for (const MenuRow& row : menu_rows(flyout)) {
    Window* window = flyout.window();
    if (!window) return;
    if (row.element && window->focus(*row.element, FocusState::keyboard)) break;
  }
}

void remember_opener(const Element& flyout, const Element* opener) {
  if (FlyoutRecord* record = flyout_record(flyout))
    record->opener = Weak<Element>(opener);
}

// Opens `flyout` reading as `from` does, with its leading edge at `at`: right
// to left, its right edge, once it has its width. Without room below, it
// ends at `top`.
bool show_menu_flyout_from(Element& flyout, Element& host, Point at, double top, const Element& from) {
  remember_opener(flyout, &from);
  const bool rtl = is_right_to_left(from);
  flyout.set(Prop::flow_direction, enum_value(rtl ? FlowDirection::right_to_left : FlowDirection::left_to_right));
  if (!open_in(flyout, host, at)) return false;
  if (rtl) flyout.set(Prop::horizontal_offset, at.x - (flyout.child() ? flyout.child()->actual_size().width : 0));
  settle_in_window(flyout, top);
  return true;
}

Ref<Element> make_row(const MenuEntry& entry, std::size_t index, const std::string& accelerator,
                      Ref<Element> submenu) {
  Ref<Element> row = Element::make(entry.type == MenuEntry::Type::toggle ? Kind::toggle_button : Kind::button);
  row->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::stretch));
  row->set(Prop::is_enabled, entry.enabled);
  row->set(Prop::padding, Thickness{8, 4, 8, 4});
  if (entry.type == MenuEntry::Type::toggle) row->set(Prop::is_checked, entry.checked);
  Ref<Element> grid = Element::make(Kind::grid);
  grid->set_column_definitions({GridLength::pixels(28), GridLength::star(), GridLength::autosize()});
  Ref<Element> icon;
  if (!entry.glyph.empty()) {
    icon = Element::make(Kind::font_icon);
    icon->set(Prop::glyph, entry.glyph);
    icon->set(Prop::font_size, 16.0);
  } else if (entry.type == MenuEntry::Type::toggle && entry.checked) {
    icon = menu_text_block("\u2713");
  }
  if (icon) (void)grid->append_child(icon);
  Ref<Element> text = menu_text_block(entry.text);
  text->set(Prop::grid_column, std::int64_t{1});
  (void)grid->append_child(text);
  std::string right = entry.type == MenuEntry::Type::submenu ? std::string("\u203A") : accelerator;
  if (!right.empty()) {
    Ref<Element> shortcut = menu_text_block(std::move(right), 0.7);
    shortcut->set(Prop::grid_column, std::int64_t{2});
    shortcut->set(Prop::margin, Thickness{24, 0, 0, 0});
    (void)grid->append_child(shortcut);
  }
  (void)row->set_child(grid);
  // A submenu row owns its submenu; the submenu only points back. The
  // row finds its flyout among its ancestors, which it must not own.
  row->add_handler(Event::click, [index, submenu](Element& self, EventArgs&) {
    Element* up = self.parent();
    while (up && up->kind() != Kind::popup) up = up->parent();
    Ref<Element> flyout(up);
    if (!flyout || !flyout_record(*flyout)) return;
    if (submenu) {
      // Beside the row, in the root of the tree.
      Element* top = root_of(self);
      Matrix to_top = top->transform_to_window().inverse().after(self.transform_to_window());
      const double trailing = is_right_to_left(self) ? 0 : self.actual_size().width;
      // Above, it ends level with the row's bottom.
      const double bottom = to_top.apply({0, self.actual_size().height}).y;
      show_menu_flyout_from(*submenu, *top, to_top.apply({trailing, 0}), bottom, self);
      return;
    }
    invoke(*flyout, index);
  });
  return row;
}

}  // namespace

std::string accelerator_modifiers_label(std::uint32_t modifiers, std::string_view language) {
  std::string text;
  for (auto [bit, name] : {std::pair{kModControl, BuiltinText::ctrl}, std::pair{kModShift, BuiltinText::shift},
                           std::pair{kModAlt, BuiltinText::alt}})
    if (modifiers & bit) (text += builtin_text(name, language)) += '+';
  return text;
}

std::string accelerator_label(const Accelerator& a, std::string_view language) {
  std::string text = accelerator_modifiers_label(a.modifiers, language);
  std::uint32_t k = a.key;
  if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) text += char(k);
  else if (k >= 0x70 && k <= 0x7B) text += "F" + std::to_string(k - 0x6F);
  else if (k >= 0x60 && k <= 0x69) text += "Num " + std::to_string(k - 0x60);
  else {
    using enum BuiltinText;
    static const std::map<std::uint32_t, BuiltinText> names = {
        {0x08, backspace}, {0x09, tab},   {0x0D, enter},  {0x1B, esc},  {0x20, space},
        {0x21, page_up},   {0x22, page_down}, {0x23, end}, {0x24, home}, {0x25, left},
        {0x26, up},        {0x27, right}, {0x28, down},   {0x2D, ins},  {0x2E, del}};
    auto found = names.find(k);
    text += found != names.end() ? std::string(builtin_text(found->second, language)) : std::to_string(k);
  }
  return text;
}

Ref<Element> make_menu_flyout(std::vector<MenuEntry> entries) {
  purge(flyout_records, &FlyoutRecord::popup);
  Ref<Element> popup = Element::make(Kind::popup);
  popup->set(Prop::is_light_dismiss_enabled, true);
  Ref<Element> frame = Element::make(Kind::border);
  frame->set(Prop::background, ThemeKey{"MenuFlyoutPresenterBackground"});
  frame->set(Prop::border_brush, ThemeKey{"MenuFlyoutPresenterBorderBrush"});
  frame->set(Prop::border_thickness, Thickness::uniform(1));
  frame->set(Prop::corner_radius, CornerRadius::uniform(8));
  frame->set(Prop::padding, Thickness::uniform(4));
  Ref<Element> panel = Element::make(Kind::stack_panel);
  panel->set(Prop::min_width, 160.0);
  (void)frame->set_child(panel);
  (void)popup->set_child(frame);

  FlyoutRecord record;
  record.popup = Weak<Element>(popup);
  record.rows.resize(entries.size());
  record.submenus.resize(entries.size());
  record.shortcuts.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const MenuEntry& entry = entries[i];
    if (entry.type == MenuEntry::Type::separator) {
      Ref<Element> line = Element::make(Kind::rectangle);
      line->set(Prop::height, 1.0);
      line->set(Prop::margin, Thickness{0, 4, 0, 4});
      line->set(Prop::fill, ThemeKey{"DividerStrokeColorDefaultBrush"});
      (void)panel->append_child(line);
      continue;
    }
    std::string accelerator = entry.accelerator_text;
    const bool labelled = accelerator.empty() && !entry.accelerators.empty() && entry.type != MenuEntry::Type::submenu;
    if (labelled) accelerator = accelerator_label(entry.accelerators.front());
    Ref<Element> submenu;
    if (entry.type == MenuEntry::Type::submenu) {
      submenu = make_menu_flyout(entry.items);
      flyout_record(*submenu)->parent = Weak<Element>(popup);
      record.submenus[i] = Weak<Element>(submenu);
    }
    Ref<Element> row = make_row(entry, i, accelerator, submenu);
    (void)panel->append_child(row);
    record.rows[i] = Weak<Element>(row);
    // The shortcut text is the last cell of the row's grid.
    if (labelled) record.shortcuts[i] = Weak<Element>(row->child()->children().back().get());
  }
  record.entries = std::move(entries);
  flyout_records[popup.get()] = std::move(record);
  popup->add_handler(Event::key_down, handle_menu_key);
  // Light dismiss: the focus moving out closes the menu and those it was
  // opened from, up to one the focus moved into.
  popup->add_handler(
      Event::lost_focus,
      [](Element& self, EventArgs&) {
        if (Window* window = self.window()) close_chain(self, window->focused());
      },
      true);
  popup->add_handler(Event::closed, [](Element& self, EventArgs&) {
    // A closed menu leaves its host, and so do the submenus it opened.
    Ref<Element> opener;
    if (FlyoutRecord* record = flyout_record(self)) {
      opener = record->opener.lock();
      for (const Weak<Element>& sub : record->submenus)
        if (Ref<Element> s = sub.lock()) close_menu_flyout(*s);
    }
    // Focus the menu still holds goes back to what opened it, so Escape or
    // a choice leaves the keyboard where it was, unless a modal layer shown
    // meanwhile lies over that: the layer takes it. Focus that moved out stays.
    Window* window = self.window();
    const bool held = window && within(window->focused(), &self);
    const FocusState state = window ? window->focus_state() : FocusState::unfocused;
    if (Element* parent = self.parent()) {
      Ref<Element> keep(&self);
      parent->remove_child(self);
    }
    if (window && opener) window->give_focus_back(*opener, state, self, held);
  });
  return popup;
}

bool show_menu_flyout(Element& flyout, Element& host, Point at, const Element* opener) {
  remember_opener(flyout, opener);
  if (!open_in(flyout, host, at)) return false;
  settle_in_window(flyout, at.y);
  return true;
}

bool show_menu_flyout_below(Element& flyout, Element& anchor) {
  Element* top = root_of(anchor);
  if (!anchor.window()) return false;
  Matrix to_top = top->transform_to_window().inverse().after(anchor.transform_to_window());
  const double leading = is_right_to_left(anchor) ? anchor.actual_size().width : 0;
  return show_menu_flyout_from(flyout, *top, to_top.apply({leading, anchor.actual_size().height}),
                               to_top.apply({0, 0}).y, anchor);
}

void close_menu_flyout(Element& flyout) {
  if (flyout.get_bool(Prop::is_open)) flyout.set(Prop::is_open, false);
}

bool is_menu_flyout_open(const Element& flyout) { return flyout.get_bool(Prop::is_open) && flyout.parent(); }
bool is_menu_flyout(const Element& popup) { return flyout_record(popup) != nullptr; }

namespace {

bool within_menu_tree(const Element* e, const Element& popup) {
  if (within(e, &popup)) return true;
  FlyoutRecord* record = flyout_record(popup);
  if (!record) return false;
  for (const Weak<Element>& sub : record->submenus)
    if (Ref<Element> s = sub.lock(); s && is_menu_flyout_open(*s) && within_menu_tree(e, *s)) return true;
  return false;
}

// The element the open menu or the popup holding `e` was opened for; null
// when `e` lies in no such menu or popup. A popup that has closed still
// counts: one opened from inside it while it was open is still open and
// still belongs to whatever it was opened from.
const Element* opener_of_menu_holding(const Element* e) {
  for (; e; e = e->parent())
    if (e->kind() == Kind::popup) {
      if (FlyoutRecord* record = flyout_record(*e)) {
        Ref<Element> opener = record->opener.lock();
        return opener && is_menu_flyout_open(*e) ? opener.get() : nullptr;
      }
      OpenerRecord* record = live(popup_openers, e, &OpenerRecord::popup);
      Ref<Element> opener = record ? record->opener.lock() : Ref<Element>{};
      return opener.get();
    }
  return nullptr;
}

}  // namespace

void set_popup_opener(Element& popup, const Element* opener) {
  purge(popup_openers, &OpenerRecord::popup);
  if (opener) popup_openers[&popup] = OpenerRecord{Weak<Element>(&popup), Weak<Element>(opener)};
  else popup_openers.erase(&popup);
}

bool within_menu(const Element* e, const Element& popup) {
  // A menu opened for an element of another menu opened for ... : a few
  // steps at most; the bound only stops a menu opened for itself.
  for (int step = 0; e && step < 8; ++step, e = opener_of_menu_holding(e))
    if (within_menu_tree(e, popup)) return true;
  return false;
}

std::vector<MenuRow> menu_rows(const Element& flyout) {
  std::vector<MenuRow> rows;
  FlyoutRecord* record = flyout_record(flyout);
  if (!record) return rows;
  for (std::size_t i = 0; i < record->entries.size(); ++i) {
    const MenuEntry& entry = record->entries[i];
    MenuRow row{record->rows[i].lock().get(), &entry, entry.accelerator_text, record->submenus[i].lock().get()};
    if (row.accelerator_text.empty() && !entry.accelerators.empty())
      row.accelerator_text = accelerator_label(entry.accelerators.front(), flyout.get_string(Prop::language));
    rows.push_back(row);
  }
  return rows;
}

bool choose_menu_row(Element& flyout, std::size_t index) {
  std::vector<MenuRow> rows = menu_rows(flyout);
  if (index >= rows.size() || !rows[index].element || !rows[index].element->get_bool(Prop::is_enabled)) return false;
  EventArgs args{Event::click, rows[index].element, false, {}};
  Ref<Element> row(rows[index].element);
  if (row->kind() == Kind::toggle_button) row->set(Prop::is_checked, !row->get_bool(Prop::is_checked));
  row->invoke_handlers(args);
  return true;
}

Ref<Element> make_menu_bar(std::vector<MenuBarEntry> menus) {
  purge(bar_records, &BarRecord::bar);
  Ref<Element> bar = Element::make(Kind::stack_panel);
  bar->set(Prop::orientation, enum_value(Orientation::horizontal));
  bar->set(Prop::background, ThemeKey{"ApplicationPageBackgroundThemeBrush"});
  BarRecord record;
  record.bar = Weak<Element>(bar);
  for (MenuBarEntry& menu : menus) {
    Ref<Element> button = Element::make(Kind::button);
    button->set(Prop::padding, Thickness{10, 4, 10, 4});
    button->set(Prop::background, BrushRef{});
    button->set(Prop::border_thickness, Thickness{});
    (void)button->set_child(menu_text_block(menu.title));
    Ref<Element> flyout = make_menu_flyout(std::move(menu.items));
    // The button owns its menu.
    button->add_handler(Event::click, [flyout](Element& self, EventArgs&) {
      if (is_menu_flyout_open(*flyout)) close_menu_flyout(*flyout);
      else show_menu_flyout_below(*flyout, self);
    });
    (void)bar->append_child(button);
    record.keys.push_back(std::move(menu.access_key));
    record.buttons.push_back(Weak<Element>(button));
    record.menus.push_back(Weak<Element>(flyout));
  }
  bar_records[bar.get()] = std::move(record);
  return bar;
}

std::vector<Element*> menu_bar_buttons(const Element& bar) {
  std::vector<Element*> out;
  if (BarRecord* r = live(bar_records, &bar, &BarRecord::bar))
    for (const Weak<Element>& b : r->buttons) out.push_back(b.lock().get());
  return out;
}

Element* menu_bar_flyout(const Element& bar, std::size_t index) {
  BarRecord* r = live(bar_records, &bar, &BarRecord::bar);
  return r && index < r->menus.size() ? r->menus[index].lock().get() : nullptr;
}

std::string menu_bar_access_key(const Element& bar, std::size_t index) {
  BarRecord* r = live(bar_records, &bar, &BarRecord::bar);
  return r && index < r->keys.size() ? r->keys[index] : std::string{};
}

namespace {

// A dialog or a modal layer (a cover) over `e` holds the keyboard while it
// shows: the menus of what lies under it wait.
bool keyboard_held_over(const Element& e) {
  const Window* window = e.window();
  return under_dialog(e) || (window && window->behind_modal_layer(e));
}

}  // namespace

bool open_menu_by_access_key(Element& bar, std::string_view key) {
  BarRecord* r = live(bar_records, &bar, &BarRecord::bar);
  if (!r || key.empty() || !bar.window() || keyboard_held_over(bar)) return false;
  for (std::size_t i = 0; i < r->keys.size(); ++i) {
    if (!orv::ascii::equals_ignoring_case(r->keys[i], key)) continue;
    Ref<Element> button = r->buttons[i].lock(), flyout = r->menus[i].lock();
    if (!button || !flyout) return false;
    bar.window()->update_layout();
    return show_menu_flyout_below(*flyout, *button);
  }
  return false;
}

namespace {

// Depth first through a flyout and its submenus.
bool run_in_flyout(Element& flyout, const Accelerator& pressed) {
  FlyoutRecord* record = flyout_record(flyout);
  if (!record) return false;
  for (std::size_t i = 0; i < record->entries.size(); ++i) {
    const MenuEntry& entry = record->entries[i];
    if (Ref<Element> sub = record->submenus[i].lock()) {
      if (entry.enabled && run_in_flyout(*sub, pressed)) return true;
      continue;
    }
    if (!entry.enabled || std::ranges::find(entry.accelerators, pressed) == entry.accelerators.end()) continue;
    Ref<Element> keep(&flyout);
    // The click a toggle would get: its check flips before the action.
    if (Ref<Element> row = record->rows[i].lock(); row && row->kind() == Kind::toggle_button)
      row->set(Prop::is_checked, !row->get_bool(Prop::is_checked));
    invoke(flyout, i);
    return true;
  }
  return false;
}

}  // namespace

bool run_menu_accelerator(Window& window, const Accelerator& pressed) {
  // No copies on the key path. An action may rebuild the records, so the
  // walk ends as soon as one ran.
  if (pressed.key == 0) return false;
  for (auto& [key, r] : bar_records) {
    Ref<Element> bar = r.bar.lock();
    if (!bar || bar->window() != &window || keyboard_held_over(*bar)) continue;
    for (const Weak<Element>& m : r.menus)
      if (Ref<Element> menu = m.lock(); menu && run_in_flyout(*menu, pressed)) return true;
  }
  for (auto& [key, r] : context_records) {
    Ref<Element> target = r.target.lock();
    if (target && target->window() == &window && !keyboard_held_over(*target) && r.flyout &&
        run_in_flyout(*Ref<Element>(r.flyout), pressed))
      return true;
  }
  return false;
}

void set_context_flyout(Element& target, Ref<Element> flyout) {
  purge(context_records, &ContextRecord::target);
  if (ContextRecord* old = live(context_records, &target, &ContextRecord::target)) {
    for (HandlerToken t : old->tokens) target.remove_handler(t);
    context_records.erase(&target);
  }
  if (!flyout) return;
  ContextRecord record{Weak<Element>(&target), flyout, {}};
  // The target's handlers hold the menu; the menu holds nothing of the target.
  record.tokens.push_back(target.add_handler(Event::pointer_pressed, [m = flyout](Element& self, EventArgs& args) {
    const PointerData& p = args.pointer();
    if (!self.window() || !(p.buttons & 2)) return;
    Element* top = root_of(self);
    Matrix from_window = top->transform_to_window().inverse();
    show_menu_flyout(*m, *top, from_window.apply(p.position), &self);
    args.handled = true;
  }));
  record.tokens.push_back(target.add_handler(Event::key_down, [m = flyout](Element& self, EventArgs& args) {
    const KeyData& k = args.key();
    bool opens = k.key == kKeyApps || (k.key == kKeyF10 && (k.modifiers & (kModShift | kModControl | kModAlt)) == kModShift);
    if (!opens) return;
    args.handled = show_menu_flyout_below(*m, self);
  }));
  context_records[&target] = std::move(record);
}

Element* context_flyout(const Element& target) {
  ContextRecord* r = live(context_records, &target, &ContextRecord::target);
  return r ? r->flyout.get() : nullptr;
}

}  // namespace orv_ui
